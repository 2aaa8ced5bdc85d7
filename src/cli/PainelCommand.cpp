/*
 * Prints the home panel's figures for the "painel" command. The competência defaults to the
 * current one, and MontaPainel computes the figures with the current moment passed in. Each figure
 * is a tab-separated line whose first field names it: the fixed lines come first, then one
 * "tabela" line per table and one "mes" line per month in the panel, so a script can select lines
 * by their first field.
 */
#include <iostream>

#include "cli/Comando.h"
#include "common/Competencia.h"
#include "common/DataHora.h"
#include "common/Validacao.h"
#include "data/DataModule.h"
#include "reports/Painel.h"

namespace velt::cli {
namespace {

// A complete competência prints as MM/AAAA; any other prints with aaaamm().
std::string mesAno(const Competencia& c) {
    return c.completa() ? c.mmBarraAaaa() : c.aaaamm();
}

// An absent moment prints as an empty field, keeping the tab layout.
std::string momento(const std::optional<DataHora>& d) {
    return d ? d->ddmmyyyy() + " " + d->hhnnss() : std::string();
}

// The home panel's figures, one tab-separated line each: a name, then its values.
int painel(Contexto& ctx, const Opcoes& op) {
    Competencia cmpt = Competencia::atual();
    if (const auto c = op.valor("--competencia")) {
        // ValidaCompetencia runs before the conversion, so an invalid month becomes a usage error
        // (exit status 2) and never reaches MontaPainel.
        if (!ValidaCompetencia(*c)) throw UsoIncorreto("--competencia: mês inválido: " + *c);
        cmpt = Competencia::deMMBarraAAAA(*c);
    }
    const Painel p = MontaPainel(ctx.dm().db(), cmpt, agora());
    // The "backup" line ends with the days since the last backup, empty when the panel has none,
    // then "aviso" when avisoBackup is set and "ok" otherwise.
    std::cout << "competencia\t" << mesAno(cmpt) << '\n'
              << "esperados\t" << p.esperados << '\n'
              << "recebidas\t" << p.recebidas << '\n'
              << "importadas\t" << p.importadas << '\n'
              << "com-erros\t" << p.comErros << '\n'
              << "nao-enviaram\t" << p.naoEnviaram << '\n'
              << "internacoes\t" << p.internacoes << '\n'
              << "ambulatoriais\t" << p.ambulatoriais << '\n'
              << "consolidados\t" << p.consolidados << '\n'
              << "compactacao\t" << momento(p.ultimaCompactacao) << '\t' << mesAno(p.competenciaCompactada)
              << '\t' << p.arquivoCompactado << '\n'
              << "backup\t" << momento(p.ultimoBackup) << '\t'
              << (p.diasDesdeBackup ? std::to_string(*p.diasDesdeBackup) : std::string()) << '\t'
              << (p.avisoBackup ? "aviso" : "ok") << '\n';
    for (const auto& t : p.tabelas)
        std::cout << "tabela\t" << t.tabela << '\t' << t.linhas << '\t' << momento(t.carga) << '\t'
                  << t.comoCarregar << '\n';
    // Each month line ends with the panel's overall esperados, the same figure on every line,
    // after that month's recebidas.
    for (const auto& m : p.meses)
        std::cout << "mes\t" << mesAno(m.competencia) << '\t' << m.internacoes << '\t' << m.ambulatoriais
                  << '\t' << m.consolidados << '\t' << m.recebidas << '\t' << p.esperados << '\n';
    std::cout.flush();
    return 0;
}

const bool registrado = registra({"painel",
                                  "mostra o painel do mês: remessas, registros, compactação, backup, tabelas",
                                  {competencia(false, "competência do painel (a atual quando omitida)")},
                                  {},
                                  "velt02-cli painel --competencia 12/2020",
                                  true,
                                  painel});

}  // namespace
}  // namespace velt::cli
