/*
 * Builds the establishment import screen, used in two steps. "Localizar" validates the
 * competência, remembers it in competencia_ and fills the list from a file choice filtered by it.
 * "Executar" imports the listed files through ImportaRemessas under executa. It passes both the
 * competência now typed and the one fixed by Localizar, which is empty if Localizar never
 * succeeded. The file list is cleared each time the screen is shown, while competencia_ is kept.
 */
#include "import/ui/ImportaRemessaScreen.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "common/Validacao.h"
#include "import/ImportaRemessa.h"
#include "import/ui/DlgRemessa.h"
#include "import/ui/OKBottomDlg.h"
#include "import/ui/VisualizaProtocolo.h"
#include "ui/Contexto.h"
#include "ui/DialogoArquivo.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

namespace {

const char* const kChaveAbreCada = "importacao/abrirCadaProtocolo";

// A function-local static holding the selector; empty until defineSeletorArquivos sets it, and
// empty means the real dialog.
SeletorArquivos& seletor() {
    static SeletorArquivos f;
    return f;
}

QStringList escolheArquivos(QWidget* pai, const QString& titulo, const QString& filtro) {
    if (seletor()) return seletor()(pai, titulo, filtro);
    return pedeArquivos(
        pai, PedidoArquivo{PedidoArquivo::Modo::AbrirVarios, titulo, {}, filtro, "zip", "OpenDialog1"});
}

}  // namespace

void defineSeletorArquivos(SeletorArquivos f) {
    seletor() = std::move(f);
}

ImportaRemessaScreen::ImportaRemessaScreen(QWidget* janelaPrincipal)
    : TelaDeImportacao(janelaPrincipal, kChaveAbreCada) {
    setObjectName("Form2");
    setWindowTitle(" Importa Remessa");

    botaoLocalizar = new QPushButton("Localizar", this);
    botaoLocalizar->setObjectName("botaoLocalizar");
    botaoLocalizar->setToolTip(QString::fromUtf8("Localizar arquivo(s) de VEL (*.ZIP) para integração"));

    auto* grupo = new QGroupBox("VELT's", this);
    grupo->setObjectName("grupoArquivos");
    listaArquivos = new QListWidget(grupo);
    listaArquivos->setObjectName("listaArquivos");
    auto* g = new QVBoxLayout(grupo);
    g->addWidget(listaArquivos);

    criaComandos(
        "Marcado: cada protocolo salvo é avisado e aberto. Desmarcado: os protocolos são salvos sem "
        "interromper e o resumo lista cada remessa.",
        "Executar", "botaoExecutar");
    // The bar stays hidden until a run advances (mostraBarraAoAvancar) and is hidden again after
    // each run.
    progresso->hide();

    auto* topo = new QHBoxLayout;
    topo->addWidget(rotuloCompetencia);
    topo->addWidget(campoCompetencia);
    topo->addWidget(botaoLocalizar);
    topo->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addLayout(topo);
    v->addWidget(grupo);
    v->addWidget(progresso);
    v->addLayout(linhaDeBotoes());
    v->addWidget(barraDeStatus);
    resize(520, 360);

    connect(botaoLocalizar, &QPushButton::clicked, this, &ImportaRemessaScreen::localiza);
    connect(botaoExecutar, &QPushButton::clicked, this, &ImportaRemessaScreen::importa);
    // Enter: in the competência it locates the archives, on their list it runs the import.
    connect(campoCompetencia, &QLineEdit::returnPressed, botaoLocalizar, &QPushButton::click);
    // Both the main Return and the keypad Enter are bound. WidgetShortcut limits them to the
    // list's focus, so Enter in the competência still goes to Localizar.
    for (int tecla : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* enter = new QShortcut(QKeySequence(tecla), listaArquivos);
        enter->setContext(Qt::WidgetShortcut);
        connect(enter, &QShortcut::activated, botaoExecutar, &QPushButton::click);
    }
}

void ImportaRemessaScreen::showEvent(QShowEvent* e) {
    // Cleared before the base handler runs, so each showing starts with no files.
    listaArquivos->clear();
    TelaDeImportacao::showEvent(e);
}

void ImportaRemessaScreen::localiza() {
    const std::string t = paraUtf8(textoCompetencia());
    const std::optional<Competencia> cmpt = Competencia::daExecucao(t);
    if (!cmpt) {
        mostraCaixa(this, Caixa{"", QString::fromUtf8("Competência Inválida"), Driver::Icone::Erro, false});
        campoCompetencia->setFocus();
        return;
    }
    // Stored before the choice, so a cancelled choice still fixes the competência for the next
    // import.
    competencia_ = cmpt;
    // With aaaamm() "202403" the filter pattern is "*202403.ZIP".
    const QString filtro = "Arquivos VELT |*" + deUtf8(cmpt->aaaamm()) + ".ZIP";
    const QStringList escolhidos =
        escolheArquivos(this, QString::fromUtf8("Localização de Arquivo(s) de VELT compactados"), filtro);
    if (escolhidos.isEmpty()) return;  // cancelled: the list stays as it was
    listaArquivos->clear();
    listaArquivos->addItems(escolhidos);
}

void ImportaRemessaScreen::habilitaComandos(bool sim) {
    TelaDeImportacao::habilitaComandos(sim);
    // Localizar is disabled during a run as well, so the list cannot change while it is being
    // imported.
    botaoLocalizar->setEnabled(sim);
}

void ImportaRemessaScreen::importa() {
    // A click while a run is under way is ignored.
    if (executando()) return;
    OpcoesImportacao op;
    // The typed text is not checked here; a refusal comes back in r.recusa.
    op.competencia = Competencia::deMMBarraAAAA(paraUtf8(textoCompetencia()));
    op.localizada = competencia_;
    for (int i = 0; i < listaArquivos->count(); ++i)
        op.arquivos.emplace_back(listaArquivos->item(i)->text().toStdString());
    // Each file's replacement question is asked on this screen with its name converted from
    // CP1252.
    op.perguntaSubstituicao = [this](const std::string& arquivo) {
        return TDlgRemessa::pergunta(this, deCp1252(arquivo));
    };
    // emissor and driver live on this stack frame and op holds a pointer to emissor, so both must
    // outlast the call inside executa.
    EmissorProtocoloQt emissor(this, abreCadaProtocolo->isChecked());
    op.protocolo = &emissor;
    QtDriver driver(this, progresso, barraDeStatus);
    driver.mostraBarraAoAvancar();

    ResultadoImportacao r;
    executa([&] { r = ImportaRemessas(banco(), driver, op); });
    // A refusal sends focus to the control at fault: the competência field or the file list.
    switch (r.recusa) {
        case ResultadoImportacao::Recusa::Competencia:
            campoCompetencia->setFocus();
            break;
        case ResultadoImportacao::Recusa::SemArquivos:
            listaArquivos->setFocus();
            break;
        default:
            break;
    }
    if (r.concluida) {
        // With each protocol already opened, the summary lists only the files not wholly imported.
        const auto lista = DesfechosDoResumo(r.desfechos, abreCadaProtocolo->isChecked());
        // The folder shown is the first protocol's directory; with no protocols, the run's
        // directory.
        const QString pasta = QString::fromStdString(
            (r.protocolos.empty() ? r.diretorio : r.protocolos.front().parent_path()).string());
        mostraResumo(new TOKBottomDlg(nullptr, r.contadores, lista, pasta), botaoSair);
    }
    progresso->hide();
    limpaAoTerminar();
}

}  // namespace velt::ui
