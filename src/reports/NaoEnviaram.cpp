/*
 * Lists the establishments that sent no hospital batch for a competência and reports each outcome
 * through the driver's message box. After the competência check, one read-only transaction first
 * checks that the register has any establishment at all, then runs a NOT IN query against the
 * batch table for that competência. The flags in the result tell the screen which message was
 * shown.
 */
#include "reports/NaoEnviaram.h"

#include "common/Driver.h"
#include "common/Texto.h"
#include "common/Validacao.h"
#include "data/Database.h"

namespace velt {

ResultadoNaoEnviaram ConsultaNaoEnviaram(Database& db, Driver& driver, const Competencia& competencia) {
    ResultadoNaoEnviaram r;
    const bool valida = competencia.completa() && competencia.aceitavel();
    if (!valida) {
        driver.mensagem("", "Competência Inválida", Driver::Icone::Nenhum);
        return r;
    }
    r.competenciaValida = true;

    Transaction tx(db, Transaction::Modo::SomenteLeitura);
    {
        auto st = db.prepare("select co_cnes from tb_estabelecimento order by co_cnes");
        auto c = st.open(tx);
        // An empty register returns here, before the second query, so the empty register is never
        // reported as everyone being up to date.
        if (!c.next()) {
            driver.mensagem("", "Não existem estabelecimentos cadastrados", Driver::Icone::Nenhum);
            r.semEstabelecimentos = true;
            return r;
        }
    }
    auto st = db.prepare(
        R"(select co_cnes,no_razao_social
            from tb_estabelecimento
            where co_cnes not in (select co_cnes from tb_estagio_remessa_hosp where dt_competencia = :cmpt)
            order by co_cnes)");
    st.bind("cmpt", competencia.aaaamm());
    auto c = st.open(tx);
    while (c.next())
        r.linhas.push_back(
            {std::string(apara(c.text("CO_CNES"))), std::string(apara(c.text("NO_RAZAO_SOCIAL")))});
    c.close();
    tx.commit();
    // This is reached only with a valid competência and a non-empty register.
    if (r.linhas.empty())
        driver.mensagem("", "Todos os estabelecimentos estão em dia para esta competência",
                        Driver::Icone::Nenhum);
    return r;
}

}  // namespace velt
