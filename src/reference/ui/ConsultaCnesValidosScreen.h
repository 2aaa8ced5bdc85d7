#pragma once
#include "reference/ui/TelasConsulta.h"

namespace velt::ui {

// "Consulta CNES Válidos"
// TFrm_Cons_CNESVAL
class ConsultaCnesValidosScreen : public TelaConsulta {
    Q_OBJECT
public:
    explicit ConsultaCnesValidosScreen(QWidget* dono);
};

}  // namespace velt::ui
