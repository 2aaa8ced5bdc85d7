#pragma once
#include <filesystem>
#include <vector>

#include "common/DataHora.h"
#include "data/HistoricoOperacoes.h"

namespace velt {

// The log of operations as the screen lists it, in a workbook: one sheet "Histórico de operações",
// a bold header row, one row per operation (counts as numbers, empty where none applies), then
// "Gerado em - <date> - <time>". Written whole or not at all; throws std::runtime_error on failure.
void SalvaPlanilhaHistorico(const std::filesystem::path& arquivo, const std::vector<LinhaHistorico>& linhas,
                            const DataHora& gerado);

}  // namespace velt
