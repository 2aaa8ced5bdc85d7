#include "reports/ui/Telas.h"

#include "gestor/ui/JanelaDependente.h"
#include "reports/ui/FonteScreen.h"
#include "reports/ui/NaoEnviaramScreen.h"
#include "reports/ui/PacienteDiaScreen.h"
#include "reports/ui/RelatoriosArquivoScreen.h"
#include "reports/ui/TotaisScreen.h"
#include "ui/Contexto.h"

namespace velt::ui {

void registraTelasRelatorios(MenuPrincipal& menu) {
    menu.defineAcao("mnuRelErros",
                    [&menu] { mostraDesabilitandoDono(menu.janela(), new TForm4(menu.janela())); });
    menu.defineAcao("mnuRelAgravo",
                    [&menu] { mostraDesabilitandoDono(menu.janela(), new TForm16(menu.janela())); });
    menu.defineAcao("mnuRelPacienteDia", [&menu] {
        TFrm_Rel_PacienteDia tela(menu.janela());
        tela.exec();
    });
    menu.defineAcao("mnuConsNaoEnviaram", [&menu] {
        auto* tela = new TForm22(menu.janela());
        tela->show();
    });
    menu.defineAcao("mnuRelTotalRegistros", [&menu] {
        Tfrm_Rel_Total tela(menu.janela());
        tela.exec();
    });
    menu.defineAcao("mnuRelTotalAtendimentos", [&menu] {
        TFrm_RelAtendimentos tela(menu.janela());
        tela.exec();
    });
    menu.defineAcao("mnuRelFonteRemuAlta", [&menu] {
        TFrmFonteRemuAlta tela(menu.janela());
        tela.exec();
    });
    menu.defineAcao("mnuRelAtendFonte", [&menu] {
        TFrmConsultaQuantFonteRemuneracao tela(menu.janela());
        tela.exec();
    });
    menu.defineAcao("mnuConsMovFonte", [&menu] {
        auto* tela = new TForm15(menu.janela());
        tela->show();
    });
}

}  // namespace velt::ui
