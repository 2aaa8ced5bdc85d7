/*
 * Registers two import commands of the same shape: "importar" for establishments' batches and
 * "importar-regional" for regional files. Each checks the competência, starts the offscreen
 * graphics for the PDF protocols, and turns the ZIP arguments into absolute paths. The question
 * about replacing a loaded file is answered by the --substituir switch and echoed on standard
 * error. Summary lines go to standard output. The status is 1 when the run did not finish, when no
 * archive was extracted, or when any archive could not be decompressed.
 */
#include <QByteArray>
#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/Comando.h"
#include "data/DataModule.h"
#include "import/ImportaRegional.h"
#include "import/ImportaRemessa.h"
#include "import/pdf/ProtocoloPdf.h"

namespace velt::cli {
namespace {

int importar(Contexto& ctx, const Opcoes& op) {
    const std::string texto = op.obrigatorio("--competencia");

    // daExecucao checks the text and yields the value kept in o.localizada; the competência itself
    // is still built from MM/AAAA below.
    const std::optional<Competencia> competencia = Competencia::daExecucao(texto);
    if (!competencia) {
        ctx.driver.erro("Competência Inválida");
        return 1;
    }
    // Starts the offscreen Qt platform, which the PDF protocols drawn by EmissorProtocoloPdf
    // depend on.
    GaranteAplicacaoGrafica();
    EmissorProtocoloPdf emissor;

    OpcoesImportacao o;
    o.competencia = Competencia::deMMBarraAAAA(texto);
    o.localizada = competencia;
    // Relative paths are resolved against the current directory at this point.
    for (const auto& a : op.posicionais()) o.arquivos.push_back(std::filesystem::absolute(a));
    const bool substituir = op.chave("--substituir");
    // Nothing is asked on the terminal: the switch gives the answer, and the answer is echoed to
    // standard error with the file's name.
    o.perguntaSubstituicao = [substituir](const std::string& arquivo) {
        std::cerr << "Esta remessa já se encontra carregada na base de dados: " << arquivo
                  << " - substituir: " << (substituir ? "SIM" : "NÃO") << std::endl;
        return substituir;
    };
    // The emitter lives in this function's frame, and ImportaRemessas uses it through this pointer
    // before importar returns.
    o.protocolo = &emissor;

    ResultadoImportacao r = ImportaRemessas(ctx.dm().db(), ctx.driver, o);
    if (!r.concluida) return 1;
    for (const auto& linha : LinhasResumo(r.contadores)) std::cout << linha << "\n";
    std::cout.flush();
    // An archive chosen could not be read (the others imported): what was asked for was not all done.
    return r.zipsExtraidos == 0 || r.contadores.naoDescompactados > 0 ? 1 : 0;
}

const Posicionais kZips{"ARQUIVO.ZIP", "remessas compactadas a importar", 1, true,
                        "informe ao menos um arquivo .ZIP"};

const bool registrado =
    registra({"importar",
              "importa remessas de estabelecimentos",
              {competencia(true, "competência das remessas"),
               chave("--substituir", "substitui uma remessa já carregada (sem ela: Não)")},
              kZips,
              "velt02-cli importar --competencia 12/2020 remessas/*.ZIP",
              true,
              importar});

// The regional import: the same run as the screen's, its summary's lines on standard output.
int importarRegional(Contexto& ctx, const Opcoes& op) {
    const std::string texto = op.obrigatorio("--competencia");
    if (!Competencia::daExecucao(texto)) {
        ctx.driver.erro("Competência Inválida");
        return 1;
    }
    GaranteAplicacaoGrafica();
    EmissorProtocoloPdf emissor;

    OpcoesRegional o;
    o.competencia = Competencia::deMMBarraAAAA(texto);
    for (const auto& a : op.posicionais()) o.arquivos.push_back(std::filesystem::absolute(a));
    const bool substituir = op.chave("--substituir");
    // Besides answering the question, the switch is also handed to the regional run as
    // substituicao.
    o.substituicao = substituir;
    o.perguntaSubstituicao = [substituir](const std::string& arquivo) {
        std::cerr << "Esta remessa já se encontra carregada na base de dados: " << arquivo
                  << " - substituir: " << (substituir ? "OK" : "Cancel") << std::endl;
        return substituir;
    };
    o.protocolo = &emissor;

    ResultadoRegional r = ImportaRegionais(ctx.dm().db(), ctx.driver, o);
    // An interrupted run still prints the partial summary before returning 1, while the !concluida
    // case below prints nothing.
    if (r.interrompida) {
        // What the files before the failure came to.
        for (const auto& linha : LinhasResumoRegionalInterrompida(r.contadores)) std::cout << linha << "\n";
        std::cout.flush();
        return 1;
    }
    if (!r.concluida) return 1;
    for (const auto& linha : LinhasResumoRegional(r.contadores)) std::cout << linha << "\n";
    std::cout.flush();
    // An archive chosen could not be read (the others imported): what was asked for was not all done.
    return r.zipsExtraidos == 0 || r.contadores.naoDescompactados > 0 ? 1 : 0;
}

const bool registradoRegional = registra(
    {"importar-regional",
     "importa arquivos de regionais",
     {competencia(true, "competência dos arquivos"),
      chave("--substituir", "substitui um arquivo já carregado (sem ela: Cancel)")},
     {"ARQUIVO.ZIP", "arquivos de transmissão das regionais", 1, true, "informe ao menos um arquivo .ZIP"},
     "velt02-cli importar-regional --competencia 12/2020 regionais/*.zip",
     true,
     importarRegional});

}  // namespace
}  // namespace velt::cli
