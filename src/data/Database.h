#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/DataHora.h"

namespace velt {

// A failure reported by the database server, carrying the server's own text and its error
// codes (none for a failure found before the statement reached the server).
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    DatabaseError(const std::string& texto, std::vector<long> codigos)
        : std::runtime_error(texto), codigos_(std::move(codigos)) {}

    const std::vector<long>& codigos() const { return codigos_; }
    // The statement was refused for the values it carried (a conversion, a truncation, a key or
    // constraint violated): another row may still be stored. Any other failure (no space, an I/O
    // error, a lost connection, a lock timeout or conflict, a shutdown) is not about the row and
    // leaves nothing of the work in hand worth keeping. A failure without codes was found before
    // the server saw the statement, checking the values it was given.
    bool falhaDeDados() const;
    // The statement was broken off on request (see Database::cancelaOperacao).
    bool cancelada() const;

private:
    std::vector<long> codigos_;
};

// The database file is held by another program (the embedded engine opens a file for one
// process at a time). The text says so in Portuguese, the engine's own text after it.
class DatabaseEmUso : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

struct ConnectionParams {
    std::string usuario;
    std::string senha;
    std::string local;  // a bare path (embedded engine) or host:path (a Firebird server)
    // SQL dialect of the statements (and of a database created): 1 reads a database of the
    // previous version as it was written.
    int dialeto = 3;

    // True when the location names a server ("host:path"); a drive letter is not a host.
    bool remoto() const;
};

class Database;
class Statement;

// Work that must be whole: everything done through it commits together or not at all.
// Destroyed without commit() it rolls back.
class Transaction {
public:
    // Carga: writes in bulk that are only ever committed whole; the engine keeps no undo log of
    // the transaction, so a rollback leaves its rows to be collected as garbage instead.
    enum class Modo { LeituraEscrita, SomenteLeitura, Carga };
    // Read committed, waiting on locks. A read-only one is cheap to start and end (look-ups).
    explicit Transaction(Database& db, Modo modo = Modo::LeituraEscrita);
    // How long a transaction started afterwards waits for a row another one holds before the
    // server reports a lock timeout (10 seconds unless changed; 1 to 255).
    static void defineEsperaPorTrava(int segundos);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();
    bool ativa() const { return handle_ != nullptr; }
    Database& database() const { return db_; }
    // Runs one statement text inside this transaction.
    void execute(std::string_view sql);

private:
    friend class Statement;
    friend class Database;
    friend class LoteDeLinhas;
    Database& db_;
    void* handle_ = nullptr;  // Firebird::ITransaction*
};

// Rows of an open query, read by column name (matched without regard to case).
class Cursor {
public:
    Cursor(Cursor&&) noexcept;
    Cursor& operator=(Cursor&&) = delete;
    ~Cursor();

    bool next();
    bool isNull(std::string_view coluna) const;
    bool isNull(std::size_t i) const;
    // The value as text: texts as stored (CHAR blank-padded), numbers in decimal, timestamps
    // as "dd/mm/yyyy hh:nn:ss"; NULL reads as "".
    std::string text(std::string_view coluna) const;
    std::int64_t integer(std::string_view coluna) const;  // NULL reads as 0
    double real(std::string_view coluna) const;
    DataHora timestamp(std::string_view coluna) const;
    std::size_t columnCount() const;
    std::string columnName(std::size_t i) const;
    std::string text(std::size_t i) const;
    // A text column of the current row without a copy, valid until the next row; NULL reads as
    // "". Other types fail.
    std::string_view textView(std::size_t i) const;
    void close();

private:
    friend class Statement;
    friend class ConsultaEmLote;
    struct Impl;
    explicit Cursor(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A prepared statement with named parameters (":cnes"), prepared once and reused. A name is
// matched without regard to case and may occur several times; a name inside a quoted literal is
// not a parameter. Bound values stay until bound again.
class Statement {
public:
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    ~Statement();

    Statement& bind(std::string_view nome, std::string_view texto);
    Statement& bind(std::string_view nome, const char* texto) { return bind(nome, std::string_view(texto)); }
    Statement& bind(std::string_view nome, const std::string& texto) {
        return bind(nome, std::string_view(texto));
    }
    Statement& bind(std::string_view nome, std::int64_t valor);
    Statement& bind(std::string_view nome, int valor) { return bind(nome, std::int64_t{valor}); }
    Statement& bind(std::string_view nome, const DataHora& valor);
    Statement& bindNull(std::string_view nome);
    bool hasParameter(std::string_view nome) const;

    // Runs inside the transaction; returns the number of rows the statement touched.
    std::uint64_t execute(Transaction& tx);
    // Runs committed at once.
    std::uint64_t execute();
    Cursor open(Transaction& tx);
    Cursor open();  // in a read-only transaction of its own, ended when the cursor closes

    const std::string& sql() const;
    // The engine's plan of the statement as prepared (which indexes it walks), for tests.
    std::string plano() const;

private:
    friend class Database;
    friend class LoteDeLinhas;
    friend class ConsultaEmLote;
    struct Impl;
    explicit Statement(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> impl_;  // shared with its open cursors, which may outlive this handle
};

// What an attachment has asked of the engine so far: each is a round trip through a server
// (fetches only when the client's prefetched rows run out).
struct Viagens {
    std::uint64_t instrucoes = 0;  // statements prepared, executed or opened
    std::uint64_t buscas = 0;      // rows fetched
    std::uint64_t transacoes = 0;  // transactions started, committed or rolled back
    std::uint64_t total() const { return instrucoes + transacoes; }
};

// One attachment to the VELT02 database, attached again on the next use after detach().
class Database {
public:
    // Attaches (embedded for a bare path, a server for host:path), connection charset WIN1252.
    static std::unique_ptr<Database> attach(const ConnectionParams& params);
    // Creates an empty database file (dialect 3, WIN1252) and stays attached to it.
    static std::unique_ptr<Database> create(const ConnectionParams& params);
    ~Database();

    const ConnectionParams& params() const { return params_; }
    bool attached() const { return attachment_ != nullptr; }
    void detach();
    void ensureAttached();
    // Counts attachments made so far, so statements know when to prepare again.
    std::uint64_t generation() const { return generation_; }

    // Removes the database file through the engine; the object ends detached.
    void drop();

    // One statement committed at once.
    void execute(std::string_view sql);
    Statement prepare(std::string_view sql);

    // Every statement text sent to the server goes through here when set (tests count them).
    void setTrace(std::vector<std::string>* trace) { trace_ = trace; }
    void traceSql(std::string_view sql) {
        if (trace_) trace_->emplace_back(sql);
    }

    void* attachmentHandle() const { return attachment_; }

    Viagens viagens() const {
        return {instrucoes_.load(std::memory_order_relaxed), buscas_.load(std::memory_order_relaxed),
                transacoes_.load(std::memory_order_relaxed)};
    }
    // Those of every attachment of this process (work such as the import attaches more than once).
    static Viagens viagensDoProcesso();
    void contaInstrucao();
    void contaBusca();
    void contaTransacao();

    // The database's default character set ("WIN1252" for a database this program created).
    const std::string& conjuntoPadrao();

    // Breaks off the statement another thread runs on this attachment: it fails with the
    // engine's "operation was cancelled". Safe from any thread; nothing running, nothing happens.
    void cancelaOperacao();

private:
    explicit Database(ConnectionParams params);
    void connect(bool create);
    ConnectionParams params_;
    void* attachment_ = nullptr;  // Firebird::IAttachment*
    std::uint64_t generation_ = 0;
    std::vector<std::string>* trace_ = nullptr;
    std::string conjuntoPadrao_;
    std::uint64_t conjuntoDaGeracao_ = 0;
    std::atomic<std::uint64_t> instrucoes_{0}, buscas_{0}, transacoes_{0};
};

// Makes the embedded engine usable by a non-root user: points FIREBIRD_LOCK at a writable
// per-user folder when it is not set. Called before the first attach.
void prepareEmbeddedEngine();

// Ends the engine's work in this process and waits for its threads (a backup or restore service
// finishes a little after its output does). For a command-line run about to exit: an exit with
// engine threads still running may crash. The engine cannot be used again afterwards.
void encerraMotor();

// The server's text of a Firebird failure status.
std::string firebirdErrorText(const void* status);

}  // namespace velt
