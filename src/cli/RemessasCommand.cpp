#include <cctype>
#include <iostream>

#include "cli/Comando.h"
#include "common/Cp1252.h"
#include "common/Validacao.h"
#include "data/DataModule.h"
#include "gestor/Gestor.h"
#include "import/ConsultaRemessas.h"
#include "import/RemoveRemessa.h"

namespace velt::cli {
namespace {

// Rows asked of the server at a time: each block is a query of its own, sorted whole.
constexpr std::size_t kBlocoListagem = 20000;

// The batch rows the control screen or the removal's search would list, one per line.
int remessas(Contexto& ctx, const Opcoes& op) {
    const auto competencia = op.valor("--competencia");
    const auto remessa = op.valor("--remessa");
    if (competencia && remessa) throw UsoIncorreto("use --competencia ou --remessa, não as duas");
    Database& db = ctx.dm().db();
    if (!VerificaGestor(db, ctx.driver)) return 1;

    std::unique_ptr<LinhasEmBlocos<LinhaRemessa>> linhas;
    if (remessa)
        linhas = BuscaRemessasParaRemocao(db, cp1252::fromUtf8(*remessa), ctx.driver);
    else  // no competência is the masked edit left empty
        linhas = BuscaRemessasRecebidas(db, Competencia::doCampo(competencia.value_or("")), LeDataAtual(),
                                        ctx.driver);
    if (!linhas || linhas->linhas() == 0) return 1;
    // Printed rows are not kept: a listing of many years streams through a block at a time.
    do {
        for (std::size_t i = 0, n = linhas->linhas(); i < n; ++i) {
            const LinhaRemessa& l = (*linhas)[i];
            std::cout << cp1252::toUtf8(l.remessa) << '\t' << TextoDataHora(l.geracao) << '\t'
                      << TextoDataHora(l.chegada) << '\t' << cp1252::toUtf8(l.competencia.aaaamm()) << '\t'
                      << cp1252::toUtf8(l.status) << '\n';
        }
        linhas->esquece();
    } while (linhas->buscaMais(kBlocoListagem) > 0);
    std::cout.flush();
    if (!linhas->falha().empty()) {
        ctx.driver.erro(linhas->falha());
        return 1;
    }
    return 0;
}

// "Excluir" for one batch row.
int removerRemessa(Contexto& ctx, const Opcoes& op) {
    const std::string remessa = cp1252::fromUtf8(op.obrigatorio("--remessa"));
    const auto geracao = LeDataHora(op.obrigatorio("--geracao"));
    if (!geracao) throw UsoIncorreto("--geracao pede a data e a hora como DD/MM/AAAA HH:MM:SS");
    Database& db = ctx.dm().db();
    if (!VerificaGestor(db, ctx.driver)) return 1;

    const auto linha = LocalizaRemessa(db, remessa, *geracao);
    if (!linha) {
        ctx.driver.mensagem({}, "REMESSA INFORMADA INEXISTENTE!", Driver::Icone::Nenhum);
        return 1;
    }
    const ResultadoRemocao r = RemoveRemessa(db, linha->remessa, linha->geracao, ctx.driver);
    if (!r.removida) {
        std::cerr << r.falha << std::endl;
        return 1;
    }
    return 0;
}

// A batch number is the 13 characters of its column.
constexpr std::size_t kRemessa = 13;

const bool registrado =
    registra({"remessas",
              "lista as remessas recebidas (TB_ESTAGIO_REMESSA)",
              {competencia(false, "remessas recebidas na competência"),
               texto("--remessa", "NUMERO", "a remessa de número dado (no lugar de --competencia)", false,
                     kRemessa)},
              {},
              "velt02-cli remessas --competencia 12/2020",
              true,
              remessas}) &&
    registra({"remover-remessa",
              "exclui a remessa e o que foi armazenado dela",
              {texto("--remessa", "NUMERO", "número da remessa", true, kRemessa),
               texto("--geracao", "\"DD/MM/AAAA HH:MM:SS\"", "data e hora de geração, como a listagem mostra",
                     true)},
              {},
              "velt02-cli remover-remessa --remessa 2000016202012 --geracao \"05/01/2021 10:20:30\"",
              true,
              removerRemessa});

}  // namespace
}  // namespace velt::cli
