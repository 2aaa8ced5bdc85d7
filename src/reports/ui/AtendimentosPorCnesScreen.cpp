/*
 * Dialog that queries patient-care totals per CNES and competence, shows them in a grid, and
 * prints or exports them. seletor_ owns the selection fields and yields the filter. Executar fills
 * linhas_ and sets aberto_; Imprimir and Gerar Excel use that stored result and then clear the
 * screen, so each output needs a new query. Both output buttons stay disabled until a query
 * returns rows.
 */
#include "reports/ui/AtendimentosPorCnesScreen.h"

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

AtendimentosPorCnesScreen::AtendimentosPorCnesScreen(QWidget* pai) : QDialog(pai) {
    setObjectName("Frm_RelAtendimentos");
    setWindowTitle(u8("Relatório de Atendimentos por CNES"));
    seletor_.cria(this, u8("Selecione o Tipo de Pesquisa"), true);
    BtnExecutar = new QPushButton(u8("Executar"), this);
    BtnExecutar->setObjectName("BtnExecutar");
    BtnImprimir = new QPushButton(u8("Imprimir"), this);
    BtnImprimir->setObjectName("BtnImprimir");
    BtnExcel = new QPushButton(u8("&Gerar Excel"), this);
    BtnExcel->setObjectName("BtnExcel");
    BtnSair = new QPushButton(u8("Sair"), this);
    BtnSair->setObjectName("BtnSair");
    // Keeps Enter from triggering a button, since the event filter uses that key to move between
    // fields.
    for (auto* b : {BtnExecutar, BtnImprimir, BtnExcel, BtnSair}) b->setAutoDefault(false);
    BtnImprimir->setEnabled(false);
    BtnExcel->setEnabled(false);
    // CNES comes first so that preenche, which colours rows by the first column, changes the band
    // colour with each establishment.
    DBGMovimento = grade(this, "DBGMovimento",
                         {u8("CNES"), u8("CMPT"), u8("Atendimento Ambulatórial"), u8("Internação"),
                          u8("Atendimento Consolidado"), u8("Total de Atendimentos")},
                         true);
    // Enter moves to the next control.
    for (auto* e : {seletor_.edtCnes, seletor_.MkeCmpt, seletor_.MkeCmpt1, seletor_.edtCnes1})
        e->installEventFilter(this);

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
    for (auto* b : {BtnExecutar, BtnImprimir, BtnExcel}) botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(BtnSair);
    auto* l = new QVBoxLayout(this);
    l->addWidget(seletor_.grupo);
    l->addLayout(campos);
    l->addLayout(botoes);
    l->addWidget(DBGMovimento, 1);
    resize(760, 480);

    connect(BtnExecutar, &QPushButton::clicked, this, [this] { BtnExecutarClick(); });
    connect(BtnImprimir, &QPushButton::clicked, this, [this] { BtnImprimirClick(); });
    connect(BtnExcel, &QPushButton::clicked, this, [this] { BtnExcelClick(); });
    connect(BtnSair, &QPushButton::clicked, this, [this] { BtnSairClick(); });
}

// Focus goes to the first CNES edit each time the dialog is shown.
void AtendimentosPorCnesScreen::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    seletor_.edtCnes->setFocus();
}

bool AtendimentosPorCnesScreen::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            focusNextChild();
            // Returning true consumes the key, so it does not also reach the dialog's default
            // handling.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Drops the stored result, clears the selector and disables both outputs; called after every print
// or export and when a query returns nothing.
void AtendimentosPorCnesScreen::limpaTela() {
    aberto_ = false;
    linhas_.clear();
    DBGMovimento->setRowCount(0);
    seletor_.limpa();
    BtnImprimir->setEnabled(false);
    BtnExcel->setEnabled(false);
}

void AtendimentosPorCnesScreen::BtnExecutarClick() {
    executaProtegido(this, [this] {
        const FiltroCnes f = seletor_.filtro();
        // With no search type chosen nothing runs and the screen keeps its state.
        if (f.tipo() == TipoPesquisaCnes::Nenhuma) return;
        QtDriver driver(this);
        linhas_ = AtendimentosPorCnes(banco(), driver, f);
        if (linhas_.empty()) {
            // On an empty result the screen is cleared and focus returns to the first field of the
            // chosen search type, where the user would change the input.
            limpaTela();
            (f.tipo() == TipoPesquisaCnes::Cnes          ? seletor_.edtCnes
             : f.tipo() == TipoPesquisaCnes::Competencia ? seletor_.MkeCmpt
                                                         : seletor_.edtCnes1)
                ->setFocus();
            return;
        }
        std::vector<QStringList> v;
        for (const auto& r : linhas_)
            v.push_back({deCp1252(r.cnes), deCp1252(r.competencia.aaaamm()), QString::number(r.ambulatorial),
                         QString::number(r.internacao), QString::number(r.consolidado),
                         QString::number(r.total)});
        preenche(DBGMovimento, v);
        // aberto_ gates the Excel export, while printing checks linhas_.
        aberto_ = true;
        BtnImprimir->setEnabled(true);
        BtnExcel->setEnabled(true);
    });
}

void AtendimentosPorCnesScreen::BtnImprimirClick() {
    if (linhas_.empty()) {
        QtDriver(this).mensagem("AVISO", "NÃO EXISTEM RESULTADOS PARA IMPRESSÃO!", Driver::Icone::Aviso);
        return;
    }
    executaProtegido(this, [this] { visualiza(relatorios::RelatorioAtendimentos(linhas_), this); });
    // Clears the screen once the preview returns, so printing again needs a new query.
    limpaTela();
}

void AtendimentosPorCnesScreen::BtnExcelClick() {
    if (!aberto_) {
        QtDriver(this).mensagem("AVISO", "NÃO HÁ INFORMAÇÕES PARA GERAR EXCEL!", Driver::Icone::Aviso);
        return;
    }
    executaProtegido(this, [this] {
        const fs::path arquivo = caminhoPlanilha("TotalAtendimentos");
        // The screen is disabled with the wait cursor only while the file is written; opening it
        // comes after the screen is enabled again.
        ocupado(this, [&] { SalvaPlanilhaAtendimentos(arquivo, linhas_, agora()); });
        abrePlanilha(this, arquivo);
        const QString nome = QString::fromStdString(arquivo.string());
        // Shows the path with the platform's separators and passes the file's folder along with
        // the message.
        mostraCaixa(this,
                    Caixa{"SUCESSO", u8("EXCEL GERADO COM SUCESSO!\n\n") + QDir::toNativeSeparators(nome),
                          Driver::Icone::Informacao, false, QFileInfo(nome).absolutePath()});
        limpaTela();
    });
}

void AtendimentosPorCnesScreen::BtnSairClick() {
    // Files of the scratch tables older versions kept in the work directory go with the screen.
    executaProtegido(this, [] {
        // With a manager record, TbAuxMov.DB and TbAuxMov2.DB are removed from its work directory.
        // The error_code overload means a missing file or failed removal raises nothing, and the
        // dialog closes either way.
        if (auto g = LeGestor(banco()))
            for (const char* nome : {"TbAuxMov.DB", "TbAuxMov2.DB"}) {
                std::error_code ec;
                fs::remove(fs::path(g->dirtrab) / nome, ec);
            }
    });
    close();
}

}  // namespace velt::ui
