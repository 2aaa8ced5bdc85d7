#include "ui/CampoComMascara.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace velt::ui {
namespace {

class CursorNoInicio : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        const QEvent::Type t = e->type();
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick &&
            t != QEvent::MouseButtonRelease)
            return false;
        auto* campo = qobject_cast<QLineEdit*>(o);
        if (!campo || !campo->isEnabled() || campo->isReadOnly() || !campoComMascaraVazio(campo))
            return false;
        if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return false;
        if (t == QEvent::MouseButtonRelease) {
            // Also when the press reached the field first (a focus taken by the click).
            campo->setCursorPosition(0);
            return false;
        }
        campo->setFocus(Qt::MouseFocusReason);
        campo->setCursorPosition(0);
        return true;  // the press would have moved the cursor to where the click fell
    }
};

}  // namespace

bool campoComMascaraVazio(const QLineEdit* campo) {
    if (!campo || campo->inputMask().isEmpty()) return false;
    for (QChar c : campo->text())
        if (c.isLetterOrNumber()) return false;
    return true;
}

void instalaCursorNoInicioDosCamposVazios(QCoreApplication* app) {
    // Found by name: the filter has no meta-object of its own to be found by type.
    if (!app || app->findChild<QObject*>("cursorNoInicio", Qt::FindDirectChildrenOnly)) return;
    auto* filtro = new CursorNoInicio(app);
    filtro->setObjectName("cursorNoInicio");
    app->installEventFilter(filtro);
}

}  // namespace velt::ui
