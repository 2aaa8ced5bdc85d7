#pragma once
#include <functional>

class QWidget;

namespace velt::ui {

// Makes `janela` a transient child of `principal`'s window: the window manager keeps it above
// `principal` (also while `principal` is disabled) and, unless it was placed explicitly, it is
// centred on `principal` and kept inside its screen. Call it before `janela` is first shown.
void prendeA(QWidget* janela, QWidget* principal);

// Runs `acao`; every window it opens (and, for a modal screen, every window opened while it
// runs) whose owner is `principal` or none is made a transient child of `principal` as it is
// first shown. The main window opens every screen of its menu this way.
void abrePresoA(QWidget* principal, const std::function<void()>& acao);

}  // namespace velt::ui
