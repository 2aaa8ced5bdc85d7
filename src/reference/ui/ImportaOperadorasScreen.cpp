/*
 * Makes the "Importação Cadastro de Operadoras" window a TelaArquivoUnico over membroOperadora(),
 * with its own folder remembered across openings.
 */
#include "reference/ui/ImportaOperadorasScreen.h"

#include "reference/ImportaArquivoUnico.h"

namespace velt::ui {

QString& ImportaOperadorasScreen::pastaLembrada() {
    static QString pasta;
    return pasta;
}

ImportaOperadorasScreen::ImportaOperadorasScreen(QWidget* dono)
    : TelaArquivoUnico(dono, "FoImportaOperadora", "Importação Cadastro de Operadoras",
                       "Diretório (Pasta onde se encontra o arquivo Operadora.txt)", pastaLembrada(),
                       membroOperadora()) {}

}  // namespace velt::ui
