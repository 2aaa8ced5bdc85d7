/*
 * Builds three reports of quantities by source of remuneration from the individual admissions
 * table and the consolidated table: by discharge class, by competência for one establishment, and
 * per establishment for one competência. Each function opens a read-only transaction, runs
 * prepared SQL whose WHERE clause or bindings follow the filter, and folds the rows into its
 * result in C++. When a check on the input fails, the user is told through the Driver and an empty
 * result is returned with its flag left false.
 */
#include "reports/FonteRemuneracao.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "common/Catalogo.h"
#include "common/Driver.h"
#include "common/Texto.h"
#include "common/Validacao.h"
#include "data/Database.h"

namespace velt {

namespace {

// Only the conditions asked for appear, so the caller binds exactly the matching parameters; with
// comCompetencia alone and "nu_cmpt" this gives " where nu_cmpt = :cmpt".
std::string filtro(bool comCnes, bool comCompetencia, const char* colunaCompetencia) {
    const std::string cmpt = std::string(colunaCompetencia) + " = :cmpt";
    if (comCnes && comCompetencia) return " where co_cnes = :cnes and " + cmpt;
    if (comCnes) return " where co_cnes = :cnes";
    if (comCompetencia) return " where " + cmpt;
    return "";
}

}  // namespace

// The legends are in code order, and the codes go from 6 straight to 8.
const std::array<const char*, 8> kLegendaFontes = {
    "1 - Convênio - Plano Privado",
    "2 - Particular - Pessoa Física",
    "3 - Gratuito",
    "4 - Financiado com recurso prórpio da SES",
    "5 -  Financiado com recurso próprio da SMS",
    "6 - Convênio Plano Público",
    "8 - DPVAT",
    "9 - Particular Pessoa Jurídica",
};

namespace sql_fonte {

// Classes: 1 alta, 2 óbito, 3 parto, 4 does not apply, 5 other; the first that matches.
std::string altaInternacao(bool comCnes, bool comCompetencia) {
    // The filter applies to the raw rows inside the subquery, before grouping. For example,
    // modality '02' with tipo alta '42' gives classe 2, and modality '01' gives 4 whatever the
    // discharge type.
    return R"(select fonte, classe, sum(q) as qtd
        from (select co_fonte_remunera as fonte, case when co_modalidade = '02' and co_tipo_alta between
        '11' and '19' then 1 when co_modalidade = '02' and co_tipo_alta between '41' and '43' then 2 when
        co_modalidade = '02' and co_tipo_alta between '61' and '67' then 3 when co_modalidade = '01' then 4
        else 5 end as classe, cast(nu_quantidade as integer) as q from tb_internacao)" +
           filtro(comCnes, comCompetencia, "nu_cmpt") + ")\ngroup by fonte, classe";
}

// Consolidated rows carry no discharge type; FontePorAlta adds all of them to naoSeAplica.
std::string altaConsolidado(bool comCnes, bool comCompetencia) {
    return R"(select co_fonte_remunera as fonte, sum(cast(nu_quantidade as integer)) as qtd
        from tb_a_consolidado)" +
           filtro(comCnes, comCompetencia, "dt_competencia") + " group by co_fonte_remunera";
}

// The CNES has passed its check digit, so it is seven digits and matching it is an equality, which
// the index on the establishment serves; the competência is a pattern (year, then month or any).
// The rows are grouped before the source's description is joined to them.
const char* const kQuantidadeInternacao =
    R"(Select TBI.CO_CNES, TBI.NU_CMPT, TBI.QUANTIDADE, TBF.DS_FONTE_REMUNERA, TBI.CO_FONTE_REMUNERA
        FROM (SELECT CO_CNES, NU_CMPT, CO_FONTE_REMUNERA, SUM(CAST (NU_QUANTIDADE AS INTEGER)) AS QUANTIDADE
        FROM TB_INTERNACAO WHERE CO_CNES = :cnes AND NU_CMPT LIKE :cmpt GROUP BY CO_CNES, NU_CMPT,
        CO_FONTE_REMUNERA) TBI
        LEFT JOIN TB_FONTE_REMUNERACAO TBF ON TBI.CO_FONTE_REMUNERA = TBF.CO_FONTE_REMUNERA
        ORDER BY TBI.NU_CMPT, TBI.CO_FONTE_REMUNERA)";

const char* const kQuantidadeConsolidado =
    R"(Select TBC.CO_CNES, TBC.NU_CMPT, TBC.QUANTIDADE, TBC.CO_FONTE_REMUNERA, TBF.DS_FONTE_REMUNERA
        FROM (SELECT CO_CNES, DT_COMPETENCIA AS NU_CMPT, CO_FONTE_REMUNERA,
        SUM(CAST (NU_QUANTIDADE AS INTEGER)) AS QUANTIDADE FROM TB_A_CONSOLIDADO WHERE CO_CNES = :cnes AND
        DT_COMPETENCIA LIKE :cmpt GROUP BY CO_CNES, DT_COMPETENCIA, CO_FONTE_REMUNERA) TBC
        LEFT JOIN TB_FONTE_REMUNERACAO TBF ON TBC.CO_FONTE_REMUNERA = TBF.CO_FONTE_REMUNERA
        ORDER BY TBC.NU_CMPT, TBC.CO_FONTE_REMUNERA)";

// Both tables' quantities of the competência per establishment and source in one pass each; the
// table tells the individual records (1) from the consolidated ones (2).
const char* const kMovimento =
    R"(select 1 as origem, co_cnes, co_fonte_remunera, sum(cast(nu_quantidade as integer)) as qtd
        from tb_internacao
        where nu_cmpt = :cmpt
        group by co_cnes, co_fonte_remunera
        union all select 2, co_cnes, co_fonte_remunera, sum(cast(nu_quantidade as integer))
        from tb_a_consolidado
        where dt_competencia = :cmpt
        group by co_cnes, co_fonte_remunera)";

}  // namespace sql_fonte

// Lines come from tb_fonte_remuneracao, in its order and with trimmed codes; quantities whose
// source is not in that table are dropped, because linhaDe returns null for them.
std::vector<LinhaFonteAlta> FontePorAlta(Database& db, const FiltroCnes& filtro) {
    const std::string& cnes = filtro.cnes;
    const bool comCnes = !cnes.empty(), comCmpt = filtro.competencia.has_value();
    Transaction tx(db, Transaction::Modo::SomenteLeitura);
    std::vector<LinhaFonteAlta> r;
    {
        auto st = db.prepare("select * from tb_fonte_remuneracao");
        auto c = st.open(tx);
        while (c.next()) {
            LinhaFonteAlta l;
            l.codigo = apara(c.text("CO_FONTE_REMUNERA"));
            l.descricao = apara(c.text("DS_FONTE_REMUNERA"));
            r.push_back(std::move(l));
        }
    }
    auto linhaDe = [&](const std::string& fonte) -> LinhaFonteAlta* {
        for (auto& l : r)
            if (l.codigo == fonte) return &l;
        return nullptr;
    };
    // Binds only the parameters that filtro put into the SQL, since binding a name the statement
    // lacks would not match it.
    auto abre = [&](Statement& st) {
        if (comCnes) st.bind("cnes", cnes);
        if (comCmpt) st.bind("cmpt", filtro.competencia->aaaamm());
        return st.open(tx);
    };
    {
        auto st = db.prepare(sql_fonte::altaInternacao(comCnes, comCmpt));
        auto c = abre(st);
        while (c.next()) {
            LinhaFonteAlta* l = linhaDe(std::string(apara(c.text("FONTE"))));
            if (!l) continue;
            const std::int64_t q = c.integer("QTD");
            // The CLASSE values of altaInternacao map to the fields: 1 alta, 2 óbito, 3 parto, 4
            // não se aplica, and anything else outras.
            switch (c.integer("CLASSE")) {
                case 1:
                    l->alta += q;
                    break;
                case 2:
                    l->obito += q;
                    break;
                case 3:
                    l->parto += q;
                    break;
                case 4:
                    l->naoSeAplica += q;
                    break;
                default:
                    l->outras += q;
                    break;
            }
        }
    }
    {
        auto st = db.prepare(sql_fonte::altaConsolidado(comCnes, comCmpt));
        auto c = abre(st);
        while (c.next())
            if (LinhaFonteAlta* l = linhaDe(std::string(apara(c.text("FONTE")))))
                l->naoSeAplica += c.integer("QTD");
    }
    tx.commit();
    // The total is the sum of all five classes, including the consolidated quantities counted
    // under naoSeAplica.
    for (auto& l : r) l.total = l.alta + l.obito + l.parto + l.outras + l.naoSeAplica;
    return r;
}

ResultadoFonteQuantidade QuantidadePorFonte(Database& db, Driver& driver, std::string_view cnesDigitado,
                                            int mes, std::string_view ano) {
    ResultadoFonteQuantidade r;
    const std::string cnes(cnesDigitado);
    // When the check digit fails, r is returned with cnesValido false and no lines.
    if (!ConfereCNES(cnes)) {
        driver.mensagem("", "CNES inválido, favor corrigir para realizar a consulta", Driver::Icone::Nenhum);
        return r;
    }
    r.cnesValido = true;
    std::string padrao(ano);
    // Builds the LIKE pattern: ano "2023" with mes 3 gives "202303"; any mes outside 1 to 12 gives
    // "2023%", which matches every month of that year.
    if (mes >= 1 && mes <= 12)
        padrao += std::string(1, static_cast<char>('0' + mes / 10)) + static_cast<char>('0' + mes % 10);
    else
        padrao += "%";

    Transaction tx(db, Transaction::Modo::SomenteLeitura);
    auto leia = [&](const char* sql, bool funde) {
        auto st = db.prepare(sql);
        st.bind("cnes", cnes).bind("cmpt", padrao);
        auto c = st.open(tx);
        while (c.next()) {
            LinhaFonteQuantidade l{std::string(apara(c.text("CO_CNES"))),
                                   Competencia::deAAAAMM(apara(c.text("NU_CMPT"))), c.integer("QUANTIDADE"),
                                   std::string(apara(c.text("DS_FONTE_REMUNERA"))),
                                   std::string(apara(c.text("CO_FONTE_REMUNERA")))};
            r.total += l.quantidade;
            // The individual rows are already unique per competência and source because of the
            // GROUP BY, so only consolidated rows are merged into a line with the same competência
            // and code; the others are appended. total counts both kinds.
            if (funde) {
                auto igual =
                    std::find_if(r.linhas.begin(), r.linhas.end(), [&](const LinhaFonteQuantidade& x) {
                        return x.competencia == l.competencia && x.codigo == l.codigo;
                    });
                if (igual != r.linhas.end()) {
                    igual->quantidade += l.quantidade;
                    continue;
                }
            }
            r.linhas.push_back(std::move(l));
        }
    };
    leia(sql_fonte::kQuantidadeInternacao, false);
    leia(sql_fonte::kQuantidadeConsolidado, true);
    tx.commit();
    // Source codes are one or two digits: "2" comes before "10".
    std::stable_sort(r.linhas.begin(), r.linhas.end(),
                     [](const LinhaFonteQuantidade& a, const LinhaFonteQuantidade& b) {
                         if (a.competencia != b.competencia) return a.competencia < b.competencia;
                         // Comparing lengths first is what puts "2" (length 1) before "10" (length
                         // 2); a plain string compare would put "10" first.
                         if (a.codigo.size() != b.codigo.size()) return a.codigo.size() < b.codigo.size();
                         return a.codigo < b.codigo;
                     });
    return r;
}

std::string RazaoSocialFonte(Database& db, std::string_view cnes) {
    // Returns the first matching row's trimmed name, or an empty string when no row matches.
    auto st = db.prepare("Select NO_RAZAO_SOCIAL FROM TB_ESTABELECIMENTO  WHERE CO_CNES like :cnes");
    st.bind("cnes", cnes);
    auto c = st.open();
    return c.next() ? std::string(apara(c.text("NO_RAZAO_SOCIAL"))) : std::string();
}

ResultadoFonteMovimento MovimentoPorFonte(Database& db, Driver& driver, const Competencia& competencia) {
    ResultadoFonteMovimento r;
    // An empty competência asks for one; one that is not complete or not acceptable is rejected;
    // in both cases executou stays false.
    if (competencia.vazia()) {
        driver.mensagem("", "Informe a Competência", Driver::Icone::Nenhum);
        return r;
    }
    if (!competencia.completa() || !competencia.aceitavel()) {
        driver.mensagem("", "Competência Inválida", Driver::Icone::Nenhum);
        return r;
    }
    const std::string& cmpt = competencia.aaaamm();

    Transaction tx(db, Transaction::Modo::SomenteLeitura);
    // individuais holds establishments with any individual row; soConsolidado holds those with
    // consolidated rows only, and only when at least one of those rows has a non-null source.
    std::map<std::string, LinhaFonteMovimento> individuais, soConsolidado;
    std::set<std::string> consolidadoComFonte;
    bool algumaLinha = false;
    {
        auto st = db.prepare(sql_fonte::kMovimento);
        st.bind("cmpt", cmpt);
        auto c = st.open(tx);
        // Rows are kept until all are read, because where a consolidated sum goes depends on
        // whether its establishment has any individual row, and that may only be known at the end.
        std::vector<std::tuple<bool, std::string, std::string, std::int64_t>> somas;
        while (c.next()) {
            algumaLinha = true;
            const bool individual = c.integer("ORIGEM") == 1;
            const std::string cnes(apara(c.text("CO_CNES")));
            if (individual) individuais[cnes].cnes = cnes;
            if (!individual && !c.isNull("CO_FONTE_REMUNERA")) consolidadoComFonte.insert(cnes);
            somas.emplace_back(individual, cnes, std::string(apara(c.text("CO_FONTE_REMUNERA"))),
                               c.integer("QTD"));
        }
        for (const auto& [individual, cnes, fonte, qtd] : somas) {
            (void)individual;
            auto it = individuais.find(cnes);
            LinhaFonteMovimento* l = nullptr;
            if (it != individuais.end())
                l = &it->second;
            else if (consolidadoComFonte.count(cnes)) {
                l = &soConsolidado[cnes];
                l->cnes = cnes;
            }
            if (!l) continue;
            // Only sources listed in kFontesMovimento are added, each into its own slot; any other
            // source is left out of the line.
            for (std::size_t i = 0; i < kFontesMovimento.size(); ++i)
                if (fonte == kFontesMovimento[i]) l->fontes[i] += qtd;
        }
    }
    tx.commit();
    // Any row counts as movement, even one later skipped, so executou can be true while linhas
    // holds nothing.
    if (!algumaLinha) {
        driver.mensagem("", "Não existe movimento para esta competência", Driver::Icone::Nenhum);
        return r;
    }
    r.executou = true;
    // Establishments with individual rows come first, in CNES order from the map, followed by the
    // consolidated-only ones, also in CNES order.
    for (auto* m : {&individuais, &soConsolidado})
        for (auto& [cnes, l] : *m) {
            (void)cnes;
            for (auto v : l.fontes) l.total += v;
            r.linhas.push_back(l);
        }
    return r;
}

}  // namespace velt
