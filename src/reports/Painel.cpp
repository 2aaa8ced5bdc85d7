/*
 * Assembles the dashboard for a competência and the months before it. It covers expected and
 * missing establishments, received, imported and refused batches, per-month record counts,
 * reference-table row counts with their last load, and backup and compaction history. MontaPainel
 * reads everything in one read-only transaction. Afterwards, in its own transaction, it writes the
 * months it had to count into TB_PAINEL_MES. Later calls reuse a stored count while that month's
 * mark, built from batch-control and log aggregates, is unchanged. MarcaDoPainel gives a mark of
 * the whole log that callers can compare to tell whether the panel may have changed.
 */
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

// This order is the order of the panel's tables. Each operation name is looked up in the log for
// the last load, and the menu entry is shown only when the table is empty.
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

// Counts whole days: the calendar-day difference, minus one when the later time of day is earlier.
// For example, 10:00 on day 1 to 09:00 on day 3 gives 2 − 1 = 1.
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

// What a month's records may have changed by: its batch-control rows and its rows of the log of
// operations. Every import, replacement, removal and regional import of the month changes both.
std::map<std::string, std::string> marcasDosMeses(Database& db, Transaction& tx, const std::string& de,
                                                  const std::string& ate) {
    // Keyed by right-trimmed competência. The value is "r<count>|<last>" followed by
    // "h<count>|<last>", in the order of the two calls below. Stored marks are compared as whole
    // strings, so that order must not change.
    std::map<std::string, std::string> marcas;
    auto le = [&](const char* sql, const char* prefixo) {
        auto st = db.prepare(sql);
        st.bind("de", de).bind("ate", ate);
        auto c = st.open(tx);
        while (c.next())
            marcas[std::string(aparaDireita(c.text("CMPT")))] +=
                std::string(prefixo) + c.text("QTD") + "|" + c.text("ULTIMA");
    };
    le("select dt_competencia as cmpt, count(*) as qtd, max(dt_chegada_remessa) as ultima "
       "from tb_estagio_remessa where dt_competencia between :de and :ate group by dt_competencia",
       "r");
    le("select dt_competencia as cmpt, count(*) as qtd, max(dt_operacao) as ultima "
       "from tb_historico_operacao where dt_competencia between :de and :ate group by dt_competencia",
       "h");
    return marcas;
}

// Counting a month's records reads every one of its rows: each month's counts are kept with its
// mark, and a month is counted again only when its mark moved.
// Returns the months counted, each with its mark.
std::vector<std::pair<std::string, std::string>> contaRegistros(Database& db, Transaction& tx,
                                                                const std::string& de, const std::string& ate,
                                                                std::map<std::string, MesDoPainel>& meses) {
    const auto marcas = marcasDosMeses(db, tx, de, ate);
    auto marcaDe = [&](const std::string& m) {
        const auto it = marcas.find(m);
        return it == marcas.end() ? std::string("-") : it->second;
    };
    // Marks months whose stored count is still valid. Unknown months read as false through
    // operator[] below.
    std::map<std::string, bool> guardado;
    {
        auto st = db.prepare(
            "select dt_competencia, ds_marca, qt_internacao, qt_ambulatorial, qt_consolidado from "
            "tb_painel_mes "
            "where dt_competencia between :de and :ate");
        st.bind("de", de).bind("ate", ate);
        auto c = st.open(tx);
        while (c.next()) {
            const std::string m(aparaDireita(c.text("DT_COMPETENCIA")));
            const auto it = meses.find(m);
            // A stored row is reused only for a month in the window whose stored mark equals the
            // current one. A month with no batches or log rows has the mark "-" on both sides.
            if (it == meses.end() || std::string(aparaDireita(c.text("DS_MARCA"))) != marcaDe(m)) continue;
            it->second.internacoes = c.integer("QT_INTERNACAO");
            it->second.ambulatoriais = c.integer("QT_AMBULATORIAL");
            it->second.consolidados = c.integer("QT_CONSOLIDADO");
            guardado[m] = true;
        }
    }
    // One pass over the month's rows, no sort: the modalities summed side by side.
    auto individuais = db.prepare(
        "select sum(case when co_modalidade = '02' then 1 else 0 end) as internacoes, "
        "sum(case when co_modalidade = '01' then 1 else 0 end) as ambulatoriais "
        "from tb_internacao where nu_cmpt = :cmpt");
    auto consolidados =
        db.prepare("select count(*) as qtd from tb_a_consolidado where dt_competencia = :cmpt");
    std::vector<std::pair<std::string, std::string>> contados;
    for (auto& [m, mes] : meses) {
        if (guardado[m]) continue;
        individuais.bind("cmpt", m);
        auto c = individuais.open(tx);
        if (c.next()) {
            mes.internacoes = c.integer("INTERNACOES");
            mes.ambulatoriais = c.integer("AMBULATORIAIS");
        }
        // Each cursor is closed before its statement is bound and opened again for the next month.
        c.close();
        consolidados.bind("cmpt", m);
        auto cc = consolidados.open(tx);
        if (cc.next()) mes.consolidados = cc.integer("QTD");
        cc.close();
        // The mark recorded is the one read at the start of this transaction, so it matches what
        // was just counted.
        contados.emplace_back(m, marcaDe(m));
    }
    return contados;
}

// Keeps the months just counted. The panel is shown all the same when this cannot be written (another
// workstation writing the same months): they are counted again next time.
void guardaContagens(Database& db, const std::map<std::string, MesDoPainel>& meses,
                     const std::vector<std::pair<std::string, std::string>>& contados) {
    // Nothing was counted, so no write transaction is opened.
    if (contados.empty()) return;
    try {
        // Read-write, separate from the read-only transaction that MontaPainel has already
        // committed.
        Transaction tx(db);
        auto st = db.prepare(
            "update or insert into tb_painel_mes (dt_competencia, ds_marca, qt_internacao, qt_ambulatorial, "
            "qt_consolidado) values (:cmpt, :marca, :int, :amb, :cons) matching (dt_competencia)");
        for (const auto& [m, marca] : contados) {
            // Every counted month came from this map, so at() finds it.
            const MesDoPainel& mes = meses.at(m);
            st.bind("cmpt", m)
                .bind("marca", marca)
                .bind("int", mes.internacoes)
                .bind("amb", mes.ambulatoriais)
                .bind("cons", mes.consolidados)
                .execute(tx);
        }
        tx.commit();
    } catch (const std::exception&) {
    }
}

// Each group is one batch number of one month, and every month in the window gets one received
// batch per group. For the chosen month, a batch also counts as imported when any file has the
// status bound as importada. Otherwise it counts as refused when any file has the status bound as
// recusada, and a batch with neither counts only as received.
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

// esperados counts registered CNES that also appear in TB_CNES. faltam counts those among them
// with no hospital batch row for the competência, found where the left join gives a null.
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

// Takes the latest concluded time of each operation name. A table gets its load time only when its
// operation has one, and the backup time is set the same way. The latest concluded compaction then
// gives its time, competência and file name, the name converted to UTF-8.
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
        p.competenciaCompactada = Competencia::deAAAAMM(aparaDireita(c.text("DT_COMPETENCIA")));
        p.arquivoCompactado = cp1252::toUtf8(aparaDireita(c.text("DS_ARQUIVO")));
    }
}

}  // namespace

// Any new log row changes the count, and a later operation changes the maximum, so a different
// mark means the log has changed.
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

// Works on a month index, year × 12 + month − 1, minus meses. Going 5 back from month 03 of a year
// gives month 10 of the year before. Text that is not six characters is returned unchanged.
Competencia MesesAntes(const Competencia& c, int meses) {
    const std::string& t = c.aaaamm();
    if (t.size() != 6) return c;
    int indice = std::stoi(t.substr(0, 4)) * 12 + std::stoi(t.substr(4, 2)) - 1 - meses;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d", indice / 12, indice % 12 + 1);
    return Competencia::deAAAAMM(buf);
}

Painel MontaPainel(Database& db, const Competencia& competencia, const DataHora& agora) {
    Painel p;
    p.competencia = competencia;
    const std::string cmpt = competencia.aaaamm();
    // The first month of the window of kMesesDoPainel months that ends at the chosen one.
    const std::string de = MesesAntes(competencia, kMesesDoPainel - 1).aaaamm();
    std::map<std::string, MesDoPainel> meses;
    // YYYYMM keys sort chronologically, so both the counting and p.meses follow calendar order.
    for (int i = kMesesDoPainel - 1; i >= 0; --i) {
        const std::string m = MesesAntes(competencia, i).aaaamm();
        meses[m].competencia = Competencia::deAAAAMM(m);
    }

    Transaction tx(db, Transaction::Modo::SomenteLeitura);
    // Both helpers below need meses already filled with every month of the window.
    contaEstabelecimentos(db, tx, cmpt, p);
    contaRemessas(db, tx, de, cmpt, cmpt, meses, p);
    const auto contados = contaRegistros(db, tx, de, cmpt, meses);
    for (const auto& r : kReferencias) {
        TabelaDoPainel t{r.nome, r.tabela, 0, std::nullopt, ""};
        // The table's name is one of the fixed list above, never a typed value.
        auto c = db.prepare(std::string("select count(*) as qtd from ") + r.tabela).open(tx);
        if (c.next()) t.linhas = c.integer("QTD");
        // The menu entry is only offered for a table with no rows.
        if (t.linhas == 0) t.comoCarregar = r.entrada;
        p.tabelas.push_back(std::move(t));
    }
    leHistorico(db, tx, p);
    // Committed before guardaContagens, which opens its own write transaction.
    tx.commit();
    guardaContagens(db, meses, contados);

    // No concluded backup in the log leaves diasDesdeBackup empty, and that alone turns the
    // warning on.
    if (p.ultimoBackup) p.diasDesdeBackup = diasEntre(*p.ultimoBackup, agora);
    p.avisoBackup = !p.diasDesdeBackup || *p.diasDesdeBackup > kDiasAvisoBackup;
    const auto it = meses.find(cmpt);
    if (it != meses.end()) {
        p.internacoes = it->second.internacoes;
        p.ambulatoriais = it->second.ambulatoriais;
        p.consolidados = it->second.consolidados;
    }
    // Copied in key order, which is the calendar order of the window.
    for (auto& [_, m] : meses) p.meses.push_back(m);
    return p;
}

}  // namespace velt
