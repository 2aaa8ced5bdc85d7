#pragma once
#include "reference/ui/TelasConsulta.h"

namespace velt::ui {

// The municipalities (no caption)
// Tfrm_Cad_Municipio
class ConsultaMunicipiosScreen : public TelaConsulta {
    Q_OBJECT
public:
    explicit ConsultaMunicipiosScreen(QWidget* dono);
};

}  // namespace velt::ui
