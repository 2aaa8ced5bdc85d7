#include "import/ui/ImportaRemessaScreen.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QVBoxLayout>

#include "common/Validacao.h"
#include "import/ImportaRemessa.h"
#include "import/ui/DlgRemessa.h"
#include "import/ui/OKBottomDlg.h"
#include "import/ui/VisualizaProtocolo.h"
#include "ui/Contexto.h"
#include "ui/DialogoArquivo.h"
#include "ui/JanelaFilha.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

namespace {

const char* const kChaveAbreCada = "importacao/abrirCadaProtocolo";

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
    : QWidget(nullptr, kTelaSobreADona), janela_(janelaPrincipal) {
    setObjectName("Form2");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(" Importa Remessa");

    auto* label1 = new QLabel(QString::fromUtf8("Competência:"), this);
    label1->setObjectName("Label1");
    MaskEdit1 = new QLineEdit(this);
    MaskEdit1->setObjectName("MaskEdit1");
    MaskEdit1->setInputMask("99/9999;_");
    MaskEdit1->setMaximumWidth(90);
    SpeedButton1 = new QPushButton("Localizar", this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setToolTip(QString::fromUtf8("Localizar arquivo(s) de VEL (*.ZIP) para integração"));

    auto* grupo = new QGroupBox("VELT's", this);
    grupo->setObjectName("GroupBox1");
    ListBox2 = new QListWidget(grupo);
    ListBox2->setObjectName("ListBox2");
    auto* g = new QVBoxLayout(grupo);
    g->addWidget(ListBox2);

    // Remembered between runs: a month of many batches runs without stopping at each protocol.
    abreCadaProtocolo_ = new QCheckBox(QString::fromUtf8("Abrir cada protocolo"), this);
    abreCadaProtocolo_->setObjectName("abreCadaProtocolo");
    abreCadaProtocolo_->setToolTip(QString::fromUtf8(
        "Marcado: cada protocolo salvo é avisado e aberto. Desmarcado: os protocolos são salvos sem "
        "interromper e o resumo lista cada remessa."));
    abreCadaProtocolo_->setChecked(QSettings("VELT02", "VELT02").value(kChaveAbreCada, true).toBool());
    connect(abreCadaProtocolo_, &QCheckBox::toggled, this,
            [](bool sim) { QSettings("VELT02", "VELT02").setValue(kChaveAbreCada, sim); });
    BitBtn1 = new QPushButton("Executar", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2 = new QPushButton("Sair", this);
    BitBtn2->setObjectName("BitBtn2");
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName("Gauge1");
    Gauge1->setRange(0, 100);
    Gauge1->hide();
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FileListBox1 = new QListWidget(this);
    FileListBox1->setObjectName("FileListBox1");
    FileListBox1->hide();

    auto* topo = new QHBoxLayout;
    topo->addWidget(label1);
    topo->addWidget(MaskEdit1);
    topo->addWidget(SpeedButton1);
    topo->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(abreCadaProtocolo_);
    botoes->addStretch();
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(topo);
    v->addWidget(grupo);
    v->addWidget(Gauge1);
    v->addLayout(botoes);
    v->addWidget(StatusBar1);
    resize(520, 360);

    connect(SpeedButton1, &QPushButton::clicked, this, &ImportaRemessaScreen::SpeedButton1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &ImportaRemessaScreen::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    // Enter: in the competência it locates the archives, on their list it runs the import.
    connect(MaskEdit1, &QLineEdit::returnPressed, SpeedButton1, &QPushButton::click);
    for (int tecla : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* enter = new QShortcut(QKeySequence(tecla), ListBox2);
        enter->setContext(Qt::WidgetShortcut);
        connect(enter, &QShortcut::activated, BitBtn1, &QPushButton::click);
    }
}

ImportaRemessaScreen::~ImportaRemessaScreen() {
    if (janela_) janela_->setEnabled(true);
}

void ImportaRemessaScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (janela_) janela_->setEnabled(false);
    ListBox2->clear();
    MaskEdit1->setFocus();
}

void ImportaRemessaScreen::closeEvent(QCloseEvent* e) {
    if (executando_) {  // the run finishes first
        e->ignore();
        return;
    }
    if (janela_) janela_->setEnabled(true);
    QWidget::closeEvent(e);
}

QString ImportaRemessaScreen::textoCompetencia() const {
    // The edit reads like the masked edit it stands for: blanks where nothing was typed.
    return MaskEdit1->displayText().replace('_', ' ');
}

void ImportaRemessaScreen::SpeedButton1Click() {
    const std::string t = paraUtf8(textoCompetencia());
    const std::optional<Competencia> cmpt = Competencia::daExecucao(t);
    if (!cmpt) {
        mostraCaixa(this, Caixa{"", QString::fromUtf8("Competência Inválida"), Driver::Icone::Erro, false});
        MaskEdit1->setFocus();
        return;
    }
    competencia_ = cmpt;
    const QString filtro = "Arquivos VELT |*" + deUtf8(cmpt->aaaamm()) + ".ZIP";
    const QStringList escolhidos =
        escolheArquivos(this, QString::fromUtf8("Localização de Arquivo(s) de VELT compactados"), filtro);
    if (escolhidos.isEmpty()) return;  // cancelled: the list stays as it was
    ListBox2->clear();
    ListBox2->addItems(escolhidos);
}

void ImportaRemessaScreen::habilitaComandos(bool sim) {
    SpeedButton1->setEnabled(sim);
    abreCadaProtocolo_->setEnabled(sim);
    BitBtn1->setEnabled(sim);
    BitBtn2->setEnabled(sim);
    MaskEdit1->setEnabled(sim);
}

void ImportaRemessaScreen::BitBtn1Click() {
    if (executando_) return;
    OpcoesImportacao op;
    op.competencia = Competencia::deMMBarraAAAA(paraUtf8(textoCompetencia()));
    op.localizada = competencia_;
    for (int i = 0; i < ListBox2->count(); ++i)
        op.arquivos.emplace_back(ListBox2->item(i)->text().toStdString());
    op.perguntaSubstituicao = [this](const std::string& arquivo) {
        return TDlgRemessa::pergunta(this, deCp1252(arquivo));
    };
    EmissorProtocoloQt emissor(this, abreCadaProtocolo_->isChecked());
    op.protocolo = &emissor;
    QtDriver driver(this, Gauge1, StatusBar1);
    driver.mostraBarraAoAvancar();

    executando_ = true;
    habilitaComandos(false);
    ResultadoImportacao r;
    try {
        Gauge1->setValue(0);
        r = ImportaRemessas(banco(), driver, op);
    } catch (const std::exception& e) {
        mostraCaixa(this, Caixa{"", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
    }
    executando_ = false;
    habilitaComandos(true);
    switch (r.recusa) {
        case ResultadoImportacao::Recusa::Competencia:
            MaskEdit1->setFocus();
            break;
        case ResultadoImportacao::Recusa::SemArquivos:
            ListBox2->setFocus();
            break;
        default:
            break;
    }
    if (r.concluida) {
        // A window of its own: a child would be disabled along with this screen.
        const auto lista = DesfechosDoResumo(r.desfechos, abreCadaProtocolo_->isChecked());
        const QString pasta = QString::fromStdString(
            (r.protocolos.empty() ? r.diretorio : r.protocolos.front().parent_path()).string());
        auto* resumo = new TOKBottomDlg(nullptr, r.contadores, lista, pasta);
        resumo->setAttribute(Qt::WA_DeleteOnClose);
        prendeA(resumo, this);  // kept above this screen, centred on it
        setEnabled(false);
        QPointer<ImportaRemessaScreen> eu(this);
        connect(resumo, &QDialog::finished, resumo, [eu] {
            if (!eu) return;
            eu->setEnabled(true);
            eu->BitBtn2->setFocus();
        });
        resumo->show();
    }
    Gauge1->hide();
    StatusBar1->clear();
    FileListBox1->clear();
}

}  // namespace velt::ui
