#pragma once
#include "reports/ui/TelaArquivosRelatorio.h"

namespace velt::ui {

// "Relatórios de Erros".
// TForm4
class RelatorioErrosScreen : public TelaArquivosRelatorio {
    Q_OBJECT
public:
    explicit RelatorioErrosScreen(QWidget* janelaPrincipal);
};

}  // namespace velt::ui
