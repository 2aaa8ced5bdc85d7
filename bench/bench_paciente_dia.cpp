// The patient-day report (its rows, then its PDF) over a generated year of 12 months x 100
// establishments x 2,000 records, beside its own SQL statements run alone in the same run.
// Goal: the report at most 1.5 times the statements alone; its peak memory does not grow with
// the number of stored rows. Arguments: records per establishment and month (2000), rounds (3).
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "common/Driver.h"
#include "data/Database.h"
#include "fixtures/GeradorArmazenado.h"
#include "fixtures/ReferenciaMinima.h"
#include "reports/PacienteDia.h"
#include "reports/pdf/RelatoriosArquivo.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

using namespace velt;
using Clock = std::chrono::steady_clock;

static double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

static long kb(const char* campo) {
    std::ifstream in("/proc/self/status");
    for (std::string l; std::getline(in, l);)
        if (l.rfind(campo, 0) == 0) return std::stol(l.substr(std::strlen(campo)));
    return -1;
}

static void zeraPico() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The statements of the report, each row read and dropped: what the server alone costs.
static std::size_t soConsultas(Database& db, const std::string& cmpt) {
    Transaction tx(db, Transaction::Modo::SomenteLeitura);
    auto movimento = db.prepare(sql_paciente_dia::movimento(false));
    auto estabelecimentos = db.prepare(sql_paciente_dia::estabelecimentos(false));
    auto consolidados = db.prepare(sql_paciente_dia::consolidados(false));
    auto so = db.prepare(sql_paciente_dia::soConsolidado(false));
    std::size_t linhas = 0;
    auto esgota = [&](Statement& st) {
        auto c = st.bind("cmpt", cmpt).open(tx);
        while (c.next()) ++linhas;
    };
    esgota(movimento);
    for (auto c = estabelecimentos.open(tx); c.next();) ++linhas;
    esgota(consolidados);
    esgota(so);
    tx.commit();
    return linhas;
}

int main(int argc, char** argv) {
    const std::size_t porEstabelecimento = argc > 1 ? std::stoul(argv[1]) : 2000;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    test::TestDatabase banco;
    Database& db = banco.db();
    test::CadastraEstabelecimentos(db, 100);
    test::GravaGestorTeste(db, banco.dir().path());

    // Individual records (hospitalisations and ambulatory alternating) and consolidated counts.
    const std::size_t individuais = porEstabelecimento * 100 * 9 / 10,
                      consolidados = porEstabelecimento * 100 / 10;
    auto t0 = Clock::now();
    std::size_t gravados = 0;
    double picoMeioAno = 0;
    for (int m = 1; m <= 12; ++m) {
        char cmpt[8];
        std::snprintf(cmpt, sizeof cmpt, "2011%02d", m);
        test::GeradorArmazenado g(db);
        gravados += g.mes(cmpt, individuais, consolidados, 0, 100);
        if (m == 6) {
            // The report over half the year, to see whether its memory follows the stored rows.
            test::ScriptedDriver d;
            zeraPico();
            const long antes = kb("VmRSS:");
            auto r = GeraPacienteDia(db, d, Competencia::deAAAABarraMM("2011/06"), "");
            relatorios::RelatorioPacienteDia(r).salvaPdf(
                QString::fromStdString((banco.dir() / "meio.pdf").string()));
            picoMeioAno = double(kb("VmHWM:") - antes);
        }
    }
    std::printf("generated %zu rows in %.1f s\n", gravados, ms(Clock::now() - t0) / 1000);

    const std::string cmpt = "201106";
    const int kRodadas = argc > 2 ? std::atoi(argv[2]) : 3;
    double consultas = 1e300, linhas = 1e300, pdf = 1e300;
    long pico = 0;
    std::size_t blocos = 0;
    for (int i = 0; i < kRodadas; ++i) {
        auto a = Clock::now();
        soConsultas(db, cmpt);
        auto b = Clock::now();
        test::ScriptedDriver d;
        zeraPico();
        const long antes = kb("VmRSS:");
        auto r = GeraPacienteDia(db, d, Competencia::deAAAABarraMM("2011/06"), "");
        auto c = Clock::now();
        relatorios::RelatorioPacienteDia(r).salvaPdf(
            QString::fromStdString((banco.dir() / "pd.pdf").string()));
        auto e = Clock::now();
        pico = std::max(pico, kb("VmHWM:") - antes);
        blocos = r.linhas.size();
        consultas = std::min(consultas, ms(b - a));
        linhas = std::min(linhas, ms(c - b));
        pdf = std::min(pdf, ms(e - c));
    }
    std::printf("patient-day report, competencia 06/2011, %zu blocks (best of %d)\n", blocos, kRodadas);
    std::printf("  its statements alone (baseline): %9.1f ms\n", consultas);
    std::printf("  report rows:                     %9.1f ms\n", linhas);
    std::printf("  report PDF:                      %9.1f ms\n", pdf);
    std::printf("  (rows + PDF) / statements:       %9.2f   (goal: at most 1.5)\n",
                (linhas + pdf) / consultas);
    std::printf("  peak memory growth, full year:   %9ld kB; half year: %.0f kB\n", pico, picoMeioAno);

    return 0;
}
