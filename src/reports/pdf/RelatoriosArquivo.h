#pragma once
#include <filesystem>
#include <string_view>

#include "render/RelatorioBandas.h"

namespace velt {

struct RelatorioPacienteDia;

// The printed reports of the reports subsystem, laid out on the banded engine. Texts given as
// Windows-1252, as stored. The date printed is today's, from the program's clock.
namespace relatorios {

// "Relatório de Erros" of an error file, Letter portrait, read line by line while the pages are
// laid out. The record number stands on the first line of its run only; a page that begins inside
// a run repeats the run's number and identification line above the line that did not fit.
render::RelatorioBandas RelatorioErros(const std::filesystem::path& arquivo, std::string_view identificacao);

// "Relatório de Notificação de Agravo" of a notification file, A4 portrait, read line by line.
render::RelatorioBandas RelatorioAgravo(const std::filesystem::path& arquivo, std::string_view identificacao);

// "Relatório Paciente-Dia", A4 portrait: one block per establishment, in the order of the rows.
render::RelatorioBandas RelatorioPacienteDia(const velt::RelatorioPacienteDia& dados);

}  // namespace relatorios
}  // namespace velt
