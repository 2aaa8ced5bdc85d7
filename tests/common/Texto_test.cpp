// The shared field and text routines: cutting by position, trimming, fitting to a width, and the
// server's order of texts checked against the server itself.
#include "common/Texto.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TestDatabase.h"

namespace velt {
namespace {

TEST(Texto, CortaPorPosicao) {
    struct Caso {
        const char* linha;
        std::size_t inicio, largura;
        const char* esperado;
    } casos[] = {
        {"abcdef", 1, 3, "abc"}, {"abcdef", 4, 3, "def"}, {"abcdef", 5, 3, "ef"},  // shorter at the end
        {"abcdef", 6, 1, "f"},   {"abcdef", 7, 1, ""},    {"abcdef", 0, 3, ""},    // before position 1
        {"", 1, 1, ""},          {"abc", 2, 0, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(corta(c.linha, c.inicio, c.largura), c.esperado) << c.linha << " " << c.inicio;
}

TEST(Texto, AparaSoBrancos) {
    struct Caso {
        const char* texto;
        const char* ambos;
        const char* direita;
        bool brancos;
    } casos[] = {
        {"", "", "", true},
        {"   ", "", "", true},
        {" a b ", "a b", " a b", false},
        {"a", "a", "a", false},
        {"\ta\t", "\ta\t", "\ta\t", false},  // only blanks are trimmed
        {"x\r ", "x\r", "x\r", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(apara(c.texto), c.ambos);
        EXPECT_EQ(aparaDireita(c.texto), c.direita);
        EXPECT_EQ(soBrancos(c.texto), c.brancos);
    }
}

TEST(Texto, AjustaPreencheOuCorta) {
    EXPECT_EQ(ajusta("ab", 4), "ab  ");
    EXPECT_EQ(ajusta("abcdef", 4), "abcd");
    EXPECT_EQ(ajusta(" ab", 3), " ab");
    EXPECT_EQ(ajusta("", 2), "  ");
    EXPECT_EQ(ajusta("abc", 0), "");
}

TEST(Texto, DataInvertidaComPedacosCurtos) {
    EXPECT_EQ(dataInvertida("01032012"), "20120301");
    EXPECT_EQ(dataInvertida("0103"), "0301");
    EXPECT_EQ(dataInvertida("010320"), "200301");
    EXPECT_EQ(dataInvertida(""), "");
}

// The in-memory look-ups and storage decide what the server would: every pair is asked of the
// engine too, in the connection's character set.
TEST(Texto, ComparaTextoComoOServidor) {
    test::TestDatabase banco;
    auto st = banco.db().prepare(
        "select case when cast(:a as varchar(20) character set win1252) < "
        "cast(:b as varchar(20) character set win1252) then -1 "
        "when cast(:a as varchar(20) character set win1252) = "
        "cast(:b as varchar(20) character set win1252) then 0 else 1 end as r from rdb$database");
    const std::pair<std::string, std::string> pares[] = {
        {"abc", "abc  "},
        {"ab", "abc"},
        {"b", "abc"},
        {"ab ", "ab\xe7"},
        {"", "   "},
        {"a\x01", "a"},
        {"a\xff", "a"},
        {"201203", "201203"},
        {"20120", "201203"},
        {"201212", "201301"},
        {"A", "a"},
        {"\xe9", "e"},
        {" a", "a"},
        {"a b", "a  b"},
        // Bytes below the blank: trailing blanks are dropped before comparing, not padded.
        {"a ", "a\x01"},
        {"a\t", "a"},
        {"a \x01", "a!"},
        {"a  \x01", "a \x02"},
    };
    for (const auto& [a, b] : pares) {
        SCOPED_TRACE(a + "|" + b);
        st.bind("a", a).bind("b", b);
        auto c = st.open();
        ASSERT_TRUE(c.next());
        const int servidor = static_cast<int>(c.integer("R"));
        EXPECT_EQ(comparaTexto(a, b), servidor);
        EXPECT_EQ(comparaTexto(b, a), -servidor);
        // Equality as the server answers it is equality without trailing blanks.
        EXPECT_EQ(servidor == 0, aparaDireita(a) == aparaDireita(b));
    }
}

}  // namespace
}  // namespace velt
