#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace velt {

class Database;

// What a new database needs before its first batch, in the order it is loaded: each step's menu
// entry and how many rows its table holds now.
struct PassoInicial {
    std::string titulo;  // what is loaded, as the clerk reads it
    std::string menu;    // objectName of the menu entry that loads it
    std::int64_t linhas = 0;
    bool feito() const { return linhas > 0; }
};

// The steps, in order: municipalities, Gestor, procedures, CID, operators, discharge reasons,
// establishments, valid CNES, each with its table's row count.
std::vector<PassoInicial> ContaPassosIniciais(Database& db);

// Whether some step still has no row: the database cannot take a batch yet.
bool FaltaPassoInicial(const std::vector<PassoInicial>& passos);

}  // namespace velt
