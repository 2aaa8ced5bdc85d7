#include "reports/PacienteDia.h"

#include <cmath>
#include <cstdio>

#include "common/Driver.h"
#include "common/Texto.h"
#include "data/Database.h"

namespace velt {

namespace {

// Day counts are differences of timestamps: whole numbers printed without decimals.
std::string numero(double v) {
    char buf[64];
    if (std::fabs(v - std::round(v)) < 1e-6)
        std::snprintf(buf, sizeof buf, "%.0f", std::round(v));
    else
        std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

namespace sql_paciente_dia {

std::string dias(bool umCnes) {
    return std::string(
               R"(SELECT DC.TDIAS AS DIAS, E.CO_CNES AS CNES, E.NO_RAZAO_SOCIAL AS RAZAO,
                   DC.MODALIDADE AS MODALIDADE
                   FROM VW_TOTAL_DIASCNES DC
                   INNER JOIN TB_ESTABELECIMENTO E ON E.CO_CNES = DC.CNES
                   WHERE DC.COMPT = :cmpt )") +
           (umCnes ? " AND DC.CNES = :cnes\n" : "") + "ORDER BY DC.CNES, DC.MODALIDADE ";
}

// The patients are the rows of the grouped view; counting them in the server gives the same number.
const char* const kPacientes =
    R"(SELECT COUNT(*) AS N
        FROM VW_TOTAL_MODALIDADE
        WHERE MODALIDADE = :modalidade AND CO_CNES = :cnes AND COMPT = :cmpt)";
const char* const kTotais =
    R"(Select SUM(cast( QUANT as integer)) as TOTAL , MODALIDADE
        from VW_TOTAL_MODALIDADE
        where compt = :cmpt AND CO_CNES = :cnes
        GROUP BY MODALIDADE)";
const char* const kConsolidado =
    "Select QUANT from VW_TOTAL_CONSOLIDADO where CNES = :cnes AND COMPT = :cmpt";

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
    if (!competencia) {
        driver.mensagem("AVISO", "COMPETÊNCIA NÃO PREENCHIDA CORRETAMENTE!", Driver::Icone::Aviso);
        r.recusa = RecusaPacienteDia::Competencia;
        return r;
    }
    const std::string& p = competencia->aaaamm();

    {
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
    r.cabecalho.competencia = *competencia;

    const std::string cnes(apara(cnesDigitado));
    if (!cnes.empty() && cnes.size() != 7) {
        driver.mensagem("AVISO", "CNES NÃO PREENCHIDO CORRETAMENTE!", Driver::Icone::Aviso);
        r.recusa = RecusaPacienteDia::Cnes;
        return r;
    }
    const bool umCnes = !cnes.empty();

    // Every statement is prepared once for the whole report and bound per establishment.
    Transaction tx(db, Transaction::Modo::SomenteLeitura);
    auto dias = db.prepare(sql_paciente_dia::dias(umCnes));
    auto pacientes = db.prepare(sql_paciente_dia::kPacientes);
    auto totais = db.prepare(sql_paciente_dia::kTotais);
    auto consolidado = db.prepare(sql_paciente_dia::kConsolidado);

    auto contaPacientes = [&](const std::string& c, const char* modalidade) {
        pacientes.bind("modalidade", modalidade).bind("cnes", c).bind("cmpt", p);
        auto cur = pacientes.open(tx);
        return cur.next() ? std::to_string(cur.integer("N")) : std::string("0");
    };
    auto fecha = [&](LinhaPacienteDia& l) {
        l.qtdPacientesInd = contaPacientes(l.cnes, "01");
        l.qtdPacientesInt = contaPacientes(l.cnes, "02");
        totais.bind("cmpt", p).bind("cnes", l.cnes);
        {
            auto cur = totais.open(tx);
            while (cur.next()) {
                if (cur.isNull("TOTAL")) continue;
                const std::string m(apara(cur.text("MODALIDADE")));
                if (m == "01") l.qtdIndividualizados = std::to_string(cur.integer("TOTAL"));
                if (m == "02") l.qtdInternacoes = std::to_string(cur.integer("TOTAL"));
            }
        }
        consolidado.bind("cnes", l.cnes).bind("cmpt", p);
        auto cur = consolidado.open(tx);
        if (cur.next() && !cur.isNull("QUANT")) l.qtdConsolidado = std::to_string(cur.integer("QUANT"));
    };

    dias.bind("cmpt", p);
    if (umCnes) dias.bind("cnes", cnes);
    {
        auto cur = dias.open(tx);
        bool temLinha = false;
        LinhaPacienteDia atual;
        while (cur.next()) {
            const std::string c(apara(cur.text("CNES")));
            if (!temLinha || c != atual.cnes) {
                if (temLinha) r.linhas.push_back(std::move(atual));
                atual = LinhaPacienteDia{};
                atual.cnes = c;
                atual.razao = apara(cur.text("RAZAO"));
                temLinha = true;
            }
            const std::string m(apara(cur.text("MODALIDADE")));
            const std::string d = cur.isNull("DIAS") ? "0" : numero(cur.real("DIAS"));
            if (m == "01") atual.qtdTotalDiasInd = d;
            if (m == "02") atual.qtdTotalDiasInt = d;
        }
        if (temLinha) r.linhas.push_back(std::move(atual));
    }
    for (auto& l : r.linhas) fecha(l);

    auto soConsolidado = db.prepare(sql_paciente_dia::soConsolidado(umCnes));
    soConsolidado.bind("cmpt", p);
    if (umCnes) soConsolidado.bind("cnes", cnes);
    {
        auto cur = soConsolidado.open(tx);
        while (cur.next()) {
            LinhaPacienteDia l;
            l.razao = apara(cur.text("RAZAO"));
            l.cnes = apara(cur.text("CNES"));
            l.qtdConsolidado = cur.isNull("QUANT") ? "0" : std::to_string(cur.integer("QUANT"));
            r.linhas.push_back(std::move(l));
        }
    }
    tx.commit();

    if (r.linhas.empty()) {
        driver.mensagem("ATENÇÃO", "NÃO HÁ DADOS PARA CONSULTA!", Driver::Icone::Aviso);
        r.recusa = RecusaPacienteDia::SemDados;
    }
    return r;
}

}  // namespace velt
