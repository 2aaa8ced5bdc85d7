#pragma once
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace velt::ui {

// Makes `janela` a transient child of `principal`'s window: the window manager keeps it above
// `principal` (also while `principal` is disabled) and, unless it was placed explicitly, it is
// centred on `principal` and kept inside its screen. Call it before `janela` is first shown.
void prendeA(QWidget* janela, QWidget* principal);

// The window flags of a screen that stays beside the main window and usable with it: a window the
// window manager keeps above its owner (a plain top-level window is not kept there), with the
// buttons of a normal window.
inline constexpr Qt::WindowFlags kTelaSobreADona = Qt::Dialog | Qt::WindowTitleHint |
                                                   Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                                   Qt::WindowCloseButtonHint;

// Runs `acao`; every window it opens (and, for a modal screen, every window opened while it
// runs) whose owner is `principal` or none is made a transient child of `principal` as it is
// first shown. The main window opens every screen of its menu this way. Returns the windows
// shown, the ones still open when `acao` returns first.
QList<QPointer<QWidget>> abrePresoA(QWidget* principal, const std::function<void()>& acao);

// Esc closes `janela`, as it closes a dialog. Every screen the main window opens gets it.
void fechaComEsc(QWidget* janela);

// Brings an open window to the front and gives it the keyboard, restored if it was minimised.
void trazAFrente(QWidget* janela);

}  // namespace velt::ui
