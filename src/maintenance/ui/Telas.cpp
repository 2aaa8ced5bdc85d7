#include "maintenance/ui/Telas.h"

#include "maintenance/ui/BackupScreens.h"
#include "maintenance/ui/MigraBancoScreen.h"
#include "ui/Contexto.h"

namespace velt::ui {

void registraTelasManutencao(MenuPrincipal& menu) {
    menu.defineAcao("mnuManBackup", [&menu] { (new TForm18(menu.janela()))->show(); });
    menu.defineAcao("mnuManRestore", [&menu] { (new TFrm_Restore(menu.janela()))->show(); });
    menu.defineAcao("mnuManMigra", [&menu] {
        auto* tela = new Tfrm_MigraBanco(menu.janela());
        tela->setAttribute(Qt::WA_DeleteOnClose);
        tela->open();
    });
}

}  // namespace velt::ui
