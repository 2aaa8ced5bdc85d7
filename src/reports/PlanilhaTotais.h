#pragma once
#include <filesystem>
#include <vector>

#include "common/DataHora.h"
#include "reports/TotaisCnes.h"

namespace velt {

// The workbooks of the totals and attendance screens: one sheet "Relatórios dos Pacientes", the
// headers on row 1 (Verdana 11, bold, fill RGB(156,207,255)), one row per result row from row 2
// with the CNES as a number shown "0000000" in bold, then "Total de Registros: " with the number
// of rows (no such row for an empty result) and "Gerado em - <date> - <time>", both bold.
// Written whole or not at all; throws std::runtime_error on failure.
void SalvaPlanilhaTotais(const std::filesystem::path& arquivo, const std::vector<LinhaTotalCnes>& linhas,
                         const DataHora& gerado);
void SalvaPlanilhaAtendimentos(const std::filesystem::path& arquivo,
                               const std::vector<LinhaAtendimentoCnes>& linhas, const DataHora& gerado);

}  // namespace velt
