#pragma once
#include "import/Protocolo.h"
#include "render/RelatorioBandas.h"

namespace velt {

// The one page of the import protocol (RLRImportarAtendimento): every caption with its value.
render::RelatorioBandas MontaProtocolo(const DadosProtocolo& dados);

// Saves the protocol as PDF. It draws on QtGui alone: the command line uses it as it stands and
// the screens add the preview (import/ui/VisualizaProtocolo.h).
class EmissorProtocoloPdf : public EmissorProtocolo {
public:
    void salvaPdf(const DadosProtocolo& dados, const std::filesystem::path& arquivo) override;
};

}  // namespace velt
