#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/Driver.h"
#include "data/Database.h"

namespace velt {

// The shared data module: the one database attachment of the program, set up at start from
// "velt.ini" of the current directory, with the tool-bar file and the schema upgrade.
class TDM {
public:
    explicit TDM(std::filesystem::path pastaCorrente);

    // Start-up, in order: read velt.ini, attach (a missing local database whose folder exists is
    // created only when the driver's question is answered yes), read "BARRA.Txt" (creating it
    // with "True"), upgrade the schema. A failure shows the failure's own text through the driver
    // and skips the remaining steps; returns false then, as when the creation was declined.
    bool DataModuleCreate(Driver& driver);

    // For the command line, where a missing database is an error said as such and only its own
    // command creates one.
    void naoCriaBancoAusente() { criaBancoAusente_ = false; }

    bool conectado() const { return db_ != nullptr; }
    // The database; throws DatabaseError when start-up could not connect.
    Database& db();

    // First line of "BARRA.Txt" as read at start; empty when start-up stopped before it.
    const std::string& barraLembrada() const { return barra_; }
    void lembraBarra(bool visivel);  // rewrites "BARRA.Txt" with "True" or "False"

    const std::filesystem::path& pasta() const { return pasta_; }

private:
    std::filesystem::path pasta_;
    std::unique_ptr<Database> db_;
    std::string barra_;
    bool criaBancoAusente_ = true;
};

// Whether the parameters name a local database file that does not exist in a folder that does.
bool BancoLocalAusente(const ConnectionParams& params);

// Creates a new database in its final shape; throws when the file already exists.
std::unique_ptr<Database> CriaBanco(const ConnectionParams& params);

// Reads the first line of "BARRA.Txt" in a folder, creating the file with "True" when absent.
std::string LeBarra(const std::filesystem::path& pasta);
void GravaBarra(const std::filesystem::path& pasta, bool visivel);

// A client data set of the data module: its statement, its parameters in order with their
// declared sizes, and the columns its rows come ordered by.
struct ConjuntoCliente {
    struct Parametro {
        std::string nome;
        std::size_t tamanho = 0;  // declared size; 0 when none is declared
    };
    std::string nome;
    std::string sql;
    std::vector<Parametro> parametros;
    std::string indice;  // index field names: fixed column names, never input; empty for none
};

// A parameter's value; a parameter the search leaves alone stays null.
using ValorParametro = std::variant<std::monostate, std::string, std::int64_t>;

// The values the index search gives the parameters of `conjunto` for `texto`. Index 0 or 1 fills
// that parameter (the data set CDS_REMESSA_ESTAT has both set to "-1" first, so the condition on
// the other column matches nothing): "%" + text + "%" without a declared size, the text itself
// when its trimmed length passes the size minus 2, otherwise text + "%". Any other index takes
// the text as a competência MMYYYY: the integer -1, the month and the year in parameters 1 to 3.
// Throws DatabaseError when the data set lacks a parameter the rule fills.
std::vector<ValorParametro> ParametrosPorIndice(const ConjuntoCliente& conjunto, std::string_view texto,
                                                int indice);

// Opens `conjunto` with the values above, its rows in the order of its index; rows are read from
// the returned cursor as they are wanted. Any failure shows "Parametro Incorreto" and gives
// nothing.
std::optional<Cursor> PesquisaPorIndice(Database& db, const ConjuntoCliente& conjunto, std::string_view texto,
                                        int indice, Driver& driver);

}  // namespace velt
