/*
 * Builds the municipalities lookup by passing TelaConsulta a fixed definition, so every behaviour
 * of the window comes from the base class reading it.
 */
#include "reference/ui/ConsultaMunicipiosScreen.h"

namespace velt::ui {

namespace {

DefinicaoTela defMunicipio() {
    // All three flags are true here, and the grid shows IBGE code, state abbreviation and name, in
    // that order.
    return {TipoConsulta::Municipio,
            "frm_Cad_Municipio",
            "Municípios",
            "                CADASTRO DE MUNICÍPIOS",
            "Digite o Valor da Chave",
            true,
            true,
            true,
            {{"IBGE", "CO_MUNICIPIO"}, {"UF", "CO_SIGLA_ESTADO"}, {"NOME", "DS_MUNICIPIO"}}};
}

}  // namespace

ConsultaMunicipiosScreen::ConsultaMunicipiosScreen(QWidget* dono) : TelaConsulta(dono, defMunicipio()) {}

}  // namespace velt::ui
