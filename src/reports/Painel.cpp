#include "reports/Painel.h"

#include <chrono>
#include <cstdio>
#include <map>

#include "common/Cp1252.h"
#include "common/Texto.h"
#include "data/Database.h"
#include "data/HistoricoOperacoes.h"

namespace velt {

namespace {

// The reference tables, each with the load that fills it and the menu entry of that load.
struct Referencia {
    const char* nome;
    const char* tabela;
    const char* operacao;
    const char* entrada;
};

constexpr Referencia kReferencias[] = {
    {"Municípios", "TB_MUNICIPIO", operacao::kCargaMunicipio, "Importação › Municípios"},
    {"CNES válidos", "TB_CNES", operacao::kCargaCnesValidos, "Importação › CNES Válidos"},
    {"CNES local", "TB_ESTABELECIMENTO", operacao::kCargaFces, "Importação › CNES Local"},
    {"CNES adesão", "TB_PROJ_SAUDE", operacao::kCargaCnesAdesao, "Importação › CNES Adesão"},
    {"Procedimentos", "TB_PROCEDIMENTO", operacao::kCargaProcedimento, "Importação › Procedimentos"},
    {"CID", "TB_CID", operacao::kCargaCid, "Importação › CID"},
    {"Operadoras", "TB_OPERADORA", operacao::kCargaOperadora, "Importação › Operadoras"},
    {"Tipos de alta", "TB_TIPO_ALTA", operacao::kCargaAlta, "Importação › Alta"},
};

int diasEntre(const DataHora& de, const DataHora& ate) {
    using namespace std::chrono;
    const auto dia = [](const DataHora& d) {
        return sys_days(year_month_day(year(d.ano), month(unsigned(d.mes)), day(unsigned(d.dia))));
    };
    const auto segundos = [](const DataHora& d) { return d.hora * 3600 + d.minuto * 60 + d.segundo; };
    int dias = int((dia(ate) - dia(de)).count());
    if (segundos(ate) < segundos(de)) --dias;  // whole days only
    return dias;
}

void contaRegistros(Database& db, Transaction& tx, const std::string& de, const std::string& ate,
                    std::map<std::string, MesDoPainel>& meses) {
    // One pass over each table's rows of the 12 months, through the (competência, CNES) indexes.
    auto st = db.prepare(
        "select nu_cmpt, co_modalidade, count(*) as qtd from tb_internacao "
        "where nu_cmpt between :de and :ate group by nu_cmpt, co_modalidade");
    st.bind("de", de).bind("ate", ate);
    auto c = st.open(tx);
    while (c.next()) {
        const auto it = meses.find(std::string(aparaDireita(c.text("NU_CMPT"))));
        if (it == meses.end()) continue;
        const std::string modalidade(apara(c.text("CO_MODALIDADE")));
        if (modalidade == "01")
            it->second.ambulatoriais += c.integer("QTD");
        else if (modalidade == "02")
            it->second.internacoes += c.integer("QTD");
    }
    c.close();
    auto sc = db.prepare(
        "select dt_competencia, count(*) as qtd from tb_a_consolidado "
        "where dt_competencia between :de and :ate group by dt_competencia");
    sc.bind("de", de).bind("ate", ate);
    auto cc = sc.open(tx);
    while (cc.next()) {
        const auto it = meses.find(std::string(aparaDireita(cc.text("DT_COMPETENCIA"))));
        if (it != meses.end()) it->second.consolidados += cc.integer("QTD");
    }
}

void contaRemessas(Database& db, Transaction& tx, const std::string& de, const std::string& ate,
                   const std::string& escolhida, std::map<std::string, MesDoPainel>& meses, Painel& p) {
    // Per batch number: whether any of its files was imported, whether any was refused.
    auto st = db.prepare(
        "select dt_competencia, nu_remessa, "
        "max(case when nu_status = :importada then 1 else 0 end) as importada, "
        "max(case when nu_status = :recusada then 1 else 0 end) as recusada "
        "from tb_estagio_remessa where dt_competencia between :de and :ate "
        "group by dt_competencia, nu_remessa");
    st.bind("importada", "1").bind("recusada", "2").bind("de", de).bind("ate", ate);
    auto c = st.open(tx);
    while (c.next()) {
        const std::string cmpt(aparaDireita(c.text("DT_COMPETENCIA")));
        const auto it = meses.find(cmpt);
        if (it != meses.end()) ++it->second.recebidas;
        if (cmpt != escolhida) continue;
        ++p.recebidas;
        const bool importada = c.integer("IMPORTADA") != 0;
        if (importada)
            ++p.importadas;
        else if (c.integer("RECUSADA") != 0)
            ++p.comErros;
    }
}

void contaEstabelecimentos(Database& db, Transaction& tx, const std::string& cmpt, Painel& p) {
    // The register is small and TB_CNES has no index: a join the engine can hash, not a probe per row.
    auto st = db.prepare(
        "select count(distinct e.co_cnes) as esperados, "
        "count(distinct case when h.co_cnes is null then e.co_cnes end) as faltam "
        "from tb_estabelecimento e join tb_cnes v on v.co_cnes = e.co_cnes "
        "left join tb_estagio_remessa_hosp h on h.co_cnes = e.co_cnes and h.dt_competencia = :cmpt");
    st.bind("cmpt", cmpt);
    auto c = st.open(tx);
    if (c.next()) {
        p.esperados = c.integer("ESPERADOS");
        p.naoEnviaram = c.integer("FALTAM");
    }
}

void leHistorico(Database& db, Transaction& tx, Painel& p) {
    std::map<std::string, DataHora> cargas;
    {
        auto st = db.prepare(
            "select no_operacao, max(dt_operacao) as quando from tb_historico_operacao "
            "where tp_desfecho = :ok group by no_operacao");
        st.bind("ok", NomeDesfecho(Desfecho::Concluida));
        auto c = st.open(tx);
        while (c.next()) cargas[std::string(aparaDireita(c.text("NO_OPERACAO")))] = c.timestamp("QUANDO");
    }
    for (auto& t : p.tabelas)
        for (const auto& r : kReferencias)
            if (t.tabela == r.tabela)
                if (const auto it = cargas.find(r.operacao); it != cargas.end()) t.carga = it->second;
    if (const auto it = cargas.find(operacao::kBackup); it != cargas.end()) p.ultimoBackup = it->second;

    auto st = db.prepare(
        "select first 1 dt_operacao, dt_competencia, ds_arquivo from tb_historico_operacao "
        "where no_operacao = :op and tp_desfecho = :ok order by dt_operacao desc");
    st.bind("op", operacao::kCompactacao).bind("ok", NomeDesfecho(Desfecho::Concluida));
    auto c = st.open(tx);
    if (c.next()) {
        p.ultimaCompactacao = c.timestamp("DT_OPERACAO");
        p.competenciaCompactada = std::string(aparaDireita(c.text("DT_COMPETENCIA")));
        p.arquivoCompactado = cp1252::toUtf8(aparaDireita(c.text("DS_ARQUIVO")));
    }
}

}  // namespace

std::string MarcaDoPainel(Database& db) {
    Transaction tx(db, Transaction::Modo::SomenteLeitura);
    auto c =
        db.prepare("select count(*) as qtd, max(dt_operacao) as ultima from tb_historico_operacao").open(tx);
    std::string marca;
    if (c.next()) marca = std::to_string(c.integer("QTD")) + "|" + c.text("ULTIMA");
    c.close();
    tx.commit();
    return marca;
}

Competencia MesesAntes(const Competencia& c, int meses) {
    const std::string& t = c.aaaamm();
    if (t.size() != 6) return c;
    int indice = std::stoi(t.substr(0, 4)) * 12 + std::stoi(t.substr(4, 2)) - 1 - meses;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d%02d", indice / 12, indice % 12 + 1);
    return Competencia::deAAAAMM(buf);
}

Painel MontaPainel(Database& db, const Competencia& competencia, const DataHora& agora) {
    Painel p;
    p.competencia = competencia;
    const std::string cmpt = competencia.aaaamm();
    const std::string de = MesesAntes(competencia, kMesesDoPainel - 1).aaaamm();
    std::map<std::string, MesDoPainel> meses;
    for (int i = kMesesDoPainel - 1; i >= 0; --i) {
        const std::string m = MesesAntes(competencia, i).aaaamm();
        meses[m].competencia = m;
    }

    Transaction tx(db, Transaction::Modo::SomenteLeitura);
    contaEstabelecimentos(db, tx, cmpt, p);
    contaRemessas(db, tx, de, cmpt, cmpt, meses, p);
    contaRegistros(db, tx, de, cmpt, meses);
    for (const auto& r : kReferencias) {
        TabelaDoPainel t{r.nome, r.tabela, 0, std::nullopt, ""};
        // The table's name is one of the fixed list above, never a typed value.
        auto c = db.prepare(std::string("select count(*) as qtd from ") + r.tabela).open(tx);
        if (c.next()) t.linhas = c.integer("QTD");
        if (t.linhas == 0) t.comoCarregar = r.entrada;
        p.tabelas.push_back(std::move(t));
    }
    leHistorico(db, tx, p);
    tx.commit();

    if (p.ultimoBackup) p.diasDesdeBackup = diasEntre(*p.ultimoBackup, agora);
    p.avisoBackup = !p.diasDesdeBackup || *p.diasDesdeBackup > kDiasAvisoBackup;
    const auto it = meses.find(cmpt);
    if (it != meses.end()) {
        p.internacoes = it->second.internacoes;
        p.ambulatoriais = it->second.ambulatoriais;
        p.consolidados = it->second.consolidados;
    }
    for (auto& [_, m] : meses) p.meses.push_back(m);
    return p;
}

}  // namespace velt
