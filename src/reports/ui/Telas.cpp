/*
 * Binds each report menu item to opening its screen. The two file-report screens and the two
 * consultations are created on the heap and shown without blocking, the file screens with their
 * owner disabled. The other screens are built on the stack and run modally with exec, so they are
 * destroyed when the action returns. Each action captures the menu by reference, so the menu must
 * outlive its actions.
 */
#include "reports/ui/Telas.h"

#include "gestor/ui/JanelaDependente.h"
#include "reports/ui/AgravoCidScreen.h"
#include "reports/ui/AtendimentosPorCnesScreen.h"
#include "reports/ui/FonteRemuneracaoAltaScreen.h"
#include "reports/ui/MovimentoPorFonteScreen.h"
#include "reports/ui/NaoEnviaramScreen.h"
#include "reports/ui/PacienteDiaScreen.h"
#include "reports/ui/QuantidadePorFonteScreen.h"
#include "reports/ui/RelatorioErrosScreen.h"
#include "reports/ui/TotaisPorCnesScreen.h"
#include "ui/Contexto.h"

namespace velt::ui {

void registraTelasRelatorios(MenuPrincipal& menu) {
    menu.defineAcao("mnuRelErros", [&menu] {
        // The screen is parented to the main window, which owns it and deletes it along with
        // itself.
        mostraDesabilitandoDono(menu.janela(), new RelatorioErrosScreen(menu.janela()));
    });
    menu.defineAcao("mnuRelAgravo",
                    [&menu] { mostraDesabilitandoDono(menu.janela(), new AgravoCidScreen(menu.janela())); });
    menu.defineAcao("mnuRelPacienteDia", [&menu] {
        PacienteDiaScreen tela(menu.janela());
        tela.exec();
    });
    menu.defineAcao("mnuConsNaoEnviaram", [&menu] {
        auto* tela = new NaoEnviaramScreen(menu.janela());
        tela->show();
    });
    menu.defineAcao("mnuRelTotalRegistros", [&menu] {
        TotaisPorCnesScreen tela(menu.janela());
        tela.exec();
    });
    menu.defineAcao("mnuRelTotalAtendimentos", [&menu] {
        AtendimentosPorCnesScreen tela(menu.janela());
        tela.exec();
    });
    menu.defineAcao("mnuRelFonteRemuAlta", [&menu] {
        FonteRemuneracaoAltaScreen tela(menu.janela());
        tela.exec();
    });
    menu.defineAcao("mnuRelAtendFonte", [&menu] {
        QuantidadePorFonteScreen tela(menu.janela());
        tela.exec();
    });
    menu.defineAcao("mnuConsMovFonte", [&menu] {
        auto* tela = new MovimentoPorFonteScreen(menu.janela());
        tela->show();
    });
}

}  // namespace velt::ui
