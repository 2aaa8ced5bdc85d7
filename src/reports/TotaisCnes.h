#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reports/FiltroCnes.h"

namespace velt {

class Database;
class Driver;

// A row of the totals per establishment: the records of a kind ("AMB.  IND.", "INTERNACAO",
// "AMB. CONS.") of a CNES in a competência, and the CNES's total over the rows searched.
struct LinhaTotalCnes {
    std::string cnes;
    Competencia competencia;
    std::string modalidade;
    std::int64_t quantidade = 0;
    std::int64_t total = 0;
};

// The totals search: the rows of the view REGISTROS1 (read from its tables) restricted by the filter's CNES
// and competência, each with the sum of its CNES's quantities over the competência searched (over every
// competência when none is given). Ordered by CNES, competência and kind. The view TOTALREG is left
// untouched.
std::vector<LinhaTotalCnes> TotaisPorCnes(Database& db, const FiltroCnes& filtro);

// A row of the attendances per establishment.
struct LinhaAtendimentoCnes {
    std::string cnes;
    Competencia competencia;
    std::int64_t ambulatorial = 0;
    std::int64_t internacao = 0;
    std::int64_t consolidado = 0;
    std::int64_t total = 0;
};

// The attendance search. By CNES or by competência: per competência (or per CNES) the sum of the
// quantities of modality 01 (ambulatory), of every other modality (hospitalisation) and of the
// consolidated attendances, ordered by CNES and competência. By both: one row whose
// hospitalisation figure is the number of records of modality 02, only when its figures are not
// all 0. With no row, says "NENHUM REGISTRO ENCONTRADO!" (caption "AVISO"); with no filter it
// does nothing.
std::vector<LinhaAtendimentoCnes> AtendimentosPorCnes(Database& db, Driver& driver, const FiltroCnes& filtro);

// The statements of both searches (parameters :cnes, :cmpt), for whoever measures them alone.
namespace sql_totais_cnes {
std::string totais(bool comCnes, bool comCompetencia);
std::string atendimentos(TipoPesquisaCnes tipo);
}  // namespace sql_totais_cnes

}  // namespace velt
