#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/Competencia.h"
#include "reports/FiltroCnes.h"

namespace velt {

class Database;
class Driver;

// A row of the report per source of payment and kind of discharge: every source of
// TB_FONTE_REMUNERACAO, in the order the table returns them, with zeros when nothing matched.
struct LinhaFonteAlta {
    std::string codigo;     // CO_FONTE_REMUNERA, trimmed
    std::string descricao;  // DS_FONTE_REMUNERA (Windows-1252), trimmed
    std::int64_t alta = 0;
    std::int64_t obito = 0;
    std::int64_t parto = 0;
    std::int64_t outras = 0;
    std::int64_t naoSeAplica = 0;
    std::int64_t total = 0;
};

// The quantities of TB_INTERNACAO (by discharge class: modality 02 with discharge 11-19, 41-43,
// 61-67; modality 01 does not apply; any other row is "other") and of TB_A_CONSOLIDADO (all "does
// not apply") per source, restricted by the filter's CNES and competência when given.
std::vector<LinhaFonteAlta> FontePorAlta(Database& db, const FiltroCnes& filtro);

// A row of the quantities per competência and source of one establishment.
struct LinhaFonteQuantidade {
    std::string cnes;
    Competencia competencia;
    std::int64_t quantidade = 0;
    std::string descricao;  // DS_FONTE_REMUNERA (Windows-1252), trimmed; "" for an unknown source
    std::string codigo;     // CO_FONTE_REMUNERA, trimmed
};

struct ResultadoFonteQuantidade {
    bool cnesValido = false;  // false: "CNES inválido, favor corrigir para realizar a consulta" shown
    std::vector<LinhaFonteQuantidade> linhas;  // by competência, then source code
    std::int64_t total = 0;
};

// "Executar" of the quantity screen: the CNES (checked with its check digit) and a competência
// pattern, the year text followed by the month ("01"-"12", 0 for every month, matched with LIKE).
// A competência and source present in both tables make one row with the sum.
ResultadoFonteQuantidade QuantidadePorFonte(Database& db, Driver& driver, std::string_view cnes, int mes,
                                            std::string_view ano);

// The establishment's name (NO_RAZAO_SOCIAL, Windows-1252, trimmed) for the quantity report's
// heading; "" when it is not registered.
std::string RazaoSocialFonte(Database& db, std::string_view cnes);

// The sources that have a column in the movement grid, in column order.
inline constexpr std::array<const char*, 8> kFontesMovimento = {"1", "2", "3", "4", "5", "6", "8", "9"};

struct LinhaFonteMovimento {
    std::string cnes;
    std::array<std::int64_t, 8> fontes{};  // in the order of kFontesMovimento
    std::int64_t total = 0;
};

struct ResultadoFonteMovimento {
    bool executou = false;  // false: a message was shown and the competência gets the focus
    std::vector<LinhaFonteMovimento> linhas;
};

// "Executar" of the movement screen (the field read as Competencia::daMascara): establishments with
// individual records in the competência first, by CNES, each with the sums of both tables per source; then
// those with consolidated records only (of a known source), by CNES. Messages: "Informe a
// Competência", "Competência Inválida" (later than the current month, year 0000, month 00), "Não
// existe movimento para esta competência".
ResultadoFonteMovimento MovimentoPorFonte(Database& db, Driver& driver, const Competencia& competencia);

// The legend of the movement screen, one text per source column.
extern const std::array<const char*, 8> kLegendaFontes;

// The statements (parameters :cnes, :cmpt), for whoever measures them alone.
namespace sql_fonte {
std::string altaInternacao(bool comCnes, bool comCompetencia);
std::string altaConsolidado(bool comCnes, bool comCompetencia);
extern const char* const kQuantidadeInternacao;
extern const char* const kQuantidadeConsolidado;
extern const char* const kMovimento;
}  // namespace sql_fonte

}  // namespace velt
