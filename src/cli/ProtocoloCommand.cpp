// velt02-cli protocolo --remessa NUMERO [--geracao "DD/MM/AAAA HH:MM:SS"]: the import protocol of a
// stored batch written again from the database, for an establishment whose receipt was lost.
#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/Comando.h"
#include "common/Cp1252.h"
#include "data/DataModule.h"
#include "gestor/Gestor.h"
#include "import/Protocolo.h"
#include "import/pdf/ProtocoloPdf.h"

namespace velt::cli {
namespace {

// Options are checked first, then the manager record; after that the PDF is written and its path
// printed. An empty path from ReemiteProtocolo means nothing was issued, and the status is 1.
int protocolo(Contexto& ctx, const Opcoes& op) {
    const std::string remessa = op.obrigatorio("--remessa");
    std::optional<DataHora> geracao;
    if (auto g = op.valor("--geracao")) {
        geracao = LeDataHora(*g);
        // A --geracao that LeDataHora cannot read is a usage error. Without the option, geracao
        // stays empty and is passed on as such.
        if (!geracao) throw UsoIncorreto("--geracao pede a data e a hora como DD/MM/AAAA HH:MM:SS");
    }
    Database& db = ctx.dm().db();
    if (!VerificaGestor(db, ctx.driver)) return 1;
    GaranteAplicacaoGrafica();
    EmissorProtocoloPdf emissor;
    // The batch number is converted from UTF-8 to CP1252 before the lookup.
    const auto arquivo = ReemiteProtocolo(db, cp1252::fromUtf8(remessa), geracao, emissor, ctx.driver);
    if (arquivo.empty()) return 1;
    std::cout << arquivo.string() << std::endl;
    return 0;
}

const bool registrado =
    registra({"protocolo",
              "emite de novo o protocolo de uma remessa importada",
              {texto("--remessa", "NUMERO", "número da remessa", true, 13),
               texto("--geracao", "\"DD/MM/AAAA HH:MM:SS\"",
                     "geração da remessa (a mais recente importada, se omitida)")},
              {},
              "velt02-cli protocolo --remessa 2020120000001 --geracao \"05/01/2021 10:30:00\"",
              true,
              protocolo});

}  // namespace
}  // namespace velt::cli
