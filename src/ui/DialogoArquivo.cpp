/*
 * Builds and runs Qt's non-native file dialog from a PedidoArquivo: filtrosQt turns the screens'
 * "|"-separated filter text into Qt name filters, preparaDialogo applies mode, filters, size and
 * starting folder, and pedeArquivos or pedeArquivo run it modally. Two private helpers put entry
 * kinds and modification dates in Portuguese; the icon provider is one static instance shared by
 * all dialogs, while a date proxy is created for each dialog and parented to it.
 */
#include "ui/DialogoArquivo.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>

namespace velt::ui {

namespace {

// The kind of each entry in Portuguese, whatever the translation files hold.
class TiposEmPortugues : public QFileIconProvider {
public:
    // Folders read "Pasta"; a file reads "Arquivo" plus its upper-cased suffix, e.g.
    // "relatorio.csv" gives "Arquivo CSV", and a name without a suffix just "Arquivo".
    QString type(const QFileInfo& info) const override {
        if (info.isDir()) return QString::fromUtf8("Pasta");
        const QString sufixo = info.suffix();
        return sufixo.isEmpty() ? QString::fromUtf8("Arquivo")
                                : QString::fromUtf8("Arquivo ") + sufixo.toUpper();
    }
};

// Dates as the clerk writes them (dd/mm/aaaa hh:mm), not in the system's language.
class DatasEmPortugues : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& i, int papel) const override {
        // Column 3 of QFileSystemModel is the modification date; only its display text is
        // replaced, and an invalid date falls back to the source model's own text.
        if (papel == Qt::DisplayRole && i.column() == 3)
            if (auto* m = qobject_cast<QFileSystemModel*>(sourceModel())) {
                const QDateTime quando = m->lastModified(mapToSource(i));
                if (quando.isValid()) return quando.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
            }
        return QIdentityProxyModel::data(i, papel);
    }
};

}  // namespace

QStringList filtrosQt(const QString& filtro) {
    QStringList partes = filtro.split('|');
    QStringList saida;
    // Pairs of description and patterns; a lone trailing text is a description without patterns.
    for (qsizetype i = 0; i < partes.size(); i += 2) {
        const QString descricao = partes[i].trimmed();
        QStringList padroes;
        if (i + 1 < partes.size())
            for (const QString& p : partes[i + 1].split(';', Qt::SkipEmptyParts))
                if (!p.trimmed().isEmpty()) padroes << p.trimmed();
        // A pair with neither description nor patterns is dropped, so an empty filter yields no
        // filters; patterns without a description show alone ("|*.txt" gives "*.txt"), and a
        // description without patterns takes "*" ("Texto" gives "Texto (*)").
        if (descricao.isEmpty() && padroes.isEmpty()) continue;
        if (padroes.isEmpty()) padroes << "*";
        saida << (descricao.isEmpty() ? padroes.join(' ') : descricao + " (" + padroes.join(' ') + ")");
    }
    return saida;
}

void preparaDialogo(QFileDialog& dialogo, const PedidoArquivo& pedido) {
    using Modo = PedidoArquivo::Modo;
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    static TiposEmPortugues tipos;
    dialogo.setIconProvider(&tipos);
    // A dialog that already carries the date proxy (prepared twice) keeps it instead of getting a
    // second one.
    if (!dynamic_cast<DatasEmPortugues*>(dialogo.proxyModel()))
        dialogo.setProxyModel(new DatasEmPortugues(&dialogo));
    if (!pedido.nome.isEmpty()) dialogo.setObjectName(pedido.nome);
    if (!pedido.titulo.isEmpty()) dialogo.setWindowTitle(pedido.titulo);
    switch (pedido.modo) {
        case Modo::Abrir:
            dialogo.setFileMode(QFileDialog::ExistingFile);
            dialogo.setAcceptMode(QFileDialog::AcceptOpen);
            break;
        case Modo::AbrirVarios:
            dialogo.setFileMode(QFileDialog::ExistingFiles);
            dialogo.setAcceptMode(QFileDialog::AcceptOpen);
            break;
        case Modo::Salvar:
            dialogo.setFileMode(QFileDialog::AnyFile);
            dialogo.setAcceptMode(QFileDialog::AcceptSave);
            dialogo.setOption(
                QFileDialog::DontConfirmOverwrite);  // the screen's own run says what it replaces
            break;
        case Modo::Pasta:
            dialogo.setFileMode(QFileDialog::Directory);
            dialogo.setOption(QFileDialog::ShowDirsOnly);
            dialogo.setAcceptMode(QFileDialog::AcceptOpen);
            break;
    }
    if (!pedido.sufixo.isEmpty()) dialogo.setDefaultSuffix(pedido.sufixo);
    const QStringList filtros = filtrosQt(pedido.filtro);
    if (!filtros.isEmpty()) dialogo.setNameFilters(filtros);
    dialogo.setFilter(dialogo.filter() & ~QDir::CaseSensitive);
    dialogo.resize(dialogo.sizeHint().expandedTo(QSize(760, 460)));  // names, sizes and dates read whole

    // A folder opens as is; any other path opens in its folder when that folder exists and
    // preselects its name (not in folder mode); when the folder does not exist either, the dialog
    // keeps its default directory.
    if (!pedido.pasta.trimmed().isEmpty()) {
        const QFileInfo onde(pedido.pasta.trimmed());
        if (onde.isDir()) {
            dialogo.setDirectory(onde.absoluteFilePath());
        } else if (onde.absoluteDir().exists()) {
            dialogo.setDirectory(onde.absolutePath());
            if (pedido.modo != Modo::Pasta) dialogo.selectFile(onde.fileName());
        }
    }
}

QStringList pedeArquivos(QWidget* pai, const PedidoArquivo& pedido) {
    QFileDialog dialogo(pai);
    preparaDialogo(dialogo, pedido);
    // Any result but Accepted, such as closing the window, counts as cancelled and gives an empty
    // list.
    if (dialogo.exec() != QDialog::Accepted) return {};
    return dialogo.selectedFiles();
}

QString pedeArquivo(QWidget* pai, const PedidoArquivo& pedido) {
    const QStringList escolhidos = pedeArquivos(pai, pedido);
    // Only the first chosen path is kept, converted to the platform's native separators.
    return escolhidos.isEmpty() ? QString() : QDir::toNativeSeparators(escolhidos.first());
}

}  // namespace velt::ui
