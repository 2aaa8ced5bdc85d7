/*
 * Declares the procedures lookup window, a TelaConsulta whose whole setup comes from its
 * constructor's definition.
 */
#pragma once
#include "reference/ui/TelasConsulta.h"

namespace velt::ui {

// "Consulta Procedimentos"
// Tfrm_Cons_Procedimentos
class ConsultaProcedimentosScreen : public TelaConsulta {
    Q_OBJECT
public:
    explicit ConsultaProcedimentosScreen(QWidget* dono);
};

}  // namespace velt::ui
