/*
 * Binds the reference menu entries to their screens. Import screens open as free windows, and
 * municipalities go through importaMunicipios. Look-ups open modally, either placed over the main
 * window or placed and coloured like it. Each lambda captures the menu by reference, so the menu
 * must outlive its actions.
 */
#include "reference/ui/Telas.h"

#include "reference/ui/ConsultaCidScreen.h"
#include "reference/ui/ConsultaCnesAdesaoScreen.h"
#include "reference/ui/ConsultaCnesLocalScreen.h"
#include "reference/ui/ConsultaCnesValidosScreen.h"
#include "reference/ui/ConsultaMunicipiosScreen.h"
#include "reference/ui/ConsultaOperadorasScreen.h"
#include "reference/ui/ConsultaProcedimentosScreen.h"
#include "reference/ui/ImportaAltaScreen.h"
#include "reference/ui/ImportaCidScreen.h"
#include "reference/ui/ImportaMunicipioAcao.h"
#include "reference/ui/ImportaOperadorasScreen.h"
#include "reference/ui/ImportaProcedimentoScreen.h"
#include "ui/Contexto.h"

namespace velt::ui {

namespace {
// A fresh non-modal window each time its entry is chosen.
template <class Tela>
void abre(MenuPrincipal& menu) {
    // The window gets the main window as its parent and show returns at once, so several copies of
    // one screen can be open together.
    auto* tela = new Tela(menu.janela());
    tela->show();
}

// A look-up over the main window: its width and left edge, its height less 80 and its top
// plus 50; released when it closes.
template <class Tela>
void abreConsultaDimensionada(MenuPrincipal& menu) {
    QWidget* principal = menu.janela();
    // The dialog lives on the stack: exec blocks until it closes, and the dialog is destroyed when
    // the function returns. Without a main window it keeps its own size.
    Tela tela(principal);
    if (principal) {
        const QRect g = principal->geometry();
        // A main window at (0,0) sized 1024x768 puts the look-up at (0,50) sized 1024x688.
        tela.setGeometry(g.left(), g.top() + 50, g.width(), g.height() - 80);
    }
    tela.exec();
}

// A look-up covering the main window's client area, with the main window's colours.
template <class Tela>
void abreConsultaColorida(MenuPrincipal& menu) {
    QWidget* principal = menu.janela();
    Tela tela(principal);
    // The colours are packed integers read by corDe: red in the low byte, then green, then blue.
    tela.aplicaCores(menu.corFormulario(), menu.corPainel(), menu.corGrade());
    if (principal) {
        const QRect g = principal->geometry();
        // A main window at (10,20) sized 800x600 puts the look-up at (16,72) sized 800x580.
        tela.setGeometry(g.left() + 6, g.top() + 52, g.width(), g.height() - 20);
    }
    tela.exec();
}
}  // namespace

void registraTelasReferencia(MenuPrincipal& menu) {
    menu.defineAcao("mnuImpProcedimentos", [&menu] { abre<ImportaProcedimentoScreen>(menu); });
    menu.defineAcao("mnuImpCid", [&menu] { abre<ImportaCidScreen>(menu); });
    menu.defineAcao("mnuImpOperadoras", [&menu] { abre<ImportaOperadorasScreen>(menu); });
    menu.defineAcao("mnuImpAlta", [&menu] { abre<ImportaAltaScreen>(menu); });
    menu.defineAcao("mnuImpMunicipios", [&menu] { importaMunicipios(menu.janela()); });
    menu.defineAcao("mnuConsProcedimentos",
                    [&menu] { abreConsultaDimensionada<ConsultaProcedimentosScreen>(menu); });
    menu.defineAcao("mnuConsCid", [&menu] { abreConsultaDimensionada<ConsultaCidScreen>(menu); });
    menu.defineAcao("mnuConsOperadoras",
                    [&menu] { abreConsultaDimensionada<ConsultaOperadorasScreen>(menu); });
    menu.defineAcao("mnuConsCnesValidos",
                    [&menu] { abreConsultaDimensionada<ConsultaCnesValidosScreen>(menu); });
    menu.defineAcao("mnuConsCnesLocal", [&menu] { abreConsultaDimensionada<ConsultaCnesLocalScreen>(menu); });
    menu.defineAcao("mnuConsCnesAdesao", [&menu] { abreConsultaColorida<ConsultaCnesAdesaoScreen>(menu); });
    menu.defineAcao("mnuConsMunicipios", [&menu] { abreConsultaColorida<ConsultaMunicipiosScreen>(menu); });
}

}  // namespace velt::ui
