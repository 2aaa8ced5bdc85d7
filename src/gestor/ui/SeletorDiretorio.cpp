/*
 * Folder picker made of a drive combo, a directory-only QFileSystemModel tree rooted at the chosen
 * drive, and a read-only path box that follows the highlighted folder. "Copiar" emits the text of
 * the path box. lembrada_ holds the last drive that was accepted, so an unreadable choice can be
 * rolled back and the combo and tree stay in agreement.
 */
#include "gestor/ui/SeletorDiretorio.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeView>
#include <QVBoxLayout>

#include "common/Catalogo.h"
#include "gestor/ui/BotoesSeletor.h"
#include "ui/ArvoreDePastas.h"
#include "ui/JanelaFilha.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {
namespace {

// Whether a drive's folders can be listed now (an unplugged or unreadable volume cannot).
bool legivel(const QString& unidade) {
    // Listing a folder needs it to be a readable directory that can also be entered (executable).
    QFileInfo f(unidade);
    return f.isDir() && f.isReadable() && f.isExecutable();
}

// The drive holding a folder: the longest drive path that begins it.
int unidadeDe(const QStringList& unidades, const QString& pasta) {
    // Returns -1 when no drive matches. Adding '/' keeps "/mnt/d" from matching "/mnt/data". With
    // "/" and "/mnt/d", the folder "/mnt/d/x" matches both, and the longer "/mnt/d" wins.
    int melhor = -1;
    for (int i = 0; i < unidades.size(); ++i) {
        QString u = unidades[i];
        QString prefixo = u.endsWith('/') ? u : u + '/';
        if ((pasta == u || pasta.startsWith(prefixo)) && (melhor < 0 || u.size() > unidades[melhor].size()))
            melhor = i;
    }
    return melhor;
}

}  // namespace

SeletorDiretorio::SeletorDiretorio(QWidget* dono, const QString& inicial, QStringList unidades)
    : QWidget(dono, kTelaSobreADona) {
    setObjectName("Form12");
    setWindowTitle(QString::fromUtf8("Diretório de Trabalho"));
    // With no drives given, the picker lists those reported by ListaUnidades.
    if (unidades.isEmpty())
        for (const auto& u : ListaUnidades()) unidades << QString::fromStdString(u);

    auto* rotuloDrive = new QLabel("Drive", this);
    drives_ = new QComboBox(this);
    drives_->setObjectName("DriveComboBox1");
    drives_->addItems(unidades);
    auto* rotuloPasta = new QLabel(QString::fromUtf8("Diretório (Pasta)"), this);
    modelo_ = new QFileSystemModel(this);
    modelo_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    modelo_->setReadOnly(true);
    arvore_ = new QTreeView(this);
    arvore_->setObjectName("DirectoryListBox1");
    arvore_->setModel(modelo_);
    for (int c = 1; c < modelo_->columnCount(); ++c) arvore_->hideColumn(c);
    arvore_->header()->hide();
    pasta_ = new QLineEdit(this);
    pasta_->setObjectName("campoPasta");
    pasta_->setReadOnly(true);

    auto* botoes = BotoesCopiarSair(this, [this] { BitBtn1Click(); });
    auto* l = new QVBoxLayout(this);
    l->addWidget(rotuloDrive);
    l->addWidget(drives_);
    l->addWidget(rotuloPasta);
    l->addWidget(arvore_);
    l->addWidget(pasta_);
    l->addLayout(botoes);
    resize(460, 520);

    // Opens on the drive of the current work directory (else the first), and remembers it.
    const int doInicial = inicial.isEmpty() ? -1 : unidadeDe(unidades, QDir::cleanPath(inicial));
    // The folder passed in wins. Failing that, the drive of the process's current directory is
    // used, and failing that, the first drive.
    int inicio = doInicial >= 0 ? doInicial : unidadeDe(unidades, QDir::currentPath());
    if (inicio < 0) inicio = 0;
    // This runs before the change slot is connected (at the end of the constructor), so the first
    // selection skips the readability check and its message.
    drives_->setCurrentIndex(inicio);
    lembrada_ = drives_->currentText();
    // The path box always reads the highlighted folder: the tree may highlight one on its own.
    connect(arvore_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { DirectoryListBox1Change(); });
    mostraUnidade(lembrada_);
    // The tree opens at the given folder only if that folder is on a listed drive and exists.
    // Otherwise it opens at the current directory, and only if that lies on the drive chosen.
    if (doInicial >= 0 && QDir(inicial).exists()) {
        abreArvoreEm(arvore_, modelo_, inicial);
        pasta_->setText(QDir::cleanPath(inicial));
    } else if (doInicial < 0 && unidadeDe(unidades, QDir::currentPath()) == inicio) {
        abreArvoreEm(arvore_, modelo_, QDir::currentPath());
    }
    connect(drives_, &QComboBox::currentIndexChanged, this, &SeletorDiretorio::DriveComboBox1Change);
}

void SeletorDiretorio::mostraUnidade(const QString& unidade) {
    // setRootPath makes the model load that drive and returns the index that becomes the tree's
    // root. The path box shows the drive itself until a folder is highlighted.
    arvore_->setRootIndex(modelo_->setRootPath(unidade));
    pasta_->setText(unidade);
}

void SeletorDiretorio::DriveComboBox1Change(int indice) {
    QString unidade = drives_->itemText(indice);
    // On an unreadable drive the combo goes back to the remembered drive. Signals are blocked so
    // that going back does not run this slot again.
    if (!legivel(unidade)) {
        mostraCaixa(this, Caixa{{}, "Erro de Acesso ao Drive Escolhido", Driver::Icone::Nenhum, false});
        QSignalBlocker b(drives_);
        drives_->setCurrentText(lembrada_);
        return;
    }
    // The drive now shown is the one to come back to, so the list and the tree always agree.
    lembrada_ = unidade;
    mostraUnidade(unidade);
}

void SeletorDiretorio::DirectoryListBox1Change() {
    QModelIndex i = arvore_->currentIndex();
    // With no current item the path box keeps its text.
    if (i.isValid()) pasta_->setText(modelo_->filePath(i));
}

void SeletorDiretorio::BitBtn1Click() {
    // Emits whatever the path box holds, which may be just the drive root.
    emit copiado(pasta_->text());
    close();
}

}  // namespace velt::ui
