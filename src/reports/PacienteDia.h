#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Competencia.h"

namespace velt {

class Database;
class Driver;

// A block of the patient-day report: one establishment's figures for the competência, as text.
struct LinhaPacienteDia {
    std::string razao;  // NO_RAZAO_SOCIAL (Windows-1252)
    std::string cnes;
    std::string qtdPacientesInt = "0";      // patients hospitalised (modality 02)
    std::string qtdInternacoes = "0";       // hospitalisations: sum of quantities, modality 02
    std::string qtdTotalDiasInt = "0";      // patient-days: days from admission to discharge, 02
    std::string qtdPacientesInd = "0";      // patients of individual ambulatory attendances (01)
    std::string qtdTotalDiasInd = "0";      // days of modality 01 (kept, not printed)
    std::string qtdIndividualizados = "0";  // individual ambulatory attendances: sum, modality 01
    std::string qtdConsolidado = "0";       // consolidated attendances: sum of quantities
};

// The report's heading: the manager's identification, municipality and state, and the
// competência (printed YYYY/MM). Texts trimmed, Windows-1252.
struct CabecalhoPacienteDia {
    std::string identificacao;
    std::string municipio;
    std::string sigla;
    Competencia competencia;
};

// Which field the report refused, so the screen can put the focus there.
enum class RecusaPacienteDia { Nenhuma, Competencia, Cnes, SemDados };

struct RelatorioPacienteDia {
    RecusaPacienteDia recusa = RecusaPacienteDia::Nenhuma;
    CabecalhoPacienteDia cabecalho;
    std::vector<LinhaPacienteDia> linhas;  // in report order
};

// "Imprimir" of the patient-day screen: checks the competência (none: the YYYY/MM field was not
// complete) and the optional
// CNES (warnings through the driver), then gathers one row per establishment with hospitalisations
// or individual attendances in the competência (by CNES), then one per establishment with only
// consolidated attendances in it and no individual record in any competência. Values are bound
// as parameters. With no row, says "NÃO HÁ DADOS PARA CONSULTA!".
RelatorioPacienteDia GeraPacienteDia(Database& db, Driver& driver,
                                     const std::optional<Competencia>& competencia, std::string_view cnes);

// The report's statements (parameters :cmpt and, for one establishment, :cnes), for whoever
// measures them alone. Each reads the whole competência once.
namespace sql_paciente_dia {
std::string movimento(bool umCnes);         // the competência's individual records
std::string estabelecimentos(bool umCnes);  // the register's names
std::string consolidados(bool umCnes);      // consolidated attendances per CNES
std::string soConsolidado(bool umCnes);     // establishments with consolidated attendances only
}  // namespace sql_paciente_dia

}  // namespace velt
