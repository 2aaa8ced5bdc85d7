#include "data/EsperaTrava.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "common/Driver.h"
#include "data/Database.h"

namespace velt {

namespace {
// A lock taken at once is the usual case: no notice flickers for it.
constexpr auto kAntesDoAviso = std::chrono::milliseconds(300);
constexpr auto kIntervalo = std::chrono::milliseconds(50);
}  // namespace

void AguardaTrava(Database& db, Driver& driver, std::string_view aviso,
                  const std::function<void()>& trabalho) {
    std::mutex m;
    std::condition_variable cv;
    bool pronto = false;
    std::exception_ptr falha;
    std::thread t;
    try {
        t = std::thread([&] {
            try {
                trabalho();
            } catch (...) {
                falha = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> g(m);
                pronto = true;
            }
            cv.notify_one();
        });
    } catch (const std::system_error&) {
        // No thread to spare: wait here, as any statement does.
        trabalho();
        return;
    }

    const auto inicio = std::chrono::steady_clock::now();
    bool avisou = false;
    bool cancelou = false;
    std::exception_ptr falhaDaTela;
    std::unique_lock<std::mutex> lk(m);
    while (!pronto) {
        cv.wait_for(lk, kIntervalo);
        if (pronto) break;
        lk.unlock();
        try {
            if (!avisou && std::chrono::steady_clock::now() - inicio >= kAntesDoAviso) {
                avisou = true;
                driver.aguardando(aviso);
            }
            if (avisou) {
                driver.processaEventos();
                if (!cancelou && driver.desistiu()) {
                    cancelou = true;
                    db.cancelaOperacao();
                }
            }
        } catch (...) {
            // The screen failed or the program is asked to stop: the wait cannot go on alone.
            falhaDaTela = std::current_exception();
            if (!cancelou) db.cancelaOperacao();
            cancelou = true;
        }
        lk.lock();
    }
    lk.unlock();
    t.join();
    if (avisou) driver.fimDaEspera();
    if (falhaDaTela) std::rethrow_exception(falhaDaTela);
    if (falha) std::rethrow_exception(falha);
}

}  // namespace velt
