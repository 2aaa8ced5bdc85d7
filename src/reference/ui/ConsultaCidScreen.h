#pragma once
#include "reference/ui/TelasConsulta.h"

namespace velt::ui {

// "Consulta CID"
// Tfrm_Cons_CID
class ConsultaCidScreen : public TelaConsulta {
    Q_OBJECT
public:
    explicit ConsultaCidScreen(QWidget* dono);
};

}  // namespace velt::ui
