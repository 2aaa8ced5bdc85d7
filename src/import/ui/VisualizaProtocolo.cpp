/*
 * Builds the protocol report from the data and previews it over pai_.
 */
#include "import/ui/VisualizaProtocolo.h"

#include "ui/ImpressaoRelatorio.h"

namespace velt::ui {

void EmissorProtocoloQt::visualiza(const DadosProtocolo& dados) {
    ui::visualiza(MontaProtocolo(dados), pai_);
}

}  // namespace velt::ui
