/*
 * Builds the "Consulta Operadora" lookup window from a fixed definition passed to TelaConsulta,
 * which draws the grid and runs the query.
 */
#include "reference/ui/ConsultaOperadorasScreen.h"

namespace velt::ui {

namespace {

DefinicaoTela defOperadora() {
    // Captions with accented letters go through QString::fromUtf8 so they are decoded as UTF-8.
    // Each pair is a grid caption and the field whose value fills that column.
    return {TipoConsulta::Operadora,
            "frm_Cons_Operadora",
            "Consulta Operadora",
            "          CADASTRO DE OPERADORAS",
            "Digite a Descrição",
            false,
            true,
            false,
            {{QString::fromUtf8("Cód.Operadora"), "CO_OPERADORA"},
             {"Nome Fantasia", "NO_RAZAO_SOCIAL"},
             {QString::fromUtf8("Razão Social"), "NO_FANTASIA"},
             {"Nr.Operadora", "NU_OPERADORA"},
             {QString::fromUtf8("Dt.Inclusão"), "DT_INCLUSAO"}}};
}

}  // namespace

ConsultaOperadorasScreen::ConsultaOperadorasScreen(QWidget* dono) : TelaConsulta(dono, defOperadora()) {}

}  // namespace velt::ui
