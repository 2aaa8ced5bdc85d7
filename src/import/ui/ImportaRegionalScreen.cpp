/*
 * Builds the regional import screen on the shared TelaDeImportacao base and runs its import.
 * "Processar" checks the competência, reads the UF from the gestor record to build the file-name
 * filter, and lets the user pick archives through a replaceable selector. It then passes the list,
 * the program-wide replacement answer, a protocol emitter and a driver to ImportaRegionais inside
 * executa. A finished run opens the summary dialog.
 */
#include "import/ui/ImportaRegionalScreen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "gestor/Gestor.h"
#include "import/ImportaRegional.h"
#include "import/ImportaRemessa.h"
#include "import/ui/DlgRegional.h"
#include "import/ui/OKBottomDlg.h"
#include "import/ui/VisualizaProtocolo.h"
#include "ui/Contexto.h"
#include "ui/DialogoArquivo.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

namespace {

// Apart from the establishment import's: each screen keeps the way it was last run.
const char* const kChaveAbreCada = "importacaoRegional/abrirCadaProtocolo";

// A function-local static holding the selector; it is empty until defineSeletorRegionais sets it,
// and empty means the real dialog.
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
    : TelaDeImportacao(janelaPrincipal, kChaveAbreCada) {
    setObjectName("Form25");
    setWindowTitle("Importa Regional");

    campoCompetencia->setToolTip(QString::fromUtf8("Entre com a competência formato MM/AAAA"));
    auto* rotuloArquivos = new QLabel("Arquivos Processados", this);
    rotuloArquivos->setObjectName("rotuloArquivos");
    listaArquivos = new QListWidget(this);
    listaArquivos->setObjectName("listaArquivos");
    criaComandos(
        "Marcado: cada protocolo salvo é avisado e aberto. Desmarcado: os protocolos são salvos sem "
        "interromper e o resumo lista cada arquivo.",
        "Processar", "botaoProcessar");
    progresso->setValue(0);

    auto* topo = new QHBoxLayout;
    topo->addWidget(rotuloCompetencia);
    topo->addWidget(campoCompetencia);
    topo->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addLayout(topo);
    v->addWidget(rotuloArquivos);
    v->addWidget(listaArquivos);
    v->addWidget(progresso);
    v->addLayout(linhaDeBotoes());
    v->addWidget(barraDeStatus);
    resize(520, 360);

    connect(botaoExecutar, &QPushButton::clicked, this, &ImportaRegionalScreen::processa);
}

void ImportaRegionalScreen::processa() {
    // A click while a run is under way is ignored.
    if (executando()) return;
    const std::string texto = paraUtf8(textoCompetencia());
    const std::optional<Competencia> cmpt = Competencia::daExecucao(texto);
    if (!cmpt) {
        mostraCaixa(this, Caixa{"", QString::fromUtf8("Competência Inválida"), Driver::Icone::Erro, false});
        campoCompetencia->setFocus();
        return;
    }
    std::string uf;
    try {
        // Without a gestor record uf stays empty and the filter starts with the five wildcards. A
        // failure to read it stops before any file is chosen, and limpaAoTerminar is not reached.
        if (auto g = LeGestor(banco())) uf = g->uf;
    } catch (const std::exception& e) {
        mostraCaixa(this, Caixa{"", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
        return;
    }
    const QString filtro = "Arquivos VELT |" + deUtf8(uf) + "?????" + deUtf8(cmpt->aaaamm()) + ".ZIP";
    const QStringList escolhidos = escolheArquivos(this, filtro);
    if (!escolhidos.isEmpty()) {  // a cancelled choice keeps the list
        listaArquivos->clear();
        listaArquivos->addItems(escolhidos);
    }

    // The files come from the list, not from the choice just made, so a cancelled choice imports
    // the list already shown.
    OpcoesRegional op;
    op.competencia = Competencia::deMMBarraAAAA(texto);
    for (int i = 0; i < listaArquivos->count(); ++i)
        op.arquivos.emplace_back(listaArquivos->item(i)->text().toStdString());
    // The run starts from the program-wide answer, and the callback asks again per file with its
    // name converted from CP1252.
    op.substituicao = TDlgRegional::resposta();
    op.perguntaSubstituicao = [this](const std::string& arquivo) {
        return TDlgRegional::pergunta(this, deCp1252(arquivo));
    };
    // emissor and driver live on this stack frame and op holds a pointer to emissor, so both must
    // outlast the call inside executa.
    EmissorProtocoloQt emissor(this, abreCadaProtocolo->isChecked());
    op.protocolo = &emissor;
    QtDriver driver(this, progresso, barraDeStatus);

    ResultadoRegional r;
    // r is captured by reference and holds the default result if the lambda does not assign it.
    executa([&] { r = ImportaRegionais(banco(), driver, op); });
    // A refused competência sends focus back to the field.
    if (r.recusa == ResultadoRegional::Recusa::Competencia) campoCompetencia->setFocus();
    if (r.concluida) {
        // The folder shown is the first protocol's directory; with no protocols, the run's
        // directory.
        const QString pasta = QString::fromStdString(
            (r.protocolos.empty() ? r.diretorio : r.protocolos.front().parent_path()).string());
        mostraResumo(new TOKBottomDlg1(nullptr, r.contadores,
                                       DesfechosDoResumo(r.desfechos, abreCadaProtocolo->isChecked()), pasta),
                     nullptr);
    }
    limpaAoTerminar();
}

}  // namespace velt::ui
