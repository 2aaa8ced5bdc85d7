/*
 * Reloads the procedure tables from the MERIDAL folder. The driver learns every expected file name
 * before the run, the memo lines are mirrored on screen, and "Fechar" is given back unless the
 * import reports a failed cleanup.
 */
#include "reference/ui/ImportaProcedimentoScreen.h"

#include <QPushButton>

#include "reference/ImportaProcedimento.h"
#include "ui/Contexto.h"

namespace velt::ui {

QString& ImportaProcedimentoScreen::pastaLembrada() {
    static QString pasta;
    return pasta;
}

ImportaProcedimentoScreen::ImportaProcedimentoScreen(QWidget* dono)
    : TelaCargaReferencia(dono, "FoImportaProcedimento", "Importação Procedimentos",
                          "Diretório (Pasta dos arquivos MERIDAL)", pastaLembrada()) {}

void ImportaProcedimentoScreen::executa() {
    DriverTela driver(this, Progresso);
    // kArquivosProcedimento is copied into a vector, the form nomeiaFaltantes takes, so each
    // missing file can be named.
    driver.nomeiaFaltantes(pasta(), std::vector<std::string>(std::begin(kArquivosProcedimento),
                                                             std::end(kArquivosProcedimento)));
    ImportaProcedimento imp(banco(), driver);
    // Each memo change replaces the on-screen log with the full list of lines.
    imp.aoMudarMemo = [this](const std::vector<std::string>& l) { mostraMemo(l); };
    auto r = imp.executa(pasta());
    // A failing delete leaves both buttons off; "Importar" comes back only with a new window.
    if (r.situacao != ResultadoImportaProcedimento::Situacao::FalhaNaLimpeza) BtnFechar->setEnabled(true);
}

}  // namespace velt::ui
