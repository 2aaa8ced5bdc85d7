#include "ui/ArvoreDePastas.h"

#include <QDir>
#include <QFileSystemModel>
#include <QPointer>
#include <QTimer>
#include <QTreeView>
#include <memory>

namespace velt::ui {

void abreArvoreEm(QTreeView* arvore, QFileSystemModel* modelo, const QString& pasta) {
    const QString alvo = QDir::cleanPath(QDir(pasta).absolutePath());
    if (!QDir(alvo).exists()) return;
    auto mostra = [arvore = QPointer<QTreeView>(arvore), modelo, alvo] {
        if (!arvore) return;
        const QModelIndex i = modelo->index(alvo);
        if (!i.isValid()) return;
        for (QModelIndex p = i.parent(); p.isValid(); p = p.parent()) arvore->expand(p);
        arvore->setCurrentIndex(i);
        arvore->scrollTo(i, QAbstractItemView::PositionAtCenter);
    };
    mostra();
    // Each folder read on the way lets the tree go one level further; after a few seconds the
    // tree is the person's own again.
    auto conexao = std::make_shared<QMetaObject::Connection>();
    *conexao = QObject::connect(modelo, &QFileSystemModel::directoryLoaded, arvore,
                                [arvore, mostra] { QTimer::singleShot(50, arvore, mostra); });
    QTimer::singleShot(3000, arvore, [conexao] { QObject::disconnect(*conexao); });
}

}  // namespace velt::ui
