#pragma once
#include "reference/ui/TelaArquivoUnico.h"

namespace velt::ui {

// "Importação Cadastro de Operadoras": operadoras.txt into TB_OPERADORA.
// TFoImportaOperadora
class ImportaOperadorasScreen : public TelaArquivoUnico {
    Q_OBJECT
public:
    explicit ImportaOperadorasScreen(QWidget* dono);
    static QString& pastaLembrada();
};

}  // namespace velt::ui
