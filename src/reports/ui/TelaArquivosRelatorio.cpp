/*
 * Implements the screen shared by the error and notification file reports. The Tipo given at
 * construction picks the texts, the layout and which report each file becomes. A program-made
 * showing reads the manager's identification and empties the list. localiza fills the list from a
 * file dialog that starts in the manager's work folder. executa then previews the selected file,
 * prints every listed file or deletes them all. The file dialog and the printer are process-wide
 * function objects that the two define functions replace, each falling back to the built-in one
 * while empty.
 */
#include "reports/ui/TelaArquivosRelatorio.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <filesystem>

#include "gestor/Gestor.h"
#include "gestor/ui/JanelaDependente.h"
#include "render/RelatorioBandas.h"
#include "reports/ArquivosRelatorio.h"
#include "reports/pdf/RelatoriosArquivo.h"
#include "ui/Contexto.h"
#include "ui/DialogoArquivo.h"
#include "ui/ImpressaoRelatorio.h"
#include "ui/JanelaFilha.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

namespace {

// Function-local statics, built on first use, hold the replacement dialog and printer for every
// screen of this kind at once.
SeletorArquivosRelatorio& seletor() {
    static SeletorArquivosRelatorio f;
    return f;
}
ImpressoraRelatorio& impressora() {
    static ImpressoraRelatorio f;
    return f;
}

// The texts that differ between the two screens.
struct Textos {
    const char* caption;
    const char* grupo;
    const char* dica;
    const char* operacoes;
    const char* tituloDialogo;
    const char* filtro;
    const char* listaVazia;
};
// Texts of the Erros kind. Each member feeds one place on the screen, and the filter string goes
// as is to the file dialog.
constexpr Textos kErros{"Relatórios de Erros",
                        "Arquivo(s) com erros de VELT (*.err)",
                        "Localizar arquivo(s) ",
                        "[ Operações ]",
                        "Localização de Arquivos de Erros de VELT",
                        "Arquivos de Erros de VELT |E*.txt",
                        "Nenhum arquivo de erros foi selecionado."};
constexpr Textos kAgravo{"Agravo de CID",
                         "Arquivo(s) de agravo de VELT ",
                         "Localizar arquivo(s) *.err",
                         "Operações",
                         "Localização dos Arquivos de Agravo da VEL",
                         "Arquivos de Agravo de VEL |Agr*.txt",
                         "Nenhum arquivo de Agravo foi selecionado"};

// A message box with an empty title and no icon.
void mensagem(QWidget* pai, const QString& texto) {
    mostraCaixa(pai, Caixa{QString(), texto, Driver::Icone::Nenhum, false});
}

}  // namespace

// Moving in an empty function makes seletor() test false again, so localiza goes back to
// pedeArquivos.
void defineSeletorArquivosRelatorio(SeletorArquivosRelatorio f) {
    seletor() = std::move(f);
}
void defineImpressoraRelatorio(ImpressoraRelatorio f) {
    impressora() = std::move(f);
}

TelaArquivosRelatorio::TelaArquivosRelatorio(Tipo tipo, QWidget* janelaPrincipal)
    : QWidget(janelaPrincipal, kTelaSobreADona), tipo_(tipo) {
    // Tipo decides everything that differs between the two screens; any value other than Erros is
    // treated as Agravo.
    const Textos& t = tipo == Tipo::Erros ? kErros : kAgravo;
    setObjectName(tipo == Tipo::Erros ? "Form4" : "Form16");
    setWindowTitle(QString::fromUtf8(t.caption));

    grupoArquivos = new QGroupBox(QString::fromUtf8(t.grupo), this);
    grupoArquivos->setObjectName("grupoArquivos");
    botaoLocalizar = new QPushButton(QString::fromUtf8("..."), grupoArquivos);
    botaoLocalizar->setObjectName("botaoLocalizar");
    botaoLocalizar->setToolTip(QString::fromUtf8(t.dica));
    listaArquivos = new QListWidget(grupoArquivos);
    listaArquivos->setObjectName("listaArquivos");
    // Single selection, because Visualizar works on the one selected item.
    listaArquivos->setSelectionMode(QAbstractItemView::SingleSelection);
    // A long path gives way in its middle: the file's name at its end stays readable.
    listaArquivos->setTextElideMode(Qt::ElideMiddle);
    auto* lg = new QHBoxLayout(grupoArquivos);
    lg->addWidget(listaArquivos, 1);
    lg->addWidget(botaoLocalizar, 0, Qt::AlignTop);

    grupoOperacoes = new QGroupBox(QString::fromUtf8(t.operacoes), this);
    grupoOperacoes->setObjectName("grupoOperacoes");
    opVisualizar = new QRadioButton(QString::fromUtf8("Visualizar (selecionado)"), grupoOperacoes);
    opVisualizar->setObjectName("opVisualizar");
    opImprimir = new QRadioButton(QString::fromUtf8("Imprimir (todos)"), grupoOperacoes);
    opImprimir->setObjectName("opImprimir");
    opRemover = new QRadioButton(QString::fromUtf8("Remover (todos)"), grupoOperacoes);
    opRemover->setObjectName("opRemover");
    // The error screen shows its operations in three columns, the other one below each other.
    QBoxLayout* lr = tipo == Tipo::Erros ? static_cast<QBoxLayout*>(new QHBoxLayout(grupoOperacoes))
                                         : static_cast<QBoxLayout*>(new QVBoxLayout(grupoOperacoes));
    lr->addWidget(opVisualizar);
    lr->addWidget(opImprimir);
    lr->addWidget(opRemover);

    botaoExecutar = new QPushButton(QString::fromUtf8("Executar"), this);
    botaoExecutar->setObjectName("botaoExecutar");
    botaoSair = new QPushButton(QString::fromUtf8("Sair"), this);
    botaoSair->setObjectName("botaoSair");
    auto* lb = new QHBoxLayout;
    lb->addStretch();
    lb->addWidget(botaoExecutar);
    lb->addWidget(botaoSair);

    auto* l = new QVBoxLayout(this);
    l->addWidget(grupoArquivos, 1);
    l->addWidget(grupoOperacoes);
    l->addLayout(lb);
    resize(560, 360);

    connect(botaoLocalizar, &QPushButton::clicked, this, [this] { localiza(); });
    connect(botaoExecutar, &QPushButton::clicked, this, [this] { executa(); });
    connect(botaoSair, &QPushButton::clicked, this, &QWidget::close);
}

// Returns the list's texts in their shown order; each is a path as the file dialog gave it.
QStringList TelaArquivosRelatorio::arquivos() const {
    QStringList l;
    for (int i = 0; i < listaArquivos->count(); ++i) l << listaArquivos->item(i)->text();
    return l;
}

void TelaArquivosRelatorio::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (e->spontaneous()) return;  // restored by the window system, not shown by the program
    // The identification is cleared first, so a failed read leaves it empty rather than keeping
    // the value from an earlier showing.
    identificacaoCp1252_.clear();
    try {
        if (auto g = LeGestor(banco())) identificacaoCp1252_ = g->identificacao;
    } catch (const std::exception&) {
        // Without a database the reports still print, with an empty identification.
    }
    // Each program-made showing starts with an empty list and Visualizar chosen.
    listaArquivos->clear();
    opVisualizar->setChecked(true);
}

void TelaArquivosRelatorio::localiza() {
    const Textos& t = tipo_ == Tipo::Erros ? kErros : kAgravo;
    QString pasta;
    // Any failure reading the manager is handled by executaProtegido and leaves pasta empty.
    executaProtegido(this, [&] {
        if (auto g = LeGestor(banco())) pasta = deCp1252(g->dirtrab);
    });
    const QString titulo = QString::fromUtf8(t.tituloDialogo), filtro = QString::fromUtf8(t.filtro);
    // The replacement set through defineSeletorArquivosRelatorio is used when present; otherwise
    // the shared dialog is opened in AbrirVarios mode.
    QStringList escolhidos = seletor()
                                 ? seletor()(this, titulo, filtro, pasta)
                                 : pedeArquivos(this, PedidoArquivo{PedidoArquivo::Modo::AbrirVarios, titulo,
                                                                    pasta, filtro, "txt", "OpenDialog1"});
    // Cancelling, or choosing nothing, keeps the earlier list; a new choice replaces it wholly.
    if (escolhidos.isEmpty()) return;
    listaArquivos->clear();
    listaArquivos->addItems(escolhidos);
}

render::RelatorioBandas TelaArquivosRelatorio::relatorio(const QString& arquivo) const {
    // toStdString gives the text's UTF-8 bytes, which become the path.
    const std::filesystem::path caminho(arquivo.toStdString());
    // Both builders get the identification in the CP1252 bytes it was stored with.
    return tipo_ == Tipo::Erros ? relatorios::RelatorioErros(caminho, identificacaoCp1252_)
                                : relatorios::RelatorioAgravo(caminho, identificacaoCp1252_);
}

void TelaArquivosRelatorio::executa() {
    const Textos& t = tipo_ == Tipo::Erros ? kErros : kAgravo;
    // With an empty list no operation runs, whichever radio is chosen.
    if (listaArquivos->count() == 0) {
        mensagem(this, QString::fromUtf8(t.listaVazia));
        return;
    }
    executaProtegido(this, [&] {
        if (opVisualizar->isChecked()) {
            QListWidgetItem* item = listaArquivos->currentItem();
            // Previewing needs a current item that is also selected and still on disk; otherwise
            // the click does nothing and shows no message.
            if (!item || !item->isSelected() || !QFileInfo::exists(item->text())) return;
            visualiza(relatorio(item->text()), this);
        } else if (opImprimir->isChecked()) {
            for (const QString& a : arquivos()) {
                // Files gone since they were chosen are skipped silently. Each remaining file is
                // printed on its own, and a failure shows its message before going on with the
                // next file.
                if (!QFileInfo::exists(a)) continue;
                const auto r = relatorio(a);
                const bool ok = impressora() ? impressora()(r, this) : imprimeSemVisualizar(r, this);
                if (!ok)
                    mensagem(this,
                             QString::fromUtf8(
                                 "Ocorreu uma falha na tentativa de impressão ! Verifique sua impressora !"));
            }
        } else {
            // Removal has no existence check: RemoveArquivos gets every listed path and reports
            // the ones it couldn't remove in falhas.
            std::vector<std::filesystem::path> lista;
            for (const QString& a : arquivos()) lista.emplace_back(a.toStdString());
            const ResultadoRemocao r = RemoveArquivos(lista);
            for (const auto& f : r.falhas) {
                const QString nome = QString::fromStdString(f.string());
                // The error screen names the full path; the notification screen names only the
                // file, in quotes.
                mensagem(this, tipo_ == Tipo::Erros ? QString::fromUtf8("Erro na remoção do arquivo ") + nome
                                                    : QString::fromUtf8("Erro na remoção do arquivo '") +
                                                          QFileInfo(nome).fileName() + "'");
            }
            // If nothing was removed the list stays whole. Once anything is removed the list is
            // emptied, including the files that failed.
            if (r.removidos > 0) listaArquivos->clear();
        }
    });
}

}  // namespace velt::ui
