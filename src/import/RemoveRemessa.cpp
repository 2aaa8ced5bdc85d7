#include "import/RemoveRemessa.h"

#include <vector>

#include "common/Competencia.h"
#include "common/Driver.h"
#include "common/Texto.h"
#include "data/Blocos.h"
#include "data/Database.h"
#include "data/HistoricoOperacoes.h"
#include "data/TravaRemessa.h"

namespace velt {

namespace {

void bindGeracao(Statement& st, const std::optional<DataHora>& geracao) {
    // A row without a generation date matches nothing stored under it.
    if (geracao)
        st.bind("dtg", *geracao);
    else
        st.bindNull("dtg");
}

// The CNES of the records a table holds under the batch number and generation date.
std::vector<std::string> estabelecimentos(Database& db, Transaction& tx, const char* sql,
                                          const std::string& remessa,
                                          const std::optional<DataHora>& geracao) {
    Statement st = db.prepare(sql);
    st.bind("rem", remessa);
    bindGeracao(st, geracao);
    std::vector<std::string> cnes;
    Cursor c = st.open(tx);
    while (c.next()) cnes.push_back(c.text(0));
    return cnes;
}

}  // namespace

ResultadoRemocao RemoveRemessa(Database& db, const std::string& remessa,
                               const std::optional<DataHora>& geracao, Driver& driver) {
    ResultadoRemocao r;
    const Competencia cmpt = Competencia::deAAAAMM(corta(remessa, 8, 6));
    try {
        Transaction tx(db);
        // Held as an import holds it: an import of the same batch running now is waited for, and
        // what it committed is what is removed.
        TravaRemessa trava(db);
        trava.trava(tx, remessa, driver);
        Statement delRemessa = db.prepare(
            "delete from tb_estagio_remessa where "
            "nu_remessa = :rem "
            " and dt_geracao_remessa  = :dtg");
        delRemessa.bind("rem", remessa);
        bindGeracao(delRemessa, geracao);
        delRemessa.execute(tx);

        Statement delHosp = db.prepare(
            "delete from tb_estagio_remessa_hosp "
            "where co_cnes = :cnes and "
            "dt_competencia = :cmpt");
        // A regional batch holds many establishments: through a server their rows go in blocks.
        LoteDeLinhas porEstabelecimento(delHosp);
        auto apagaEstabelecimentos = [&](const std::vector<std::string>& lista) {
            for (const auto& cnes : lista) {
                delHosp.bind("cnes", cnes).bind("cmpt", cmpt.aaaamm());
                porEstabelecimento.adiciona(tx);
            }
            r.estabelecimentos += porEstabelecimento.envia(tx);
        };
        auto apagaRegistros = [&](const char* sql) {
            Statement st = db.prepare(sql);
            st.bind("rem", remessa);
            bindGeracao(st, geracao);
            return st.execute(tx);
        };

        const std::vector<std::string> deInternacoes =
            estabelecimentos(db, tx,
                             "select distinct(co_cnes) from tb_internacao where "
                             "nu_remessa = :rem and "
                             "dt_geracao_remessa  = :dtg",
                             remessa, geracao);
        const std::vector<std::string> deConsolidados =
            estabelecimentos(db, tx,
                             "select distinct(co_cnes) from tb_a_consolidado where "
                             "nu_remessa = :rem and "
                             "dt_geracao_remessa  = :dtg",
                             remessa, geracao);
        // The establishments' rows change too: their batch numbers (CNES and month) are held,
        // all at once and in order, as the regional import holds them.
        std::vector<std::string> numeros;
        for (const auto* lista : {&deInternacoes, &deConsolidados})
            for (const auto& cnes : *lista)
                numeros.push_back(std::string(aparaDireita(cnes)) + cmpt.aaaamm());
        trava.trava(tx, std::move(numeros), driver);

        apagaEstabelecimentos(deInternacoes);
        r.internacoes = apagaRegistros(
            "delete from tb_internacao where "
            "nu_remessa = :rem and "
            "dt_geracao_remessa  = :dtg");
        apagaEstabelecimentos(deConsolidados);
        r.consolidados = apagaRegistros(
            "delete from tb_a_consolidado where "
            "nu_remessa = :rem and "
            "dt_geracao_remessa  = :dtg");
        RegistraOperacao(tx, {operacao::kRemocaoRemessa, Desfecho::Concluida, cmpt, remessa, geracao,
                              std::int64_t(r.internacoes + r.consolidados), std::nullopt, "",
                              "REMESSA EXCLUÍDA COM SUCESSO!"});
        tx.commit();
    } catch (const std::exception& e) {
        r = ResultadoRemocao{};
        r.falha = e.what();
        driver.erro("ERRO AO EXCLUIR REMESSA!");
        RegistraOperacaoAParte(db, {operacao::kRemocaoRemessa, Desfecho::Falhou, cmpt, remessa, geracao, 0,
                                    std::nullopt, "", "ERRO AO EXCLUIR REMESSA!"});
        return r;
    }
    r.removida = true;
    driver.informa("REMESSA EXCLUÍDA COM SUCESSO!");
    return r;
}

}  // namespace velt
