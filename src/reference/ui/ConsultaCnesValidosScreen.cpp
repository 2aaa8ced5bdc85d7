/*
 * Builds the "Consulta CNES Válidos" lookup window by handing TelaConsulta a fixed definition: its
 * query kind, object name, caption, title banner, prompt, three flags and a single grid column
 * over CO_CNES.
 */
#include "reference/ui/ConsultaCnesValidosScreen.h"

namespace velt::ui {

namespace {

DefinicaoTela defCnesValidos() {
    return {TipoConsulta::CnesValidos,
            "Frm_Cons_CNESVAL",
            "Consulta CNES Válidos",
            "          CONSULTA CNES VÁLIDOS",
            "Digite o código",
            false,
            false,
            false,
            {{QString::fromUtf8("CNES VÁLIDOS"), "CO_CNES"}}};
}

}  // namespace

ConsultaCnesValidosScreen::ConsultaCnesValidosScreen(QWidget* dono) : TelaConsulta(dono, defCnesValidos()) {}

}  // namespace velt::ui
