/*
 * Registers the four maintenance menu actions. Backup, restore and history open as independent
 * windows that delete themselves on close. Migration opens window-modal, laid over the main
 * window.
 */
#include "maintenance/ui/Telas.h"

#include <QWidget>
#include <algorithm>

#include "maintenance/ui/BackupScreen.h"
#include "maintenance/ui/HistoricoOperacoesScreen.h"
#include "maintenance/ui/MigraBancoScreen.h"
#include "maintenance/ui/RestauraBancoScreen.h"
#include "ui/Contexto.h"

namespace velt::ui {

void registraTelasManutencao(MenuPrincipal& menu) {
    // The lambdas capture menu by reference, so the menu must outlive its actions.
    menu.defineAcao("mnuManBackup", [&menu] { (new BackupScreen(menu.janela()))->show(); });
    menu.defineAcao("mnuManRestore", [&menu] { (new RestauraBancoScreen(menu.janela()))->show(); });
    menu.defineAcao("mnuManMigra", [&menu] {
        auto* tela = new MigraBancoScreen(menu.janela());
        // MigraBancoScreen does not set this itself, unlike the other three screens.
        tela->setAttribute(Qt::WA_DeleteOnClose);
        // Sized modal: the main window's width and left edge, its height less 80, its top plus 50.
        if (QWidget* j = menu.janela(); j && j->isVisible())
            tela->setGeometry(j->x(), j->y() + 50, j->width(),
                              std::max(j->height() - 80, tela->minimumHeight()));
        // open() shows the dialog window-modal and returns at once.
        tela->open();
    });
    menu.defineAcao("mnuManHistorico", [&menu] { (new HistoricoOperacoesScreen(menu.janela()))->show(); });
}

}  // namespace velt::ui
