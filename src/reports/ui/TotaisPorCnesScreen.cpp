/*
 * Implements the totals-per-CNES dialog. The shared search selector picks a filter, and pesquisa
 * reads the matching totals into linhas_ and the grid. imprime and geraExcel turn the last result
 * into a preview report or a workbook. linhas_ and pesquisou_ carry the result between the
 * buttons, so printing and exporting use the last search, not what the edits hold now.
 */
#include "reports/ui/TotaisPorCnesScreen.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

#include "common/DataHora.h"
#include "gestor/Gestor.h"
#include "gestor/ui/JanelaDependente.h"
#include "reports/PlanilhaTotais.h"
#include "reports/pdf/RelatoriosTotais.h"
#include "reports/ui/ApoioTelasRelatorio.h"
#include "ui/AbreArquivo.h"
#include "ui/Contexto.h"
#include "ui/GradeLegivel.h"
#include "ui/ImpressaoRelatorio.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

namespace fs = std::filesystem;

using apoio::abrePlanilha;
using apoio::caminhoPlanilha;
using apoio::grade;
using apoio::ocupado;
using apoio::preenche;
using apoio::u8;

TotaisPorCnesScreen::TotaisPorCnesScreen(QWidget* pai) : QDialog(pai) {
    setObjectName("frm_Rel_Total");
    setWindowTitle(u8("Total de registros por CNES"));
    // true: choosing Cnes moves the focus to its edit.
    seletor_.cria(this, u8("Selecione o Tipo de Pesquisa"), true);
    botaoPesquisar = new QPushButton(u8("Pesquisar"), this);
    botaoPesquisar->setObjectName("botaoPesquisar");
    botaoImprimir = new QPushButton(u8("Imprimir"), this);
    botaoImprimir->setObjectName("botaoImprimir");
    botaoGerarExcel = new QPushButton(u8("&Gerar Excel"), this);
    botaoGerarExcel->setObjectName("botaoGerarExcel");
    // No button takes Enter through autoDefault; only Pesquisar becomes the default below.
    for (auto* b : {botaoPesquisar, botaoImprimir, botaoGerarExcel}) b->setAutoDefault(false);
    gradeTotais = grade(
        this, "gradeTotais",
        {u8("CNES"), u8("Competência"), u8("Modalidade"), u8("Quantidade"), u8("Total Registros")}, true);
    // The fifth column, the record total, is filled but hidden.
    gradeTotais->setColumnHidden(4, true);
    rotuloTotal = new QLabel(u8("Total de Registros:  "), this);
    rotuloTotal->setObjectName("rotuloTotal");
    // A second, hidden label always gets the same text as rotuloTotal.
    rotuloTotalOculto = new QLabel(u8("Total de Registros:  "), this);
    rotuloTotalOculto->setObjectName("rotuloTotalOculto");
    rotuloTotalOculto->hide();

    auto* campos = new QGridLayout;
    campos->addWidget(new QLabel(u8("CNES"), this), 0, 0);
    campos->addWidget(seletor_.edtCnes, 0, 1);
    campos->addWidget(new QLabel(u8("Competência"), this), 0, 2);
    campos->addWidget(seletor_.MkeCmpt, 0, 3);
    campos->addWidget(new QLabel(u8("Competência"), this), 1, 0);
    campos->addWidget(seletor_.MkeCmpt1, 1, 1);
    campos->addWidget(new QLabel(u8("CNES"), this), 1, 2);
    campos->addWidget(seletor_.edtCnes1, 1, 3);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(botaoPesquisar);
    botoes->addWidget(botaoImprimir);
    botoes->addWidget(botaoGerarExcel);
    botoes->addStretch();
    // Pesquisar is Enter's; Sair closes, as on every screen.
    botaoPesquisar->setDefault(true);
    auto* sair = new QPushButton(u8("Sair"), this);
    sair->setObjectName("BtnSair");
    sair->setAutoDefault(false);
    botoes->addWidget(sair);
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    auto* l = new QVBoxLayout(this);
    l->addWidget(seletor_.grupo);
    l->addLayout(campos);
    l->addLayout(botoes);
    l->addWidget(gradeTotais, 1);
    l->addWidget(rotuloTotal);
    l->addWidget(rotuloTotalOculto);
    resize(640, 480);

    connect(botaoPesquisar, &QPushButton::clicked, this, [this] { pesquisa(); });
    connect(botaoImprimir, &QPushButton::clicked, this, [this] { imprime(); });
    connect(botaoGerarExcel, &QPushButton::clicked, this, [this] { geraExcel(); });
}

void TotaisPorCnesScreen::pesquisa() {
    executaProtegido(this, [this] {
        // linhas_ is replaced only if TotaisPorCnes returns. pesquisou_ is set even when no rows
        // come back.
        linhas_ = TotaisPorCnes(banco(), seletor_.filtro());
        pesquisou_ = true;
        std::vector<QStringList> v;
        for (const auto& r : linhas_)
            v.push_back({deCp1252(r.cnes), deCp1252(r.competencia.aaaamm()), deCp1252(r.modalidade),
                         QString::number(r.quantidade), QString::number(r.total)});
        preenche(gradeTotais, v);
        // The label counts grid rows, so three rows give "Total de Registros:  3", not the sum of
        // the quantities.
        const QString total = u8("Total de Registros:  ") + QString::number(linhas_.size());
        rotuloTotal->setText(total);
        rotuloTotalOculto->setText(total);
    });
}

void TotaisPorCnesScreen::imprime() {
    // Printing needs at least one row, while geraExcel needs only a past search, so an empty
    // search can still be exported.
    if (linhas_.empty()) {
        QtDriver(this).mensagem("", "Não existem resultados para impressão.", Driver::Icone::Nenhum);
        return;
    }
    executaProtegido(this, [this] { visualiza(relatorios::RelatorioTotais(linhas_), this); });
}

void TotaisPorCnesScreen::geraExcel() {
    if (!pesquisou_) {
        QtDriver(this).mensagem("", "Não há informações para gerar Excel.", Driver::Icone::Nenhum);
        return;
    }
    executaProtegido(this, [this] {
        const fs::path arquivo = caminhoPlanilha("TotalRegistros");
        // Only the writing runs inside ocupado. A throw from the writing skips opening the
        // workbook and the notice.
        ocupado(this, [&] { SalvaPlanilhaTotais(arquivo, linhas_, agora()); });
        abrePlanilha(this, arquivo);
        avisaArquivoGravado(this, u8("Excel Gerado com Sucesso!"), QString::fromStdString(arquivo.string()));
    });
}

}  // namespace velt::ui
