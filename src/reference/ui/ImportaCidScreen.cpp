/*
 * Makes the "Importa CID" window a TelaArquivoUnico over membroCid(), reading from the MERIDAL
 * folder remembered across openings.
 */
#include "reference/ui/ImportaCidScreen.h"

#include "reference/ImportaArquivoUnico.h"

namespace velt::ui {

QString& ImportaCidScreen::pastaLembrada() {
    static QString pasta;
    return pasta;
}

ImportaCidScreen::ImportaCidScreen(QWidget* dono)
    : TelaArquivoUnico(dono, "Form33", "Importa CID", "Diretório (Pasta dos arquivos MERIDAL)",
                       pastaLembrada(), membroCid()) {}

}  // namespace velt::ui
