/*
 * Runs the single-file import for one member. The driver first records whether the member's file
 * is missing from the folder, the importer's memo lines are sent to the screen's memo, and the
 * result decides which buttons are enabled again.
 */
#include "reference/ui/TelaArquivoUnico.h"

#include <QPushButton>

#include "reference/ImportaArquivoUnico.h"
#include "ui/Contexto.h"

namespace velt::ui {

TelaArquivoUnico::TelaArquivoUnico(QWidget* dono, const QString& objeto, const QString& titulo,
                                   const QString& rotulo, QString& pastaLembrada,
                                   const MembroArquivoUnico& membro)
    : TelaCargaReferencia(dono, objeto, titulo, rotulo, pastaLembrada), membro_(membro) {}

void TelaArquivoUnico::executa() {
    DriverTela driver(this, Progresso);
    driver.nomeiaFaltantes(pasta(), {membro_.arquivo});
    ImportaArquivoUnico imp(banco(), driver, membro_);
    imp.aoMudarMemo = [this](const std::vector<std::string>& l) { mostraMemo(l); };
    auto r = imp.executa(pasta());
    using S = ResultadoArquivoUnico::Situacao;
    // Success re-enables only Sair. A missing file re-enables Sair, and also Importar when the
    // member allows a retry. Any other outcome leaves both buttons disabled, as BtnImportarClick
    // set them.
    if (r.situacao == S::Concluida) BtnFechar->setEnabled(true);
    if (r.situacao == S::ArquivoNaoEncontrado) {
        BtnFechar->setEnabled(true);
        BtnImportar->setEnabled(membro_.importarAposFaltaArquivo);
    }
}

}  // namespace velt::ui
