/*
 * Opens the shared report-file screen in its Agravo mode.
 */
#include "reports/ui/AgravoCidScreen.h"

namespace velt::ui {

AgravoCidScreen::AgravoCidScreen(QWidget* janelaPrincipal)
    : TelaArquivosRelatorio(Tipo::Agravo, janelaPrincipal) {}

}  // namespace velt::ui
