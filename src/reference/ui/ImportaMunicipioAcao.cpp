/*
 * Lets the user pick a file and reloads the municipalities from it. QtDriver handles the messages,
 * and a std::exception from the import becomes an error box.
 */
#include "reference/ui/ImportaMunicipioAcao.h"

#include <filesystem>

#include "reference/ImportaMunicipio.h"
#include "reference/ui/DialogosReferencia.h"
#include "ui/Contexto.h"
#include "ui/QtDriver.h"

namespace velt::ui {

void importaMunicipios(QWidget* pai) {
    QString arquivo = escolheArquivo(pai);
    // An empty path means the dialog was cancelled, so nothing is imported.
    if (arquivo.isEmpty()) return;
    QtDriver driver(pai);
    try {
        ImportaMunicipio(banco(), driver).executa(std::filesystem::path(arquivo.toStdString()));
    } catch (const std::exception& e) {
        mostraCaixa(pai, Caixa{"VELT02", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
    }
}

}  // namespace velt::ui
