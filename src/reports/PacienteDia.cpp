/*
 * Builds the patient-day report for a competência, either for all establishments or for one typed
 * CNES. Once the competência, the gestor heading and the CNES are checked, one read-only
 * transaction streams the month's TB_INTERNACAO rows into per-CNES totals held in an ordered map.
 * It then loads register names and consolidated totals into maps and joins all three in memory. A
 * last query appends the establishments that have only consolidated attendances. Figures become
 * text, with "0" where nothing was filled, and an unparsable quantity or date throws and stops the
 * report.
 */
#include "reports/PacienteDia.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <unordered_set>

#include "common/DataHora.h"
#include "common/Driver.h"
#include "common/Texto.h"
#include "common/Validacao.h"
#include "data/Database.h"

namespace velt {

namespace {

// What one establishment's rows of the month come to, for one modality.
struct Modalidade {
    // Patients: the distinct (record number, quantity) pairs, as the grouped view counts them.
    std::unordered_set<std::string> pacientes;
    std::optional<long long> quantidade;  // sum of the quantities; empty when none is filled
    std::optional<long long> dias;        // days from admission to discharge; empty when no discharge
};

struct Estabelecimento {
    Modalidade individual, internacao;  // modalities 01 and 02
};

// A stored quantity as the database converts it to an integer: blanks around an optional sign and
// digits. Anything else stops the report, as the conversion would.
long long quantidade(std::string_view texto, std::string_view cnes) {
    // The exception message quotes the text as stored, before trimming, together with the
    // establishment it came from.
    const std::string_view t = apara(texto);
    if (auto v = ComoInteiro(t)) return *v;
    throw std::runtime_error("Quantidade \"" + std::string(texto) + "\" do estabelecimento " +
                             std::string(cnes) + " não é um número");
}

// Only differences of two results are used by the caller, so a stay from day 3 to day 10 of the
// same month adds 7.
long dia(std::string_view ddmmaaaa, std::string_view cnes) {
    if (auto d = DiaDeDDMMAAAA(ddmmaaaa)) return *d;
    throw std::runtime_error("Data \"" + std::string(ddmmaaaa) + "\" do estabelecimento " +
                             std::string(cnes) + " não é uma data válida");
}

// An empty value prints as "0", the same as the defaults of LinhaPacienteDia.
std::string texto(const std::optional<long long>& v) {
    return v ? std::to_string(*v) : std::string("0");
}

}  // namespace

namespace sql_paciente_dia {

// The month's hospitalisations and individual attendances, read once through the competência's
// index; the figures the schema's views give (VW_TOTAL_DIASCNES, VW_TOTAL_MODALIDADE) are summed
// from them here, without the database sorting and converting every row of the month.
std::string movimento(bool umCnes) {
    // There is no ORDER BY, because the caller's std::map keeps establishments in CNES order.
    return std::string(
               R"(SELECT CO_CNES, CO_MODALIDADE, NU_PRONTUARIO, NU_QUANTIDADE, DT_INTERNACAO, DT_SAIDA
                   FROM TB_INTERNACAO
                   WHERE NU_CMPT = :cmpt)") +
           (umCnes ? " AND CO_CNES = :cnes" : "");
}

// Not restricted by competência, so this statement takes only :cnes and is bound directly rather
// than through the caller's binding lambda.
std::string estabelecimentos(bool umCnes) {
    return std::string("SELECT CO_CNES, NO_RAZAO_SOCIAL FROM TB_ESTABELECIMENTO") +
           (umCnes ? " WHERE CO_CNES = :cnes" : "");
}

// QUANT may be null; the caller skips such rows, which leaves that establishment's default "0".
std::string consolidados(bool umCnes) {
    return std::string("SELECT CNES, QUANT FROM VW_TOTAL_CONSOLIDADO WHERE COMPT = :cmpt") +
           (umCnes ? " AND CNES = :cnes" : "");
}

// NOT EXISTS has no competência condition, so any individual record in any month excludes the
// establishment. It therefore never repeats a CNES from the movement part, which only holds CNES
// with records in this month.
std::string soConsolidado(bool umCnes) {
    return std::string(
               R"(select c.QUANT AS QUANT, c.CNES as CNES, e.NO_RAZAO_SOCIAL AS RAZAO
                   from VW_TOTAL_CONSOLIDADO c
                   INNER JOIN TB_ESTABELECIMENTO E ON E.CO_CNES = c.CNES
                   where not exists (select i.co_cnes from tb_internacao i where i.co_cnes = c.cnes) and
                   C.COMPT = :cmpt)") +
           (umCnes ? " AND C.CNES = :cnes" : "") + " order by c.CNES";
}

}  // namespace sql_paciente_dia

RelatorioPacienteDia GeraPacienteDia(Database& db, Driver& driver,
                                     const std::optional<Competencia>& competencia,
                                     std::string_view cnesDigitado) {
    RelatorioPacienteDia r;
    // Returns before anything is read, so the heading stays empty.
    if (!competencia) {
        driver.mensagem("AVISO", "COMPETÊNCIA NÃO PREENCHIDA CORRETAMENTE!", Driver::Icone::Aviso);
        r.recusa = RecusaPacienteDia::Competencia;
        return r;
    }
    const std::string& p = competencia->aaaamm();

    {
        // Only the first row of the join is used; with no gestor row the heading texts stay empty.
        // This statement is opened without the report's transaction.
        auto st = db.prepare(
            R"(SELECT G.*, M.DS_MUNICIPIO AS MUNICIPIO, M.CO_SIGLA_ESTADO AS SIGLA
                FROM TB_GESTOR G
                INNER JOIN TB_MUNICIPIO M ON M.CO_MUNICIPIO = G.CODMUNIC )");
        auto c = st.open();
        if (c.next()) {
            r.cabecalho.identificacao = apara(c.text("IDENTIFICACAO"));
            r.cabecalho.municipio = apara(c.text("MUNICIPIO"));
            r.cabecalho.sigla = apara(c.text("SIGLA"));
        }
    }
    // Set before the CNES check, so a CNES refusal still returns a heading with the competência.
    r.cabecalho.competencia = *competencia;

    const std::string cnes(apara(cnesDigitado));
    // A blank CNES means every establishment; any other length than 7 is refused, with no
    // check-digit test here.
    if (!cnes.empty() && cnes.size() != 7) {
        driver.mensagem("AVISO", "CNES NÃO PREENCHIDO CORRETAMENTE!", Driver::Icone::Aviso);
        r.recusa = RecusaPacienteDia::Cnes;
        return r;
    }
    const bool umCnes = !cnes.empty();

    Transaction tx(db, Transaction::Modo::SomenteLeitura);
    // Binds :cmpt and, only for one establishment, :cnes, returning the statement so open can be
    // chained on it.
    auto liga = [&](Statement& st) -> Statement& {
        st.bind("cmpt", p);
        if (umCnes) st.bind("cnes", cnes);
        return st;
    };

    // Establishments of the month by CNES (compared without trailing blanks, as the database does),
    // in CNES order.
    std::map<std::string, Estabelecimento, std::less<>> mes;
    {
        auto st = db.prepare(sql_paciente_dia::movimento(umCnes));
        auto cur = liga(st).open(tx);
        // This buffer is reused across rows for the patient key.
        std::string chave;
        while (cur.next()) {
            // The map's std::less<> lets this right-trimmed view be looked up without building a
            // string.
            const std::string_view c = aparaDireita(cur.textView(std::size_t{0}));
            auto it = mes.find(c);
            if (it == mes.end()) it = mes.emplace(std::string(c), Estabelecimento{}).first;
            const std::string_view modalidade =
                cur.isNull(std::size_t{1}) ? std::string_view{} : aparaDireita(cur.textView(std::size_t{1}));
            // The entry is created before this test, so an establishment whose rows are all of
            // another modality still gets a block of zeros.
            Modalidade* m = modalidade == "01"   ? &it->second.individual
                            : modalidade == "02" ? &it->second.internacao
                                                 : nullptr;
            if (!m) continue;
            // A null quantity is a group of its own, apart from every filled one.
            const bool semQuantidade = cur.isNull(std::size_t{3});
            const std::string_view q = semQuantidade ? std::string_view{} : cur.textView(std::size_t{3});
            chave.assign(aparaDireita(cur.textView(std::size_t{2})));
            // The key is the record number, then a separator byte (\1 for a null quantity, \0 for
            // a filled one), then the trimmed quantity. For record "123", quantity "2" gives
            // "123\0" "2", while a null gives "123\1", so a null and an empty quantity count as
            // different patients.
            chave += semQuantidade ? '\1' : '\0';
            chave += aparaDireita(q);
            m->pacientes.insert(chave);
            // Stays empty until a filled quantity appears, which is what turns an all-null
            // modality into "0" rather than a sum.
            if (!semQuantidade) m->quantidade = m->quantidade.value_or(0) + quantidade(q, c);
            // Only rows with a discharge add days, as discharge minus admission; the admission is
            // read only then.
            if (!cur.isNull(std::size_t{5}))
                m->dias = m->dias.value_or(0) + dia(cur.textView(std::size_t{5}), c) -
                          dia(cur.textView(std::size_t{4}), c);
        }
    }
    // Keyed by right-trimmed CNES, the same form as the month's keys, so lookups match.
    std::map<std::string, std::string, std::less<>> razao;
    {
        auto st = db.prepare(sql_paciente_dia::estabelecimentos(umCnes));
        if (umCnes) st.bind("cnes", cnes);
        auto cur = st.open(tx);
        while (cur.next())
            razao.emplace(std::string(aparaDireita(cur.textView(std::size_t{0}))),
                          std::string(apara(cur.textView(std::size_t{1}))));
    }
    // Stored already as text; the first row for a CNES wins, since emplace keeps it.
    std::map<std::string, std::string, std::less<>> consolidado;
    {
        auto st = db.prepare(sql_paciente_dia::consolidados(umCnes));
        auto cur = liga(st).open(tx);
        while (cur.next())
            if (!cur.isNull("QUANT"))
                consolidado.emplace(std::string(aparaDireita(cur.text("CNES"))),
                                    std::to_string(cur.integer("QUANT")));
    }
    // Only establishments of the register have a block.
    for (const auto& [c, e] : mes) {
        // An establishment missing from the register gets no block, whatever its figures.
        auto nome = razao.find(c);
        if (nome == razao.end()) continue;
        LinhaPacienteDia l;
        // Displayed fully trimmed, while the map key was trimmed only on the right.
        l.cnes = std::string(apara(c));
        l.razao = nome->second;
        l.qtdPacientesInd = std::to_string(e.individual.pacientes.size());
        l.qtdPacientesInt = std::to_string(e.internacao.pacientes.size());
        l.qtdIndividualizados = texto(e.individual.quantidade);
        l.qtdInternacoes = texto(e.internacao.quantidade);
        l.qtdTotalDiasInd = texto(e.individual.dias);
        l.qtdTotalDiasInt = texto(e.internacao.dias);
        if (auto k = consolidado.find(c); k != consolidado.end()) l.qtdConsolidado = k->second;
        r.linhas.push_back(std::move(l));
    }

    // These rows are appended after every movement block, in the query's CNES order.
    auto soConsolidado = db.prepare(sql_paciente_dia::soConsolidado(umCnes));
    {
        auto cur = liga(soConsolidado).open(tx);
        while (cur.next()) {
            LinhaPacienteDia l;
            l.razao = apara(cur.text("RAZAO"));
            l.cnes = apara(cur.text("CNES"));
            // A null QUANT here prints "0".
            l.qtdConsolidado = cur.isNull("QUANT") ? "0" : std::to_string(cur.integer("QUANT"));
            r.linhas.push_back(std::move(l));
        }
    }
    // Committed only after every read; an exception thrown earlier leaves by another path.
    tx.commit();

    // SemDados means both parts came back empty.
    if (r.linhas.empty()) {
        driver.mensagem("ATENÇÃO", "NÃO HÁ DADOS PARA CONSULTA!", Driver::Icone::Aviso);
        r.recusa = RecusaPacienteDia::SemDados;
    }
    return r;
}

}  // namespace velt
