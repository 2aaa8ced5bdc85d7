/*
 * Tests for the CNES adesão import, which replaces the rows of tb_proj_saude with the lines of a
 * TERMOSADESAOCNES.txt file. Each test builds a Rodada: a fresh database seeded with one old row,
 * a temporary folder and a scripted driver that records the boxes and progress the import shows.
 * The import is then run on a path. linhas() reads the table back in a fixed order, so each test
 * can check whether the old row was replaced or kept. The cases are: a normal load, a wrong or
 * missing file name, and a line the database refuses.
 */
#include <gtest/gtest.h>

#include "fixtures/GeradorCadastro.h"
#include "reference/ImportaCnesAdesao.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

using namespace velt;
using fixtures::LinhaAdesao;

namespace {

// One isolated run: its own database, folder and driver, so the cases in a loop never see each
// other's rows.
struct Rodada {
    test::TestDatabase banco;
    test::TempDir pasta;
    test::ScriptedDriver driver;

    // The old row '9999999'. A successful import must remove it; a failed one must leave it as the
    // only row.
    Rodada() { banco.db().execute("insert into tb_proj_saude values ('9999999','0914','201001','201012')"); }

    // Rows joined as "cnes|regra|inicial|final". They are ordered by the database, so '100'003'
    // comes before '1000001', because the apostrophe (0x27) sorts below '0'.
    std::vector<std::string> linhas() {
        std::vector<std::string> v;
        auto st = banco.db().prepare(
            "select nu_cnes || '|' || co_regra || '|' || cmpt_inicial || '|' || cmpt_final l from "
            "tb_proj_saude "
            "order by nu_cnes, co_regra");
        auto c = st.open();
        while (c.next()) v.push_back(c.text("l"));
        return v;
    }
};

}  // namespace

// Any case of the file name is accepted; values are stored exactly as cut (an apostrophe stays one
// apostrophe); the data end at the first line without a CNES.
TEST(CnesAdesao, CarregaAteALinhaSemCnes) {
    Rodada r;
    auto arquivo = r.pasta / "termosadesaocnes.txt";
    // The two extra lines come after the three data lines. The first has blanks where the CNES
    // goes, so reading stops there and the last line is never looked at.
    fixtures::escreveAdesao(arquivo,
                            {{"1000001", "0914", "202001", "202112"},
                             {"1000002", "0915", "201901", "999912"},
                             {"100'003", "0914", "202001", "202112"}},
                            {"       0914202001202112", "1000009091420200120211"});
    auto res = ImportaCnesAdesao(r.banco.db(), r.driver).executa(arquivo);
    EXPECT_TRUE(res.concluida) << testing::PrintToString(r.driver.textos());
    // Three inserted: the apostrophe line goes in as cut, and the blank-CNES line and the line
    // after it do not.
    EXPECT_EQ(res.inseridos, 3);
    EXPECT_EQ(r.linhas(),
              (std::vector<std::string>{"100'003|0914|202001|202112", "1000001|0914|202001|202112",
                                        "1000002|0915|201901|999912"}));
    // The progress maximum the driver last received is 3, the number of lines taken.
    EXPECT_EQ(r.driver.ultimoMaximo, 3);
    ASSERT_EQ(r.driver.mensagens.size(), 1u);
    EXPECT_EQ(r.driver.mensagens[0].texto, "Importação de CNES adesão concluído com sucesso!");
}

TEST(CnesAdesao, OutroArquivoNaoEImportado) {
    // Neither a shorter name, another import's file nor an empty path is accepted. Each gives the
    // same box, which names the expected file.
    for (const char* nome : {"TERMOSADESAO.txt", "CNESVAL.txt", ""}) {
        SCOPED_TRACE(nome);
        Rodada r;
        std::filesystem::path arquivo;
        // The empty name leaves arquivo as an empty path with no file written.
        if (*nome) {
            arquivo = r.pasta / nome;
            fixtures::escreveAdesao(arquivo, {{"1000001", "0914", "202001", "202112"}});
        }
        auto res = ImportaCnesAdesao(r.banco.db(), r.driver).executa(arquivo);
        EXPECT_FALSE(res.concluida);
        ASSERT_EQ(r.driver.mensagens.size(), 1u);
        EXPECT_EQ(r.driver.mensagens[0].texto, "Arquivo não encontrado TERMOSADESAOCNES.txt");
        EXPECT_EQ(r.linhas(), (std::vector<std::string>{"9999999|0914|201001|201012"}));
    }
}

// A line the database refuses ends the run with the database's message; the old rows stay.
TEST(CnesAdesao, LinhaRecusadaMantemATabela) {
    // Row by row, then in blocks as through a server (forced here).
    for (std::size_t porBloco : {0u, 2u}) {
        SCOPED_TRACE(porBloco);
        // Held for this iteration only. A value of 0 keeps row-by-row inserts, and 2 sends the two
        // lines as one block.
        const test::BlocosForcados forcados(porBloco);
        Rodada r;
        // The constraint refuses only the second line's rule 'XXXX'.
        r.banco.db().execute("alter table tb_proj_saude add constraint ck_teste check (co_regra <> 'XXXX')");
        auto arquivo = r.pasta / "TERMOSADESAOCNES.TXT";
        fixtures::escreveAdesao(
            arquivo, {{"1000001", "0914", "202001", "202112"}, {"1000002", "XXXX", "202001", "202112"}});
        auto res = ImportaCnesAdesao(r.banco.db(), r.driver).executa(arquivo);
        EXPECT_FALSE(res.concluida);
        ASSERT_EQ(r.driver.mensagens.size(), 1u);
        EXPECT_EQ(r.driver.mensagens[0].icone, Driver::Icone::Erro);
        // The box carries the database's own error text, which names the constraint.
        EXPECT_NE(r.driver.mensagens[0].texto.find("CK_TESTE"), std::string::npos)
            << r.driver.mensagens[0].texto;
        // Only the old row is left: the first line's insert was undone along with the refused one.
        EXPECT_EQ(r.linhas(), (std::vector<std::string>{"9999999|0914|201001|201012"}));
    }
}
