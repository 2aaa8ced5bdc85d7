/*
 * Copies the tables of an old database into the current one. The old file comes from
 * --banco-antigo; its user and password come from the options, falling back to those read from
 * velt.ini in the current directory. MigraBanco does the copying, and the status is 0 only when it
 * reports concluida.
 */
#include <filesystem>
#include <iostream>

#include "cli/Comando.h"
#include "data/DataModule.h"
#include "data/VeltIni.h"
#include "maintenance/MigraBanco.h"

namespace velt::cli {
namespace {

int migrar(Contexto& ctx, const Opcoes& op) {
    const std::string arquivo = op.obrigatorio("--banco-antigo");
    Database& db = ctx.dm().db();
    // The old database's credentials default to the program's own (velt.ini, lines 1 and 2).
    ConnectionParams proprio = LeVeltIni(std::filesystem::current_path());
    // The old database's file path goes in third, after the user and password.
    ConnectionParams antigo{op.valor("--usuario").value_or(proprio.usuario),
                            op.valor("--senha").value_or(proprio.senha), arquivo};
    ResultadoMigracao r = MigraBanco(db, antigo, ctx.driver);
    return r.concluida ? 0 : 1;
}

const bool registrado =
    registra({"migrar",
              "copia as tabelas de um banco da versão 4.0.2 para o banco atual",
              {arquivo("--banco-antigo", "ARQUIVO", "banco da versão 4.0.2"),
               texto("--usuario", "U", "usuário do banco antigo (padrão: linha 1 de velt.ini)"),
               texto("--senha", "S", "senha do banco antigo (padrão: linha 2 de velt.ini)")},
              {},
              "velt02-cli migrar --banco-antigo antigo/VELT02.GDB",
              true,
              migrar});

}  // namespace
}  // namespace velt::cli
