/*
 * Lists the operations log for the "historico" command. Each option given is checked and turned
 * into a field of FiltroHistorico, and a malformed value throws UsoIncorreto before the database
 * is queried. The rows that ConsultaHistorico returns are then printed as tab-separated lines.
 */
#include <iostream>

#include "cli/Comando.h"
#include "common/Competencia.h"
#include "common/Validacao.h"
#include "data/DataModule.h"
#include "data/HistoricoOperacoes.h"

namespace velt::cli {
namespace {

// An absent count prints as an empty field, so its tab and column remain.
std::string numero(const std::optional<std::int64_t>& n) {
    return n ? std::to_string(*n) : std::string();
}

// The log of operations, newest first, one tab-separated line per operation.
int historico(Contexto& ctx, const Opcoes& op) {
    FiltroHistorico filtro;
    if (const auto c = op.valor("--competencia")) {
        const Competencia cmpt = Competencia::deMMBarraAAAA(*c);
        // The parser has already checked the text's form; a competência that valida refuses is
        // still a usage error here, reported as an invalid month.
        if (!cmpt.valida()) throw UsoIncorreto("--competencia: mês inválido: " + *c);
        filtro.competencia = cmpt;
    }
    if (const auto o = op.valor("--operacao")) {
        std::string nomes;
        bool conhecida = false;
        // Every known type name is collected for the error message, so the loop always runs to the
        // end, even after a match.
        for (const auto& t : tiposDeOperacao()) {
            conhecida = conhecida || *o == t.nome;
            nomes += std::string(nomes.empty() ? "" : ", ") + t.nome;
        }
        if (!conhecida) throw UsoIncorreto("operação desconhecida: " + *o + " (use " + nomes + ")");
        filtro.operacao = *o;
    }
    if (const auto d = op.valor("--desde")) {
        // The date must be ten characters with slashes at positions 2 and 5. ValidaData then
        // receives the digits as DDMMAAAA; for example, 05/01/2021 becomes 05012021.
        if (d->size() != 10 || (*d)[2] != '/' || (*d)[5] != '/' ||
            !ValidaData(d->substr(0, 2) + d->substr(3, 2) + d->substr(6, 4)))
            throw UsoIncorreto("--desde pede DD/MM/AAAA");
        // DataHora takes the year, month and day in that order, so 05/01/2021 gives {2021, 1, 5}.
        filtro.desde =
            DataHora{std::stoi(d->substr(6, 4)), std::stoi(d->substr(3, 2)), std::stoi(d->substr(0, 2))};
    }
    for (const LinhaHistorico& l : ConsultaHistorico(ctx.dm().db(), filtro)) {
        // Only a complete competência is shown as MM/AAAA; any other is shown with aaaamm().
        const std::string cmpt =
            l.competencia.completa() ? l.competencia.mmBarraAaaa() : l.competencia.aaaamm();
        const std::string geracao = l.geracao ? l.geracao->ddmmyyyy() + " " + l.geracao->hhnnss() : "";
        // Each line has ten columns: moment, station, user, operation, competência, batch,
        // generation, outcome, record count and line count. An empty value keeps its tab.
        std::cout << l.momento.ddmmyyyy() << ' ' << l.momento.hhnnss() << '\t' << l.estacao << '\t'
                  << l.usuario << '\t' << l.operacao << '\t' << cmpt << '\t' << l.remessa << '\t' << geracao
                  << '\t' << l.desfecho << '\t' << numero(l.registros) << '\t' << numero(l.linhas) << '\n';
    }
    std::cout.flush();
    return 0;
}

const bool registrado =
    registra({"historico",
              "lista o histórico de operações, a mais recente primeiro",
              {competencia(false, "só as operações desta competência"),
               texto("--operacao", "NOME", "só as operações deste tipo (importacao-remessa, backup, …)"),
               texto("--desde", "DD/MM/AAAA", "só as operações deste dia em diante")},
              {},
              "velt02-cli historico --competencia 12/2020 --operacao importacao-remessa",
              true,
              historico});

}  // namespace
}  // namespace velt::cli
