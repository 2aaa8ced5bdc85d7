#pragma once
#include <QPointer>
#include <QWidget>

#include "import/pdf/ProtocoloPdf.h"

namespace velt::ui {

// The import screen's protocol: saved as PDF, then shown in the preview over the screen.
class EmissorProtocoloQt : public EmissorProtocoloPdf {
public:
    explicit EmissorProtocoloQt(QWidget* pai, bool abreCada = true) : pai_(pai), abreCada_(abreCada) {}
    void visualiza(const DadosProtocolo& dados) override;
    bool avisaCadaProtocolo() const override { return abreCada_; }

private:
    QPointer<QWidget> pai_;
    bool abreCada_;
};

}  // namespace velt::ui
