/*
 * Runs the "compactar" command. After the manager record is checked, Compactacao builds the
 * transmission file of the given competência, and optionally its spreadsheet and a backup; each
 * path it produced is printed on standard output, one per line. The --sobrepor switch becomes the
 * driver's default answer before executa runs, so it has to be set first. The exit status is 0
 * only when the run ended Concluida or ZipMantido, a file was started or kept, any backup
 * succeeded and the driver counted no errors.
 */
#include <iostream>

#include "cli/Comando.h"
#include "data/DataModule.h"
#include "export/Compactacao.h"
#include "gestor/Gestor.h"

namespace velt::cli {
namespace {

int compactar(Contexto& ctx, const Opcoes& op) {
    const std::string competencia = op.obrigatorio("--competencia");
    Database& db = ctx.dm().db();
    if (!VerificaGestor(db, ctx.driver)) return 1;
    // The two overwrite questions (transmission file, archive) get the same answer.
    ctx.driver.respostaPadrao(op.chave("--sobrepor"));

    Compactacao c(db, ctx.driver);
    ResultadoCompactacao r = c.executa(Competencia::deMMBarraAAAA(competencia), op.chave("--planilha"));
    using Fim = ResultadoCompactacao::Fim;
    // A kept .zip (ZipMantido) counts as a finished run, just as Concluida does.
    bool ok = r.fim == Fim::Concluida || r.fim == Fim::ZipMantido;
    // "Competência não encontrada na tabela de movimento": no file, nothing transmitted.
    if (r.fim == Fim::Concluida && !r.arquivoIniciado && !r.arquivoMantido) ok = false;
    // Both paths are printed only when zipping happened, the transmission file first and the
    // archive second.
    if (r.zipado) std::cout << r.arquivoTransmissao.string() << "\n" << r.arquivoZip.string() << "\n";
    if (r.planilhaSalva) std::cout << r.planilha.string() << "\n";
    if (r.backup) {
        // The backup's result is taken with espera and reported through the driver. A failed
        // backup sets the status to 1 even though the transmission files were made.
        const ResultadoBackup& b = r.backup->espera();
        InformaFimDoBackup(ctx.driver, b);
        if (b.sucesso)
            std::cout << b.arquivo << "\n";
        else
            ok = false;
    }
    std::cout.flush();
    // An error that the driver counted during the run also gives 1, even when ok holds.
    return ok && ctx.driver.erros() == 0 ? 0 : 1;
}

const bool registrado =
    registra({"compactar",
              "gera, compacta e carimba o arquivo de transmissão",
              {competencia(true, "competência a transmitir"), chave("--planilha", "grava também a planilha"),
               chave("--sobrepor", "sobrepõe arquivo e .zip existentes (sem ela: Não)")},
              {},
              "velt02-cli compactar --competencia 12/2020 --planilha",
              true,
              compactar});

}  // namespace
}  // namespace velt::cli
