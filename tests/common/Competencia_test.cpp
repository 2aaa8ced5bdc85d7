// The competência: its written forms, the readings of the fields that carry it, its checks and the
// later-than-today check on the program's clock.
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

// The readings of a "MM/AAAA" field: by the report filters (each part trimmed) and by the checked
// screens (month and year trimmed together, then by position); what "nothing typed" gives.
TEST(Competencia, LeiturasDoCampo) {
    struct Caso {
        const char* texto;
        const char* daMascara;
        const char* doCampo;
    } casos[] = {
        {"03/2012", "201203", "201203"}, {"  /    ", "", ""},         {"", "", ""},
        {" 5/2014", "20145", "01452"},   {"05/14  ", "1405", "1405"}, {"1 /2012", "20121", "20121 "},
        {"__/____", "", "______"},  // a masked edit's own blanks are nothing typed for the filters
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Competencia::daMascara(c.texto).aaaamm(), c.daMascara) << c.texto;
        EXPECT_EQ(Competencia::doCampo(c.texto).aaaamm(), c.doCampo) << c.texto;
    }
    EXPECT_TRUE(Competencia::daMascara("  /    ").vazia());
    EXPECT_FALSE(Competencia::daMascara(" 5/    ").vazia());
}

// The "AAAA/MM" field of the patient-day report: whole year and month, or nothing.
TEST(Competencia, CampoAnoBarraMes) {
    struct Caso {
        const char* texto;
        const char* aaaamm;  // "": refused
    } casos[] = {{"2012/03", "201203"}, {" 2012/03", ""}, {"2012/3 ", ""},
                 {"201 /03", ""},       {"    /  ", ""},  {"2012-03", "201203"}};
    for (const auto& c : casos) {
        const auto lida = Competencia::deAAAABarraMM(c.texto);
        EXPECT_EQ(lida ? lida->aaaamm() : "", c.aaaamm) << c.texto;
    }
    EXPECT_EQ(Competencia::deAAAABarraMM("2012/03")->aaaaBarraMm(), "2012/03");
    EXPECT_EQ(Competencia::deAAAAMM("201203").mmBarraAaaa(), "03/2012");
}

// valida(): a month and year of digits making a possible date; complete() first.
TEST(Competencia, Validade) {
    struct Caso {
        const char* texto;
        bool valida;
    } casos[] = {{"03/2012", true},  {"12/1800", true},  {"13/2012", false},
                 {"00/2012", false}, {"03/1799", false}, {"  /    ", false},
                 {"03/20", false},   {"0a/2012", false}, {"03-2012", true}};
    for (const auto& c : casos) EXPECT_EQ(Competencia::deMMBarraAAAA(c.texto).valida(), c.valida) << c.texto;
}

// aceitavel(): not later than today's month, year not 0000, month not 00; in a short text the
// month is its last two characters.
TEST(Competencia, AceitavelNoMesDeHoje) {
    const Competencia hoje = Competencia::deAAAAMM("201604");
    struct Caso {
        const char* aaaamm;
        bool aceita;
    } casos[] = {{"201604", true}, {"201603", true}, {"201605", false}, {"000005", false}, {"201400", false},
                 {"201413", true}, {"1405", true},   {"00100", false},  {"", true}};
    for (const auto& c : casos)
        EXPECT_EQ(Competencia::deAAAAMM(c.aaaamm).aceitavel(hoje), c.aceita) << c.aaaamm;
}

// The run's competência of "Localizar" and "Executar": complete and acceptable, or nothing.
TEST(Competencia, DaExecucao) {
    defineRelogio([] { return DataHora{2012, 4, 15, 10, 0, 0, 0}; });
    struct Caso {
        const char* texto;
        const char* aaaamm;  // "": refused
    } casos[] = {{"03/2012", "201203"}, {"04/2012", "201204"}, {"05/2012", ""},
                 {"  /    ", ""},       {"3 /2012", ""},       {"00/2012", ""},
                 {"01/0000", ""},       {"12/2011", "201112"}, {"03/201", ""}};
    for (const auto& c : casos) {
        const auto lida = Competencia::daExecucao(c.texto);
        EXPECT_EQ(lida ? lida->aaaamm() : "", c.aaaamm) << c.texto;
    }
    defineRelogio({});
}

}  // namespace
}  // namespace velt
