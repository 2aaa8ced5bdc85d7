/*
 * Sets up the CNES adhesion lookup by handing TelaConsulta its definition: lookup type, object
 * name, title, heading, key prompt, three flags and four columns pairing headers with table
 * fields.
 */
#include "reference/ui/ConsultaCnesAdesaoScreen.h"

namespace velt::ui {

namespace {

DefinicaoTela defAdesao() {
    return {TipoConsulta::CnesAdesao,
            "FrmConsulta_Cnes_Adesao",
            "Consultar Cnes Adesao",
            "                Consulta de CNES Adesão",
            "Digite o Valor da Chave",
            true,
            false,
            true,
            {{"CNES", "NU_CNES"},
             {"Regra", "CO_REGRA"},
             {"CMPT Inicial", "CMPT_INICIAL"},
             {"CMPT Final", "CMPT_FINAL"}}};
}

}  // namespace

ConsultaCnesAdesaoScreen::ConsultaCnesAdesaoScreen(QWidget* dono) : TelaConsulta(dono, defAdesao()) {}

}  // namespace velt::ui
