/*
 * Runs single-file reference imports and defines three windows built on them.
 * TelaArquivoUnico::executa names the expected file to the driver, runs ImportaArquivoUnico over
 * the chosen folder, mirrors its memo lines on screen and re-enables buttons from the result. Each
 * window class gets its own static folder, which its constructor passes by reference so the base
 * can fill it in.
 */
#include "reference/ui/ImportaArquivoUnicoScreen.h"

#include <QPushButton>

#include "reference/ImportaArquivoUnico.h"
#include "ui/Contexto.h"

namespace velt::ui {

TelaArquivoUnico::TelaArquivoUnico(QWidget* dono, const QString& objeto, const QString& titulo,
                                   const QString& rotulo, QString& pastaLembrada,
                                   const MembroArquivoUnico& membro)
    : TelaCargaReferencia(dono, objeto, titulo, rotulo, pastaLembrada), membro_(membro) {}

// Only two outcomes touch the buttons; any other situation leaves them as they were before the
// call.
void TelaArquivoUnico::executa() {
    DriverTela driver(this, Progresso);
    // The driver is told, ahead of the run, which file must exist in the folder, so a missing one
    // can be reported by name.
    driver.nomeiaFaltantes(pasta(), {membro_.arquivo});
    ImportaArquivoUnico imp(banco(), driver, membro_);
    // Each memo change replaces the on-screen log with the full list of lines.
    imp.aoMudarMemo = [this](const std::vector<std::string>& l) { mostraMemo(l); };
    auto r = imp.executa(pasta());
    using S = ResultadoArquivoUnico::Situacao;
    if (r.situacao == S::Concluida) BtnFechar->setEnabled(true);
    // A missing file always gives back "Fechar". Whether "Importar" comes back depends on
    // importarAposFaltaArquivo in the member's definition.
    if (r.situacao == S::ArquivoNaoEncontrado) {
        BtnFechar->setEnabled(true);
        BtnImportar->setEnabled(membro_.importarAposFaltaArquivo);
    }
}

// Function-local static: one folder per window class, kept for the whole run.
QString& TFoImportaOperadora::pastaLembrada() {
    static QString pasta;
    return pasta;
}

TFoImportaOperadora::TFoImportaOperadora(QWidget* dono)
    : TelaArquivoUnico(dono, "FoImportaOperadora", "Importação Cadastro de Operadoras",
                       "Diretório (Pasta onde se encontra o arquivo Operadora.txt)", pastaLembrada(),
                       membroOperadora()) {}

QString& TForm33::pastaLembrada() {
    static QString pasta;
    return pasta;
}

TForm33::TForm33(QWidget* dono)
    : TelaArquivoUnico(dono, "Form33", "Importa CID", "Diretório (Pasta dos arquivos MERIDAL)",
                       pastaLembrada(), membroCid()) {}

QString& TFoImportaAlta::pastaLembrada() {
    static QString pasta;
    return pasta;
}

TFoImportaAlta::TFoImportaAlta(QWidget* dono)
    : TelaArquivoUnico(dono, "FoImportaAlta", "Importação Motivo da Alta",
                       "Diretório (Pasta onde se encontra o arquivo de Alta.txt)", pastaLembrada(),
                       membroAlta()) {}

}  // namespace velt::ui
