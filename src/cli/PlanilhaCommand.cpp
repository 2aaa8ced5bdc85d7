/*
 * Generates the .xlsx spreadsheet of the one transmission file given as the positional argument
 * and prints the spreadsheet's path on success. It is registered as not needing the database.
 */
#include <iostream>

#include "cli/Comando.h"
#include "export/PlanilhaDoArquivo.h"

namespace velt::cli {
namespace {

int planilha(Contexto& ctx, const Opcoes& op) {
    // The table asks for at least one positional (minimo 1), and the parser checks this, so
    // front() has an element by the time the command runs.
    auto r = GeraPlanilhaDoArquivo(op.posicionais().front(), ctx.driver);
    if (!r.gerada) return 1;
    std::cout << r.planilha.string() << std::endl;
    return 0;
}

const bool registrado =
    registra({"planilha",
              "gera a planilha (.xlsx) de um arquivo de transmissão",
              {},
              {"ARQUIVO.VLT", "arquivo de transmissão", 1, false, "informe um arquivo .VLT"},
              "velt02-cli planilha VELT02/202012/B202012.VLT",
              false,
              planilha});

}  // namespace
}  // namespace velt::cli
