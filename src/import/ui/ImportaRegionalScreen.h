#pragma once
#include <functional>

#include "import/ui/TelaDeImportacao.h"

namespace velt::ui {

// The file dialog of "Processar" (title, filter), replaceable so tests choose files without it.
using SeletorRegionais = std::function<QStringList(QWidget* pai, const QString& filtro)>;
void defineSeletorRegionais(SeletorRegionais f);  // empty restores the real dialog

// "Importa Regional": imports the transmission files of regional offices for one competência.
// TForm25
class ImportaRegionalScreen : public TelaDeImportacao {
    Q_OBJECT
public:
    explicit ImportaRegionalScreen(QWidget* janelaPrincipal);

private:
    void processa();

    QListWidget* listaArquivos;
};

}  // namespace velt::ui
