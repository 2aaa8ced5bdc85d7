/*
 * Keeps the program's secondary windows tied to the main window: each is made transient for it,
 * either centred on it or pulled inside its screen, and closed with Esc. prendeA defers the
 * placing to a one-shot filter that acts on the window's first Show. abrePresoA installs an
 * application-wide filter for as long as its action runs, so every qualifying window shown in that
 * time gets the same treatment and is remembered. centra and trazParaDentro share one rule: the
 * window ends up within the screen's available area, with its frame counted.
 */
#include "ui/JanelaFilha.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace velt::ui {
namespace {

void centra(QWidget* janela, QWidget* principal) {
    QScreen* tela = principal->screen();
    const QRect area = tela ? tela->availableGeometry() : QRect();
    const QRect dono = principal->frameGeometry();
    // Frame sizes are not known before the first show: those of the main window stand in.
    const int bordaX = dono.width() - principal->width();
    const int bordaY = dono.height() - principal->height();
    QSize tamanho = janela->size();
    // A window larger than the area less the borders is shrunk first.
    if (area.isValid()) {
        tamanho = tamanho.boundedTo(QSize(area.width() - bordaX, area.height() - bordaY));
        if (tamanho != janela->size()) janela->resize(tamanho);
    }
    // With the main window's frame 40 pixels taller than its client area, an 800x600 window is
    // placed as an 800x640 rectangle centred on the main window.
    QRect r(QPoint(), QSize(tamanho.width() + bordaX, tamanho.height() + bordaY));
    r.moveCenter(dono.center());
    // Right and bottom are pulled in before left and top, so a rectangle wider than the area ends
    // with its left edge on the area's left.
    if (area.isValid()) {
        r.moveRight(std::min(r.right(), area.right()));
        r.moveBottom(std::min(r.bottom(), area.bottom()));
        r.moveLeft(std::max(r.left(), area.left()));
        r.moveTop(std::max(r.top(), area.top()));
    }
    janela->move(r.topLeft());
}

// A window its screen placed itself keeps its place, brought inside the screen where it passes it.
void trazParaDentro(QWidget* janela, QWidget* principal) {
    QScreen* tela = principal->screen();
    if (!tela) return;
    const QRect area = tela->availableGeometry();
    QRect r = janela->geometry();
    // A window already wholly inside the area is left exactly where it is.
    if (area.contains(r)) return;
    r.setSize(r.size().boundedTo(area.size()));
    r.moveRight(std::min(r.right(), area.right()));
    r.moveBottom(std::min(r.bottom(), area.bottom()));
    r.moveLeft(std::max(r.left(), area.left()));
    r.moveTop(std::max(r.top(), area.top()));
    janela->setGeometry(r);
}

void tornaTransiente(QWidget* janela, QWidget* principal) {
    QWindow* filha = janela->windowHandle();
    QWindow* dona = principal->window()->windowHandle();
    // Skipped while either native window does not exist yet, or when the window is the main window
    // itself.
    if (filha && dona && filha != dona) filha->setTransientParent(dona);
}

// Placed on a window until its first show.
class AoMostrar : public QObject {
public:
    // Parented to the window, so the filter is freed with it even if it never sees a Show.
    AoMostrar(QWidget* janela, QWidget* principal) : QObject(janela), principal_(principal) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && principal_) {
            auto* janela = static_cast<QWidget*>(o);
            tornaTransiente(janela, principal_);
            if (!janela->testAttribute(Qt::WA_Moved))
                centra(janela, principal_);
            else
                trazParaDentro(janela, principal_);
            // Removes itself after the first Show, so later shows keep the place the user gave the
            // window.
            deleteLater();
        }
        // The event is never consumed, so the window still shows normally.
        return false;
    }

private:
    QPointer<QWidget> principal_;
};

// Watches the windows shown while a menu command runs.
class Vigia : public QObject {
public:
    explicit Vigia(QWidget* principal) : principal_(principal) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Show || !o->isWidgetType() || !principal_) return false;
        auto* w = static_cast<QWidget*>(o);
        // vistas_ remembers each window, so one that is hidden and shown again is not moved a
        // second time.
        if (!w->isWindow() || w == principal_->window() || vistas_.contains(w)) return false;
        const Qt::WindowType tipo = w->windowType();
        // Only windows, dialogs and sheets are handled; popups, tooltips and tool windows pass by.
        if (tipo != Qt::Window && tipo != Qt::Dialog && tipo != Qt::Sheet) return false;
        QWidget* dono = w->parentWidget();
        if (dono && dono->window() != principal_->window()) return false;  // a screen's own dialog
        vistas_.append(w);
        fechaComEsc(w);
        tornaTransiente(w, principal_);
        if (!w->testAttribute(Qt::WA_Moved))
            centra(w, principal_);
        else
            trazParaDentro(w, principal_);
        return false;
    }
    // Windows already closed or destroyed are dropped, so only those visible when asked come back.
    QList<QPointer<QWidget>> abertas() const {
        QList<QPointer<QWidget>> r;
        for (const auto& w : vistas_)
            if (w && w->isVisible()) r.append(w);
        return r;
    }

private:
    QPointer<QWidget> principal_;
    QList<QPointer<QWidget>> vistas_;
};

}  // namespace

namespace {

// Esc that no control of the window took (a field ignores it) reaches the window and closes it.
class FechaComEsc : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        // Only Esc with no modifier counts; Shift+Esc and the like pass on.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape &&
            static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier) {
            static_cast<QWidget*>(o)->close();
            return true;
        }
        return false;
    }
};

}  // namespace

void fechaComEsc(QWidget* janela) {
    // A dialog closes on Esc by itself; a screen that is a plain window is given the same key.
    if (!janela || qobject_cast<QDialog*>(janela) ||
        janela->findChild<QObject*>("fechaComEsc", Qt::FindDirectChildrenOnly))
        return;
    auto* filtro = new FechaComEsc(janela);
    filtro->setObjectName("fechaComEsc");
    janela->installEventFilter(filtro);
}

void prendeA(QWidget* janela, QWidget* principal) {
    if (!janela || !principal) return;
    // A window already shown is only made transient; it is not moved.
    if (janela->isVisible()) {
        tornaTransiente(janela, principal);
        return;
    }
    janela->installEventFilter(new AoMostrar(janela, principal));
}

QList<QPointer<QWidget>> abrePresoA(QWidget* principal, const std::function<void()>& acao) {
    Vigia vigia(principal);
    // Installed on the application object, so it sees the Show of every object until it is
    // removed.
    if (principal && QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(&vigia);
    // Declared after vigia, so it is destroyed first and removes the filter, even if acao throws.
    struct Remove {
        Vigia& v;
        ~Remove() {
            if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(&v);
        }
    } remove{vigia};
    acao();
    return vigia.abertas();
}

void trazAFrente(QWidget* janela) {
    if (!janela) return;
    // showNormal comes first, since show alone leaves a minimised window minimised.
    if (janela->isMinimized()) janela->showNormal();
    janela->show();
    janela->raise();
    janela->activateWindow();
}

}  // namespace velt::ui
