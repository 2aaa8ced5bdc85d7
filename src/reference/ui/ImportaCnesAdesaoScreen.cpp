/*
 * Offers a modal, frameless dialog where the user picks a drive, then a folder in a tree, then one
 * "*.txt" file, and reloads the CNES adhesion data from it. Picking a drive re-roots the tree.
 * Changing the tree's current folder refills the file list and records the folder in pasta_.
 * iMPORTAClick joins pasta_ with the selected file name and runs ImportaCnesAdesao, showing
 * progress on the bar through DriverAdesao. aplicaCores copies the main window's colours.
 */
#include "reference/ui/ImportaCnesAdesaoScreen.h"

#include <QDir>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QToolButton>
#include <QTreeView>
#include <exception>

#include "common/Catalogo.h"
#include "reference/ImportaCnesAdesao.h"
#include "ui/ArvoreDePastas.h"
#include "ui/Contexto.h"
#include "ui/QtDriver.h"

namespace velt::ui {
namespace {

// Sends ImportaCnesAdesao's progress to the dialog's bar; every other driver call is left to
// QtDriver.
class DriverAdesao : public QtDriver {
public:
    DriverAdesao(QWidget* pai, QProgressBar* barra) : QtDriver(pai), barra_(barra) {}
    void progresso(std::int64_t posicao, std::int64_t maximo) override {
        // A maximum of 0 or less gives the range 0..1 at value 0: an empty bar rather than Qt's
        // busy indicator. Values are narrowed to int.
        barra_->setRange(0, maximo > 0 ? int(maximo) : 1);
        barra_->setValue(maximo > 0 ? int(posicao) : 0);
    }

private:
    QProgressBar* barra_;
};

// Turns a 0x00BBGGRR value into a QColor: 0x00332211 gives red 0x11, green 0x22 and blue 0x33.
QColor corDe(unsigned bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

}  // namespace

// The widgets keep their object names, which other code can look them up by.
ImportaCnesAdesaoScreen::ImportaCnesAdesaoScreen(QWidget* dono) : QDialog(dono, Qt::FramelessWindowHint) {
    setObjectName("frmCnesAdesao");
    setWindowTitle("Importar CNES adesão");
    setModal(true);

    painelTitulo = new QLabel("           Importação dos CNES Adesão", this);
    painelTitulo->setObjectName("painelTitulo");
    painelTitulo->setAutoFillBackground(true);
    QFont f = painelTitulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    painelTitulo->setFont(f);
    painelTitulo->setMinimumHeight(40);

    listaUnidades = new QListWidget(this);
    listaUnidades->setObjectName("listaUnidades");
    // The model lists folders only, without "." and "..", so the tree never shows files.
    pastas_ = new QFileSystemModel(this);
    pastas_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    DirectoryListBox1 = new QTreeView(this);
    DirectoryListBox1->setObjectName("DirectoryListBox1");
    DirectoryListBox1->setModel(pastas_);
    // Every column after the first (the name) is hidden.
    for (int c = 1; c < pastas_->columnCount(); ++c) DirectoryListBox1->hideColumn(c);
    DirectoryListBox1->header()->hide();
    FileListBox1 = new QListWidget(this);
    FileListBox1->setObjectName("FileListBox1");
    barraProgresso = new QProgressBar(this);
    barraProgresso->setObjectName("barraProgresso");
    // Range 0..1 at 0 leaves the bar empty until the first progress call.
    barraProgresso->setRange(0, 1);
    barraProgresso->setValue(0);
    iMPORTA = new QToolButton(this);
    iMPORTA->setObjectName("iMPORTA");
    iMPORTA->setText("Importar");
    iMPORTA->setToolTip("Confirma Importação");
    iMPORTA->setAutoRaise(false);
    botaoSair = new QToolButton(this);
    botaoSair->setObjectName("botaoSair");
    botaoSair->setText("Sair");
    botaoSair->setToolTip("Sair");
    botaoSair->setAutoRaise(false);

    auto* g = new QGridLayout(this);
    g->addWidget(painelTitulo, 0, 0, 1, 3);
    g->addWidget(new QLabel("Selecione o driver", this), 1, 0);
    g->addWidget(new QLabel("Selecione a pasta que os arquivos se encontram", this), 1, 1);
    g->addWidget(new QLabel("Visualização de Arquivos", this), 1, 2);
    g->addWidget(listaUnidades, 2, 0);
    g->addWidget(DirectoryListBox1, 2, 1);
    g->addWidget(FileListBox1, 2, 2);
    g->addWidget(barraProgresso, 3, 0, 1, 3);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(iMPORTA);
    botoes->addWidget(botaoSair);
    g->addLayout(botoes, 4, 0, 1, 3);
    g->setColumnStretch(1, 2);
    g->setColumnStretch(2, 2);

    // The tree starts at the file-system root and is opened down to the working directory, the
    // same folder the file list starts with.
    pastas_->setRootPath("/");
    DirectoryListBox1->setRootIndex(pastas_->index("/"));
    abreArvoreEm(DirectoryListBox1, pastas_, QDir::currentPath());  // where the files list starts

    // itemClicked fires only on a user click, and ListBox1Click reads currentItem rather than the
    // clicked item.
    connect(listaUnidades, &QListWidget::itemClicked, this, &ImportaCnesAdesaoScreen::ListBox1Click);
    connect(DirectoryListBox1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ImportaCnesAdesaoScreen::DirectoryListBox1Change);
    connect(iMPORTA, &QToolButton::clicked, this, &ImportaCnesAdesaoScreen::iMPORTAClick);
    connect(botaoSair, &QToolButton::clicked, this, &QDialog::reject);
    // Fills the file list and pasta_ before any folder is chosen, so importing works at once from
    // the working directory.
    mostraPasta(QDir::currentPath());
}

// Both values use the 0x00BBGGRR layout decoded by corDe. Auto-fill is needed for the dialog's
// Window colour to be painted at all.
void ImportaCnesAdesaoScreen::aplicaCores(unsigned formulario, unsigned painel) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, corDe(formulario));
    setPalette(p);
    QPalette pp = painelTitulo->palette();
    pp.setColor(QPalette::Window, corDe(painel));
    painelTitulo->setPalette(pp);
}

// The drive list is rebuilt on every show, so drives added while the dialog was hidden appear the
// next time it opens.
void ImportaCnesAdesaoScreen::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    listaUnidades->clear();
    for (const auto& u : ListaUnidades()) listaUnidades->addItem(QString::fromStdString(u));
}

// An unreadable or absent drive only shows a message; the tree and the file list keep their
// previous folder.
void ImportaCnesAdesaoScreen::ListBox1Click() {
    if (!listaUnidades->currentItem()) return;
    const QString unidade = listaUnidades->currentItem()->text();
    QDir dir(unidade);
    if (!dir.exists() || !dir.isReadable()) {
        mostraCaixa(this,
                    Caixa{"", "Não é possível abrir o driver selecionado.", Driver::Icone::Nenhum, false});
        return;
    }
    // The model is re-rooted before the view's root index is asked for, so the index belongs to
    // the new root.
    pastas_->setRootPath(unidade);
    DirectoryListBox1->setRootIndex(pastas_->index(unidade));
    mostraPasta(unidade);
}

// An invalid current index, such as after a re-root, leaves the file list and pasta_ unchanged.
void ImportaCnesAdesaoScreen::DirectoryListBox1Change() {
    QModelIndex i = DirectoryListBox1->currentIndex();
    if (i.isValid()) mostraPasta(pastas_->filePath(i));
}

// pasta_ is updated even when the folder has no text files, so it always holds the last folder
// shown.
void ImportaCnesAdesaoScreen::mostraPasta(const QString& pasta) {
    pasta_ = pasta;
    FileListBox1->clear();
    QDir dir(pasta);
    // The file list shows the folder's text files, whatever the case of their extension.
    dir.setNameFilters({"*.txt"});
    dir.setFilter(QDir::Files);
    // Names sort alphabetically without regard to case.
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    FileListBox1->addItems(dir.entryList());
}

// With no file selected, `arquivo` stays an empty path and is still handed to the import.
void ImportaCnesAdesaoScreen::iMPORTAClick() {
    std::filesystem::path arquivo;
    if (auto* item = FileListBox1->currentItem())
        arquivo = std::filesystem::path(QDir(pasta_).filePath(item->text()).toStdString());
    // "Importar" is off during the run, so it cannot be started twice.
    iMPORTA->setEnabled(false);
    try {
        DriverAdesao driver(this, barraProgresso);
        ImportaCnesAdesao(banco(), driver).executa(arquivo);
    } catch (const std::exception& e) {
        mostraCaixa(this, Caixa{"VELT02", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
    }
    // Re-enabled after success and after a caught failure alike.
    iMPORTA->setEnabled(true);
}

}  // namespace velt::ui
