/*
 * Shows a per-CNES grid of attendance counts by source of payment for one competência typed as
 * MM/AAAA. The constructor hides the grid and places a legend of the sources in two columns below
 * it. pesquisa hides the grid, runs MovimentoPorFonte through a QtDriver, and refills and shows
 * the grid only when the result says the query ran. sai removes a file from the work directory and
 * then closes the window, which deletes itself on close.
 */
#include "reports/ui/MovimentoPorFonteScreen.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <filesystem>

#include "common/ArquivoAtomico.h"
#include "common/DataHora.h"
#include "gestor/Gestor.h"
#include "gestor/ui/JanelaDependente.h"
#include "reports/pdf/RelatoriosTotais.h"
#include "reports/ui/ApoioTelasRelatorio.h"
#include "ui/AbreArquivo.h"
#include "ui/Contexto.h"
#include "ui/GradeLegivel.h"
#include "ui/ImpressaoRelatorio.h"
#include "ui/JanelaFilha.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

namespace fs = std::filesystem;

using apoio::botao;
using apoio::grade;
using apoio::u8;

MovimentoPorFonteScreen::MovimentoPorFonteScreen(QWidget* janelaPrincipal)
    : QWidget(janelaPrincipal, kTelaSobreADona) {
    setObjectName("Form15");
    // Closing deletes the widget, so each opening builds a new screen with an empty, hidden grid.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u8("Movimento por Fonte de Remuneração"));
    campoCompetencia = new QLineEdit(this);
    campoCompetencia->setObjectName("campoCompetencia");
    // Two digits, a slash and four digits, month first, with '_' for blanks.
    campoCompetencia->setInputMask("99/9999;_");
    botaoExecutar = botao(this, "botaoExecutar", "Executar");
    botaoSair = botao(this, "botaoSair", "Sair");
    QStringList colunas = {u8("CNES")};
    for (const char* f : kFontesMovimento) colunas << u8(f);
    colunas << u8("TOTAL");
    // Column 0 is CNES, then one column per kFontesMovimento entry, then TOTAL. pesquisa writes
    // x.fontes from column 1 and the total after them, so the header lines up only when each row
    // has kFontesMovimento's count of sources.
    DBGMovimento = grade(this, "DBGMovimento", colunas, false);
    DBGMovimento->hide();

    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(u8("Competência:"), this));
    topo->addWidget(campoCompetencia);
    topo->addWidget(botaoExecutar);
    topo->addStretch();
    topo->addWidget(botaoSair);
    // The legend in two close columns under the grid: it keeps its height when the grid is hidden.
    auto* legenda = new QGridLayout;
    legenda->setVerticalSpacing(2);
    // Rows per column is half the legend, rounded up. Nine entries give (9 + 1) / 2 = 5, so
    // entries 0 to 4 fill column 0 and entries 5 to 8 fill column 1. An even count of eight gives
    // 4 per column.
    const int porColuna = int(kLegendaFontes.size() + 1) / 2;
    for (int i = 0; i < int(kLegendaFontes.size()); ++i)
        legenda->addWidget(new QLabel(u8(kLegendaFontes[std::size_t(i)]), this), i % porColuna,
                           i / porColuna);
    // The empty third column takes the spare width, keeping both legend columns packed to the
    // left.
    legenda->setColumnStretch(2, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(DBGMovimento, 1);
    l->addStretch(0);  // takes the grid's room while the grid is hidden
    l->addLayout(legenda);
    resize(760, 480);
    connect(botaoExecutar, &QPushButton::clicked, this, [this] { pesquisa(); });
    connect(botaoSair, &QPushButton::clicked, this, [this] { sai(); });
}

void MovimentoPorFonteScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    campoCompetencia->setFocus();
}

void MovimentoPorFonteScreen::pesquisa() {
    // Hiding before the query means a refused search shows no earlier results.
    DBGMovimento->hide();
    executaProtegido(this, [this] {
        QtDriver driver(this);
        const auto r = MovimentoPorFonte(banco(), driver,
                                         Competencia::daMascara(campoCompetencia->text().toStdString()));
        if (!r.executou) {
            campoCompetencia->setFocus();
            return;
        }
        DBGMovimento->setRowCount(int(r.linhas.size()));
        for (int i = 0; i < int(r.linhas.size()); ++i) {
            const auto& x = r.linhas[i];
            DBGMovimento->setItem(i, 0, new QTableWidgetItem(deCp1252(x.cnes)));
            for (int c = 0; c < int(x.fontes.size()); ++c)
                DBGMovimento->setItem(i, c + 1, new QTableWidgetItem(QString::number(x.fontes[c])));
            // TOTAL lands at index fontes.size() + 1, the column after the last source.
            DBGMovimento->setItem(i, int(x.fontes.size()) + 1,
                                  new QTableWidgetItem(QString::number(x.total)));
        }
        DBGMovimento->show();
    });
}

void MovimentoPorFonteScreen::sai() {
    // The scratch table older versions kept in the work directory goes with the screen.
    executaProtegido(this, [] {
        if (auto g = LeGestor(banco())) {
            std::error_code ec;
            // The error_code overload turns a missing file or a failed removal into a value in ec
            // instead of an exception, and ec is not checked.
            fs::remove(fs::path(g->dirtrab) / "TbAuxMov.DB", ec);
        }
    });
    // Only the Sair button runs the removal above. Closing from the window frame skips it.
    close();
}

}  // namespace velt::ui
