#pragma once
#include "reference/ui/TelasConsulta.h"

namespace velt::ui {

// "Consulta CNES Local"
// TForm35
class ConsultaCnesLocalScreen : public TelaConsulta {
    Q_OBJECT
public:
    explicit ConsultaCnesLocalScreen(QWidget* dono);
};

}  // namespace velt::ui
