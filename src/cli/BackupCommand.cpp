#include <filesystem>
#include <iostream>

#include "cli/Comando.h"
#include "data/Database.h"
#include "data/VeltIni.h"
#include "maintenance/BackupRestore.h"

namespace velt::cli {
namespace {

// The service's threads end a little after its output does: the engine is shut down before the
// command returns, so that the exit does not run beside them.
struct EncerraMotorAoSair {
    ~EncerraMotorAoSair() { encerraMotor(); }
};

// The service's progress lines, as the screens' log shows them.
void linhaDoLog(std::string_view linha) {
    std::cout << linha << "\n";
}

// Both work on the database file itself, so they need only the credentials of velt.ini and no
// connection of their own.
int backup(Contexto& ctx, const Opcoes& op) {
    EncerraMotorAoSair encerra;
    const std::string pasta = op.obrigatorio("--pasta");
    ConnectionParams conexao = LeVeltIni(std::filesystem::current_path());
    auto r = BackupBanco(conexao, ctx.driver, conexao.local, pasta, linhaDoLog);
    std::cout.flush();
    return r.sucesso ? 0 : 1;
}

int restaurar(Contexto& ctx, const Opcoes& op) {
    EncerraMotorAoSair encerra;
    const std::string arquivo = op.obrigatorio("--backup");
    const std::string banco = op.obrigatorio("--banco");
    ConnectionParams conexao = LeVeltIni(std::filesystem::current_path());
    auto r = RestauraBanco(conexao, ctx.driver, arquivo, banco, linhaDoLog);
    std::cout.flush();
    return r.sucesso ? 0 : 1;
}

const bool r1 = registra({"backup",
                          "copia o banco de velt.ini para PASTA/Backup.gbk",
                          {pasta("--pasta", "pasta do backup")},
                          {},
                          "velt02-cli backup --pasta /srv/copias",
                          false,
                          backup});
const bool r2 = registra({"restaurar",
                          "cria ou substitui um banco a partir de um backup",
                          {arquivo("--backup", "ARQUIVO", "arquivo de backup (.gbk)"),
                           arquivo("--banco", "ARQUIVO", "banco de dados a criar ou substituir")},
                          {},
                          "velt02-cli restaurar --backup /srv/copias/Backup.gbk --banco dados/VELT02.FDB",
                          false,
                          restaurar});

}  // namespace
}  // namespace velt::cli
