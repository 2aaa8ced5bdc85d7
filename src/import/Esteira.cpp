#include "import/Esteira.h"

#include <mutex>

namespace velt {

namespace {

std::mutex mutexLancador;
TrabalhoParalelo::Lancador lancador;

}  // namespace

void TrabalhoParalelo::defineLancador(Lancador l) {
    std::lock_guard<std::mutex> trava(mutexLancador);
    lancador = std::move(l);
}

TrabalhoParalelo::~TrabalhoParalelo() {
    if (linha_.joinable()) linha_.join();
}

void TrabalhoParalelo::inicia(std::function<void()> trabalho) {
    if (linha_.joinable()) linha_.join();  // never left running unjoined, even when not waited for
    erro_ = nullptr;
    auto corpo = [this, trabalho = std::move(trabalho)] {
        try {
            trabalho();
        } catch (...) {
            erro_ = std::current_exception();
        }
    };
    try {
        Lancador l;
        {
            std::lock_guard<std::mutex> trava(mutexLancador);
            l = lancador;
        }
        linha_ = l ? l(std::move(corpo)) : std::thread(std::move(corpo));
    } catch (...) {
        // Never started: the work did not run, which is its failure.
        erro_ = std::current_exception();
    }
}

void TrabalhoParalelo::espera() {
    if (linha_.joinable()) linha_.join();
    if (erro_) std::rethrow_exception(std::exchange(erro_, nullptr));
}

}  // namespace velt
