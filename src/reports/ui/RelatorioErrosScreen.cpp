/*
 * Builds the error-report screen as the shared file-report screen of the Erros kind.
 */
#include "reports/ui/RelatorioErrosScreen.h"

namespace velt::ui {

RelatorioErrosScreen::RelatorioErrosScreen(QWidget* janelaPrincipal)
    : TelaArquivosRelatorio(Tipo::Erros, janelaPrincipal) {}

}  // namespace velt::ui
