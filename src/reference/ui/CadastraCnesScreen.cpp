/*
 * Builds the manual CNES register window and drives its lookup, insert, change and delete through
 * CadastraCnes, each call opening it on banco(). Consultar decides what appears next: a blank CNES
 * fills the grid with every establishment, a known CNES fills the fields and shows Alterar and
 * Excluir, and an unknown one shows the empty fields and Inserir in place of Consultar. Text
 * crosses between the widgets and CadastraCnes through paraCp1252 and deCp1252, and database
 * errors end in a message box instead of leaving the slot.
 */
#include "reference/ui/CadastraCnesScreen.h"

#include <QApplication>

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <exception>

#include "data/Database.h"
#include "reference/CadastraCnes.h"
#include "ui/Contexto.h"
#include "ui/JanelaFilha.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

CadastraCnesScreen::CadastraCnesScreen(QWidget* dono) : QWidget(dono, kTelaSobreADona) {
    setObjectName("Form23");
    setWindowTitle("Cadastra  CNES ");
    // The window deletes itself on close, so Sair and the title-bar close both end its life.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* rotuloCnes = new QLabel("CNES", this);
    campoCnes = new QLineEdit(this);
    campoCnes->setObjectName("campoCnes");
    // Lengths cap what can be typed: 7 for CNES, 14 for CNPJ, 60 for the company name.
    campoCnes->setMaxLength(7);
    rotuloCnpj = new QLabel("CNPJ", this);
    campoCnpj = new QLineEdit(this);
    campoCnpj->setObjectName("campoCnpj");
    campoCnpj->setMaxLength(14);
    rotuloRazaoSocial = new QLabel("Razão Social", this);
    campoRazaoSocial = new QLineEdit(this);
    campoRazaoSocial->setObjectName("campoRazaoSocial");
    campoRazaoSocial->setMaxLength(60);

    grupoLeitoUti = new QGroupBox("Possui Leitos de UTI", this);
    grupoLeitoUti->setObjectName("grupoLeitoUti");
    sim_ = new QRadioButton(" Sim", grupoLeitoUti);
    nao_ = new QRadioButton(" Não", grupoLeitoUti);
    auto* r = new QHBoxLayout(grupoLeitoUti);
    r->addWidget(sim_);
    r->addWidget(nao_);
    r->addStretch();
    // The button group makes the two bed choices exclusive; it starts with neither checked.
    leito_ = new QButtonGroup(this);
    leito_->addButton(sim_);
    leito_->addButton(nao_);

    botaoConsultar = new QPushButton("Consultar", this);
    botaoConsultar->setObjectName("botaoConsultar");
    botaoInserir = new QPushButton("Inserir", this);
    botaoInserir->setObjectName("botaoInserir");
    botaoAlterar = new QPushButton("Alterar", this);
    botaoAlterar->setObjectName("botaoAlterar");
    botaoExcluir = new QPushButton("Excluir", this);
    botaoExcluir->setObjectName("botaoExcluir");
    botaoSair = new QPushButton("Sair", this);
    botaoSair->setObjectName("botaoSair");

    // Read-only two-column list, filled only by a blank-CNES lookup; whole rows are selected.
    DBNEnv = new QTableWidget(0, 2, this);
    DBNEnv->setObjectName("DBNEnv");
    DBNEnv->setHorizontalHeaderLabels({"CNES", "RAZAO_SOCIAL"});
    DBNEnv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBNEnv->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBNEnv->horizontalHeader()->setStretchLastSection(true);
    DBNEnv->verticalHeader()->hide();

    auto* g = new QGridLayout(this);
    g->addWidget(rotuloCnes, 0, 0);
    g->addWidget(campoCnes, 0, 1);
    g->addWidget(rotuloCnpj, 1, 0);
    g->addWidget(campoCnpj, 1, 1);
    g->addWidget(rotuloRazaoSocial, 2, 0);
    g->addWidget(campoRazaoSocial, 2, 1);
    g->addWidget(grupoLeitoUti, 3, 0, 1, 2);
    auto* botoes = new QHBoxLayout;
    for (auto* b : {botaoConsultar, botaoInserir, botaoAlterar, botaoExcluir, botaoSair})
        botoes->addWidget(b);
    botoes->addStretch();
    g->addLayout(botoes, 4, 0, 1, 2);
    g->addWidget(DBNEnv, 5, 0, 1, 2);
    // The entry fields and the grid keep their room while hidden, so the window does not jump
    // when they appear.
    for (QWidget* w : {static_cast<QWidget*>(rotuloCnpj), static_cast<QWidget*>(campoCnpj),
                       static_cast<QWidget*>(rotuloRazaoSocial), static_cast<QWidget*>(campoRazaoSocial),
                       static_cast<QWidget*>(DBNEnv)}) {
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
    }
    g->setRowStretch(5, 1);
    resize(std::max(560, sizeHint().width()), std::max(420, sizeHint().height()));

    // Starting state: only the CNES field, the bed group, Consultar and Sair show.
    mostraCampos(false);
    botaoInserir->hide();
    botaoAlterar->hide();
    botaoExcluir->hide();
    DBNEnv->hide();

    connect(botaoConsultar, &QPushButton::clicked, this, &CadastraCnesScreen::consulta);
    connect(botaoInserir, &QPushButton::clicked, this, &CadastraCnesScreen::insere);
    connect(botaoAlterar, &QPushButton::clicked, this, &CadastraCnesScreen::altera);
    connect(botaoExcluir, &QPushButton::clicked, this, &CadastraCnesScreen::exclui);
    connect(botaoSair, &QPushButton::clicked, this, &QWidget::close);
}

void CadastraCnesScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    campoCnes->setFocus();
}

void CadastraCnesScreen::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::ActivationChange) return;
    if (!isActiveWindow()) {
        // Coming back from its own message box is not an activation: the step that showed the
        // box has placed the focus already.
        QWidget* modal = QApplication::activeModalWidget();
        cedeuAUmaCaixa_ =
            modal && modal != this && modal->parentWidget() && modal->parentWidget()->window() == this;
        return;
    }
    // Any other reactivation moves the focus to the CNES field; the flag is reset so it excuses a
    // single return only.
    if (!cedeuAUmaCaixa_) campoCnes->setFocus();
    cedeuAUmaCaixa_ = false;
}

void CadastraCnesScreen::mensagem(const QString& texto) {
    mostraCaixa(this, Caixa{"", texto, Driver::Icone::Nenhum, false});
}

void CadastraCnesScreen::mostraCampos(bool visivel) {
    // The CNES field and the bed group stay visible whatever the argument.
    for (QWidget* w : {static_cast<QWidget*>(rotuloCnpj), static_cast<QWidget*>(campoCnpj),
                       static_cast<QWidget*>(rotuloRazaoSocial), static_cast<QWidget*>(campoRazaoSocial)})
        w->setVisible(visivel);
}

void CadastraCnesScreen::limpaCampos() {
    campoCnes->clear();
    campoCnpj->clear();
    campoRazaoSocial->clear();
}

// After a change or a deletion: the fields emptied and hidden, the action buttons hidden.
void CadastraCnesScreen::voltaAoInicio() {
    limpaCampos();
    limpaEscolhaLeito();
    mostraCampos(false);
    botaoExcluir->hide();
    botaoInserir->hide();
    botaoAlterar->hide();
    DBNEnv->hide();
}

void CadastraCnesScreen::limpaEscolhaLeito() {
    // An exclusive group cannot be left without a choice; lift that for the moment of clearing.
    leito_->setExclusive(false);
    sim_->setChecked(false);
    nao_->setChecked(false);
    leito_->setExclusive(true);
}

// Unchecked and Não both give false, so an unset choice is stored as no UTI beds.
bool CadastraCnesScreen::leitoUti() const {
    return sim_->isChecked();
}

bool CadastraCnesScreen::cnpjAceito() {
    // A rejected CNPJ is cleared and focused, so the user retypes it before trying again.
    if (CadastraCnes::cnpjValido(paraCp1252(campoCnpj->text()))) return true;
    mensagem("CNPJ invalido");
    campoCnpj->clear();
    campoCnpj->setFocus();
    return false;
}

void CadastraCnesScreen::consulta() {
    try {
        CadastraCnes cad(banco());
        // A blank CNES means list everything rather than look one up.
        if (campoCnes->text().isEmpty()) {
            auto linhas = cad.lista();
            if (linhas.empty()) {
                mensagem("Não existem estabelecimentos cadastrados - importe o CNES");
                return;
            }
            // The row count is set before filling, which drops any rows of an earlier, longer
            // listing.
            DBNEnv->setRowCount(int(linhas.size()));
            for (int i = 0; i < int(linhas.size()); ++i) {
                DBNEnv->setItem(i, 0, new QTableWidgetItem(deCp1252(linhas[i].cnes)));
                DBNEnv->setItem(i, 1, new QTableWidgetItem(deCp1252(linhas[i].razaoSocial)));
            }
            DBNEnv->show();
            // While the list shows no single record is chosen, so every action button is hidden.
            botaoInserir->hide();
            botaoAlterar->hide();
            botaoExcluir->hide();
            return;
        }
        DBNEnv->hide();
        const std::string cnes = paraCp1252(campoCnes->text());
        if (!CadastraCnes::cnesValido(cnes)) {
            mensagem("CNES INVALIDO");
            campoCnes->clear();
            campoCnes->setFocus();
            return;
        }
        // A found record fills the fields; a stLeito of "1" checks Sim, any other value checks
        // Não.
        if (auto e = cad.consulta(cnes)) {
            campoCnpj->setText(deCp1252(e->cnpj));
            campoRazaoSocial->setText(deCp1252(e->razaoSocial));
            (e->stLeito == "1" ? sim_ : nao_)->setChecked(true);
            mostraCampos(true);
            botaoAlterar->show();
            botaoExcluir->show();
        } else {
            mensagem("Este CNES não está cadastrado");
            campoCnpj->clear();
            campoRazaoSocial->clear();
            mostraCampos(true);
            campoCnpj->setFocus();
            botaoInserir->show();
            // Consultar stays hidden until an insert succeeds, which shows it again.
            botaoConsultar->hide();
            botaoAlterar->hide();
            botaoExcluir->hide();
            DBNEnv->hide();
        }
    } catch (const std::exception& e) {
        // Errors from opening or querying the database surface here with their own text and the
        // error icon.
        mostraCaixa(this, Caixa{"VELT02", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
    }
}

void CadastraCnesScreen::insere() {
    // The CNPJ check runs before the empty-field check, so a bad CNPJ gives its own message first.
    if (!cnpjAceito()) return;
    if (campoCnes->text().isEmpty() || campoCnpj->text().isEmpty() || campoRazaoSocial->text().isEmpty()) {
        mensagem("Todos os campos devem ser informados");
        return;
    }
    try {
        CadastraCnes(banco()).insere(paraCp1252(campoCnes->text()), paraCp1252(campoCnpj->text()),
                                     paraCp1252(campoRazaoSocial->text()), leitoUti());
    } catch (const std::exception&) {
        // Any failure of the insert hides Inserir and keeps the typed values on screen.
        mensagem("Erro no insert do CNES");
        botaoInserir->hide();
        return;
    }
    // After success only the CNES field is cleared; the hidden CNPJ, name and bed choice keep
    // their values until the next lookup replaces or clears them.
    mensagem("Insert efetuado");
    campoCnes->clear();
    campoCnes->setFocus();
    mostraCampos(false);
    botaoInserir->hide();
    botaoAlterar->hide();
    botaoExcluir->hide();
    botaoConsultar->show();
}

void CadastraCnesScreen::altera() {
    // An invalid CNES is reported and cleared but the method goes on, so the CNPJ check below
    // still runs and may show its own message.
    bool cnesOk = CadastraCnes::cnesValido(paraCp1252(campoCnes->text()));
    if (!cnesOk) {
        mensagem("CNES INVALIDO");
        campoCnes->clear();
        campoCnes->setFocus();
    }
    bool cnpjOk = cnpjAceito();
    // Counts as changed when the user edited the CNPJ or name since code last set them (setText
    // clears the modified flag), or when a bed choice is checked.
    bool mudou =
        campoCnpj->isModified() || campoRazaoSocial->isModified() || leito_->checkedButton() != nullptr;
    // Any failed check, a blank field or no change leaves the record as it was.
    if (!cnesOk || !cnpjOk || campoCnpj->text().isEmpty() || campoRazaoSocial->text().isEmpty() || !mudou) {
        mensagem("Alteração não efetuada");
        campoCnes->setFocus();
        return;
    }
    try {
        CadastraCnes(banco()).altera(paraCp1252(campoCnes->text()), paraCp1252(campoCnpj->text()),
                                     paraCp1252(campoRazaoSocial->text()), leitoUti());
    } catch (const std::exception&) {
        mensagem("Erro na alteração do CNES");
        botaoAlterar->hide();
        return;
    }
    mensagem("Alteração efetuada");
    // voltaAoInicio hides the action buttons; Consultar is not among them and is shown here.
    voltaAoInicio();
    botaoConsultar->show();
}

void CadastraCnesScreen::exclui() {
    // Alterar is hidden even when the deletion is later cancelled or fails.
    botaoAlterar->hide();
    if (campoCnes->text().isEmpty()) {
        mensagem("CNES tem que estar preenchido");
        return;
    }
    // Nothing is deleted unless the question box returns true.
    if (!mostraCaixa(this,
                     Caixa{"VELT02",
                           QString::fromUtf8("Excluir o CNES %1 do cadastro de estabelecimentos e da lista "
                                             "de CNES válidos?")
                               .arg(campoCnes->text()),
                           Driver::Icone::Pergunta, true}))
        return;
    try {
        CadastraCnes(banco()).exclui(paraCp1252(campoCnes->text()));
    } catch (const std::exception&) {
        // On failure Excluir is hidden; the fields keep the looked-up values.
        mensagem("Erro no delete do CNES");
        botaoExcluir->hide();
        return;
    }
    mensagem("Delete efetuado");
    voltaAoInicio();
}

}  // namespace velt::ui
