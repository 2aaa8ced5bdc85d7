/*
 * Shows, for one CNES, attendance counts per competência and source of payment, filtered by month
 * and year, with a total, and can save them as a PDF. btnExecutarClick runs QuantidadePorFonte
 * through a QtDriver, keeps the result in resultado_ and fills the grid and total from it when the
 * CNES is valid. BtnImprimirClick builds a header from the manager record and the typed CNES,
 * writes the report built from resultado_ as a time-stamped PDF under the work directory's
 * Protocolos folder, reports the path and opens a preview. It needs no run before it, but without
 * one it prints the default-constructed result.
 */
#include "reports/ui/QuantidadePorFonteScreen.h"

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

QuantidadePorFonteScreen::QuantidadePorFonteScreen(QWidget* pai) : QDialog(pai) {
    setObjectName("FrmConsultaQuantFonteRemuneracao");
    setWindowTitle(u8("Quantidade de Atendimentos por Fonte de Remuneração"));
    MkEdtCnes = new QLineEdit(this);
    MkEdtCnes->setObjectName("MkEdtCnes");
    // There is a length cap but no validator, so any text reaches QuantidadePorFonte and
    // cnesValido decides.
    MkEdtCnes->setMaxLength(7);
    cbMes = new QComboBox(this);
    cbMes->setObjectName("cbMes");
    for (const char* m : {"Todos", "Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho",
                          "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"})
        cbMes->addItem(u8(m));
    CbAno = new QComboBox(this);
    CbAno->setObjectName("CbAno");
    // With no items added, the year is whatever text the user types.
    CbAno->setEditable(true);
    btnExecutar = botao(this, "btnExecutar", "Executar");
    BtnImprimir = botao(this, "BtnImprimir", "Imprimir");
    botaoSair = botao(this, "botaoSair", "Sair");
    DBGRemessa = grade(this, "DBGRemessa",
                       {u8("CNES"), u8("Competência"), u8("Quantidade"), u8("Tipo de Fonte")}, false);
    DBGRemessa->horizontalHeader()->setStretchLastSection(true);
    lblTotal = new QLabel(u8("0"), this);
    lblTotal->setObjectName("lblTotal");

    auto* campos = new QHBoxLayout;
    campos->addWidget(new QLabel(u8("CNES"), this));
    campos->addWidget(MkEdtCnes);
    campos->addWidget(new QLabel(u8("Mês"), this));
    campos->addWidget(cbMes);
    campos->addWidget(new QLabel(u8("Ano"), this));
    campos->addWidget(CbAno);
    campos->addWidget(btnExecutar);
    campos->addWidget(BtnImprimir);
    campos->addStretch();
    campos->addWidget(botaoSair);
    auto* total = new QHBoxLayout;
    total->addStretch();
    total->addWidget(new QLabel(u8("Total Atendimentos:"), this));
    total->addWidget(lblTotal);
    auto* l = new QVBoxLayout(this);
    l->addLayout(campos);
    l->addWidget(DBGRemessa, 1);
    l->addLayout(total);
    resize(700, 440);
    connect(btnExecutar, &QPushButton::clicked, this, [this] { btnExecutarClick(); });
    connect(BtnImprimir, &QPushButton::clicked, this, [this] { BtnImprimirClick(); });
    connect(botaoSair, &QPushButton::clicked, this, &QDialog::reject);
}

// Every run overwrites resultado_, which is what BtnImprimirClick prints.
void QuantidadePorFonteScreen::btnExecutarClick() {
    executaProtegido(this, [this] {
        QtDriver driver(this);
        resultado_ = QuantidadePorFonte(banco(), driver, MkEdtCnes->text().toStdString(),
                                        cbMes->currentIndex(), CbAno->currentText().toStdString());
        // On an invalid CNES, focus returns to the field and the grid and total keep what they
        // showed.
        if (!resultado_.cnesValido) {
            MkEdtCnes->setFocus();
            return;
        }
        // setRowCount trims or grows to the new result, and each cell then gets a fresh item.
        DBGRemessa->setRowCount(int(resultado_.linhas.size()));
        for (int r = 0; r < int(resultado_.linhas.size()); ++r) {
            const auto& x = resultado_.linhas[r];
            // The competência is shown through aaaamm(), the text fields are decoded with deCp1252
            // and the count is formatted as a number.
            const QStringList v = {deCp1252(x.cnes), deCp1252(x.competencia.aaaamm()),
                                   QString::number(x.quantidade), deCp1252(x.descricao)};
            for (int c = 0; c < 4; ++c) DBGRemessa->setItem(r, c, new QTableWidgetItem(v[c]));
        }
        lblTotal->setText(QString::number(resultado_.total));
    });
}

void QuantidadePorFonteScreen::BtnImprimirClick() {
    executaProtegido(this, [this] {
        const auto g = LeGestor(banco());
        // Without a manager record, the folder is ./Protocolos, relative to the process's working
        // directory.
        const fs::path pasta = fs::path(g ? g->dirtrab : std::string(".")) / "Protocolos";
        std::error_code ec;
        CriaPastas(pasta, ec);  // a failure shows when the PDF is written
        relatorios::CabecalhoFonteQuantidade c;
        // Without a manager record, the identification, state and municipality code keep their
        // defaults.
        if (g) {
            c.identificacao = g->identificacao;
            c.uf = g->uf;
            c.codmunic = g->codmunic;
        }
        c.cnes = MkEdtCnes->text().toStdString();
        // The company name is looked up from the field's current text, which may differ from the
        // CNES of the stored result.
        c.razao = RazaoSocialFonte(banco(), c.cnes);
        const auto relatorio = relatorios::RelatorioFonteQuantidade(resultado_, c);
        const DataHora h = agora();
        // Year mod 100, month, day, hour, minute and second each get two digits. With every field
        // under 100 the name is 13 + 12 + 4 = 29 characters, inside the 64-byte buffer. Two prints
        // within one second produce the same name.
        char nome[64];
        std::snprintf(nome, sizeof nome, "AtendimTpRemu%02d%02d%02d%02d%02d%02d.PDF", h.ano % 100, h.mes,
                      h.dia, h.hora, h.minuto, h.segundo);
        const fs::path arquivo = pasta / nome;
        // The file is written before the notice and the preview, so the path given in the notice
        // names the saved PDF.
        relatorio.salvaPdf(QString::fromStdString(arquivo.string()));
        avisaArquivoGravado(this, deUtf8("O relatório foi salvo na pasta " + arquivo.string()),
                            QString::fromStdString(arquivo.string()));
        visualiza(relatorio, this);
    });
}

}  // namespace velt::ui
