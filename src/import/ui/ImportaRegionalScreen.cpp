#include "import/ui/ImportaRegionalScreen.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "gestor/Gestor.h"
#include "import/ImportaRegional.h"
#include "import/ImportaRemessa.h"
#include "import/ui/DlgRegional.h"
#include "import/ui/OKBottomDlg.h"
#include "import/ui/VisualizaProtocolo.h"
#include "ui/Contexto.h"
#include "ui/DialogoArquivo.h"
#include "ui/JanelaFilha.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

namespace {

// Apart from the establishment import's: each screen keeps the way it was last run.
const char* const kChaveAbreCada = "importacaoRegional/abrirCadaProtocolo";

SeletorRegionais& seletor() {
    static SeletorRegionais f;
    return f;
}

QStringList escolheArquivos(QWidget* pai, const QString& filtro) {
    if (seletor()) return seletor()(pai, filtro);
    return pedeArquivos(pai,
                        PedidoArquivo{PedidoArquivo::Modo::AbrirVarios, {}, {}, filtro, "zip", "Dialogo"});
}

}  // namespace

void defineSeletorRegionais(SeletorRegionais f) {
    seletor() = std::move(f);
}

ImportaRegionalScreen::ImportaRegionalScreen(QWidget* janelaPrincipal)
    : QWidget(nullptr, kTelaSobreADona), janela_(janelaPrincipal) {
    setObjectName("Form25");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Importa Regional");

    auto* label1 = new QLabel(QString::fromUtf8("Competência:"), this);
    label1->setObjectName("Label1");
    MaskEdit1 = new QLineEdit(this);
    MaskEdit1->setObjectName("MaskEdit1");
    MaskEdit1->setInputMask("99/9999;_");
    MaskEdit1->setMaximumWidth(90);
    MaskEdit1->setToolTip(QString::fromUtf8("Entre com a competência formato MM/AAAA"));
    auto* label2 = new QLabel("Arquivos Processados", this);
    label2->setObjectName("Label2");
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    // Remembered between runs: a month of many files runs without stopping at each protocol.
    abreCadaProtocolo_ = new QCheckBox(QString::fromUtf8("Abrir cada protocolo"), this);
    abreCadaProtocolo_->setObjectName("abreCadaProtocolo");
    abreCadaProtocolo_->setToolTip(QString::fromUtf8(
        "Marcado: cada protocolo salvo é avisado e aberto. Desmarcado: os protocolos são salvos sem "
        "interromper e o resumo lista cada arquivo."));
    abreCadaProtocolo_->setChecked(QSettings("VELT02", "VELT02").value(kChaveAbreCada, true).toBool());
    connect(abreCadaProtocolo_, &QCheckBox::toggled, this,
            [](bool sim) { QSettings("VELT02", "VELT02").setValue(kChaveAbreCada, sim); });
    BtnImportar = new QPushButton("Processar", this);
    BtnImportar->setObjectName("BtnImportar");
    BtnFechar = new QPushButton("Sair", this);
    BtnFechar->setObjectName("BtnFechar");
    Progresso = new QProgressBar(this);
    Progresso->setObjectName("Progresso");
    Progresso->setRange(0, 100);
    Progresso->setValue(0);
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FileListBox1 = new QListWidget(this);
    FileListBox1->setObjectName("FileListBox1");
    FileListBox1->hide();

    auto* topo = new QHBoxLayout;
    topo->addWidget(label1);
    topo->addWidget(MaskEdit1);
    topo->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(abreCadaProtocolo_);
    botoes->addStretch();
    botoes->addWidget(BtnImportar);
    botoes->addWidget(BtnFechar);
    auto* v = new QVBoxLayout(this);
    v->addLayout(topo);
    v->addWidget(label2);
    v->addWidget(ListBox1);
    v->addWidget(Progresso);
    v->addLayout(botoes);
    v->addWidget(StatusBar1);
    resize(520, 360);

    connect(BtnImportar, &QPushButton::clicked, this, &ImportaRegionalScreen::BtnImportarClick);
    connect(BtnFechar, &QPushButton::clicked, this, &QWidget::close);
}

ImportaRegionalScreen::~ImportaRegionalScreen() {
    if (janela_) janela_->setEnabled(true);
}

void ImportaRegionalScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (janela_) janela_->setEnabled(false);
    MaskEdit1->setFocus();
}

void ImportaRegionalScreen::closeEvent(QCloseEvent* e) {
    if (executando_) {  // the run finishes first
        e->ignore();
        return;
    }
    if (janela_) janela_->setEnabled(true);
    QWidget::closeEvent(e);
}

QString ImportaRegionalScreen::textoCompetencia() const {
    // The edit reads like the masked edit it stands for: blanks where nothing was typed.
    return MaskEdit1->displayText().replace('_', ' ');
}

void ImportaRegionalScreen::habilitaComandos(bool sim) {
    BtnImportar->setEnabled(sim);
    BtnFechar->setEnabled(sim);
    abreCadaProtocolo_->setEnabled(sim);
    MaskEdit1->setEnabled(sim);
}

void ImportaRegionalScreen::BtnImportarClick() {
    if (executando_) return;
    const std::string texto = paraUtf8(textoCompetencia());
    const std::optional<Competencia> cmpt = Competencia::daExecucao(texto);
    if (!cmpt) {
        mostraCaixa(this, Caixa{"", QString::fromUtf8("Competência Inválida"), Driver::Icone::Erro, false});
        MaskEdit1->setFocus();
        return;
    }
    std::string uf;
    try {
        if (auto g = LeGestor(banco())) uf = g->uf;
    } catch (const std::exception& e) {
        mostraCaixa(this, Caixa{"", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
        return;
    }
    const QString filtro = "Arquivos VELT |" + deUtf8(uf) + "?????" + deUtf8(cmpt->aaaamm()) + ".ZIP";
    const QStringList escolhidos = escolheArquivos(this, filtro);
    if (!escolhidos.isEmpty()) {  // a cancelled choice keeps the list
        ListBox1->clear();
        ListBox1->addItems(escolhidos);
    }

    OpcoesRegional op;
    op.competencia = Competencia::deMMBarraAAAA(texto);
    for (int i = 0; i < ListBox1->count(); ++i)
        op.arquivos.emplace_back(ListBox1->item(i)->text().toStdString());
    op.substituicao = TDlgRegional::resposta();
    op.perguntaSubstituicao = [this](const std::string& arquivo) {
        return TDlgRegional::pergunta(this, deCp1252(arquivo));
    };
    EmissorProtocoloQt emissor(this, abreCadaProtocolo_->isChecked());
    op.protocolo = &emissor;
    QtDriver driver(this, Progresso, StatusBar1);

    executando_ = true;
    habilitaComandos(false);
    ResultadoRegional r;
    try {
        Progresso->setValue(0);
        r = ImportaRegionais(banco(), driver, op);
    } catch (const std::exception& e) {
        mostraCaixa(this, Caixa{"", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
    }
    executando_ = false;
    habilitaComandos(true);
    if (r.recusa == ResultadoRegional::Recusa::Competencia) MaskEdit1->setFocus();
    if (r.concluida) {
        // A window of its own: a child would be disabled along with this screen.
        const QString pasta = QString::fromStdString(
            (r.protocolos.empty() ? r.diretorio : r.protocolos.front().parent_path()).string());
        auto* resumo = new TOKBottomDlg1(
            nullptr, r.contadores, DesfechosDoResumo(r.desfechos, abreCadaProtocolo_->isChecked()), pasta);
        resumo->setAttribute(Qt::WA_DeleteOnClose);
        prendeA(resumo, this);  // kept above this screen, centred on it
        setEnabled(false);
        QPointer<ImportaRegionalScreen> eu(this);
        connect(resumo, &QDialog::finished, resumo, [eu] {
            if (eu) eu->setEnabled(true);
        });
        resumo->show();
    }
    StatusBar1->clear();
    FileListBox1->clear();
}

}  // namespace velt::ui
