/*
 * Binds each import menu entry to its screen by action name. The lambdas capture menu by
 * reference, so menu must outlive the registered actions. Every screen except the statistics is
 * created with new over the main window and shown without waiting.
 */
#include "import/ui/Telas.h"

#include "import/ui/ConsultarRemessasScreen.h"
#include "import/ui/ImportaRegionalScreen.h"
#include "import/ui/ImportaRemessaScreen.h"
#include "import/ui/RemessasImportadasScreen.h"
#include "import/ui/RemessasRecebidasScreen.h"
#include "import/ui/RemoveRemessaScreen.h"
#include "ui/Contexto.h"

namespace velt::ui {

void registraTelasImportacao(MenuPrincipal& menu) {
    menu.defineAcao("mnuImpEstabelecimento", [&menu] {
        auto* tela = new ImportaRemessaScreen(menu.janela());
        tela->show();
    });
    menu.defineAcao("mnuImpRegional", [&menu] {
        auto* tela = new ImportaRegionalScreen(menu.janela());
        tela->show();
    });
    menu.defineAcao("mnuConsRemTodas", [&menu] { (new RemessasRecebidasScreen(menu.janela()))->show(); });
    menu.defineAcao("mnuConsRemImportadas",
                    [&menu] { (new RemessasImportadasScreen(menu.janela()))->show(); });
    // The statistics open modally over the main window, in its colours.
    menu.defineAcao("mnuConsRemEstatistica", [&menu] {
        // On the stack: exec blocks until the dialog closes, and the object is destroyed right
        // after.
        ConsultarRemessasScreen tela(menu.janela());
        tela.aplicaCores(menu.corFormulario(), menu.corPainel(), menu.corGrade());
        tela.exec();
    });
    menu.defineAcao("mnuManRemoveRemessa", [&menu] { (new RemoveRemessaScreen(menu.janela()))->show(); });
}

}  // namespace velt::ui
