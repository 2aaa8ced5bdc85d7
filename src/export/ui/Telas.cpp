/*
 * Binds the three export menu entries to their screens; the Excel and Dbf dialogs open
 * window-modal and delete themselves when closed.
 */
#include "export/ui/Telas.h"

#include "export/ui/CompactacaoScreen.h"
#include "export/ui/CriaDbfScreen.h"
#include "export/ui/GerarExcelScreen.h"
#include "gestor/ui/JanelaDependente.h"
#include "ui/Contexto.h"

namespace velt::ui {

void registraTelasExportacao(MenuPrincipal& menu) {
    // The main window stays disabled while the compaction screen is open.
    menu.defineAcao("mnuCompactacao", [&menu] {
        mostraDesabilitandoDono(menu.janela(), new CompactacaoScreen(menu.janela()));
    });
    menu.defineAcao("mnuRelExcel", [&menu] {
        auto* tela = new GerarExcelScreen(menu.janela());
        tela->setAttribute(Qt::WA_DeleteOnClose);
        tela->open();
    });
    menu.defineAcao("mnuRelDbf", [&menu] {
        auto* tela = new CriaDbfScreen(menu.janela());
        tela->setAttribute(Qt::WA_DeleteOnClose);
        tela->open();
    });
}

}  // namespace velt::ui
