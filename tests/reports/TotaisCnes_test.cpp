// Totals and attendances per establishment, and the reports by source of payment, over a database
// filled by the establishment import.
#include <gtest/gtest.h>

#include "common/Cp1252.h"
#include "reports/FonteRemuneracao.h"
#include "reports/MovimentoFixture.h"
#include "reports/TotaisCnes.h"

namespace velt::test {
namespace {

using Linhas = std::vector<std::string>;

// Calls the report functions directly on the database the fixture imports and compares their rows
// flattened into space-separated strings. The textoDe overloads and the lambdas inside the tests
// do the flattening, and cmpt parses "AAAAMM" into the optional competência the filters hold.
// FiltroCnes chooses the search from which of its two fields is filled; each test runs a table of
// filters through one report. Where a report speaks through driver_, its messages are cleared
// before each case and compared after it, so a case only sees its own.
std::optional<Competencia> cmpt(const char* aaaamm) {
    return Competencia::deAAAAMM(aaaamm);
}

// One string per row: CNES, competência as AAAAMM, modality, quantity and total; modalities such
// as "AMB.  IND." keep their double space, so expected strings must match exactly.
Linhas textoDe(const std::vector<LinhaTotalCnes>& v) {
    Linhas r;
    for (const auto& l : v)
        r.push_back(l.cnes + " " + l.competencia.aaaamm() + " " + l.modalidade + " " +
                    std::to_string(l.quantidade) + " " + std::to_string(l.total));
    return r;
}

Linhas textoDe(const std::vector<LinhaAtendimentoCnes>& v) {
    Linhas r;
    for (const auto& l : v)
        r.push_back(l.cnes + " " + l.competencia.aaaamm() + " " + std::to_string(l.ambulatorial) + " " +
                    std::to_string(l.internacao) + " " + std::to_string(l.consolidado) + " " +
                    std::to_string(l.total));
    return r;
}

// What a filter holds decides the search.
TEST(FiltroCnes, OQueOFiltroTemEscolheAPesquisa) {
    // One case for each combination of a filled or empty CNES and competência.
    const struct {
        FiltroCnes filtro;
        TipoPesquisaCnes tipo;
    } casos[] = {
        {{"2000016", {}}, TipoPesquisaCnes::Cnes},
        {{"", cmpt("201205")}, TipoPesquisaCnes::Competencia},
        {{"2000024", cmpt("201203")}, TipoPesquisaCnes::CnesCompetencia},
        {{"", {}}, TipoPesquisaCnes::Nenhuma},
    };
    for (const auto& c : casos) EXPECT_EQ(c.filtro.tipo(), c.tipo) << c.filtro.cnes;
}

class Totais : public MovimentoTeste {};

TEST_F(Totais, RegistrosPorCnesCompetenciaETipo) {
    importaMovimento();
    const std::string h = kCnesGerador, s = kCnesSemUti, o = outro_;
    struct Caso {
        FiltroCnes filtro;
        Linhas linhas;
    };
    // With no filter each CNES's total spans every competência (1 + 1 + 2 + 4 = 8); filtered by
    // 201203 it is that competência's sum, 7.
    const Caso casos[] = {
        // Nothing typed: every row, each CNES's total over every competência.
        {{},
         {h + " 201202 INTERNACAO 1 8", h + " 201203 AMB.  IND. 1 8", h + " 201203 AMB. CONS. 2 8",
          h + " 201203 INTERNACAO 4 8", s + " 201203 AMB. CONS. 1 1", o + " 201202 AMB.  IND. 1 2",
          o + " 201203 AMB. CONS. 1 2"}},
        // By competência: the competência's rows, totals of that competência only.
        {{"", cmpt("201203")},
         {h + " 201203 AMB.  IND. 1 7", h + " 201203 AMB. CONS. 2 7", h + " 201203 INTERNACAO 4 7",
          s + " 201203 AMB. CONS. 1 1", o + " 201203 AMB. CONS. 1 1"}},
        // Right after a search by competência, nothing typed sums every competência again.
        {{},
         {h + " 201202 INTERNACAO 1 8", h + " 201203 AMB.  IND. 1 8", h + " 201203 AMB. CONS. 2 8",
          h + " 201203 INTERNACAO 4 8", s + " 201203 AMB. CONS. 1 1", o + " 201202 AMB.  IND. 1 2",
          o + " 201203 AMB. CONS. 1 2"}},
        {{o, {}}, {o + " 201202 AMB.  IND. 1 2", o + " 201203 AMB. CONS. 1 2"}},
        {{h, cmpt("201202")}, {h + " 201202 INTERNACAO 1 1"}},
        {{"", cmpt("201205")}, {}},
        {{kCnesSoLocal, {}}, {}},
    };
    // The cases run in order on the same database, which is what lets the third case check that
    // the competência search leaves nothing behind.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.filtro.cnes + "/" + (c.filtro.competencia ? c.filtro.competencia->aaaamm() : ""));
        EXPECT_EQ(textoDe(TotaisPorCnes(db(), c.filtro)), c.linhas);
    }
    // The view keeps its definition: the totals of every competência.
    EXPECT_EQ(valor("select total from totalreg where cnes = '2000016'"), "8");
}

TEST_F(Totais, AtendimentosPorCnesECompetencia) {
    importaMovimento();
    const std::string h = kCnesGerador, s = kCnesSemUti, o = outro_;
    struct Caso {
        FiltroCnes filtro;
        Linhas linhas;
        Linhas mensagens;
    };
    // Messages are compared as "title|text".
    const Linhas nenhum{"AVISO|NENHUM REGISTRO ENCONTRADO!"};
    // Unlike the totals, an empty filter here yields no rows and no message.
    const Caso casos[] = {
        // By CNES: hospitalisations are the quantities of every modality but 01 (2 + 1 + 1 + 1).
        {{h, {}}, {h + " 201202 0 1 0 1", h + " 201203 1 5 15 21"}, {}},
        // Consolidated records only: each competência with its own figure.
        {{s, {}}, {s + " 201203 0 0 7 7"}, {}},
        {{o, {}}, {o + " 201202 1 0 0 1", o + " 201203 0 0 3 3"}, {}},
        {{"", cmpt("201203")}, {h + " 201203 1 5 15 21", s + " 201203 0 0 7 7", o + " 201203 0 0 3 3"}, {}},
        {{"", cmpt("201202")}, {h + " 201202 0 1 0 1", o + " 201202 1 0 0 1"}, {}},
        // By both: hospitalisations are the number of records of modality 02.
        {{h, cmpt("201203")}, {h + " 201203 1 4 15 20"}, {}},
        {{h, cmpt("201202")}, {h + " 201202 0 1 0 1"}, {}},
        {{s, cmpt("201202")}, {}, nenhum},
        {{kCnesSoLocal, {}}, {}, nenhum},
        {{"", cmpt("201201")}, {}, nenhum},
        {{}, {}, {}},
    };
    // The same CNES and competência give 5 hospitalisations in the search by competência and 4 in
    // the search by both, so each filter type is checked separately.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.filtro.cnes + "/" + (c.filtro.competencia ? c.filtro.competencia->aaaamm() : ""));
        driver_.mensagens.clear();
        EXPECT_EQ(textoDe(AtendimentosPorCnes(db(), driver_, c.filtro)), c.linhas);
        Linhas msgs;
        for (const auto& m : driver_.mensagens) msgs.push_back(m.titulo + "|" + m.texto);
        EXPECT_EQ(msgs, c.mensagens);
    }
}

class Fontes : public MovimentoTeste {};

// Leaves out sources whose total is zero, so the expected lists only name sources with something
// counted; the full row count is checked apart.
Linhas textoDe(const std::vector<LinhaFonteAlta>& v) {
    Linhas r;
    for (const auto& l : v)
        if (l.total != 0)
            r.push_back(l.codigo + " " + std::to_string(l.alta) + " " + std::to_string(l.obito) + " " +
                        std::to_string(l.parto) + " " + std::to_string(l.outras) + " " +
                        std::to_string(l.naoSeAplica) + " " + std::to_string(l.total));
    return r;
}

TEST_F(Fontes, AltaPorFonte) {
    importaMovimento();
    struct Caso {
        std::string cnes, cmpt;
        Linhas linhas;  // sources with something counted: code alta óbito parto outras não-se-aplica total
    };
    const Caso casos[] = {
        // Discharge 12 and 11 are ALTA, 42 ÓBITO, 63 PARTO, 32 OUTRAS; modality 01 and consolidated
        // attendances do not apply.
        {"", "", {"2 2 0 1 0 19 22", "3 0 1 0 0 5 6", "7 0 0 0 2 3 5"}},
        {"", "201202", {"2 1 0 0 0 1 2"}},
        {kCnesGerador, "", {"2 2 0 1 0 11 14", "3 0 1 0 0 5 6", "7 0 0 0 2 0 2"}},
        {kCnesGerador, "201202", {"2 1 0 0 0 0 1"}},
        {kCnesSemUti, "201203", {"2 0 0 0 0 7 7"}},
        {kCnesSoLocal, "", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cnes + "/" + c.cmpt);
        // An empty competência string becomes nullopt, so the filter only narrows by what is
        // given.
        const auto r = FontePorAlta(db(), {c.cnes, c.cmpt.empty() ? std::nullopt : cmpt(c.cmpt.c_str())});
        EXPECT_EQ(textoDe(r), c.linhas);
        // Every source gets a row, in the table's order.
        ASSERT_EQ(r.size(), static_cast<std::size_t>(conta("tb_fonte_remuneracao")));
        EXPECT_EQ(r.front().codigo, "1");
        // Descriptions come back in CP1252 and are converted to UTF-8 before comparing.
        EXPECT_EQ(cp1252::toUtf8(r.front().descricao), "Convênio - Plano Privado");
    }
}

TEST_F(Fontes, QuantidadePorCompetenciaEFonte) {
    importaMovimento();
    // Each row as CNES, competência, quantity, source code and description.
    auto texto = [](const ResultadoFonteQuantidade& r) {
        Linhas v;
        for (const auto& l : r.linhas)
            v.push_back(l.cnes + " " + l.competencia.aaaamm() + " " + std::to_string(l.quantidade) + " " +
                        l.codigo + " " + cp1252::toUtf8(l.descricao));
        return v;
    };
    const std::string h = kCnesGerador;
    // mes 0 and an empty ano mean the month or year is not given.
    struct Caso {
        std::string cnes;
        int mes;
        std::string ano;
        bool valido;
        Linhas linhas;
        std::int64_t total;
    };
    // A year alone narrows to that year's competências; a month without a year, as in the "02"
    // case, finds nothing.
    const Caso casos[] = {
        // Competência and source in both tables: one row with the sum (1 + 1 + 1 + 10).
        {h,
         0,
         "",
         true,
         {h + " 201202 1 2 Particular - Pessoa Física", h + " 201203 13 2 Particular - Pessoa Física",
          h + " 201203 6 3 Gratuito", h + " 201203 2 7 OUTRA"},
         22},
        {h,
         3,
         "2012",
         true,
         {h + " 201203 13 2 Particular - Pessoa Física", h + " 201203 6 3 Gratuito", h + " 201203 2 7 OUTRA"},
         21},
        {h, 3, "2013", true, {}, 0},
        {h, 2, "", true, {}, 0},  // "02" alone matches no competência
        {kCnesSemUti,
         0,
         "2012",
         true,
         {std::string(kCnesSemUti) + " 201203 7 2 Particular - Pessoa Física"},
         7},
        {"2000017", 0, "", false, {}, 0},
        {"", 0, "", false, {}, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cnes + " " + std::to_string(c.mes) + " " + c.ano);
        driver_.mensagens.clear();
        // The result carries the CNES check, the rows and the sum of their quantities (13 + 6 + 2
        // = 21 for March 2012).
        const auto r = QuantidadePorFonte(db(), driver_, c.cnes, c.mes, c.ano);
        EXPECT_EQ(r.cnesValido, c.valido);
        EXPECT_EQ(texto(r), c.linhas);
        EXPECT_EQ(r.total, c.total);
        // Only an invalid CNES, unknown or empty, raises the message; a valid CNES with no rows
        // stays silent.
        EXPECT_EQ(driver_.textos(),
                  c.valido ? Linhas{} : Linhas{"CNES inválido, favor corrigir para realizar a consulta"});
    }
}

TEST_F(Fontes, MovimentoPorFonte) {
    importaMovimento();
    // Each row as CNES, the eight source counts in column order, then "=" and the total.
    auto texto = [](const ResultadoFonteMovimento& r) {
        Linhas v;
        for (const auto& l : r.linhas) {
            std::string t = l.cnes;
            for (auto q : l.fontes) t += " " + std::to_string(q);
            v.push_back(t + " = " + std::to_string(l.total));
        }
        return v;
    };
    const std::string h = kCnesGerador, s = kCnesSemUti, o = outro_;
    struct Caso {
        const char* cmpt;
        bool executou;
        Linhas linhas;  // CNES, sources 1 2 3 4 5 6 8 9, total
        const char* mensagem;
    };
    // Today is 15/04/2012. Source 7 has no column and counts nowhere: the third establishment's
    // March row is all zeros.
    const Caso casos[] = {
        {"03/2012",
         true,
         {h + " 0 13 6 0 0 0 0 0 = 19", s + " 0 7 0 0 0 0 0 0 = 7", o + " 0 0 0 0 0 0 0 0 = 0"},
         ""},
        {"02/2012", true, {h + " 0 1 0 0 0 0 0 0 = 1", o + " 0 1 0 0 0 0 0 0 = 1"}, ""},
        {"01/2012", false, {}, "Não existe movimento para esta competência"},
        {"05/2012", false, {}, "Competência Inválida"},
        {"00/2012", false, {}, "Competência Inválida"},
        {"03/0000", false, {}, "Competência Inválida"},
        {"  /    ", false, {}, "Informe a Competência"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cmpt);
        driver_.mensagens.clear();
        // daMascara parses the "MM/AAAA" text of the mask, including the blank "  /    " case.
        const auto r = MovimentoPorFonte(db(), driver_, Competencia::daMascara(c.cmpt));
        EXPECT_EQ(r.executou, c.executou);
        EXPECT_EQ(texto(r), c.linhas);
        // An empty expected message means no message at all.
        EXPECT_EQ(driver_.textos(), *c.mensagem ? Linhas{c.mensagem} : Linhas{});
    }
}

}  // namespace
}  // namespace velt::test
