#pragma once
#include <QPointer>
#include <QWidget>

#include "import/pdf/ProtocoloPdf.h"

namespace velt::ui {

// The import screen's protocol: saved as PDF, then shown in the preview over the screen.
class EmissorProtocoloQt : public EmissorProtocoloPdf {
public:
    explicit EmissorProtocoloQt(QWidget* pai) : pai_(pai) {}
    void visualiza(const DadosProtocolo& dados) override;

private:
    QPointer<QWidget> pai_;
};

}  // namespace velt::ui
