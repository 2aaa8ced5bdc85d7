#include "reports/NaoEnviaram.h"

#include "common/Driver.h"
#include "common/Validacao.h"
#include "data/Database.h"

namespace velt {

namespace {

std::string apara(std::string_view s) {
    std::size_t i = 0, f = s.size();
    while (i < f && s[i] == ' ') ++i;
    while (f > i && s[f - 1] == ' ') --f;
    return std::string(s.substr(i, f - i));
}

std::string parte(std::string_view s, std::size_t inicio, std::size_t tamanho) {
    return inicio < s.size() ? std::string(s.substr(inicio, tamanho)) : std::string();
}

}  // namespace

ResultadoNaoEnviaram ConsultaNaoEnviaram(Database& db, Driver& driver, std::string_view texto) {
    ResultadoNaoEnviaram r;
    const std::string mesAno = apara(parte(texto, 0, 2) + parte(texto, 3, 4));
    const DataAtual hoje = LeDataAtual();
    const bool branco = apara(texto) == "/" || apara(texto).empty();
    bool valida = !branco && mesAno.size() > 5;
    std::string cmpt;
    if (valida) {
        cmpt = mesAno.substr(2, 4) + mesAno.substr(0, 2);
        valida = cmpt <= hoje.AnoAtual + hoje.MesAtual && mesAno.substr(2, 4) != "0000" &&
                 mesAno.substr(0, 2) != "00";
    }
    if (!valida) {
        driver.mensagem("", "Competência Inválida", Driver::Icone::Nenhum);
        return r;
    }
    r.competenciaValida = true;

    Transaction tx(db, Transaction::Modo::SomenteLeitura);
    {
        auto st = db.prepare("select co_cnes from tb_estabelecimento order by co_cnes");
        auto c = st.open(tx);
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
    st.bind("cmpt", cmpt);
    auto c = st.open(tx);
    while (c.next()) r.linhas.push_back({apara(c.text("CO_CNES")), apara(c.text("NO_RAZAO_SOCIAL"))});
    c.close();
    tx.commit();
    if (r.linhas.empty())
        driver.mensagem("", "Todos os estabelecimentos estão em dia para esta competência",
                        Driver::Icone::Nenhum);
    return r;
}

}  // namespace velt
