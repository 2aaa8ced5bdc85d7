#pragma once
#include "reference/ui/TelasConsulta.h"

namespace velt::ui {

// "Consulta Operadora"
// Tfrm_Cons_Operadora
class ConsultaOperadorasScreen : public TelaConsulta {
    Q_OBJECT
public:
    explicit ConsultaOperadorasScreen(QWidget* dono);
};

}  // namespace velt::ui
