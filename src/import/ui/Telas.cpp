#include "import/ui/Telas.h"

#include "import/ui/ImportaRegionalScreen.h"
#include "import/ui/ImportaRemessaScreen.h"
#include "ui/Contexto.h"

namespace velt::ui {

void registraTelasImportacao(MenuPrincipal& menu) {
    menu.defineAcao("mnuImpEstabelecimento", [&menu] {
        auto* tela = new TForm2(menu.janela());
        tela->show();
    });
    menu.defineAcao("mnuImpRegional", [&menu] {
        auto* tela = new TForm25(menu.janela());
        tela->show();
    });
}

}  // namespace velt::ui
