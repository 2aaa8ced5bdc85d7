#pragma once
#include <string>
#include <vector>

#include "render/RelatorioBandas.h"
#include "reports/FonteRemuneracao.h"
#include "reports/TotaisCnes.h"

namespace velt::relatorios {

// "Total de Registros", A4: one line per row, a group per CNES whose footer carries "Total" and
// the CNES's total.
render::RelatorioBandas RelatorioTotais(const std::vector<LinhaTotalCnes>& linhas);

// "Total de Atendimentos", A4: one line per row.
render::RelatorioBandas RelatorioAtendimentos(const std::vector<LinhaAtendimentoCnes>& linhas);

// "Total de Atendimentos Por Fonte de  Remuneração x Alta", Letter: the filter ("Todos"/"Todas"
// when not given) and one line per source; printed even when empty.
render::RelatorioBandas RelatorioFonteAlta(const std::vector<LinhaFonteAlta>& linhas,
                                           const FiltroCnes& filtro);

// The heading of the quantity report: the manager's record and the establishment (Windows-1252).
struct CabecalhoFonteQuantidade {
    std::string identificacao, uf, codmunic;
    std::string cnes, razao;
};

// "Quantidade de Atendimentos por Fonte de Remuneração", A4: one line per row, the total and the
// places to sign and date.
render::RelatorioBandas RelatorioFonteQuantidade(const ResultadoFonteQuantidade& r,
                                                 const CabecalhoFonteQuantidade& cabecalho);

}  // namespace velt::relatorios
