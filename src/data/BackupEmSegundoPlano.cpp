/*
 * Runs a server backup on its own thread and publishes the outcome through a promise. Its
 * shared_future is polled by terminou and returned by espera; espera and the destructor both join
 * the thread first.
 */
#include "data/BackupEmSegundoPlano.h"

#include "data/ServicoBanco.h"

namespace velt {

BackupEmSegundoPlano::BackupEmSegundoPlano(ConnectionParams banco, std::string arquivo,
                                           std::function<void(const ResultadoBackup&)> aoTerminar)
    : arquivo_(std::move(arquivo)) {
    std::promise<ResultadoBackup> promessa;
    // Taken before the promise is moved into the thread.
    resultado_ = promessa.get_future().share();
    thread_ = std::thread([banco = std::move(banco), arquivo = arquivo_, aoTerminar = std::move(aoTerminar),
                           promessa = std::move(promessa)]() mutable {
        ResultadoBackup r;
        r.arquivo = arquivo;
        try {
            BackupPeloServico(banco, arquivo, {});
            r.sucesso = true;
        } catch (const std::exception& e) {
            // Only std::exception failures are caught; their text goes to erro and sucesso stays
            // false.
            r.erro = e.what();
        }
        // The result is set before aoTerminar runs, so the callback already sees terminou answer
        // true.
        promessa.set_value(r);
        if (aoTerminar) aoTerminar(r);
    });
}

BackupEmSegundoPlano::~BackupEmSegundoPlano() {
    if (thread_.joinable()) thread_.join();
}

bool BackupEmSegundoPlano::terminou() const {
    return resultado_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

const ResultadoBackup& BackupEmSegundoPlano::espera() {
    if (thread_.joinable()) thread_.join();
    return resultado_.get();
}

}  // namespace velt
