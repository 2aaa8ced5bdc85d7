#pragma once
#include <chrono>
#include <functional>
#include <string>

// Ending on SIGTERM, SIGINT and SIGHUP (a desktop logout, a system shutdown, Ctrl+C, a closed
// terminal). The three signals are blocked in every thread and taken by one thread of their own,
// so neither the database engine's handlers (which cut the attachments and let the process run
// on) nor any other thread ever sees them.
namespace velt::sinais {

// Thrown by a driver's processaEventos() once a signal came: the run in hand stops there and its
// open transaction is undone as the stack unwinds. Not a std::exception, so that no engine reports
// it as one of its own failures and goes on.
struct Interrupcao {
    int sinal;
};

// Call first in main, before any other thread exists. When a signal comes, `aoReceber` runs on
// the signal thread (it must only hand the news over, e.g. a queued quit); if the process has not
// ended `prazo` later, or a second signal comes, it ends at once with status 1, as after a kill:
// the engine undoes its open transaction at the next attachment.
void instala(std::function<void(int sinal)> aoReceber,
             std::chrono::milliseconds prazo = std::chrono::seconds(4));

// The signal received, 0 while none came.
int recebido();

// Throws Interrupcao when a signal came.
void verifica();

// "Execução interrompida pelo sinal SIGTERM: ..." for the error output.
std::string mensagem(int sinal);

}  // namespace velt::sinais
