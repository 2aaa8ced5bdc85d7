/*
 * Writes the dBASE table of a competência's records. The manager record is read first, and the
 * command stops with the guard message when there is none. GeraDbf then does the work, and the
 * written file's path is printed on standard output. The status is 0 only when the result is
 * Gerado.
 */
#include <iostream>

#include "cli/Comando.h"
#include "common/Competencia.h"
#include "data/DataModule.h"
#include "export/ExportaDbf.h"
#include "gestor/Gestor.h"

namespace velt::cli {
namespace {

int dbf(Contexto& ctx, const Opcoes& op) {
    const std::string competencia = op.obrigatorio("--competencia");
    Database& db = ctx.dm().db();
    auto gestor = LeGestor(db);
    // Without a manager record, nothing is generated and the status is 1.
    if (!gestor) {
        ctx.driver.erro(kMensagemGuardaGestor);
        return 1;
    }
    ResultadoDbf r = GeraDbf(db, *gestor, Competencia::deMMBarraAAAA(competencia), ctx.driver);
    // SemRegistros is reported only as a status line, not as an error, but it still falls through
    // to status 1 below.
    if (r.fim == ResultadoDbf::Fim::SemRegistros)
        ctx.driver.status("nenhum registro individualizado na competência " + competencia + ": nada gravado");
    // Any end other than Gerado, including SemRegistros, returns 1 with nothing printed on
    // standard output.
    if (r.fim != ResultadoDbf::Fim::Gerado) return 1;
    std::cout << r.arquivo.string() << std::endl;
    return 0;
}

const bool registrado = registra({"dbf",
                                  "grava a tabela dBASE (.dbf) dos registros da competência",
                                  {competencia(true)},
                                  {},
                                  "velt02-cli dbf --competencia 12/2020",
                                  true,
                                  dbf});

}  // namespace
}  // namespace velt::cli
