/*
 * Makes the "Importação Motivo da Alta" window a TelaArquivoUnico over membroAlta(), with a folder
 * remembered for the whole run.
 */
#include "reference/ui/ImportaAltaScreen.h"

#include "reference/ImportaArquivoUnico.h"

namespace velt::ui {

// Static storage is shared by every instance, so reopening the window shows the last chosen
// folder.
QString& ImportaAltaScreen::pastaLembrada() {
    static QString pasta;
    return pasta;
}

ImportaAltaScreen::ImportaAltaScreen(QWidget* dono)
    : TelaArquivoUnico(dono, "FoImportaAlta", "Importação Motivo da Alta",
                       "Diretório (Pasta onde se encontra o arquivo de Alta.txt)", pastaLembrada(),
                       membroAlta()) {}

}  // namespace velt::ui
