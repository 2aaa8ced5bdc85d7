#pragma once
#include <string>
#include <vector>

namespace velt {

class Database;

// The states, ordered by name (at most 27 entries), texts as stored.
struct EntradaUF {
    std::string Estado;  // DS_UF
    std::string Sigla;   // CO_SIGLA
    std::string Codigo;  // CO_UF, the two-digit IBGE code
};
using TabelaUF = std::vector<EntradaUF>;
// Reads TB_ESTADO.
TabelaUF CarregaTabelaUF(Database& db);

}  // namespace velt
