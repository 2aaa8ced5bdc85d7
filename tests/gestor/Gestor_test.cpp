/*
 * Tests the manager record rules over a test database: validation of the five fields, the guard
 * that checks the stored record, writing and reading the single TB_GESTOR row, upper-casing of
 * CP1252 text, and loading of the state table. The fixture adds three municipalities, one of them
 * the row '000000' with no state. The table-driven test runs every case with messages on and off.
 * It expects the same result both ways, and at most one untitled box with the first failing
 * check's text.
 */
#include "gestor/Gestor.h"

#include <gtest/gtest.h>

#include "common/Cp1252.h"
#include "gestor/TabelaUF.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

namespace velt {
namespace {

using test::ScriptedDriver;
using test::TestDatabase;

class GestorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The '000000' row exists in the table, yet "municipal com 000000" below still fails. So
        // that code is refused for a municipal manager on its own, not merely for being absent
        // from the table.
        for (const char* sql : {
                 "insert into TB_MUNICIPIO (CO_MUNICIPIO, DS_MUNICIPIO, CO_SIGLA_ESTADO) values ('530010', "
                 "'BRASILIA', 'DF')",
                 "insert into TB_MUNICIPIO (CO_MUNICIPIO, DS_MUNICIPIO, CO_SIGLA_ESTADO) values ('355030', "
                 "'SAO PAULO', 'SP')",
                 "insert into TB_MUNICIPIO (CO_MUNICIPIO, DS_MUNICIPIO, CO_SIGLA_ESTADO) values ('000000', "
                 "'NENHUM', '')",
             })
            banco.db().execute(sql);
    }
    TestDatabase banco;
};

// Field order is identificação, estadual, uf, codmunic, dirtrab. Estadual "2" is a municipal
// manager and "1" a state one, and uf "53" is DF, the state of 530010 in the fixture.
Gestor municipal() {
    return Gestor{"SECRETARIA MUNICIPAL", "2", "53", "530010", "/home/gestor/velt"};
}

TEST_F(GestorTest, ValidaGestorParaNaPrimeiraFalhaComSuaMensagem) {
    struct Caso {
        const char* nome;
        Gestor dados;
        const char* mensagem;  // "" when valid
    } casos[] = {
        {"municipal completo", municipal(), ""},
        {"estadual com 000000", {"SES DF", "1", "53", "000000", "/dados"}, ""},
        {"estadual ignora municipio", {"SES DF", "1", "53", "xyz", "/dados"}, ""},
        {"identificacao vazia", {"", "2", "53", "530010", "/d"}, "Identificação do gestor não informada."},
        {"identificacao so digitos",
         {"12345", "2", "53", "530010", "/d"},
         "Identificação do gestor não informada."},
        {"identificacao so brancos",
         {"   ", "2", "53", "530010", "/d"},
         "Identificação do gestor não informada."},
        {"sigla no lugar do codigo", {"SMS", "2", "DF", "530010", "/d"}, "UF inválida."},
        {"UF inexistente", {"SMS", "2", "54", "530010", "/d"}, "UF inválida."},
        {"UF vazia", {"SMS", "1", "", "000000", "/d"}, "UF inválida."},
        {"municipal com 000000", {"SMS", "2", "53", "000000", "/d"}, "Código IBGE do município inválido."},
        {"municipio inexistente", {"SMS", "2", "53", "530011", "/d"}, "Código IBGE do município inválido."},
        {"municipio com branco", {"SMS", "2", "53", " 53001", "/d"}, "Código IBGE do município inválido."},
        {"municipio vazio", {"SMS", "2", "53", "", "/d"}, "Código IBGE do município inválido."},
        {"municipio de outra UF",
         {"SMS", "2", "53", "355030", "/d"},
         "O código do município informado não pertence a UF"},
        {"diretorio vazio", {"SMS", "2", "53", "530010", ""}, "O diretório de trabalho deve ser informado."},
        {"diretorio numerico",
         {"SMS", "2", "53", "530010", "2012"},
         "O diretório de trabalho deve ser informado."},
        // The checks run in order: the first failure is the one reported.
        {"tudo errado", {"", "2", "DF", "", ""}, "Identificação do gestor não informada."},
        {"UF e diretorio errados", {"SMS", "2", "DF", "530010", ""}, "UF inválida."},
    };
    // Each case is run once with messages on and once with them off. The result must not depend on
    // the flag, and with it off no box may appear even for an invalid record.
    for (const auto& c : casos) {
        ScriptedDriver comMensagem, semMensagem;
        bool esperado = std::string(c.mensagem).empty();
        EXPECT_EQ(ValidaGestor(banco.db(), c.dados, true, comMensagem), esperado) << c.nome;
        EXPECT_EQ(ValidaGestor(banco.db(), c.dados, false, semMensagem), esperado) << c.nome;
        EXPECT_TRUE(semMensagem.mensagens.empty()) << c.nome;
        if (esperado) {
            EXPECT_TRUE(comMensagem.mensagens.empty()) << c.nome;
        } else {
            // A failure shows exactly one message, so later failing checks add nothing. The title
            // is empty.
            ASSERT_EQ(comMensagem.mensagens.size(), 1u) << c.nome;
            EXPECT_EQ(comMensagem.mensagens[0].texto, c.mensagem) << c.nome;
            EXPECT_EQ(comMensagem.mensagens[0].titulo, "") << c.nome;
        }
    }
}

// Without any row, and with a stored row whose municipality is not in the table, the guard shows
// the same single text. So the stored row is checked again, not just looked up.
TEST_F(GestorTest, VerificaGestorMostraUmaSoMensagem) {
    const std::string guarda = "Cadastrar ou corrigir dados do gestor (opção \"Gestor\" no Menu Principal).";
    ScriptedDriver vazio;
    EXPECT_FALSE(VerificaGestor(banco.db(), vazio));
    EXPECT_EQ(vazio.textos(), std::vector<std::string>{guarda});

    // A stored row that no longer passes (its municipality left the table).
    banco.db().execute(
        "insert into TB_GESTOR (IDENTIFICACAO, ESTADUAL, UF, CODMUNIC, DIRTRAB) values ('SMS', '2', '53', "
        "'530099', '/d')");
    ScriptedDriver incompleto;
    EXPECT_FALSE(VerificaGestor(banco.db(), incompleto));
    EXPECT_EQ(incompleto.textos(), std::vector<std::string>{guarda});

    // Once the stored row passes, the guard returns true without any box.
    banco.db().execute("update TB_GESTOR set CODMUNIC = '530010'");
    ScriptedDriver completo;
    EXPECT_TRUE(VerificaGestor(banco.db(), completo));
    EXPECT_TRUE(completo.mensagens.empty());
}

// The identificação is stored in upper case, accented letters included (CP1252 text in, CP1252
// text out). A second write replaces the row: the count stays at 1.
TEST_F(GestorTest, AtualizaCriaEDepoisSobrescreveAUnicaLinha) {
    ScriptedDriver d;
    Gestor g = municipal();
    g.identificacao = cp1252::fromUtf8("secretaria de saúde de brasília");
    auto gravado = AtualizaGestor(banco.db(), g, d);
    ASSERT_TRUE(gravado.has_value());
    EXPECT_TRUE(d.mensagens.empty());
    EXPECT_EQ(banco.conta("TB_GESTOR"), 1);
    auto lido = LeGestor(banco.db());
    ASSERT_TRUE(lido.has_value());
    EXPECT_EQ(cp1252::toUtf8(lido->identificacao), "SECRETARIA DE SAÚDE DE BRASÍLIA");
    EXPECT_EQ(lido->estadual, "2");
    EXPECT_EQ(lido->uf, "53");
    EXPECT_EQ(lido->codmunic, "530010");
    EXPECT_EQ(lido->dirtrab, "/home/gestor/velt");

    // Turned into a state manager: whatever municipality was typed is stored as 000000.
    Gestor estadual{"ses df", "1", "53", "530010", "/outra"};
    ASSERT_TRUE(AtualizaGestor(banco.db(), estadual, d).has_value());
    EXPECT_EQ(banco.conta("TB_GESTOR"), 1);
    lido = LeGestor(banco.db());
    EXPECT_EQ(lido->identificacao, "SES DF");
    EXPECT_EQ(lido->estadual, "1");
    EXPECT_EQ(lido->codmunic, "000000");
    EXPECT_EQ(lido->dirtrab, "/outra");
    ScriptedDriver guarda;
    EXPECT_TRUE(VerificaGestor(banco.db(), guarda));
}

// A record that fails validation writes nothing: no row on the first try, and the earlier row kept
// intact after a later failed update.
TEST_F(GestorTest, AtualizaComErroNaoGravaNada) {
    ScriptedDriver d;
    Gestor g = municipal();
    g.uf = "DF";
    EXPECT_FALSE(AtualizaGestor(banco.db(), g, d).has_value());
    EXPECT_EQ(d.textos(), std::vector<std::string>{"UF inválida."});
    EXPECT_EQ(banco.conta("TB_GESTOR"), 0);

    ASSERT_TRUE(AtualizaGestor(banco.db(), municipal(), d).has_value());
    g = municipal();
    g.codmunic = "355030";
    ScriptedDriver d2;
    EXPECT_FALSE(AtualizaGestor(banco.db(), g, d2).has_value());
    EXPECT_EQ(d2.textos(), std::vector<std::string>{"O código do município informado não pertence a UF"});
    EXPECT_EQ(LeGestor(banco.db())->codmunic, "530010");
}

TEST(MaiusculasCp1252, LetrasAcentuadas) {
    // Every accented lower-case letter with a CP1252 capital is upper-cased, ÿšœž included. ÷,
    // digits and ß stay as they are, since ß has no single-character capital in CP1252.
    EXPECT_EQ(cp1252::toUtf8(MaiusculasCp1252(cp1252::fromUtf8("ação à vista, çãõéíóúâêô ÿšœž ÷ 123 ß"))),
              "AÇÃO À VISTA, ÇÃÕÉÍÓÚÂÊÔ ŸŠŒŽ ÷ 123 ß");
}

// The 27 states come ordered by name, each with sigla and IBGE code. A 28th row named "ZONA EXTRA"
// would sort last, so TOCANTINS still being last shows that the extra row is dropped.
TEST(CarregaTabelaUF, VinteESeteEstadosPorNome) {
    TestDatabase banco;
    TabelaUF t = CarregaTabelaUF(banco.db());
    ASSERT_EQ(t.size(), 27u);
    EXPECT_EQ(t.front().Estado, "ACRE");
    EXPECT_EQ(t.front().Sigla, "AC");
    EXPECT_EQ(t.front().Codigo, "12");
    EXPECT_EQ(t.back().Estado, "TOCANTINS");
    for (std::size_t i = 1; i < t.size(); ++i) EXPECT_LE(t[i - 1].Estado, t[i].Estado);
    bool df = false;
    for (const auto& e : t)
        df = df || (e.Sigla == "DF" && e.Codigo == "53" && e.Estado == "DISTRITO FEDERAL");
    EXPECT_TRUE(df);

    banco.db().execute("insert into TB_ESTADO (CO_UF, CO_SIGLA, DS_UF) values ('99', 'ZZ', 'ZONA EXTRA')");
    t = CarregaTabelaUF(banco.db());
    EXPECT_EQ(t.size(), 27u);  // the table has room for the 27 states only
    EXPECT_EQ(t.back().Estado, "TOCANTINS");
}

}  // namespace
}  // namespace velt
