#include "ui/Icones.h"

#include <QFile>

// The resources live in a static library: registered once before the first icon is asked for.
static void registraRecursos() {
    static const bool feito = [] {
        Q_INIT_RESOURCE(velt02);
        return true;
    }();
    (void)feito;
}

namespace velt::ui {

QIcon icone(const QString& nome) {
    registraRecursos();
    const QString caminho = QStringLiteral(":/icones/%1.svg").arg(nome);
    return QFile::exists(caminho) ? QIcon(caminho) : QIcon();
}

QIcon iconeDoPrograma() {
    return icone(QStringLiteral("velt02"));
}

}  // namespace velt::ui
