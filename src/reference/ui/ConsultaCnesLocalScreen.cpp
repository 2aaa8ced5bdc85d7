/*
 * Sets up the local CNES lookup through TelaConsulta with its definition: lookup type, object
 * name, title, heading, code prompt, three flags and four columns, each header paired with a table
 * field.
 */
#include "reference/ui/ConsultaCnesLocalScreen.h"

namespace velt::ui {

namespace {

DefinicaoTela defCnesLocal() {
    return {TipoConsulta::CnesLocal,
            "Form35",
            "Consulta CNES Local",
            "          CONSULTA CNES LOCAL",
            "Digite o código",
            false,
            false,
            false,
            {{"CNES local", "CO_CNES"},
             {QString::fromUtf8("RAZÃO SOCIAL"), "NO_RAZAO_SOCIAL"},
             {"NOME FANTASIA", "NO_FANTASIA"},
             {"POSSUI LEITO UTI ", "ST_LEITO"}}};
}

}  // namespace

ConsultaCnesLocalScreen::ConsultaCnesLocalScreen(QWidget* dono) : TelaConsulta(dono, defCnesLocal()) {}

}  // namespace velt::ui
