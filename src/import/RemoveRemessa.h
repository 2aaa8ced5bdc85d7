#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "common/DataHora.h"

namespace velt {

class Database;
class Driver;

struct ResultadoRemocao {
    bool removida = false;
    std::string falha;  // the failure's own text when not removed
    std::uint64_t internacoes = 0, consolidados = 0, estabelecimentos = 0;  // rows deleted
};

// Takes one batch file out of the database: its row of TB_ESTAGIO_REMESSA with this generation
// date; for every establishment with records stored under that batch number and generation
// date, its TB_ESTAGIO_REMESSA_HOSP row of the competência in characters 8-13 of the batch
// number; and those records of TB_INTERNACAO and TB_A_CONSOLIDADO. Patients and the batch's
// statistics row stay. All of it in one transaction: "REMESSA EXCLUÍDA COM SUCESSO!" when done,
// "ERRO AO EXCLUIR REMESSA!" with nothing removed when any statement fails.
ResultadoRemocao RemoveRemessa(Database& db, const std::string& remessa,
                               const std::optional<DataHora>& geracao, Driver& driver);

}  // namespace velt
