// The general search window over the real CID-10 table (14,230 rows, loaded through its reload):
// a ten-letter value typed one key at a time, the window rerunning its query and its grid reading
// what it shows at every key, beside the same ten queries run alone (prepared, bound, opened and
// read for as many rows as the window read). Goal: the window within 1.5 times the queries. The
// time of the keys' handling without the drawing of the window is shown apart.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/Database.h"
#include "reference/BancoDasConsultas.h"
#include "reference/ui/PesquisaGeralScreen.h"

using namespace velt;
using Clock = std::chrono::steady_clock;

static double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

static double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    test::TestDatabase banco;
    test::carregaCid(banco.db());
    Database& db = banco.db();
    const std::string valor = "TUBERCULOS";
    const int rodadas = 7;

    std::vector<double> janela, semDesenho, consultas;
    std::vector<std::size_t> lidas(valor.size());
    for (int r = 0; r < rodadas; ++r) {
        {
            ui::PesquisaGeralScreen tela(nullptr, db, "Consulta Tabela da TB_CID", "select * from TB_CID",
                                         {"ds_CID", "co_CID10"});
            tela.resize(800, 600);
            tela.show();
            QApplication::processEvents();
            auto* edit = tela.findChild<QLineEdit*>("Edit1");
            auto t0 = Clock::now();
            Clock::duration tecla0{};
            for (std::size_t i = 0; i < valor.size(); ++i) {
                QKeyEvent tecla(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(valor[i])));
                auto a = Clock::now();
                QApplication::sendEvent(edit, &tecla);  // the query and the grid's model, at once
                tecla0 += Clock::now() - a;
                QApplication::processEvents();  // the grid drawn
                lidas[i] = tela.consulta().atual()->linhasLidas();
            }
            janela.push_back(ms(Clock::now() - t0));
            semDesenho.push_back(ms(tecla0));
            if (edit->text().toStdString() != valor) {
                std::fprintf(stderr, "o valor digitado não chegou inteiro: %s\n", qPrintable(edit->text()));
                return 1;
            }
        }
        auto t0 = Clock::now();
        for (std::size_t i = 0; i < valor.size(); ++i) {
            auto st = db.prepare("select * from TB_CID\nWhere ds_CID Like :VALOR\nOrder By ds_CID");
            st.bind("VALOR", "%" + valor.substr(0, i + 1) + "%");
            auto c = st.open();
            std::size_t n = 0;
            while (n < lidas[i] && c.next()) {
                for (std::size_t k = 0; k < c.columnCount(); ++k) (void)c.text(k);
                ++n;
            }
        }
        consultas.push_back(ms(Clock::now() - t0));
    }
    const double j = mediana(janela), q = mediana(consultas), s = mediana(semDesenho);
    std::printf(
        "search window over TB_CID (%lld rows), \"%s\" typed one key at a time, median of %d rounds\n",
        banco.conta("tb_cid"), valor.c_str(), rodadas);
    std::printf("  rows read at each key:");
    for (auto n : lidas) std::printf(" %zu", n);
    std::printf("\n  window, 10 keys:        %8.1f ms\n", j);
    std::printf(
        "    of which the keys' handling (query and grid model), drawing apart: %.1f ms (%.2f times the "
        "queries)\n",
        s, s / q);
    std::printf("  the 10 queries alone:   %8.1f ms\n", q);
    std::printf("  ratio: %.2f (goal <= 1.5)\n", j / q);
    return 0;
}
