#include "reference/ui/Telas.h"

#include "reference/ui/ImportaArquivoUnicoScreen.h"
#include "reference/ui/ImportaMunicipioAcao.h"
#include "reference/ui/ImportaProcedimentoScreen.h"
#include "reference/ui/TelasConsulta.h"
#include "ui/Contexto.h"

namespace velt::ui {

namespace {
// A fresh non-modal window each time its entry is chosen.
template <class Tela>
void abre(MenuPrincipal& menu) {
    auto* tela = new Tela(menu.janela());
    tela->show();
}

// A look-up over the main window: its width and left edge, its height less 80 and its top
// plus 50; released when it closes.
template <class Tela>
void abreConsultaDimensionada(MenuPrincipal& menu) {
    QWidget* principal = menu.janela();
    Tela tela(principal);
    if (principal) {
        const QRect g = principal->geometry();
        tela.setGeometry(g.left(), g.top() + 50, g.width(), g.height() - 80);
    }
    tela.exec();
}

// A look-up covering the main window's client area, with the main window's colours.
template <class Tela>
void abreConsultaColorida(MenuPrincipal& menu) {
    QWidget* principal = menu.janela();
    Tela tela(principal);
    tela.aplicaCores(menu.corFormulario(), menu.corPainel(), menu.corGrade());
    if (principal) {
        const QRect g = principal->geometry();
        tela.setGeometry(g.left() + 6, g.top() + 52, g.width(), g.height() - 20);
    }
    tela.exec();
}
}  // namespace

void registraTelasReferencia(MenuPrincipal& menu) {
    menu.defineAcao("mnuImpProcedimentos", [&menu] { abre<TFoImportaProcedimento>(menu); });
    menu.defineAcao("mnuImpCid", [&menu] { abre<TForm33>(menu); });
    menu.defineAcao("mnuImpOperadoras", [&menu] { abre<TFoImportaOperadora>(menu); });
    menu.defineAcao("mnuImpAlta", [&menu] { abre<TFoImportaAlta>(menu); });
    menu.defineAcao("mnuImpMunicipios", [&menu] { importaMunicipios(menu.janela()); });
    menu.defineAcao("mnuConsProcedimentos",
                    [&menu] { abreConsultaDimensionada<Tfrm_Cons_Procedimentos>(menu); });
    menu.defineAcao("mnuConsCid", [&menu] { abreConsultaDimensionada<Tfrm_Cons_CID>(menu); });
    menu.defineAcao("mnuConsOperadoras", [&menu] { abreConsultaDimensionada<Tfrm_Cons_Operadora>(menu); });
    menu.defineAcao("mnuConsCnesValidos", [&menu] { abreConsultaDimensionada<TFrm_Cons_CNESVAL>(menu); });
    menu.defineAcao("mnuConsCnesLocal", [&menu] { abreConsultaDimensionada<TForm35>(menu); });
    menu.defineAcao("mnuConsCnesAdesao", [&menu] { abreConsultaColorida<TFrmConsulta_Cnes_Adesao>(menu); });
    menu.defineAcao("mnuConsMunicipios", [&menu] { abreConsultaColorida<Tfrm_Cad_Municipio>(menu); });
}

}  // namespace velt::ui
