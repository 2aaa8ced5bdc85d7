#pragma once
#include <string>
#include <vector>

namespace velt {

class Database;

namespace schema {

// Statements that build the tables, their first indexes, views, counters and the rows delivered
// with a database, in the order they must run: the shape databases of every version share.
const std::vector<std::string>& statementsForNewDatabase();

// The indexes the import's questions about stored rows need beyond those first ones (the batch's
// establishment and competência, a batch number), so that they read only the rows they are about
// however many months the database holds. A new database gets them from createObjects(), an older
// one from the upgrade. Named IDX_ + table + columns within the engine's 31 characters: CNES for
// CO_CNES, CMPT for a competência column, REMESSA for NU_REMESSA.
struct IndiceConsulta {
    const char* nome;
    const char* tabela;
    const char* colunas;       // in parentheses' order, comma-separated; or "COMPUTED BY (expression)"
    bool descendente = false;  // walked from the highest key down
};
// The key of an establishment's attendances by medical record number and discharge date
// (YYYYMMDD): CNES, "|", record number and "|" each without trailing blanks, then the date. The
// import's look-up of the attendances a batch can overlap writes the same expression, so the
// engine walks this index.
extern const char* const kChaveSaida;
const std::vector<IndiceConsulta>& indicesDeConsulta();
std::string criaIndice(const IndiceConsulta& indice);
// Look-up indexes of earlier versions that one of the above now stands for: the upgrade drops
// them once every index above is in place.
const std::vector<std::string>& indicesSubstituidos();

// View definitions, shared by a new database and the upgrade of an older one.
extern const char* const kViewRegistros1;
extern const char* const kViewTotalReg;
extern const char* const kViewDiasInternadoCnes1;
extern const char* const kViewTotalDiasCnes;
extern const char* const kViewTotalConsolidado;
extern const char* const kViewTotalModalidade;

// The lock rows of batch numbers (see TravaRemessa): a table of this program's own, created by a
// new database and by the upgrade of an older one.
extern const char* const kTabelaTravaRemessa;

// The home panel's count of records per competência, kept with the mark of the batch-control and
// log rows it was counted under: a table of this program's own, created like the one above.
extern const char* const kTabelaPainelMes;

// Creates the tables, views, delivered rows and every index in an empty, attached database.
void createObjects(Database& db);

}  // namespace schema
}  // namespace velt
