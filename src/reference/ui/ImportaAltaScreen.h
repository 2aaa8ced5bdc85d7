#pragma once
#include "reference/ui/TelaArquivoUnico.h"

namespace velt::ui {

// "Importação Motivo da Alta": alta.txt into TB_TIPO_ALTA.
// TFoImportaAlta
class ImportaAltaScreen : public TelaArquivoUnico {
    Q_OBJECT
public:
    explicit ImportaAltaScreen(QWidget* dono);
    static QString& pastaLembrada();
};

}  // namespace velt::ui
