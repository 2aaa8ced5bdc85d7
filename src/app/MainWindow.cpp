#include "app/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/AboutBox.h"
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
#include "ui/JanelaFilha.h"
#include "ui/QtDriver.h"

namespace velt::ui {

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

constexpr Submenu kSubmenus[] = {
    {"mnuImportacao", "&Importação", ""},           {"mnuRelatorios", "&Relatórios", "RELATÓRIOS"},
    {"mnuConsultas", "Co&nsultas", "CONSULTA"},     {"mnuConsRemessas", "&Remessas Recebidas", ""},
    {"mnuManutencao", "&Manutenção", "MANUTENÇÃO"},
};

// The menu bar from left to right: sub-menus and the entries that run at once.
constexpr const char* kBarra[] = {"mnuImportacao", "mnuCompactacao", "mnuRelatorios", "mnuConsultas",
                                  "mnuGestor",     "mnuManutencao",  "mnuSobre",      "mnuSair"};

// A tool-bar button's face: its short name on a coloured tile.
QIcon faceDeBotao(const QString& sigla, const QColor& cor) {
    QIcon icone;
    for (qreal escala : {1.0, 2.0}) {
        QPixmap p(QSize(40, 28) * escala);
        p.setDevicePixelRatio(escala);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setBrush(cor);
        g.setPen(Qt::NoPen);
        g.drawRoundedRect(QRectF(1, 1, 38, 26), 5, 5);
        QFont f = g.font();
        f.setBold(true);
        f.setPixelSize(sigla.size() > 3 ? 11 : 13);
        g.setFont(f);
        g.setPen(Qt::white);
        g.drawText(QRectF(0, 0, 40, 28), Qt::AlignCenter, sigla);
        g.end();
        icone.addPixmap(p);
    }
    return icone;
}

}  // namespace

static const MainWindow::Entrada* entradas(std::size_t& n);

MainWindow::MainWindow(TDM* dm, QWidget* parent) : QMainWindow(parent), dm_(dm) {
    setObjectName("Form1");
    setWindowTitle("VELT02 - Veltaria - ");
    montaMenu();
    montaBarra();
    montaStatus();
    connect(&relogio_, &QTimer::timeout, this, &MainWindow::atualizaRelogio);
    relogio_.start(1000);
    atualizaRelogio();
    // The remembered state comes from the data module; empty (no connection) hides the bar.
    barra_->setVisible(dm_ && dm_->barraLembrada() == "True");
    carregaCores(QCoreApplication::applicationDirPath());
    registraTelas(*this);
    instalaCursorNoInicioDosCamposVazios(QCoreApplication::instance());
    defineGravadorPlanilha(&SalvaPlanilhaLinhas);  // the previews' "Planilha Excel"
    if (dm_ && dm_->conectado()) {
        // "Ver lista" runs the non-senders screen on the panel's competência.
        auto lista = [this](const QString& cmpt) {
            executa("mnuConsNaoEnviaram");
            for (const auto& w : abertas_.value("mnuConsNaoEnviaram"))
                if (auto* campo = w ? w->findChild<QLineEdit*>("MaskEdit1") : nullptr) {
                    campo->setText(cmpt);
                    if (auto* executar = w->findChild<QPushButton*>("SpeedButton1")) executar->click();
                }
        };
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
    auto addEntrada = [&](QWidget* onde, const Entrada& e) {
        auto* a = new QAction(QString::fromUtf8(e.legenda), this);
        onde->addAction(a);
        a->setObjectName(e.nome);
        a->setStatusTip(QString::fromUtf8(e.dica));
        a->setEnabled(false);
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
        const char* sigla;    // the button's face; the hint names it in full
        unsigned cor;         // 0xRRGGBB of the face, by the menu the entry belongs to
    };
    static constexpr Botao kBotoes[] = {
        {"btnImportaEstabelecimento", "Importa Estabelecimento", "mnuImpEstabelecimento", "EST", 0x1f5f99},
        {"btnImportaRegional", "Importa Regional", "mnuImpRegional", "REG", 0x1f5f99},
        {"btnImportaProcedimentos", "Importa Procedimentos", "mnuImpProcedimentos", "PROC", 0x1f5f99},
        {"btnImportaCnes", "Importa CNES", "mnuImpCnesLocal", "CNES", 0x1f5f99},
        {"btnImportaCid", "Importa CID", "mnuImpCid", "CID", 0x1f5f99},
        {"btnImportaOperadoras", "Importa Operadoras", "mnuImpOperadoras", "OPER", 0x1f5f99},
        {"btnCompactacao", "Compactação", "mnuCompactacao", "ZIP", 0x2e7d32},
        {"btnRelatoriosErros", "Relatórios de Erros", "mnuRelErros", "ERR", 0x9c4a00},
        {"btnRelatorioAgravo", "Relatório de Notificação de Agravo", "mnuRelAgravo", "AGR", 0x9c4a00},
        {"btnRelatorioInternacao", "Relatório de Internação", nullptr, "INT", 0x9c4a00},
        {"btnRelatorioVels", "Relatório de VELS - Por Prontuário", nullptr, "PRT", 0x9c4a00},
        {"btnBackup", "Backup", "mnuManBackup", "BKP", 0x5e3a8c},
        {"btnRestauracao", "Restauração do Backup", "mnuManRestore", "RST", 0x5e3a8c},
    };
    barra_ = addToolBar("Barra de Ferramentas");
    barra_->setObjectName("ToolBar1");
    barra_->setMovable(false);
    barra_->setStyleSheet("QToolBar { background: white; }");
    // Faces of a fixed size, so that all the buttons fit across a screen 1024 pixels wide.
    barra_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    barra_->setIconSize(QSize(40, 28));
    for (const auto& b : kBotoes) {
        if (!b.executa) continue;  // a button that runs nothing is not shown
        QAction* a = barra_->addAction(faceDeBotao(QString::fromUtf8(b.sigla), QColor(QRgb(b.cor))),
                                       QString::fromUtf8(b.dica));
        a->setObjectName(b.nome);
        a->setToolTip(QString::fromUtf8(b.dica));
        a->setStatusTip(QString::fromUtf8(b.dica));
        QAction* menu = acoes_.value(b.executa);
        a->setEnabled(menu && menu->isEnabled());
        botoes_[b.executa].append(a);
        const QString alvo = b.executa;
        connect(a, &QAction::triggered, this, [this, alvo] { executa(alvo); });
    }
}

void MainWindow::montaStatus() {
    static constexpr int kLarguras[] = {70, 680, 70, 58, 100};
    for (int i = 0; i < 5; ++i) {
        paineis_[i] = new QLabel(this);
        paineis_[i]->setObjectName(QString("Panel%1").arg(i + 1));
        paineis_[i]->setMinimumWidth(kLarguras[i]);  // room to grow where the font is wider
        paineis_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The hint panel gives way first on a narrow screen; the others keep their texts whole.
        if (i == 1) paineis_[i]->setMinimumWidth(240);
        statusBar()->addWidget(paineis_[i], i == 1 ? 1 : 0);
    }
    statusBar()->setObjectName("StatusBar1");
    paineis_[0]->setText("Mensagem");
    paineis_[4]->setText(QString::fromUtf8("Atualização Em 22/04/2016"));
}

void MainWindow::atualizaRelogio() {
    DataHora agora = velt::agora();
    paineis_[1]->setText(dica_);
    paineis_[2]->setText(QString::fromStdString(agora.ddmmyyyy()));
    paineis_[3]->setText(QString::fromStdString(agora.hhnnss()));
}

bool MainWindow::event(QEvent* e) {
    // The hint of the entry under the mouse goes to panel 2 at the next tick, not over the panels.
    if (e->type() == QEvent::StatusTip) {
        dica_ = static_cast<QStatusTipEvent*>(e)->tip();
        return true;
    }
    // Back from an import, a removal or a reload (their screens are windows of their own).
    if (e->type() == QEvent::WindowActivate && painel_) painel_->atualizaSeMudou();
    return QMainWindow::event(e);
}

void MainWindow::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (!windowTitle().endsWith(kVersao)) setWindowTitle(windowTitle() + kVersao);
    if (!passosVistos_) {
        passosVistos_ = true;
        QTimer::singleShot(0, this, [this] { abrePrimeirosPassos(false); });
    }
}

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
    if (dm_)
        dm_->lembraBarra(visivel);
    else
        GravaBarra(std::filesystem::current_path(), visivel);
}

void MainWindow::defineAcao(const QString& nome, std::function<void()> acao) {
    QAction* a = acoes_.value(nome);
    if (!a) return;
    handlers_[nome] = std::move(acao);
    a->setEnabled(true);
    for (QAction* b : botoes_.value(nome)) b->setEnabled(true);
}

void MainWindow::executa(const QString& nome) {
    auto it = handlers_.find(nome);
    if (it == handlers_.end()) return;
    // A screen left open beside this window is the one the entry shows again: no second copy.
    for (const auto& aberta : abertas_.value(nome))
        if (aberta && aberta->isVisible()) {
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

static const MainWindow::Entrada* entradas(std::size_t& n) {
    n = std::size(kEntradas);
    return kEntradas;
}

}  // namespace velt::ui
