// The competência: its three written forms and the later-than-today check on the program's clock.
#include "common/Competencia.h"

#include <gtest/gtest.h>

#include "common/DataHora.h"

namespace velt {
namespace {

TEST(Competencia, FormasEscritas) {
    struct Caso {
        const char* texto;
        Competencia (*de)(std::string_view);
        const char* aaaamm;
    } casos[] = {
        {"03/2012", Competencia::deMMBarraAAAA, "201203"},  {"12/1999", Competencia::deMMBarraAAAA, "199912"},
        {"03/2012x", Competencia::deMMBarraAAAA, "201203"},  // what follows the year is not read
        {"03/20", Competencia::deMMBarraAAAA, "2003"},       // short texts give short pieces
        {"  /    ", Competencia::deMMBarraAAAA, "      "},  {"", Competencia::deMMBarraAAAA, ""},
        {"032012", Competencia::deMMAAAA, "201203"},        {"0320", Competencia::deMMAAAA, "2003"},
        {"201203", Competencia::deAAAAMM, "201203"},
    };
    for (const auto& c : casos) EXPECT_EQ(c.de(c.texto).aaaamm(), c.aaaamm) << c.texto;

    EXPECT_EQ(Competencia::deAAAAMM("201203").mmaaaa(), "032012");
    EXPECT_EQ(Competencia::deMMAAAA("112011").mmaaaa(), "112011");
    EXPECT_EQ(Competencia::deAAAAMM("2012").mmaaaa(), "2012");
}

TEST(Competencia, OrdemDosMeses) {
    EXPECT_LT(Competencia::deAAAAMM("201112"), Competencia::deAAAAMM("201201"));
    EXPECT_EQ(Competencia::deMMBarraAAAA("03/2012"), Competencia::deMMAAAA("032012"));
    EXPECT_GT(Competencia::deMMBarraAAAA("01/2013"), Competencia::deMMBarraAAAA("12/2012"));
}

TEST(Competencia, PosteriorAoMesDoRelogio) {
    defineRelogio([] { return DataHora{2012, 3, 31, 23, 59, 59}; });
    EXPECT_EQ(Competencia::atual().aaaamm(), "201203");
    EXPECT_FALSE(Competencia::deAAAAMM("201203").posteriorAAtual());
    EXPECT_FALSE(Competencia::deAAAAMM("201112").posteriorAAtual());
    EXPECT_TRUE(Competencia::deAAAAMM("201204").posteriorAAtual());
    EXPECT_TRUE(Competencia::deMMBarraAAAA("01/2013").posteriorAAtual());
    defineRelogio({});
}

}  // namespace
}  // namespace velt
