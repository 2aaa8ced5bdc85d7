#pragma once
// Blocks of statements: many rows of one write, or many runs of one query, sent to a Firebird
// server in few round trips.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "data/Database.h"

namespace velt {

// Rows of a write per block through a server, unless the engine's limits on a statement's message
// and text (kept well away from) allow fewer: each block is prepared once at its full size, and
// measured here 64 rows cost less time and fewer round trips than 25 or 40.
inline constexpr std::size_t kLinhasPorBloco = 64;
// Runs of a query per block through a server: each run is a look-up, the answers are few.
inline constexpr std::size_t kConsultasPorBloco = 32;

// Many executions of one writing statement (an INSERT, UPDATE or DELETE with bound parameters)
// in few round trips. Through a Firebird server the rows are gathered and sent several at a time
// in one EXECUTE BLOCK, whose text is built from the statement's own text and parameter types,
// never from values. On the embedded engine, where a statement costs no round trip, every row is
// executed at once, exactly as Statement::execute would. Either way a row the engine refuses for
// its values is handed to that row's own handler with the error the single statement gives, in
// the order the rows were added (a block that fails is undone whole and its rows run one by one
// to find it); any other failure is thrown, and the transaction must not commit.
class LoteDeLinhas {
public:
    using Recusa = std::function<void(const DatabaseError&)>;
    // porBloco: rows per block; 0 chooses (one on the embedded engine, kLinhasPorBloco through a
    // server).
    explicit LoteDeLinhas(Statement& linha, std::size_t porBloco = 0);
    ~LoteDeLinhas();
    LoteDeLinhas(const LoteDeLinhas&) = delete;
    LoteDeLinhas& operator=(const LoteDeLinhas&) = delete;

    // The statement's values as bound now, as one more row. Without a handler a refused row
    // is thrown like any failure. A failure thrown here or by envia() (by the engine or by a
    // handler that stops the work) drops the rows gathered and not yet sent.
    void adiciona(Transaction& tx, Recusa seRecusada = {});
    // Sends what is gathered; returns the rows touched by every row added since the last call.
    std::uint64_t envia(Transaction& tx);
    std::size_t porBloco() const;
    // Rows (and runs of a ConsultaEmLote) per block wherever a batch is left to choose (0: as the
    // connection says). Tests set it to take the block path on the embedded engine.
    static void defineLinhasPorBloco(std::size_t n);
    // Every failure of a row goes to its handler, not only a refusal of its values (for work
    // that counts any failed line as rejected and goes on).
    void entregaTodaFalha();
    // The rows of this batch reach the engine only after those gathered in `antes` (an update of
    // rows that `antes` inserts): whenever this batch sends, `antes` sends first.
    void depoisDe(LoteDeLinhas& antes);
    // Drops the rows gathered and not yet sent (the work they belonged to is being undone).
    void descarta();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Many runs of one query, each with its own values, in few round trips. Through a Firebird
// server the runs go several at a time in one selectable EXECUTE BLOCK, built from the query's
// own text and types, never from values, whose rows are those of each run in turn under the
// query's column names. On the embedded engine each run is opened alone.
class ConsultaEmLote {
public:
    // porBloco: runs per block; 0 chooses (one on the embedded engine, kConsultasPorBloco through
    // a server).
    explicit ConsultaEmLote(Statement& consulta, std::size_t porBloco = 0);
    ~ConsultaEmLote();
    ConsultaEmLote(const ConsultaEmLote&) = delete;
    ConsultaEmLote& operator=(const ConsultaEmLote&) = delete;

    // The query's values as bound now, as one more run.
    void adiciona();
    // Every row of the runs added, run after run, each in the order its query gives; the runs
    // are then forgotten (also when this fails).
    void percorre(Transaction& tx, const std::function<void(const Cursor&)>& linha);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velt
