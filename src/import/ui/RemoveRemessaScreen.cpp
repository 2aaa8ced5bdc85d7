/*
 * Builds the batch removal screen. Two radio buttons switch a stacked page between a batch-number
 * field and a competência field. Consultar searches through BuscaRemessasParaRemocao by whichever
 * of the two is chosen. The rows found go to QrycErro, and linhas_ keeps a pointer to them so
 * ExcluirClick can read the selected row's batch and generation time. Excluir asks for
 * confirmation, calls RemoveRemessa, and clears the screen when the batch was removed. LimparClick
 * and Sair empty the model and null linhas_ together, so the pointer is reset whenever the rows it
 * points to are dropped.
 */
#include "import/ui/RemoveRemessaScreen.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "import/RemoveRemessa.h"
#include "import/ui/GradeRemessas.h"
#include "ui/Contexto.h"
#include "ui/JanelaFilha.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

namespace {
// Makes one page of the stacked widget: a label above the edit. The edit is reparented to the
// page, so it may be created with another parent first.
QWidget* pagina(QWidget* pai, const char* nome, const char* rotulo, QWidget* edit) {
    auto* p = new QWidget(pai);
    p->setObjectName(nome);
    auto* l = new QVBoxLayout(p);
    l->addWidget(new QLabel(QString::fromUtf8(rotulo), p));
    edit->setParent(p);
    l->addWidget(edit);
    l->addStretch();
    return p;
}
}  // namespace

RemoveRemessaScreen::RemoveRemessaScreen(QWidget* janelaPrincipal)
    : QWidget(janelaPrincipal, kTelaSobreADona) {
    setObjectName("Frm_RemoveRemessaErro");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Remove Remessa ");

    auto* grupoConsulta = new QGroupBox("[ Consultar por:]", this);
    grupoConsulta->setObjectName("grupoConsulta");
    RbRemessa = new QRadioButton("Remessa", grupoConsulta);
    RbRemessa->setObjectName("RbRemessa");
    RbRemessa->setChecked(true);
    RbCmpt = new QRadioButton(QString::fromUtf8("Competência"), grupoConsulta);
    RbCmpt->setObjectName("RbCmpt");
    auto* g = new QHBoxLayout(grupoConsulta);
    g->addWidget(RbRemessa);
    g->addWidget(RbCmpt);

    EdtRemessa = new QLineEdit(this);
    EdtRemessa->setObjectName("EdtRemessa");
    EdtRemessa->setMaxLength(13);
    MskCmpt = criaEditCompetencia(this, "MskCmpt");
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName("Notebook1");
    // Page 0 holds the batch field and page 1 the competência field. RbRemessaClick and
    // RbCmptClick switch pages by these indexes, so the order must stay.
    Notebook1->addWidget(pagina(Notebook1, "Remessa", "Informe a Remessa", EdtRemessa));
    Notebook1->addWidget(pagina(Notebook1, "Competencia", "Informe a Competência", MskCmpt));

    Consultar = new QPushButton("Consultar", this);
    Consultar->setObjectName("Consultar");
    Excluir = new QPushButton("Excluir", this);
    Excluir->setObjectName("Excluir");
    Excluir->setEnabled(false);
    Limpar = new QPushButton("Limpar", this);
    Limpar->setObjectName("Limpar");
    Sair = new QPushButton("Sair", this);
    Sair->setObjectName("Sair");

    QrycErro = new ModeloLinhas({{"NU_REMESSA", "REMESSA"},
                                 {"DT_GERACAO_REMESSA", "DATA GERACAO"},
                                 {"DT_CHEGADA_REMESSA", "DATA CHEGADA"},
                                 {"NU_STATUS", "STATUS"}},
                                this);
    DBNCErro = criaGrade(this, "DBNCErro", QrycErro);
    // The selected row stays marked while another control has the focus.
    QPalette p = DBNCErro->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    DBNCErro->setPalette(p);

    auto* topo = new QHBoxLayout;
    topo->addWidget(grupoConsulta);
    topo->addWidget(Notebook1, 1);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {Consultar, Excluir, Limpar, Sair}) botoes->addWidget(b);
    botoes->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addLayout(topo);
    v->addLayout(botoes);
    v->addWidget(DBNCErro, 1);
    resize(640, 460);

    connect(RbRemessa, &QRadioButton::clicked, this, &RemoveRemessaScreen::RbRemessaClick);
    connect(RbCmpt, &QRadioButton::clicked, this, &RemoveRemessaScreen::RbCmptClick);
    connect(Consultar, &QPushButton::clicked, this, &RemoveRemessaScreen::ConsultarClick);
    connect(Excluir, &QPushButton::clicked, this, &RemoveRemessaScreen::ExcluirClick);
    connect(Limpar, &QPushButton::clicked, this, &RemoveRemessaScreen::LimparClick);
    // Empties the model and drops linhas_ the same way LimparClick does, then closes;
    // WA_DeleteOnClose then deletes the screen.
    connect(Sair, &QPushButton::clicked, this, [this] {
        QrycErro->mostra(nullptr);
        linhas_ = nullptr;
        close();
    });
}

void RemoveRemessaScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Coming up, the screen searches by batch number. Only then: a window is activated again after
    // every message box it shows, and the search chosen must survive those.
    if (ativada_) return;
    ativada_ = true;
    RbRemessaClick();
}

// The chosen search is read from the radio button, not from the visible page. The two agree
// because each click handler switches the page to match, and showEvent applies the initial choice.
bool RemoveRemessaScreen::porRemessa() const {
    return RbRemessa->isChecked();
}

void RemoveRemessaScreen::RbRemessaClick() {
    Notebook1->setCurrentIndex(0);
    EdtRemessa->setFocus();
}

void RemoveRemessaScreen::RbCmptClick() {
    Notebook1->setCurrentIndex(1);
    MskCmpt->setFocus();
}

void RemoveRemessaScreen::ConsultarClick() {
    QtDriver driver(this);
    try {
        // Either field's text is converted to CP1252 for the search. The competência is parsed
        // from the masked text by Competencia::deMMBarraAAAA.
        auto linhas =
            porRemessa()
                ? BuscaRemessasParaRemocao(banco(), paraCp1252(EdtRemessa->text()), driver)
                : BuscaRemessasParaRemocao(
                      banco(), Competencia::deMMBarraAAAA(paraCp1252(textoMascara(MskCmpt))), driver);
        if (!linhas) return;  // nothing to search
        const bool achou = linhas->linhas() > 0;
        // The raw pointer is taken before ownership moves into QrycErro, and it stays valid while
        // the model holds those rows.
        linhas_ = linhas.get();
        QrycErro->mostra(std::move(linhas));
        // The first row is selected, so a deletion right after the search has a row to confirm.
        if (achou) {
            Excluir->setEnabled(true);
            DBNCErro->selectRow(0);
        }
    } catch (const std::exception& e) {
        mostraCaixa(this, Caixa{"", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
    }
}

void RemoveRemessaScreen::ExcluirClick() {
    const QModelIndex atual = DBNCErro->currentIndex();
    // An invalid index becomes -1, which the checks below reject.
    const int linha = atual.isValid() ? atual.row() : -1;
    // Rejects each of these cases: no search shown, no current row, a row past the rows held, or a
    // row without a batch number. All of them show the same message and return the focus to the
    // field of the chosen search.
    if (!linhas_ || linha < 0 || std::size_t(linha) >= linhas_->linhas() ||
        (*linhas_)[linha].remessa.empty()) {
        mostraCaixa(this, Caixa{"", QString::fromUtf8("REMESSA INFORMADA INEXISTENTE!"),
                                Driver::Icone::Nenhum, false});
        (porRemessa() ? EdtRemessa : MskCmpt)->setFocus();
        return;
    }
    const LinhaRemessa escolhida = (*linhas_)[std::size_t(linha)];
    // The row is preselected after a search: the clerk confirms which batch goes.
    const QString geracao =
        escolhida.geracao
            ? QString::fromStdString(escolhida.geracao->ddmmyyyy() + " " + escolhida.geracao->hhnnss())
            : QString::fromUtf8("sem data");
    // Declining the question returns with nothing changed; the row stays selected.
    if (!mostraCaixa(this,
                     Caixa{"VELT02",
                           QString::fromUtf8("Excluir a remessa %1, gerada em %2, e os seus atendimentos "
                                             "importados? Esta exclusão não pode ser desfeita.")
                               .arg(deCp1252(escolhida.remessa), geracao),
                           Driver::Icone::Pergunta, true}))
        return;
    QtDriver driver(this);
    try {
        // The screen is cleared only when RemoveRemessa reports the batch removed; otherwise the
        // rows stay for another try.
        if (RemoveRemessa(banco(), escolhida.remessa, escolhida.geracao, driver).removida) LimparClick();
    } catch (const std::exception& e) {
        mostraCaixa(this, Caixa{"", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
    }
}

void RemoveRemessaScreen::LimparClick() {
    (porRemessa() ? EdtRemessa : MskCmpt)->clear();
    Excluir->setEnabled(false);
    QrycErro->mostra(nullptr);
    linhas_ = nullptr;
}

}  // namespace velt::ui
