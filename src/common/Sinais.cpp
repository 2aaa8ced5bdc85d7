/*
 * Turns SIGTERM, SIGINT and SIGHUP into an orderly stop. instala blocks them in the calling
 * thread, so every thread made later inherits the mask, and a detached thread receives them with
 * sigwait. That thread stores the signal for recebido and verifica, runs the handler, waits out
 * the grace period and ends the process with _exit(1).
 */
#include "common/Sinais.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <thread>

namespace velt::sinais {

namespace {

std::atomic<int> recebido_{0};

const char* nome(int sinal) {
    switch (sinal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "?";
    }
}

sigset_t conjunto() {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGTERM);
    sigaddset(&s, SIGINT);
    sigaddset(&s, SIGHUP);
    return s;
}

}  // namespace

void instala(std::function<void(int)> aoReceber, std::chrono::milliseconds prazo) {
    const sigset_t s = conjunto();
    pthread_sigmask(SIG_BLOCK, &s, nullptr);
    std::thread([s, aoReceber = std::move(aoReceber), prazo] {
        int sinal = 0;
        while (sigwait(&s, &sinal) != 0) {
        }
        recebido_ = sinal;
        if (aoReceber) aoReceber(sinal);
        const auto segundos = std::chrono::duration_cast<std::chrono::seconds>(prazo);
        // Splits prazo into whole seconds and the nanoseconds left, as timespec needs: 1500 ms
        // gives 1 s and 500000000 ns.
        timespec espera{static_cast<std::time_t>(segundos.count()),
                        static_cast<long>(std::chrono::nanoseconds(prazo - segundos).count())};
        // Waits out the time left, a second signal cutting it short; then ends the process.
        siginfo_t info;
        // Returns on a second signal or when the time runs out; only an interruption by a handler
        // starts the wait again.
        while (sigtimedwait(&s, &info, &espera) < 0 && errno == EINTR) {
        }
        const std::string texto = mensagem(sinal) + "\n";
        // write and _exit instead of stdio and exit, so no buffers, destructors or atexit handlers
        // run while other threads may still be mid-work.
        [[maybe_unused]] auto n = ::write(STDERR_FILENO, texto.data(), texto.size());
        _exit(1);
    }).detach();
}

int recebido() {
    return recebido_.load();
}

void verifica() {
    if (const int s = recebido()) throw Interrupcao{s};
}

std::string mensagem(int sinal) {
    return std::string("Execução interrompida pelo sinal ") + nome(sinal) +
           ": o trabalho em andamento foi desfeito.";
}

}  // namespace velt::sinais
