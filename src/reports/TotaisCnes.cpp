#include "reports/TotaisCnes.h"

#include "common/Driver.h"
#include "common/Texto.h"
#include "data/Database.h"

namespace velt {

namespace sql_totais_cnes {

// The rows of the view REGISTROS1, written over its tables so the CNES and competência restrict
// each table before it is grouped; the CNES's total is a window over the rows the filter keeps:
// over every competência of the CNES when no competência is given, over the competência's rows
// otherwise.
std::string totais(bool comCnes, bool comCompetencia) {
    auto onde = [&](const char* colunaCmpt, const char* modalidades) {
        std::string w;
        auto e = [&](const std::string& c) { w += (w.empty() ? " where " : " and ") + c; };
        if (modalidades) e(modalidades);
        if (comCnes) e("co_cnes = :cnes");
        if (comCompetencia) e(std::string(colunaCmpt) + " = :cmpt");
        return w;
    };
    // Individual records of both modalities in one pass, told apart as the view does (a numeric
    // comparison of the modality). The consolidated rows are grouped competência first: grouped by
    // CNES first, the engine would walk the whole (CNES, competência) index in its order.
    return R"(select cnes, cmpt, modalidade, qtd, sum(qtd) over (partition by cnes) as total from (
 select co_cnes as cnes, nu_cmpt as cmpt,
  case when co_modalidade = 01 then 'AMB.  IND.' else 'INTERNACAO' end as modalidade, count(*) as qtd
  from tb_internacao)" +
           onde("nu_cmpt", "(co_modalidade = 01 or co_modalidade = 02)") +
           " group by 1, 2, 3\n"
           " union all select co_cnes, dt_competencia, 'AMB. CONS.', count(*) from tb_a_consolidado" +
           onde("dt_competencia", nullptr) + " group by 2, 1)\norder by cnes, cmpt, modalidade";
}

// One pass over each table: the individual records summed by modality, the consolidated ones by
// competência, both grouped by establishment and competência and joined on that key.
std::string atendimentos(TipoPesquisaCnes tipo) {
    std::string filtroInt, filtroCons;
    switch (tipo) {
        case TipoPesquisaCnes::Cnes:
            filtroInt = " where co_cnes = :cnes";
            filtroCons = filtroInt;
            break;
        case TipoPesquisaCnes::Competencia:
            filtroInt = " where nu_cmpt = :cmpt";
            filtroCons = " where dt_competencia = :cmpt";
            break;
        case TipoPesquisaCnes::CnesCompetencia:
        case TipoPesquisaCnes::Nenhuma:
            filtroInt = " where co_cnes = :cnes and nu_cmpt = :cmpt";
            filtroCons = " where co_cnes = :cnes and dt_competencia = :cmpt";
            break;
    }
    // By both, hospitalisations are the number of records of modality 02; otherwise the sum of
    // the quantities of every modality but 01.
    const std::string internacao =
        tipo == TipoPesquisaCnes::CnesCompetencia || tipo == TipoPesquisaCnes::Nenhuma
            ? "sum(case when co_modalidade = '02' then 1 else 0 end)"
            : "sum(case when co_modalidade = '01' then 0 else cast(nu_quantidade as integer) end)";
    return R"(select cnes, cmpt, sum(amb) as amb, sum(hosp) as hosp, sum(cons) as cons from (
 select co_cnes as cnes, nu_cmpt as cmpt,
  sum(case when co_modalidade = '01' then cast(nu_quantidade as integer) else 0 end) as amb,
  )" + internacao +
           " as hosp, cast(0 as bigint) as cons\n"
           " from tb_internacao" +
           filtroInt +
           " group by nu_cmpt, co_cnes\n"
           " union all\n"
           " select co_cnes, dt_competencia, cast(0 as bigint), cast(0 as bigint),\n"
           "  sum(cast(nu_quantidade as integer))\n"
           " from tb_a_consolidado" +
           filtroCons +
           " group by dt_competencia, co_cnes)\n"
           "group by cnes, cmpt order by cnes, cmpt";
}

}  // namespace sql_totais_cnes

std::vector<LinhaTotalCnes> TotaisPorCnes(Database& db, const FiltroCnes& filtro) {
    const bool comCnes = !filtro.cnes.empty(), comCmpt = filtro.competencia.has_value();
    auto st = db.prepare(sql_totais_cnes::totais(comCnes, comCmpt));
    if (comCnes) st.bind("cnes", filtro.cnes);
    if (comCmpt) st.bind("cmpt", filtro.competencia->aaaamm());
    std::vector<LinhaTotalCnes> r;
    auto c = st.open();
    while (c.next())
        r.push_back({std::string(apara(c.text("CNES"))), Competencia::deAAAAMM(apara(c.text("CMPT"))),
                     c.text("MODALIDADE"), c.integer("QTD"), c.integer("TOTAL")});
    return r;
}

std::vector<LinhaAtendimentoCnes> AtendimentosPorCnes(Database& db, Driver& driver,
                                                      const FiltroCnes& filtro) {
    std::vector<LinhaAtendimentoCnes> r;
    const TipoPesquisaCnes tipo = filtro.tipo();
    if (tipo == TipoPesquisaCnes::Nenhuma) return r;
    auto st = db.prepare(sql_totais_cnes::atendimentos(tipo));
    if (st.hasParameter("cnes")) st.bind("cnes", filtro.cnes);
    if (st.hasParameter("cmpt")) st.bind("cmpt", filtro.competencia->aaaamm());
    {
        auto c = st.open();
        while (c.next()) {
            LinhaAtendimentoCnes l{std::string(apara(c.text("CNES"))),
                                   Competencia::deAAAAMM(apara(c.text("CMPT"))), c.integer("AMB"),
                                   c.integer("HOSP"), c.integer("CONS")};
            l.total = l.ambulatorial + l.internacao + l.consolidado;
            // By both the row stands only when something was counted.
            if (tipo == TipoPesquisaCnes::CnesCompetencia && l.total == 0) continue;
            r.push_back(std::move(l));
        }
    }
    if (r.empty()) driver.mensagem("AVISO", "NENHUM REGISTRO ENCONTRADO!", Driver::Icone::Aviso);
    return r;
}

}  // namespace velt
