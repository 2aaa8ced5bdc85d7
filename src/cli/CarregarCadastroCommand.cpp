// velt02-cli carregar estabelecimentos --pasta PASTA [--obrigatorios],
// carregar cnes-validos --pasta PASTA --competencia MM/AAAA, carregar cnes-adesao --arquivo ARQUIVO:
// the establishment lists of the import menu, same engines and messages as the screens.
#include <filesystem>

#include "cli/Comando.h"
#include "data/DataModule.h"
#include "reference/ImportaCnesAdesao.h"
#include "reference/ImportaCnesValidos.h"
#include "reference/ImportaFces.h"

namespace velt::cli {
namespace {

// Loads the establishment files found in the given folder. With --obrigatorios only establishments
// whose presentation is mandatory are imported; without it, all are. The exit status is 0 only
// when the engine reports Concluida and 1 for any other outcome, so a refused or interrupted load
// also counts as a failure.
int estabelecimentos(Contexto& ctx, const Opcoes& op) {
    std::filesystem::path pasta = op.obrigatorio("--pasta");
    ImportaFces imp(ctx.dm().db(), ctx.driver);
    auto r = imp.executa(
        pasta, op.chave("--obrigatorios") ? FiltroFces::ApresentacaoObrigatoria : FiltroFces::Todos);
    return r.situacao == ResultadoImportaFces::Situacao::Concluida ? 0 : 1;
}

int cnesValidos(Contexto& ctx, const Opcoes& op) {
    std::filesystem::path pasta = op.obrigatorio("--pasta");
    std::string competencia = op.obrigatorio("--competencia");
    ImportaCnesValidos imp(ctx.dm().db(), ctx.driver);
    // Competencia::deMMBarraAAAA reads the text that the option's validator has already checked:
    // seven characters, a slash third, digits elsewhere, as in 12/2020.
    return imp.executa(pasta, Competencia::deMMBarraAAAA(competencia)).situacao ==
                   ResultadoCnesValidos::Situacao::Concluida
               ? 0
               : 1;
}

// Unlike the other two kinds, this one takes a single file rather than a folder, and its result
// carries a plain concluida flag instead of a Situacao.
int cnesAdesao(Contexto& ctx, const Opcoes& op) {
    std::filesystem::path arquivo = op.obrigatorio("--arquivo");
    ImportaCnesAdesao imp(ctx.dm().db(), ctx.driver);
    return imp.executa(arquivo).concluida ? 0 : 1;
}

// The commands are registered during static initialisation. The && chain calls each registra in
// order, and registra always returns true, so all three are added. Each name begins with "carregar
// ", so registra also gives each one the --aceitar-reducao switch. The bool true sits in the
// position that backup fills with false.
const bool registrados =
    registra({"carregar estabelecimentos",
              "cadastro de estabelecimentos (lfces002/004/006)",
              {pasta("--pasta", "pasta dos arquivos LFCES"),
               chave("--obrigatorios", "só os de apresentação obrigatória")},
              {},
              "velt02-cli carregar estabelecimentos --pasta cnes/202012 --obrigatorios",
              true,
              estabelecimentos}) &&
    registra({"carregar cnes-validos",
              "CNES válidos (CNESVAL.txt)",
              {pasta("--pasta", "pasta de CNESVAL.txt"), competencia(true)},
              {},
              "velt02-cli carregar cnes-validos --pasta cnes/202012 --competencia 12/2020",
              true,
              cnesValidos}) &&
    registra({"carregar cnes-adesao",
              "adesão de CNES (TERMOSADESAOCNES.txt)",
              {arquivo("--arquivo", "ARQUIVO", "arquivo de termos de adesão")},
              {},
              "velt02-cli carregar cnes-adesao --arquivo TERMOSADESAOCNES.txt",
              true,
              cnesAdesao});

}  // namespace
}  // namespace velt::cli
