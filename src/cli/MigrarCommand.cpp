#include <filesystem>
#include <iostream>

#include "cli/Comando.h"
#include "data/DataModule.h"
#include "data/VeltIni.h"
#include "maintenance/MigraBanco.h"

namespace velt::cli {
namespace {

int migrar(Contexto& ctx, const std::vector<std::string>& args) {
    Opcoes op(args, {"--banco-antigo", "--usuario", "--senha"}, {});
    const std::string arquivo = op.obrigatorio("--banco-antigo");
    if (!op.posicionais().empty()) throw UsoIncorreto("argumento inesperado: " + op.posicionais().front());
    Database& db = ctx.dm().db();
    // The old database's credentials default to the program's own (velt.ini, lines 1 and 2).
    ConnectionParams proprio = LeVeltIni(std::filesystem::current_path());
    ConnectionParams antigo{op.valor("--usuario").value_or(proprio.usuario),
                            op.valor("--senha").value_or(proprio.senha), arquivo};
    ResultadoMigracao r = MigraBanco(db, antigo, ctx.driver);
    return r.concluida ? 0 : 1;
}

const bool registrado =
    registra({"migrar",
              "migrar --banco-antigo ARQUIVO [--usuario U] [--senha S]   copia as tabelas "
              "de um banco da versão 4.0.2 para o banco atual",
              true, migrar});

}  // namespace
}  // namespace velt::cli
