// The look-ups' searches over tables filled by the reference reloads, and the general search
// window's query.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "data/Pesquisa.h"
#include "reference/BancoDasConsultas.h"
#include "reference/Consultas.h"
#include "reference/LeituraReferencia.h"

namespace velt {
namespace {

// The reference tables are loaded into one database shared by the whole suite. A test that adds
// rows deletes them again so later tests see the loaded data.
class Consultas : public ::testing::Test {
protected:
    // Runs once before the first test of the suite; every test reads the same loaded tables.
    static void SetUpTestSuite() {
        banco_ = new test::TestDatabase;
        test::carregaReferenciasDasConsultas(banco_->db());
    }
    static void TearDownTestSuite() {
        delete banco_;
        banco_ = nullptr;
    }
    static Database& db() { return banco_->db(); }

    // Every row of an open data set, as read through its blocks.
    static std::vector<std::vector<std::string>> todas(ConjuntoConsulta& c) {
        // abre reads only the first block (kBloco rows, as the failure test shows), so the rest is
        // fetched before indexing.
        c.buscaTodas();
        std::vector<std::vector<std::string>> v;
        for (std::size_t i = 0; i < c.linhasLidas(); ++i) v.push_back(c.linha(i));
        return v;
    }
    // Values are right-trimmed, because fixed-width columns come back padded; 'A00 ' compares as
    // 'A00'.
    static std::vector<std::string> coluna(ConjuntoConsulta& c, const char* nome) {
        c.buscaTodas();
        std::vector<std::string> v;
        for (std::size_t i = 0; i < c.linhasLidas(); ++i)
            v.push_back(std::string(aparaDireita(c.valor(i, nome))));
        return v;
    }

    static test::TestDatabase* banco_;
};
test::TestDatabase* Consultas::banco_ = nullptr;

// The label the procedures query is expected to show for each registration kind. Any kind other
// than 01, 02, 03 and 06 gets the fallback text.
std::string rotulo(const std::string& registro) {
    static const std::map<std::string, std::string> m{
        {"01", "BPAC"}, {"02", "BPAI"}, {"03", "AIH PRINCIPAL"}, {"06", "APAC PRINCIPAL"}};
    auto it = m.find(registro);
    return it == m.end() ? "NAO UTILIZADO NA VEL" : it->second;
}

TEST_F(Consultas, ProcedimentosUmaVezPorTipoDeRegistro) {
    // What the table holds, read plainly, and the expected listing worked out here.
    std::map<std::string, std::string> descricao;
    {
        auto st = db().prepare("select co_procedimento, ds_procedimento from tb_procedimento");
        auto c = st.open();
        while (c.next()) descricao[c.text("co_procedimento")] = c.text("ds_procedimento");
    }
    // A procedure can have several kinds, so a multimap keeps every (code, kind) pair.
    std::multimap<std::string, std::string> registros;
    {
        auto st = db().prepare("select co_procedimento, co_registro from tb_registro");
        auto c = st.open();
        while (c.next()) registros.emplace(c.text("co_procedimento"), c.text("co_registro"));
    }
    for (const char* palavra : {"CONSULTA", "radiografia", "TOMOGRAFIA COMPUTADORIZADA"}) {
        SCOPED_TRACE(palavra);
        std::multiset<std::pair<std::string, std::string>> esperado;
        // The word is upper-cased, so "radiografia" matches the stored upper-case descriptions.
        const std::string procura = referencia::maiusculas(palavra);
        // Each (code, kind) pair whose description contains the word is expected exactly once,
        // with its label.
        for (const auto& [codigo, kind] : registros) {
            auto d = descricao.find(codigo);
            if (d != descricao.end() && d->second.find(procura) != std::string::npos)
                esperado.insert({codigo, rotulo(kind)});
        }
        // Makes sure the word really hits several rows, so an empty result could not pass as
        // equal.
        ASSERT_GT(esperado.size(), 5u);

        auto conjunto = CriaConjuntoConsulta(db(), TipoConsulta::Procedimentos);
        test::ScriptedDriver d;
        ASSERT_TRUE(BuscaConsulta(*conjunto, TipoConsulta::Procedimentos, palavra, false, d));
        EXPECT_TRUE(d.mensagens.empty());
        auto codigos = coluna(*conjunto, "CO_PROCEDIMENTO");
        auto tipos = coluna(*conjunto, "CO_REGISTRO");
        std::multiset<std::pair<std::string, std::string>> obtido;
        for (std::size_t i = 0; i < codigos.size(); ++i) obtido.insert({codigos[i], tipos[i]});
        EXPECT_EQ(obtido, esperado);
        // Rows come ordered by procedure code.
        EXPECT_TRUE(std::is_sorted(codigos.begin(), codigos.end()));
    }
    // The reload keeps only the kinds 01, 02, 03 and 06; a row of another kind (an older database
    // carried over) is listed with the fallback label.
    const std::string codigo = registros.begin()->first;
    db().execute("insert into tb_registro values ('" + codigo + "', '04')");
    auto conjunto = CriaConjuntoConsulta(db(), TipoConsulta::Procedimentos);
    test::ScriptedDriver d;
    // Searched by its full description so the extra '04' row is among the results.
    ASSERT_TRUE(BuscaConsulta(*conjunto, TipoConsulta::Procedimentos, descricao[codigo], false, d));
    auto codigos = coluna(*conjunto, "CO_PROCEDIMENTO");
    auto tipos = coluna(*conjunto, "CO_REGISTRO");
    // Removed before the checks, so a failing expectation cannot leave the extra row in the shared
    // database.
    db().execute("delete from tb_registro where co_registro = '04'");
    std::multiset<std::string> doCodigo;
    for (std::size_t i = 0; i < codigos.size(); ++i)
        if (codigos[i] == codigo) doCodigo.insert(tipos[i]);
    // The code's own kinds are expected with their labels, plus one row with the fallback label
    // for '04'.
    std::multiset<std::string> esperado{"NAO UTILIZADO NA VEL"};
    for (auto [a, b] = registros.equal_range(codigo); a != b; ++a) esperado.insert(rotulo(a->second));
    EXPECT_EQ(doCodigo, esperado);
}

// Each case opens a fresh data set of its kind, runs the screen's search and compares the boxes
// shown and the leading values of one column.
TEST_F(Consultas, CasosDasTelas) {
    struct Caso {
        const char* nome;
        TipoConsulta tipo;
        std::string texto;
        bool doF2;
        const char* coluna;                  // the column compared
        std::vector<std::string> primeiros;  // the first values, in order ({} for no rows)
        std::size_t linhas;                  // rows expected (0 with primeiros empty)
        std::vector<std::string> mensagens;
    };
    const std::vector<Caso> casos{
        {"CID por parte da descrição, qualquer caixa",
         TipoConsulta::Cid,
         "c\xF3lera",
         false,
         "CO_CID10",
         {"A00", "A000", "A001", "A009", "Z230", "Z270"},
         6,
         {}},
        {"CNES válido fora da lista",
         TipoConsulta::CnesValidos,
         "3599999",
         false,
         "CO_CNES",
         {},
         0,
         {"Tabela vazia"}},
        {"CNES válido por parte do código",
         TipoConsulta::CnesValidos,
         "3500",
         false,
         "CO_CNES",
         {"3500001", "3500002", "3500003", "3500010"},
         4,
         {}},
        {"CNES válido vazio lista todos",
         TipoConsulta::CnesValidos,
         "",
         false,
         "CO_CNES",
         test::cnesValidosGerados(),
         test::cnesValidosGerados().size(),
         {}},
        {"CNES local fora da lista", TipoConsulta::CnesLocal, "9", false, "CO_CNES", {}, 0, {"Tabela vazia"}},
        {"CNES local",
         TipoConsulta::CnesLocal,
         "",
         false,
         "CO_CNES",
         {"3500001", "3500002", "3500003"},
         3,
         {}},
        {"adesão com 12345",
         TipoConsulta::CnesAdesao,
         "12345",
         false,
         "NU_CNES",
         {},
         0,
         {"Valor inválido. Inserir o CNES correto ou vazio para todos."}},
        {"adesão vazia lista todas",
         TipoConsulta::CnesAdesao,
         "",
         false,
         "NU_CNES",
         {"3500001", "3500001", "3500002", "3512345"},
         4,
         {}},
        {"adesão de um CNES",
         TipoConsulta::CnesAdesao,
         "3500001",
         false,
         "CO_REGRA",
         {"0914", "0915"},
         2,
         {}},
        {"adesão não localizada",
         TipoConsulta::CnesAdesao,
         "3500009",
         false,
         "NU_CNES",
         {},
         0,
         {"Informação não localizada!"}},
        {"municípios pelo código",
         TipoConsulta::Municipio,
         "  sao paulo ",
         false,
         "CO_MUNICIPIO",
         {"130390", "241260", "355030", "431930"},
         4,
         {}},
        {"municípios pelo nome (F2)",
         TipoConsulta::Municipio,
         "SAO PAULO",
         true,
         "DS_MUNICIPIO",
         {"SAO PAULO", "SAO PAULO DAS MISSOES", "SAO PAULO DE OLIVENCA", "SAO PAULO DO POTENGI"},
         4,
         {}},
        {"operadora pela razão social",
         TipoConsulta::Operadora,
         "inexistente",
         false,
         "CO_OPERADORA",
         {},
         0,
         {}},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nome);
        auto conjunto = CriaConjuntoConsulta(db(), k.tipo);
        test::ScriptedDriver d;
        BuscaConsulta(*conjunto, k.tipo, k.texto, k.doF2, d);
        EXPECT_EQ(d.textos(), k.mensagens);
        // A search that ends in a box such as "Tabela vazia" may leave the set closed; this is
        // read as no rows.
        auto valores = conjunto->aberto() ? coluna(*conjunto, k.coluna) : std::vector<std::string>{};
        // An empty primeiros means no rows at all, and the count is then not checked.
        if (k.primeiros.empty()) {
            EXPECT_TRUE(valores.empty());
            continue;
        }
        ASSERT_GE(valores.size(), k.primeiros.size());
        EXPECT_EQ(std::vector<std::string>(valores.begin(), valores.begin() + long(k.primeiros.size())),
                  k.primeiros);
        // The total is checked only where it is known; every case with values gives it.
        if (k.linhas) EXPECT_EQ(valores.size(), k.linhas);
    }
}

TEST_F(Consultas, MunicipiosPeloNomeEmPrefixoOrdenados) {
    auto conjunto = CriaConjuntoConsulta(db(), TipoConsulta::Municipio);
    test::ScriptedDriver d;
    ASSERT_TRUE(BuscaConsulta(*conjunto, TipoConsulta::Municipio, "SANTA ", true, d));
    auto nomes = coluna(*conjunto, "DS_MUNICIPIO");
    ASSERT_GT(nomes.size(), 50u);
    EXPECT_TRUE(std::is_sorted(nomes.begin(), nomes.end()));
    // rfind(..., 0) == 0 is a prefix test: each name must start with "SANTA".
    for (const auto& n : nomes) EXPECT_EQ(n.rfind("SANTA", 0), 0u) << n;
    // The trailing blank was trimmed before the % was added, giving "SANTA%".
    EXPECT_EQ(conjunto->valorParametro(0), "SANTA%");  // trimmed, then a prefix
    // Without F2 the same rows come by code.
    ASSERT_TRUE(BuscaConsulta(*conjunto, TipoConsulta::Municipio, "SANTA ", false, d));
    auto codigos = coluna(*conjunto, "CO_MUNICIPIO");
    EXPECT_EQ(codigos.size(), nomes.size());
    EXPECT_TRUE(std::is_sorted(codigos.begin(), codigos.end()));
}

// The query itself fails mid-read: at B000 the cast of 'x' to integer throws on the server.
TEST_F(Consultas, FalhaNoMeioDaLeituraGuardaAsLinhasLidas) {
    // The server fails on the row B000, far past the first block.
    ConjuntoConsulta c(db(), "CDS_Cons_CID",
                       "select co_cid10, cast(iif(co_cid10 = 'B000', 'x', '1') as integer) as n from TB_CID\n"
                       "where ds_cid like :DS_CID order by co_cid10",
                       {{"DS_CID", 60}});
    c.defineParametro(0, std::string("%"));
    c.abre();
    // Opening reads exactly one block.
    ASSERT_EQ(c.linhasLidas(), ConjuntoConsulta::kBloco);
    // The failure surfaces in buscaTodas. Afterwards there is nothing more to fetch, yet the rows
    // fetched before the failure stay readable, the last one ranking below B000.
    EXPECT_THROW(c.buscaTodas(), DatabaseError);
    EXPECT_FALSE(c.haMais());
    ASSERT_GT(c.linhasLidas(), ConjuntoConsulta::kBloco);
    EXPECT_LT(std::string(aparaDireita(c.valor(c.linhasLidas() - 1, "CO_CID10"))), "B000");
    // Reopened, it reads again from the start.
    c.defineParametro(0, std::string("C\xD3LERA%"));
    // abre with a new parameter drops the old rows and reads from the first row again.
    c.abre();
    c.buscaTodas();
    ASSERT_GT(c.linhasLidas(), 0u) << c.haMais() << c.aberto();
    EXPECT_EQ(std::string(aparaDireita(c.valor(0, "co_cid10"))), "A00");
}

// Worked cases for size 10: "ABC" (3+2 fits) gets wildcards, "ABCDEFGH" (8+2=10) still fits, and
// "ABCDEFGHI" (9+2=11) is left bare. Size 0 sets no limit, and the index search then behaves like
// the partial one.
TEST(Pesquisa, Padroes) {
    struct Caso {
        std::string texto;
        std::size_t tamanho;
        const char* parcial;
        const char* porIndice;
    };
    const std::vector<Caso> casos{
        {"ABC", 10, "%ABC%", "ABC%"},
        {"ABCDEFGHI", 10, "ABCDEFGHI", "ABCDEFGHI"},
        {"ABCDEFGH", 10, "%ABCDEFGH%", "ABCDEFGH%"},
        {"ABCDEFGH  ", 10, "ABCDEFGH  ", "ABCDEFGH  %"},  // the index search measures the trimmed text
        {"ABC", 0, "%ABC%", "%ABC%"},
        {"", 7, "%%", "%"},
        {"", 0, "%%", "%%"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.texto + "/" + std::to_string(k.tamanho));
        EXPECT_EQ(PadraoParcial(k.texto, k.tamanho), k.parcial);
        EXPECT_EQ(PadraoPorIndice(k.texto, k.tamanho), k.porIndice);
    }
}

// Size 0 sets no limit, so "35000011" becomes "%35000011%", which the co_cnes column cannot take.
// The server refuses it, the box is shown and the set stays closed.
TEST_F(Consultas, ParametroIncorretoQuandoOPadraoNaoCabe) {
    // A declared size larger than the column lets a pattern through that the column cannot hold.
    ConjuntoConsulta c(db(), "CDS_Cons_CNES",
                       "select * from TB_CNES\nwhere co_cnes like :cnes\norder by co_cnes", {{"cnes", 0}});
    test::ScriptedDriver d;
    EXPECT_FALSE(PesquisaParcial(c, "35000011", d));
    EXPECT_EQ(d.textos(), std::vector<std::string>{"Parametro incorreto"});
    EXPECT_FALSE(c.aberto());
    d.mensagens.clear();
    EXPECT_FALSE(PesquisaPorIndice(c, "350000111", 0, d));
    // The index search words its box with a capital I; the test pins both spellings.
    EXPECT_EQ(d.textos(), std::vector<std::string>{"Parametro Incorreto"});
    // PesquisaDupla says nothing.
    ConjuntoConsulta a(db(), "CDS_Cnes_Adesao",
                       "select *  from TB_PROJ_SAUDE\nWhere NU_CNES Like :cnes and CO_REGRA like :regra", {});
    // The adesão set declares no parameters; the double search returns false and shows nothing.
    EXPECT_FALSE(PesquisaDupla(a, "35000011", "%"));
}

TEST_F(Consultas, PesquisaPorIndiceDeCompetenciaEDasEstatisticas) {
    // Two rows for the competência searches; both are deleted at the end, since the database is
    // shared.
    db().execute(
        "insert into tb_remessa_estatistica values ('3500001201405', current_timestamp, '201405', '1', '1', "
        "'1', "
        "'3', '3', '3')");
    db().execute(
        "insert into tb_remessa_estatistica values ('3500002201406', current_timestamp, '201406', '1', '1', "
        "'1', "
        "'3', '3', '3')");
    ConjuntoConsulta comp(db(), "CDS_REMESSA_ESTAT",
                          "select * from TB_REMESSA_ESTATISTICA where cast(:todas as integer) = -1 and "
                          "substring(DT_COMPETENCIA from 5 for 2) = :mes and "
                          "substring(DT_COMPETENCIA from 1 for 4) = :ano",
                          {{"todas", 0}, {"mes", 2}, {"ano", 4}});
    test::ScriptedDriver d;
    // Index 2 cuts "052014" by the declared sizes into "05" and "2014", and the first parameter
    // gets "-1", which makes its cast(...) = -1 condition true.
    ASSERT_TRUE(PesquisaPorIndice(comp, "052014", 2, d));
    EXPECT_EQ(comp.valorParametro(0), "-1");
    EXPECT_EQ(comp.valorParametro(1), "05");
    EXPECT_EQ(comp.valorParametro(2), "2014");
    EXPECT_EQ(coluna(comp, "NU_REMESSA"), std::vector<std::string>{"3500001201405"});

    // By batch number: the other parameter is "-1", so its condition matches nothing.
    ConjuntoConsulta porRemessa(db(), "CDS_REMESSA_ESTAT",
                                "select * from TB_REMESSA_ESTATISTICA where NU_REMESSA like :remessa or "
                                "DT_COMPETENCIA like :cmpt order by NU_REMESSA",
                                {{"remessa", 13}, {"cmpt", 6}});
    porRemessa.defineParametro(1, std::string("%"));
    // Index 0 takes the text as a prefix, "3500002%", and the other parameter gets "-1", which no
    // competência matches.
    ASSERT_TRUE(PesquisaPorIndice(porRemessa, "3500002", 0, d));
    EXPECT_EQ(porRemessa.valorParametro(0), "3500002%");
    EXPECT_EQ(porRemessa.valorParametro(1), "-1");
    EXPECT_EQ(coluna(porRemessa, "NU_REMESSA"), std::vector<std::string>{"3500002201406"});
    EXPECT_TRUE(d.mensagens.empty());
    db().execute("delete from tb_remessa_estatistica");
}

TEST_F(Consultas, PesquisaGeralComValorLigado) {
    ConsultaGeral g(db(), "select * from TB_MUNICIPIO ", {"CO_MUNICIPIO", "DS_MUNICIPIO"});
    // Empty value: every row, by the key.
    auto& todos = g.executa();
    auto codigos = coluna(todos, "CO_MUNICIPIO");
    EXPECT_EQ(codigos.size(), 5602u);
    EXPECT_TRUE(std::is_sorted(codigos.begin(), codigos.end()));
    EXPECT_EQ(g.sqlAtual().find("Where"), std::string::npos);

    // The oracle: the municipalities file itself, searched here.
    std::vector<std::pair<std::string, std::string>> arquivo;  // code, name
    {
        std::ifstream in(test::dadoReferencia("municipios.csv"), std::ios::binary);
        std::string l;
        // The first line is the header and is skipped.
        std::getline(in, l);
        while (std::getline(in, l)) {
            // CRLF files leave a '\r' that would stick to the name.
            if (!l.empty() && l.back() == '\r') l.pop_back();
            // The code is the text before the first ';' and the name is the text between the first
            // and last ';'.
            const auto a = l.find(';'), b = l.rfind(';');
            arquivo.emplace_back(l.substr(0, a), l.substr(a + 1, b - a - 1));
        }
    }
    ASSERT_EQ(arquivo.size(), 5602u);
    struct Caso {
        std::size_t chave;
        std::string valor;
        std::size_t minimo;  // at least this many rows
    };
    // The values include apostrophes and text shaped like SQL. Each must be matched as plain text
    // and must not appear in the SQL the search builds.
    const std::vector<Caso> casos{
        {1, "D'OESTE", 20}, {1, "A FLORESTA D'", 1}, {1, "' OR '1'='1", 0}, {1, "XX') OR ('1'='1", 0},
        {0, "1100", 50},    {1, "%", 5602},          {1, "   ", 5602},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.valor);
        g.defineChave(k.chave);
        g.defineValor(k.valor);
        auto& c = g.executa();
        const std::string sql = g.sqlAtual();
        // The value is bound, not pasted: its text never shows up in the statement.
        if (!apara(k.valor).empty()) EXPECT_EQ(sql.find(k.valor), std::string::npos) << sql;
        const char* campo = k.chave == 0 ? "CO_MUNICIPIO" : "DS_MUNICIPIO";
        auto obtido = coluna(c, campo);
        std::vector<std::string> esperado;
        for (const auto& [codigo, nome] : arquivo) {
            const std::string& v = k.chave == 0 ? codigo : nome;
            // A blank value or a lone "%" matches every row. Any other value matches rows whose
            // column contains it as typed, so "' OR '1'='1" matches none.
            if (apara(k.valor).empty() || k.valor == "%" || v.find(k.valor) != std::string::npos)
                esperado.push_back(v);
        }
        std::sort(esperado.begin(), esperado.end());
        EXPECT_GE(obtido.size(), k.minimo);
        EXPECT_EQ(obtido, esperado);
    }
    // A key name that is not a plain column is refused when the search is built, not when it runs.
    EXPECT_THROW(ConsultaGeral(db(), "select * from TB_CID", {"ds_CID; drop table x"}), std::logic_error);
}

}  // namespace
}  // namespace velt
