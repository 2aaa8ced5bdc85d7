#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "data/Database.h"

namespace velt {

// Work on a thread of its own. espera() joins it and raises its failure; a thread that cannot
// be started is that failure, raised by espera() as any other. Joined anyway when destroyed, so
// nothing it uses can go first.
class TrabalhoParalelo {
public:
    TrabalhoParalelo() = default;
    ~TrabalhoParalelo();
    TrabalhoParalelo(const TrabalhoParalelo&) = delete;
    TrabalhoParalelo& operator=(const TrabalhoParalelo&) = delete;

    // Starts `trabalho` (the last work must have been waited for).
    void inicia(std::function<void()> trabalho);
    void espera();

    // Starts the threads of the next inicia() calls this way instead (tests make it fail).
    using Lancador = std::function<std::thread(std::function<void()>)>;
    static void defineLancador(Lancador lancador);

private:
    std::exception_ptr erro_;
    std::thread linha_;
};

// The two overlapping stages of the import around the storing of a batch file on the run's
// thread: the check of the next file runs ahead of it, and the commit of the file stored before
// it runs behind it. Each holds one piece of work at a time, and the esteira owns that work (the
// file being checked; the transaction being committed and what its commit fills) until it is
// handed back, so nothing in flight outlives what it uses: the threads are joined first when the
// esteira goes.
template <class Checagem, class Confirmacao>
class Esteira {
public:
    // Starts the check of `item` on a thread of its own.
    void antecipa(std::unique_ptr<Checagem> item, std::function<void(Checagem&)> checa) {
        checado_ = std::move(item);
        checagem_.inicia([c = checado_.get(), checa = std::move(checa)] { checa(*c); });
    }
    bool checando() const { return checado_ != nullptr; }
    // Waits for the check and hands its file back; raises the check's failure (the file is dropped).
    std::unique_ptr<Checagem> checado() {
        try {
            checagem_.espera();
        } catch (...) {
            checado_.reset();
            throw;
        }
        return std::move(checado_);
    }

    // Commits `tx` on a thread of its own, after `antes` (its last writes, filling `item`).
    void confirma(std::unique_ptr<Transaction> tx, std::unique_ptr<Confirmacao> item,
                  std::function<void(Transaction&, Confirmacao&)> antes) {
        tx_ = std::move(tx);
        confirmado_ = std::move(item);
        confirmacao_.inicia([t = tx_.get(), c = confirmado_.get(), antes = std::move(antes)] {
            if (antes) antes(*t, *c);
            t->commit();
        });
    }
    // The work whose commit is in flight, if any. Only what was set before confirma() may be read.
    const Confirmacao* confirmando() const { return confirmado_.get(); }
    // Waits for the commit and hands its work back; raises the commit's failure, the transaction
    // rolled back.
    std::unique_ptr<Confirmacao> confirmado() {
        try {
            confirmacao_.espera();
        } catch (...) {
            tx_.reset();
            confirmado_.reset();
            throw;
        }
        tx_.reset();
        return std::move(confirmado_);
    }

private:
    std::unique_ptr<Checagem> checado_;
    std::unique_ptr<Transaction> tx_;
    std::unique_ptr<Confirmacao> confirmado_;
    // Last: joined before what they use goes.
    TrabalhoParalelo checagem_;
    TrabalhoParalelo confirmacao_;
};

}  // namespace velt
