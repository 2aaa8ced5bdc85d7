#pragma once
#include "reference/ui/TelaArquivoUnico.h"

namespace velt::ui {

// "Importa CID": tb_cid.txt into TB_CID.
// TForm33
class ImportaCidScreen : public TelaArquivoUnico {
    Q_OBJECT
public:
    explicit ImportaCidScreen(QWidget* dono);
    static QString& pastaLembrada();
};

}  // namespace velt::ui
