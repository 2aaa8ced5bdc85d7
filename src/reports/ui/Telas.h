#pragma once

namespace velt::ui {

class MenuPrincipal;

// The reports' screens: error and notification reports, patient-day, non-senders.
void registraTelasRelatorios(MenuPrincipal& menu);

}  // namespace velt::ui
