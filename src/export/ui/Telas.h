#pragma once

namespace velt::ui {

class MenuPrincipal;

// "&Compactação" (and its tool-bar button), "Gerar Arquivo Excel a partir do .VLT" and "Gerar
// Arquivo Dbf".
void registraTelasExportacao(MenuPrincipal& menu);

}  // namespace velt::ui
