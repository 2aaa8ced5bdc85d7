#pragma once
#include <string>

#include "common/Competencia.h"
#include "common/DataHora.h"
#include "data/Database.h"

namespace velt {

class Driver;
struct EstatisticaRemessa;

// The batch-control rows of the import and their queries, through one attachment:
// TB_ESTAGIO_REMESSA (one row per batch file received, by its status), TB_ESTAGIO_REMESSA_HOSP
// (the establishment's row of a competência) and TB_REMESSA_ESTATISTICA (the figures of a stored
// batch). Every write runs inside the caller's transaction.
class ControleRemessa {
public:
    // The status of a batch row (TB_ESTAGIO_REMESSA.NU_STATUS).
    static constexpr const char* kImportada = "1";
    static constexpr const char* kRecusada = "2";
    static constexpr const char* kSubstituida = "3";
    // The status of an establishment row (TB_ESTAGIO_REMESSA_HOSP.NU_STATUS).
    static constexpr const char* kComMovimento = "1";
    static constexpr const char* kSemMovimento = "2";

    // What the rows say of a batch file about to be imported.
    enum class Situacao {
        Nova,       // never imported
        Recusada,   // imported already, or generated before the last one of its number
        Carregada,  // imported: it may replace what is stored
    };

    // Statements prepared on `db`; the failures of rows that only report them go to `driver`.
    ControleRemessa(Database& db, Driver& driver);

    // Characters 8-13 of a batch number: its competência (empty for a shorter number).
    static Competencia competencia(const std::string& remessa);

    Situacao situacao(Transaction& tx, const std::string& remessa, const DataHora& geracao);
    // The stored batch is being replaced: its establishment row goes and its imported row becomes
    // replaced. Throws DatabaseError.
    void marcaSubstituida(Transaction& tx, const std::string& remessa);
    // The establishment row of the batch's competência, replacing the one there; a failure is
    // reported and the pass goes on.
    void linhaEstabelecimento(Transaction& tx, const std::string& remessa, const char* status);
    // The batch row; a failure is reported and the pass goes on.
    void linhaRemessa(Transaction& tx, const std::string& remessa, const DataHora& geracao,
                      const char* status);
    // The statistics row of a stored batch, inserted or brought up to date; `competencia` is the
    // run's, `lidos` the records read. Returns the failure's text, empty when written.
    std::string linhaEstatistica(Transaction& tx, const std::string& remessa, const Competencia& competencia,
                                 const EstatisticaRemessa& e, long long lidos);

private:
    Driver& driver_;
    Statement selDuplicada_, selImportada_, delHosp_, updSubstituida_, insHosp_, insRemessa_, selEstatistica_,
        insEstatistica_, updEstatistica_;
};

}  // namespace velt
