// velt02-cli carregar procedimentos|cid|operadoras|alta --pasta PASTA, carregar municipios --arquivo ARQUIVO:
// the reference reloads of the import menu, same engines and messages as the screens.
#include <filesystem>

#include "cli/Comando.h"
#include "data/DataModule.h"
#include "reference/ImportaArquivoUnico.h"
#include "reference/ImportaMunicipio.h"
#include "reference/ImportaProcedimento.h"

namespace velt::cli {
namespace {

// Reloads the procedure table from the files in the folder. The status is 0 only when the engine
// reports Concluida.
int procedimentos(Contexto& ctx, const Opcoes& op) {
    auto pasta = op.obrigatorio("--pasta");
    ImportaProcedimento imp(ctx.dm().db(), ctx.driver);
    auto r = imp.executa(pasta);
    return r.situacao == ResultadoImportaProcedimento::Situacao::Concluida ? 0 : 1;
}

// Builds one command body shared by the single-file tables. The membro function is called afresh
// on each run, and the member it returns is handed to ImportaArquivoUnico. cid, operadoras and
// alta therefore run the same code and differ only in the function passed.
std::function<int(Contexto&, const Opcoes&)> arquivoUnico(const MembroArquivoUnico& (*membro)()) {
    return [membro](Contexto& ctx, const Opcoes& op) {
        auto pasta = op.obrigatorio("--pasta");
        ImportaArquivoUnico imp(ctx.dm().db(), ctx.driver, membro());
        auto r = imp.executa(pasta);
        return r.situacao == ResultadoArquivoUnico::Situacao::Concluida ? 0 : 1;
    };
}

// Municipalities come from one named file, not a folder, and the result is read from its concluida
// flag.
int municipios(Contexto& ctx, const Opcoes& op) {
    std::filesystem::path arquivo = op.obrigatorio("--arquivo");
    ImportaMunicipio imp(ctx.dm().db(), ctx.driver);
    return imp.executa(arquivo).concluida ? 0 : 1;
}

// A reload from the files of a folder.
Comando daPasta(std::string tipo, std::string resumo, std::function<int(Contexto&, const Opcoes&)> executa) {
    // Every folder reload gets the same mandatory --pasta option, no positionals, and an example
    // built from its kind. For example, tipo "cid" gives the name "carregar cid" and the example
    // "velt02-cli carregar cid --pasta referencia/202012".
    return {"carregar " + tipo,
            std::move(resumo),
            {pasta("--pasta", "pasta dos arquivos")},
            {},
            "velt02-cli carregar " + tipo + " --pasta referencia/202012",
            true,
            std::move(executa)};
}

// registraFamilia gives "carregar" the summary that the general help, the family help and the
// manual show. The commands below are all named "carregar KIND", which the parser splits into the
// family and a subcommand. Each registra returns true, so the chain runs to the end.
const bool registrados =
    registraFamilia("carregar", "recarrega uma tabela de referência (velt02-cli carregar --help)") &&
    registra(daPasta("procedimentos", "tabela de procedimentos (arquivos MERIDAL)", procedimentos)) &&
    registra(daPasta("cid", "CID-10 (tb_cid.txt)", arquivoUnico(membroCid))) &&
    registra(daPasta("operadoras", "operadoras (operadoras.txt)", arquivoUnico(membroOperadora))) &&
    registra(daPasta("alta", "motivos de alta (alta.txt)", arquivoUnico(membroAlta))) &&
    registra({"carregar municipios",
              "municípios (código;nome;UF, com cabeçalho)",
              {arquivo("--arquivo", "ARQUIVO", "arquivo de municípios")},
              {},
              "velt02-cli carregar municipios --arquivo municipios.csv",
              true,
              municipios});

}  // namespace
}  // namespace velt::cli
