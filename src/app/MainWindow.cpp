/*
 * The main window: a menu bar, a toolbar and a five-panel status bar built from fixed tables, with
 * the month's panel in the centre when a database is connected. Every menu entry starts disabled
 * and runs through executa by name. defineAcao attaches a handler and enables the entry and its
 * toolbar buttons; the window does this itself for three entries, and registraTelas does it for
 * others. montaMenu must run before montaBarra, which copies each entry's state and records its
 * buttons in botoes_, and both must run before registraTelas. executa reuses a visible screen
 * already open for an entry, asks passaGuarda first for guarded entries, and shows any exception
 * in an error box.
 */
#include "app/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/AboutBox.h"
#include "app/Ajuda.h"
#include "app/PainelScreen.h"
#include "app/PrimeirosPassosScreen.h"
#include "app/Telas.h"
#include "common/DataHora.h"
#include "common/Versao.h"
#include "data/DataModule.h"
#include "reference/PrimeirosPassos.h"
#include "reports/Painel.h"
#include "reports/PlanilhaLinhas.h"
#include "ui/CampoComMascara.h"
#include "ui/ExportaRelatorio.h"
#include "ui/Icones.h"
#include "ui/JanelaFilha.h"
#include "ui/QtDriver.h"

namespace velt::ui {

// One row of kEntradas. When guardada is set, executa runs the entry only after passaGuarda
// accepts.
struct MainWindow::Entrada {
    const char* menu;     // objectName of the sub-menu it belongs to; nullptr for the menu bar
    const char* nome;     // objectName of the entry
    const char* legenda;  // caption with its accelerator
    const char* dica;     // status-bar hint
    bool guardada;
};

namespace {

struct Submenu {
    const char* nome;
    const char* legenda;
    const char* dica;
};

// mnuConsRemessas is not on the bar: preenche nests it inside mnuConsultas. An empty dica leaves a
// sub-menu without a status hint.
constexpr Submenu kSubmenus[] = {
    {"mnuImportacao", "&Importação", ""},           {"mnuRelatorios", "&Relatórios", "RELATÓRIOS"},
    {"mnuConsultas", "Co&nsultas", "CONSULTA"},     {"mnuConsRemessas", "&Remessas Recebidas", ""},
    {"mnuManutencao", "&Manutenção", "MANUTENÇÃO"},
};

// The menu bar from left to right: sub-menus and the entries that run at once.
constexpr const char* kBarra[] = {"mnuImportacao", "mnuCompactacao", "mnuRelatorios", "mnuConsultas",
                                  "mnuGestor",     "mnuManutencao",  "mnuSobre",      "mnuSair"};

// The icon and the shortcut of a menu entry. Entries standing on the menu bar itself get no icon
// (the bar would show it in place of the caption).
struct IconeEAtalho {
    // Compared with Entrada::nome. An entry absent from this table gets neither an icon nor a
    // shortcut.
    const char* nome;
    const char* icone;
    const char* atalho;
};

// A nullptr in either column means that part is not set for the entry.
constexpr IconeEAtalho kIconesEAtalhos[] = {
    {"mnuImpEstabelecimento", "document-import", "Ctrl+I"},
    {"mnuImpRegional", "folder-download", "Ctrl+Shift+I"},
    {"mnuImpProcedimentos", "view-list-details", nullptr},
    {"mnuImpCnesLocal", "view-bank", nullptr},
    {"mnuImpCnesValidos", "view-bank", nullptr},
    {"mnuImpCnesAdesao", "view-bank", nullptr},
    {"mnuImpCid", "tag", nullptr},
    {"mnuImpOperadoras", "view-pim-contacts", nullptr},
    {"mnuImpAlta", "document-import", nullptr},
    {"mnuImpMunicipios", "globe", nullptr},
    {"mnuCompactacao", nullptr, "Ctrl+K"},
    {"mnuRelErros", "data-error", "Ctrl+R"},
    {"mnuRelAgravo", "dialog-warning", "Ctrl+Shift+R"},
    {"mnuRelFonteRemuAlta", "office-chart-bar", nullptr},
    {"mnuRelTotalRegistros", "view-statistics", "Ctrl+T"},
    {"mnuRelTotalAtendimentos", "view-statistics", "Ctrl+Shift+T"},
    {"mnuRelPacienteDia", "office-chart-bar", nullptr},
    {"mnuRelAtendFonte", "office-chart-bar", nullptr},
    {"mnuRelDbf", "document-export", nullptr},
    {"mnuRelExcel", "x-office-spreadsheet", nullptr},
    {"mnuConsRemTodas", "view-list-text", "Ctrl+E"},
    {"mnuConsRemImportadas", "view-calendar-list", "Ctrl+Shift+E"},
    {"mnuConsRemEstatistica", "view-statistics", nullptr},
    {"mnuConsMovFonte", "office-chart-bar", nullptr},
    {"mnuConsNaoEnviaram", "dialog-warning", "Ctrl+N"},
    {"mnuConsProcedimentos", "edit-find", nullptr},
    {"mnuConsCid", "edit-find", nullptr},
    {"mnuConsOperadoras", "edit-find", nullptr},
    {"mnuConsCnesValidos", "edit-find", nullptr},
    {"mnuConsCnesLocal", "edit-find", nullptr},
    {"mnuConsCnesAdesao", "edit-find", nullptr},
    {"mnuConsMunicipios", "globe", nullptr},
    {"mnuManBackup", "document-save-all", "Ctrl+B"},
    {"mnuManRestore", "document-revert", nullptr},
    {"mnuManBarra", "configure-toolbars", nullptr},
    {"mnuManRemoveRemessa", "edit-delete", nullptr},
    {"mnuManInsereCnes", "list-add", nullptr},
    {"mnuManMigra", "system-upgrade", nullptr},
    {"mnuManHistorico", "view-history", nullptr},
    {"mnuSair", nullptr, "Ctrl+Q"},
};

}  // namespace

// Declared ahead because kEntradas is defined at the end of the file. It hands back the table,
// with its length in n.
static const MainWindow::Entrada* entradas(std::size_t& n);

MainWindow::MainWindow(TDM* dm, QWidget* parent) : QMainWindow(parent), dm_(dm) {
    setObjectName("Form1");
    // showEvent appends the version on the first show.
    setWindowTitle("VELT02 - Veltaria - ");
    setWindowIcon(iconeDoPrograma());
    montaMenu();
    montaBarra();
    montaStatus();
    connect(&relogio_, &QTimer::timeout, this, &MainWindow::atualizaRelogio);
    // Each tick refreshes the hint, date and time panels. The direct call fills them before the
    // first tick.
    relogio_.start(1000);
    atualizaRelogio();
    // The remembered state comes from the data module; empty (no connection) hides the bar.
    barra_->setVisible(dm_ && dm_->barraLembrada() == "True");
    carregaCores(QCoreApplication::applicationDirPath());
    // Installs the screens' handlers through defineAcao, which also enables their toolbar buttons;
    // botoes_ has already been filled by montaBarra at this point.
    registraTelas(*this);
    instalaCursorNoInicioDosCamposVazios(QCoreApplication::instance());
    instalaAjuda(QCoreApplication::instance());    // F1: the help of the active window
    defineGravadorPlanilha(&SalvaPlanilhaLinhas);  // the previews' "Planilha Excel"
    // Without a connection there is no panel and no central widget.
    if (dm_ && dm_->conectado()) {
        // "Ver lista" runs the non-senders screen on the panel's competência.
        auto lista = [this](const QString& cmpt) {
            executa("mnuConsNaoEnviaram");
            for (const auto& w : abertas_.value("mnuConsNaoEnviaram"))
                if (auto* campo = w ? w->findChild<QLineEdit*>("campoCompetencia") : nullptr) {
                    campo->setText(cmpt);
                    if (auto* executar = w->findChild<QPushButton*>("botaoExecutar")) executar->click();
                }
        };
        // The panel gets three things: a builder for a given competência at the current time, a
        // function that reads the panel's mark from the database, and lista for Ver lista.
        painel_ =
            new PainelScreen([this](const Competencia& c) { return MontaPainel(dm_->db(), c, agora()); },
                             [this] { return MarcaDoPainel(dm_->db()); }, lista, this);
        setCentralWidget(painel_);
        painel_->atualiza();
    }
}

void MainWindow::montaMenu() {
    std::size_t n = 0;
    const Entrada* es = entradas(n);
    // Each action starts disabled and is stored in acoes_ and guardadas_ by name. Triggering it
    // goes through executa, so screen reuse and the guard apply to menu and toolbar alike.
    auto addEntrada = [&](QWidget* onde, const Entrada& e) {
        auto* a = new QAction(QString::fromUtf8(e.legenda), this);
        onde->addAction(a);
        a->setObjectName(e.nome);
        a->setStatusTip(QString::fromUtf8(e.dica));
        a->setEnabled(false);
        // There is no break: names are unique in the table, so at most one row applies.
        for (const auto& ia : kIconesEAtalhos)
            if (QString(ia.nome) == e.nome) {
                if (ia.icone) a->setIcon(icone(QString::fromUtf8(ia.icone)));
                if (ia.atalho) a->setShortcut(QKeySequence(QString::fromUtf8(ia.atalho)));
            }
        acoes_[e.nome] = a;
        guardadas_[e.nome] = e.guardada;
        const QString nome = e.nome;
        connect(a, &QAction::triggered, this, [this, nome] { executa(nome); });
    };
    // Fills a sub-menu with its entries and nested sub-menus, in the table's order.
    std::function<void(QMenu*, const QString&)> preenche = [&](QMenu* menu, const QString& nomeMenu) {
        for (const auto& s : kSubmenus)
            if (nomeMenu == "mnuConsultas" && QString(s.nome) == "mnuConsRemessas") {
                QMenu* sub = menu->addMenu(QString::fromUtf8(s.legenda));
                sub->setObjectName(s.nome);
                sub->menuAction()->setStatusTip(QString::fromUtf8(s.dica));
                preenche(sub, s.nome);
            }
        for (std::size_t i = 0; i < n; ++i)
            if (es[i].menu && nomeMenu == es[i].menu) addEntrada(menu, es[i]);
    };
    // A bar item that names a sub-menu builds that menu. Any other item is a kEntradas row with no
    // menu and is added to the bar itself, as mnuCompactacao and mnuSair are.
    for (const char* item : kBarra) {
        const Submenu* sub = nullptr;
        for (const auto& s : kSubmenus)
            if (QString(s.nome) == item) sub = &s;
        if (sub) {
            QMenu* m = menuBar()->addMenu(QString::fromUtf8(sub->legenda));
            m->setObjectName(sub->nome);
            m->menuAction()->setStatusTip(QString::fromUtf8(sub->dica));
            preenche(m, sub->nome);
            continue;
        }
        for (std::size_t i = 0; i < n; ++i)
            if (QString(es[i].nome) == item) addEntrada(menuBar(), es[i]);
    }

    // Entries this window runs itself.
    defineAcao("mnuManBarra", [this] { alternaBarra(); });
    defineAcao("mnuSobre", [this] {
        // A new box is created on each trigger and deleted when it is closed.
        auto* box = new TAboutBox(this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    });
    defineAcao("mnuSair", [this] { close(); });
}

void MainWindow::montaBarra() {
    struct Botao {
        const char* nome;
        const char* dica;
        const char* executa;  // menu entry run, nullptr for none
        const char* texto;    // under the icon: the hint itself when short, else a word of it
        const char* icone;
    };
    // A row whose executa is nullptr is skipped, so the two report buttons that have no entry
    // never appear.
    static constexpr Botao kBotoes[] = {
        {"btnImportaEstabelecimento", "Importa Estabelecimento", "mnuImpEstabelecimento", "Estabelecimento",
         "document-import"},
        {"btnImportaRegional", "Importa Regional", "mnuImpRegional", "Regional", "folder-download"},
        {"btnImportaProcedimentos", "Importa Procedimentos", "mnuImpProcedimentos", "Procedimentos",
         "view-list-details"},
        {"btnImportaCnes", "Importa CNES", "mnuImpCnesLocal", "CNES", "view-bank"},
        {"btnImportaCid", "Importa CID", "mnuImpCid", "CID", "tag"},
        {"btnImportaOperadoras", "Importa Operadoras", "mnuImpOperadoras", "Operadoras", "view-pim-contacts"},
        {"btnCompactacao", "Compactação", "mnuCompactacao", "Compactação", "archive-insert"},
        {"btnRelatoriosErros", "Relatórios de Erros", "mnuRelErros", "Erros", "data-error"},
        {"btnRelatorioAgravo", "Relatório de Notificação de Agravo", "mnuRelAgravo", "Agravo",
         "dialog-warning"},
        {"btnRelatorioInternacao", "Relatório de Internação", nullptr, "Internação", "view-statistics"},
        {"btnRelatorioVels", "Relatório de VELS - Por Prontuário", nullptr, "Prontuário", "view-statistics"},
        {"btnBackup", "Backup", "mnuManBackup", "Backup", "document-save-all"},
        {"btnRestauracao", "Restauração do Backup", "mnuManRestore", "Restauração", "document-revert"},
    };
    barra_ = addToolBar("Barra de Ferramentas");
    barra_->setObjectName("ToolBar1");
    barra_->setMovable(false);
    // Icons with a word under each: all the buttons fit across a screen 1024 pixels wide.
    barra_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    barra_->setIconSize(QSize(24, 24));
    for (const auto& b : kBotoes) {
        if (!b.executa) continue;  // a button that runs nothing is not shown
        // The full hint serves as the action's text, tooltip and status tip; the short word is
        // shown under the icon.
        QAction* a = barra_->addAction(icone(QString::fromUtf8(b.icone)), QString::fromUtf8(b.dica));
        a->setObjectName(b.nome);
        a->setIconText(QString::fromUtf8(b.texto));
        a->setToolTip(QString::fromUtf8(b.dica));
        a->setStatusTip(QString::fromUtf8(b.dica));
        // The button copies its entry's state now. An entry not in acoes_ leaves it disabled, and
        // a later defineAcao enables it through botoes_.
        QAction* menu = acoes_.value(b.executa);
        a->setEnabled(menu && menu->isEnabled());
        botoes_[b.executa].append(a);
        const QString alvo = b.executa;
        connect(a, &QAction::triggered, this, [this, alvo] { executa(alvo); });
    }
}

void MainWindow::montaStatus() {
    // Minimum widths of panels 1 to 5; the hint panel's 680 is replaced by 240 a few lines below.
    static constexpr int kLarguras[] = {70, 680, 70, 58, 100};
    for (int i = 0; i < 5; ++i) {
        paineis_[i] = new QLabel(this);
        paineis_[i]->setObjectName(QString("Panel%1").arg(i + 1));
        paineis_[i]->setMinimumWidth(kLarguras[i]);  // room to grow where the font is wider
        paineis_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The hint panel gives way first on a narrow screen; the others keep their texts whole.
        if (i == 1) paineis_[i]->setMinimumWidth(240);
        // Only the hint panel stretches, taking the width the others leave free.
        statusBar()->addWidget(paineis_[i], i == 1 ? 1 : 0);
    }
    statusBar()->setObjectName("StatusBar1");
    paineis_[0]->setText("Mensagem");
    paineis_[4]->setText(QString::fromUtf8("Atualização Em 22/04/2016"));
}

// Runs every second. The hint held in dica_ reaches panel 2 here, so a new hint shows within a
// second.
void MainWindow::atualizaRelogio() {
    DataHora agora = velt::agora();
    paineis_[1]->setText(dica_);
    paineis_[2]->setText(QString::fromStdString(agora.ddmmyyyy()));
    paineis_[3]->setText(QString::fromStdString(agora.hhnnss()));
}

bool MainWindow::event(QEvent* e) {
    // The hint of the entry under the mouse goes to panel 2 at the next tick, not over the panels.
    if (e->type() == QEvent::StatusTip) {
        // Returning true keeps QMainWindow from writing the tip as a status-bar message over the
        // panels.
        dica_ = static_cast<QStatusTipEvent*>(e)->tip();
        return true;
    }
    // Back from an import, a removal or a reload (their screens are windows of their own).
    if (e->type() == QEvent::WindowActivate && painel_) painel_->atualizaSeMudou();
    return QMainWindow::event(e);
}

void MainWindow::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // The check stops a second show from appending the version again.
    if (!windowTitle().endsWith(kVersao)) setWindowTitle(windowTitle() + kVersao);
    if (!passosVistos_) {
        passosVistos_ = true;
        // This runs only once. It is deferred to the event loop so the first-steps screen opens
        // after the main window is on screen.
        QTimer::singleShot(0, this, [this] { abrePrimeirosPassos(false); });
    }
}

// With sempre false, the screen opens only when FaltaPassoInicial is true for the current count;
// with true, it opens anyway. While passos_ is set, that screen is brought forward instead of a
// second one opening. An exception from the count or from opening the screen goes to an error box.
void MainWindow::abrePrimeirosPassos(bool sempre) {
    if (!dm_ || !dm_->conectado()) return;
    if (passos_) {
        trazAFrente(passos_);
        return;
    }
    try {
        auto conta = [this] { return ContaPassosIniciais(dm_->db()); };
        // A database that lacks reference data tells the clerk what to load first, in order.
        if (!sempre && !FaltaPassoInicial(conta())) return;
        abrePresoA(this, [this, conta] {
            // The screen keeps conta so it can count again, and it runs menu entries through
            // executa.
            passos_ = new PrimeirosPassosScreen(this, conta, [this](const QString& menu) { executa(menu); });
            passos_->show();
        });
    } catch (const std::exception& e) {
        mostraCaixa(this, Caixa{"VELT02", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
    }
}

void MainWindow::carregaCores(const QString& pastaPrograma) {
    cores_ = LeCores(std::filesystem::path(pastaPrograma.toStdString()) / "VELCores.txt");
}

void MainWindow::alternaBarra() {
    bool visivel = !barra_->isVisible();
    barra_->setVisible(visivel);
    // The choice is remembered by the data module when there is one; otherwise it is written under
    // the current folder.
    if (dm_)
        dm_->lembraBarra(visivel);
    else
        GravaBarra(std::filesystem::current_path(), visivel);
}

void MainWindow::defineAcao(const QString& nome, std::function<void()> acao) {
    // A name with no action is ignored, and a second call replaces the handler.
    QAction* a = acoes_.value(nome);
    if (!a) return;
    handlers_[nome] = std::move(acao);
    a->setEnabled(true);
    for (QAction* b : botoes_.value(nome)) b->setEnabled(true);
}

void MainWindow::executa(const QString& nome) {
    auto it = handlers_.find(nome);
    // No handler means the entry was never defined, so nothing runs.
    if (it == handlers_.end()) return;
    // A screen left open beside this window is the one the entry shows again: no second copy.
    for (const auto& aberta : abertas_.value(nome))
        if (aberta && aberta->isVisible()) {
            // Hidden screens held for the entry are passed over. A visible one is brought forward,
            // and nothing new opens.
            trazAFrente(aberta);
            return;
        }
    if (guardadas_.value(nome) && !passaGuarda(this)) return;
    try {
        // Every screen a command opens stays above this window and centred on it.
        abertas_[nome] = abrePresoA(this, *it);
    } catch (const std::exception& e) {
        mostraCaixa(this, Caixa{"VELT02", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
    }
}

// ---------------------------------------------------------------- the menu

static const MainWindow::Entrada kEntradas[] = {
    {"mnuImportacao", "mnuImpEstabelecimento", "&Estabelecimento", "IMPORTAÇÃO - Remessas de Estabelecimento",
     true},
    {"mnuImportacao", "mnuImpRegional", "&Regional", "", true},
    {"mnuImportacao", "mnuImpProcedimentos", "&Procedimentos", "IMPORTAÇÃO - Tabela de Procedimentos", true},
    {"mnuImportacao", "mnuImpCnesLocal", "&CNES Local", "IMPORTAÇÃO - Cadastro de Estabelecimentos - CNES",
     true},
    {"mnuImportacao", "mnuImpCnesValidos", "CNES &Válidos", "", true},
    {"mnuImportacao", "mnuImpCnesAdesao", "CNES A&desão", "", true},
    {"mnuImportacao", "mnuImpCid", "C&ID", "IMPORTAÇÃO - Tabela de CID10", true},
    {"mnuImportacao", "mnuImpOperadoras", "&Operadoras", "IMPORTAÇÃO - Cadastro de Operadoras", true},
    {"mnuImportacao", "mnuImpAlta", "&Alta", "", true},
    {"mnuImportacao", "mnuImpMunicipios", "&Municípios", "", false},
    {nullptr, "mnuCompactacao", "&Compactação", "Compactação", true},
    {"mnuRelatorios", "mnuRelErros", "&Erros", "RELATÓRIOS - Erros", true},
    {"mnuRelatorios", "mnuRelAgravo", "&Notificação de Agravo", "RELATÓRIOS - Notificação de Agravo", true},
    {"mnuRelatorios", "mnuRelFonteRemuAlta", "Total de Atendimentos Por Fonte de Remuneração x Alta", "",
     false},
    {"mnuRelatorios", "mnuRelTotalRegistros", "Total de registros por CNES", "", false},
    {"mnuRelatorios", "mnuRelTotalAtendimentos", "Total de Atendimentos por CNES", "", true},
    {"mnuRelatorios", "mnuRelPacienteDia", "Paciente-Dia", "", false},
    {"mnuRelatorios", "mnuRelAtendFonte", "Atendimentos por Fonte Remuneração", "", true},
    {"mnuRelatorios", "mnuRelDbf", "Gerar Arquivo Dbf", "", false},
    {"mnuRelatorios", "mnuRelExcel", "Gerar Arquivo Excel a partir do .VLT", "", false},
    {"mnuConsRemessas", "mnuConsRemTodas", "&Todas", "CONSULTA - Remessas Recebidas - Todas", true},
    {"mnuConsRemessas", "mnuConsRemImportadas", "&Importadas", "CONSULTA - Remessas Recebidas - Importadas",
     true},
    {"mnuConsRemessas", "mnuConsRemEstatistica", "E&statistica", "", false},
    {"mnuConsultas", "mnuConsMovFonte", "&Movimento por Fonte de Remuneração",
     "CONSULTA - Movimento por Fonte de Remuneração", false},
    {"mnuConsultas", "mnuConsNaoEnviaram", "&Estabelecimentos que não enviaram a VELT",
     "CONSULTA - Estabelecimentos que não enviaram a VEL", true},
    {"mnuConsultas", "mnuConsProcedimentos", "Procedimentos", "", false},
    {"mnuConsultas", "mnuConsCid", "CID", "", false},
    {"mnuConsultas", "mnuConsOperadoras", "Operadoras", "", false},
    {"mnuConsultas", "mnuConsCnesValidos", "CNES Válidos", "", false},
    {"mnuConsultas", "mnuConsCnesLocal", "CNES Local", "", false},
    {"mnuConsultas", "mnuConsCnesAdesao", "CNES Adesão", "", true},
    {"mnuConsultas", "mnuConsMunicipios", "Municípios", "Cadastro de Municípios", false},
    {nullptr, "mnuGestor", "&Gestor", "GESTOR", false},
    {"mnuManutencao", "mnuManBackup", "&Backup do Banco", "MANUTENÇÃO - Backup do Banco de Dados", false},
    {"mnuManutencao", "mnuManRestore", "&Restore do Banco", "MANUTENÇÃO - Restoração do Banco de Dados",
     false},
    {"mnuManutencao", "mnuManBarra", "Barra de  &Ferramentas", "", false},
    {"mnuManutencao", "mnuManRemoveRemessa", "Remo&ve Remessa", "", true},
    {"mnuManutencao", "mnuManInsereCnes", "&Insere CNES ", "", true},
    {"mnuManutencao", "mnuManMigra", "&Migração da Versão 4.0.2",
     "MANUTENÇÃO - Migração do Banco da Versão 4.0.2", false},
    {"mnuManutencao", "mnuManHistorico", "&Histórico de operações", "MANUTENÇÃO - Histórico de operações",
     false},
    {nullptr, "mnuSobre", "&Sobre", "Sobre o Sistema", false},
    {nullptr, "mnuSair", "Sai&r", "Encerra o Aplicativo", false},
};

// Returns the menu table above, with its row count in n.
static const MainWindow::Entrada* entradas(std::size_t& n) {
    n = std::size(kEntradas);
    return kEntradas;
}

}  // namespace velt::ui
