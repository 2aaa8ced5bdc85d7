#pragma once
#include "reference/ui/TelasConsulta.h"

namespace velt::ui {

// "Consultar Cnes Adesao"
// TFrmConsulta_Cnes_Adesao
class ConsultaCnesAdesaoScreen : public TelaConsulta {
    Q_OBJECT
public:
    explicit ConsultaCnesAdesaoScreen(QWidget* dono);
};

}  // namespace velt::ui
