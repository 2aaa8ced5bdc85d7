#pragma once
#include <functional>
#include <string_view>

#include "common/Driver.h"

class QWidget;

namespace velt::ui {

// Runs `trabalho` on a thread of its own while the calling screen keeps answering the window
// system: the call returns when the work is done, events being processed meanwhile. What the work
// says through the driver it is given (messages, questions, progress, status) reaches `driver` on
// the screens' thread, in order; so do the lines handed to `linha`. An exception of the work is
// thrown again here. `tela` (when given) ignores its close box until the work is done, and the
// window that owns it is disabled meanwhile, so no other command reaches the database.
void executaEmSegundoPlano(QWidget* tela, Driver& driver, const std::function<void(Driver&)>& trabalho);

// The screens' end of a line callback while the work runs elsewhere: `destino` runs on the
// screens' thread, in order. Only for use inside executaEmSegundoPlano's work.
std::function<void(std::string_view)> naTela(std::function<void(std::string_view)> destino);

}  // namespace velt::ui
