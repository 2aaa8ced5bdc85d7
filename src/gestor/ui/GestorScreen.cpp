/*
 * Builds the Gestor window, fills it from the stored record, and saves it through AtualizaGestor.
 * The three picker windows (state, municipality and folder) write back into their edits through
 * their copiado signals. Texts are converted to CP1252 on the way to the database and back from it
 * on the way to the widgets. abre sets up the order: the constructor builds the widgets, FormShow
 * loads the data, and only then is the window shown with the main window disabled.
 */
#include "gestor/ui/GestorScreen.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "gestor/Gestor.h"
#include "gestor/Municipios.h"
#include "gestor/ui/JanelaDependente.h"
#include "gestor/ui/SeletorDiretorio.h"
#include "gestor/ui/SeletorMunicipio.h"
#include "gestor/ui/SeletorUF.h"
#include "ui/JanelaFilha.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

// The unique_ptr deletes the screen if FormShow throws. After release, the Qt parent and the
// delete-on-close set by mostraDesabilitandoDono take over ownership.
GestorScreen* GestorScreen::abre(Database& db, QWidget* principal) {
    auto tela = std::make_unique<GestorScreen>(db, principal);
    tela->FormShow();  // a failure here leaves the main window as it was
    GestorScreen* t = tela.release();
    mostraDesabilitandoDono(principal, t);
    t->nome_->setFocus();
    return t;
}

// kTelaSobreADona makes this child of the main window a separate top-level window.
GestorScreen::GestorScreen(Database& db, QWidget* principal) : QWidget(principal, kTelaSobreADona), db_(db) {
    setObjectName("Form7");
    setWindowTitle("Gestor");

    auto rotulo = [this](const char* texto, const char* nome) {
        auto* l = new QLabel(QString::fromUtf8(texto), this);
        l->setObjectName(nome);
        return l;
    };
    auto edit = [this](const char* nome, int maximo) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        // A maximum of 0 means no length limit, which is used for the directory.
        if (maximo > 0) e->setMaxLength(maximo);
        return e;
    };
    auto botao = [this](const char* nome, const char* dica) {
        auto* b = new QToolButton(this);
        b->setObjectName(nome);
        b->setText("...");
        b->setToolTip(QString::fromUtf8(dica));
        return b;
    };

    nome_ = edit("campoNome", 60);
    uf_ = edit("campoUF", 2);
    municipio_ = edit("campoMunicipio", 6);
    diretorio_ = edit("campoDiretorio", 0);  // typed, or copied from the folder picker
    rotuloMunicipio_ = rotulo("Código IBGE do Município", "rotuloMunicipio");
    botaoUF_ = botao("botaoTabelaUF", "Tabela de UF's");
    botaoMunicipio_ = botao("botaoTabelaMunicipios", "Tabela de Municípios");
    estadual_ = new QCheckBox(QString::fromUtf8("É gestor Estadual"), this);
    estadual_->setObjectName("caixaEstadual");
    auto* localizar = new QPushButton("Localizar", this);
    localizar->setObjectName("botaoLocalizar");
    localizar->setToolTip(QString::fromUtf8("Localizar Diretório de Trabalho"));
    auto* atualizar = new QPushButton("Atualizar", this);
    atualizar->setObjectName("botaoAtualizar");
    auto* sair = new QPushButton("Sair", this);
    sair->setObjectName("botaoSair");

    auto* g = new QGridLayout;
    g->addWidget(rotulo("Nome", "rotuloNome"), 0, 0);
    g->addWidget(nome_, 0, 1, 1, 2);
    g->addWidget(rotulo("UF", "rotuloUF"), 1, 0);
    // Short codes: the edit and its picker button side by side.
    auto lado = [](QWidget* a, QWidget* b, int largura) {
        a->setFixedWidth(largura);
        auto* h = new QHBoxLayout;
        h->addWidget(a);
        h->addWidget(b);
        h->addStretch();
        return h;
    };
    g->addLayout(lado(uf_, botaoUF_, 50), 1, 1);
    g->addWidget(rotuloMunicipio_, 2, 0);
    g->addLayout(lado(municipio_, botaoMunicipio_, 90), 2, 1);
    g->addWidget(estadual_, 3, 1, 1, 2);
    g->addWidget(rotulo("Diretório de Trabalho", "rotuloDiretorio"), 4, 0);
    g->addWidget(diretorio_, 4, 1);
    g->addWidget(localizar, 4, 2);
    g->setColumnMinimumWidth(1, 360);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(atualizar);
    botoes->addWidget(sair);
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    l->addLayout(botoes);
    l->setSizeConstraint(QLayout::SetFixedSize);  // not resizable

    // Tab goes in reading order, each picker right after its field; Enter in a field saves.
    QWidget* ordem[] = {nome_,     uf_,        botaoUF_,  municipio_, botaoMunicipio_,
                        estadual_, diretorio_, localizar, atualizar,  sair};
    // Each setTabOrder call chains one pair, so the tab order follows the array.
    for (std::size_t i = 1; i < std::size(ordem); ++i) setTabOrder(ordem[i - 1], ordem[i]);
    // Enter clicks Atualizar, so saving from the keyboard goes through the same protected handler.
    for (QLineEdit* e : {nome_, uf_, municipio_, diretorio_})
        connect(e, &QLineEdit::returnPressed, atualizar, &QPushButton::click);

    connect(estadual_, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(botaoUF_, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(botaoMunicipio_, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(localizar, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    // A database exception during saving is shown in the standard error box, and the screen stays
    // open.
    connect(atualizar, &QPushButton::clicked, this,
            [this] { executaProtegido(this, [this] { BitBtn1Click(); }); });
    connect(sair, &QPushButton::clicked, this, &QWidget::close);
}

// Without a record, the fields are filled from a default-constructed Gestor.
void GestorScreen::FormShow() {
    tabelaUF_ = CarregaTabelaUF(db_);
    auto gestor = LeGestor(db_);
    Gestor g = gestor.value_or(Gestor{});
    nome_->setText(deCp1252(g.identificacao));
    uf_->setText(deCp1252(g.uf));
    municipio_->setText(deCp1252(g.codmunic));
    diretorio_->setText(deCp1252(g.dirtrab));
    estadual_->setChecked(g.ehEstadual());
    // Called directly because setChecked emits toggled only when the state changes, and an
    // unchanged box would leave the municipal fields out of step.
    CheckBox1Click();
}

// A state manager's municipality code is replaced by "000000" on saving, so its field and picker
// are disabled.
void GestorScreen::CheckBox1Click() {
    bool municipal = !estadual_->isChecked();
    rotuloMunicipio_->setEnabled(municipal);
    municipio_->setEnabled(municipal);
    botaoMunicipio_->setEnabled(municipal);
}

// Reuses the state table loaded in FormShow. No database is read here, so no protection is needed.
void GestorScreen::SpeedButton1Click() {
    auto* picker = new SeletorUF(tabelaUF_, this);
    connect(picker, &SeletorUF::copiado, uf_, &QLineEdit::setText);
    mostraDesabilitandoDono(this, picker);
}

// The municipality list is read again on each opening, so a database failure is caught and shown.
void GestorScreen::SpeedButton2Click() {
    executaProtegido(this, [this] {
        auto* picker = new SeletorMunicipio(ListaMunicipios(db_), this);
        connect(picker, &SeletorMunicipio::copiado, municipio_, &QLineEdit::setText);
        mostraDesabilitandoDono(this, picker);
    });
}

// The picker starts from whatever the directory edit holds at the moment, even text that has not
// been saved.
void GestorScreen::BitBtn3Click() {
    auto* picker = new SeletorDiretorio(this, diretorio_->text());
    connect(picker, &SeletorDiretorio::copiado, diretorio_, &QLineEdit::setText);
    mostraDesabilitandoDono(this, picker);
}

void GestorScreen::BitBtn1Click() {
    // The check box maps to "1" for a state manager and "2" for a municipal one.
    Gestor dados{paraCp1252(nome_->text()), estadual_->isChecked() ? "1" : "2", paraCp1252(uf_->text()),
                 paraCp1252(municipio_->text()), paraCp1252(diretorio_->text())};
    QtDriver driver(this);
    auto gravado = AtualizaGestor(db_, dados, driver);
    if (!gravado) return;  // the check's message has been shown; the typed values stay
    // Shows the stored code, which is "000000" for a state manager. close() lets the main window
    // be enabled again.
    municipio_->setText(deCp1252(gravado->codmunic));
    close();
}

}  // namespace velt::ui
