#pragma once
#include "reports/ui/TelaArquivosRelatorio.h"

namespace velt::ui {

// "Agravo de CID".
// TForm16
class AgravoCidScreen : public TelaArquivosRelatorio {
    Q_OBJECT
public:
    explicit AgravoCidScreen(QWidget* janelaPrincipal);
};

}  // namespace velt::ui
