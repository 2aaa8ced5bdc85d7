/*
 * Checks the shared text, number and file routines against hand-picked cases and, for the
 * check-digit rules, against thousands of numbers built by rules written again inside the tests.
 * The random inputs come from std::mt19937 with fixed seeds, so every run sees the same numbers
 * and a failure can be replayed. ASSERT inside those loops stops at the first bad number and
 * prints it. The date test fixes the program's clock with defineRelogio and clears it again, and
 * the file tests work inside a TempDir.
 */
#include "common/Validacao.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "support/TestDatabase.h"

namespace velt {
namespace {

namespace fs = std::filesystem;
using test::escreveArquivo;
using test::TempDir;

// Draws each of the n digits from the caller's generator, so consecutive calls continue one seeded
// sequence.
std::string digitosAleatorios(std::mt19937& g, int n) {
    std::uniform_int_distribution<int> d(0, 9);
    std::string s;
    for (int i = 0; i < n; ++i) s += char('0' + d(g));
    return s;
}

// The codes the cases expect: 0 empty; 1 blanks and at most a sign, no digit; 2 leading blanks
// then only zeros; 3 zeros with an optional sign and no blank; 4 leading blanks then digits not
// all zero; 5 a plain or signed number with no blank that fits in 64 bits; 6 anything else, such
// as a trailing or inner blank, another character or 9223372036854775808.
TEST(TipoConteudo, ClassificaCadaTipoDeTexto) {
    struct Caso {
        const char* texto;
        int tipo;
    } casos[] = {
        {"", 0},
        {"   ", 1},
        {"+", 1},
        {"-", 1},
        {"  -", 1},
        {"0", 3},
        {"000", 3},
        {"+0", 3},
        {"-0", 3},
        {" 0", 2},
        {"  00", 2},
        {" 7", 4},
        {"   123", 4},
        {"07", 5},
        {"7", 5},
        {"-3", 5},
        {"+12", 5},
        {"7 ", 6},
        {" 7 ", 6},
        {"1 2", 6},
        {"- 5", 6},
        {"12a", 6},
        {"A", 6},
        {"\t1", 6},
        {"1.5", 6},
        {"--1", 6},
        {"0x10", 6},
        {"$10", 6},
        {"1-", 6},
        {"9223372036854775807", 5},
        {"-9223372036854775808", 5},
        {"9223372036854775808", 6},
        {"123456789012345678901234", 6},
        {"700000000000005", 5},
        {"000000", 3},
    };
    for (const auto& c : casos) EXPECT_EQ(TipoConteudo(c.texto), c.tipo) << "[" << c.texto << "]";
}

TEST(LeInteiro, InformaValorEPosicaoDaFalha) {
    auto r = LeInteiro("  -42");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.valor, -42);
    r = LeInteiro("12a4");
    EXPECT_FALSE(r.ok);
    // posicaoFalha counts from 1: the 'a' of "12a4" is the third character, and an all-blank text
    // fails one past its end, 2 + 1 = 3.
    EXPECT_EQ(r.posicaoFalha, 3u);
    r = LeInteiro("  ");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.posicaoFalha, 3u);
    EXPECT_EQ(ComoInteiro("007"), 7);
    EXPECT_FALSE(ComoInteiro("7 ").has_value());
}

// Both bounds of std::int64_t are read, and one step past either fails. A single sign must stand
// right before the digits, with blanks only before the sign, and no exponent or hexadecimal form
// is taken.
TEST(ComoInteiro, MesmaLeituraQueLeInteiro) {
    struct Caso {
        const char* texto;
        std::optional<std::int64_t> valor;
    } casos[] = {
        {"0", 0},
        {"  -42", -42},
        {"+7", 7},
        {" +007", 7},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"+-5", std::nullopt},
        {"-+5", std::nullopt},
        {"--5", std::nullopt},
        {"- 5", std::nullopt},
        {"5 ", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"1e3", std::nullopt},
        {"0x1A", std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(ComoInteiro(c.texto), c.valor) << c.texto;
    // Random texts of blanks, signs and digits: both readings answer alike.
    std::mt19937 g(7);
    const std::string alfabeto = " +-0123456789a";
    // Lengths up to 22 pass the 19 digits of the largest 64-bit value, so overflow is reached. The
    // letter 'a' brings texts that fail in the middle.
    std::uniform_int_distribution<std::size_t> letra(0, alfabeto.size() - 1), tamanho(0, 22);
    for (int i = 0; i < 20000; ++i) {
        std::string s;
        for (std::size_t n = tamanho(g); n > 0; --n) s += alfabeto[letra(g)];
        const auto lido = LeInteiro(s);
        const auto valor = ComoInteiro(s);
        ASSERT_EQ(valor.has_value(), lido.ok) << s;
        if (valor) ASSERT_EQ(*valor, lido.valor) << s;
    }
}

// DDMMAAAA is read by position. Only a day outside 1..31, a month outside 1..12, a year before
// 1800 and a February day above 29 are refused, so 29/02/2013 and 31/04/2012 pass. A blank is
// taken as the first character of the day or month but not as the second, and fewer than eight
// characters fail.
TEST(ValidaData, SoConfereLimitesEFevereiro) {
    struct Caso {
        const char* texto;
        bool valida;
    } casos[] = {
        {"29022013", true},  {"30022012", false}, {"31042012", true},  {"01011799", false},
        {"01011800", true},  {"0101201A", false}, {"00012012", false}, {"32012012", false},
        {"01002012", false}, {"01132012", false}, {"31122099", true},  {"29022012", true},
        {"", false},         {"0101", false},     {"010120", false},   {"01019999", true},
        {" 1012012", true},  {"1 012012", false}, {"-1012012", false}, {"01 12012", true},
    };
    for (const auto& c : casos) EXPECT_EQ(ValidaData(c.texto), c.valida) << "[" << c.texto << "]";
}

// MM/AAAA is read by position: the six-character "3/2012" fails while " 3/2012" passes. Months 00
// and 13, years before 1800 and a letter in the year are refused.
TEST(ValidaCompetencia, MesEAnoComoDataDoDia11) {
    struct Caso {
        const char* texto;
        bool valida;
    } casos[] = {
        {"03/2012", true},  {"13/2012", false}, {"00/2012", false}, {"12/1800", true},
        {"12/1799", false}, {"  /    ", false}, {"", false},        {"03/20A2", false},
        {"3/2012", false},  {" 3/2012", true},  {"02/2013", true},  {"01/9999", true},
    };
    for (const auto& c : casos) EXPECT_EQ(ValidaCompetencia(c.texto), c.valida) << "[" << c.texto << "]";
}

// Only 15 digits with no blank pass. A number starting with 7 must have a sum of digits times
// weights 15 down to 1 that is a multiple of 11. Starts 1, 2 and 3 follow the definitive rule
// built in cnsDefinitivoEsperado.
TEST(ValidaCNS, RegrasProvisoriaEDefinitiva) {
    struct Caso {
        const char* texto;
        bool valido;
    } casos[] = {
        {"700000000000005", true},  // provisional: weighted sum 110
        {"123456789010000", true},  // definitive, remainder 0
        {"700000000000006", false},
        {"123456789010001", false},
        {" 70000000000005", false},
        {"70000000000005 ", false},
        {"7000000 0000005", false},
        {"70000000000005", false},
        {"12345678901000", false},
        {"1234567890100000", false},
        {"", false},
        {"12345678901000A", false},
        {"800000000000004", false},
        {"900000000000004", false},
        // 3..: definitive rule, the three middle digits must be 000 or 001
        {"300000000000003", false},
        {"300000000000018", true},
    };
    for (const auto& c : casos) EXPECT_EQ(ValidaCNS(c.texto), c.valido) << "[" << c.texto << "]";
}

// The card number rule as published for definitive numbers, written independently.
std::string cnsDefinitivoEsperado(const std::string& pis) {
    int soma = 0;
    // The 11-digit base is weighted 15 down to 5, and dv is 11 minus the remainder, or 0 when the
    // remainder is 0. For 12345678901 the sum is 440 with remainder 0, giving 123456789010000.
    for (int i = 0; i < 11; ++i) soma += (pis[i] - '0') * (15 - i);
    int resto = soma % 11;
    int dv = resto == 0 ? 0 : 11 - resto;
    // A remainder of 1 would need the digit 10, so the middle digits become 001, whose 1 at weight
    // 2 adds 2 to the sum. The remainder is then always 3 and dv always 8: for 30000000000, 45
    // leaves 1 and 47 leaves 3, giving 300000000000018.
    if (dv == 10) {
        soma += 2;
        dv = 11 - soma % 11;
        return pis + "001" + std::to_string(dv);
    }
    return pis + "000" + std::to_string(dv);
}

TEST(ValidaCNS, ConfereMilharesDeNumerosGerados) {
    std::mt19937 g(20121);
    int validosProvisorios = 0, validos001 = 0;
    for (int n = 0; n < 5000; ++n) {
        // Definitive numbers: the generated one is valid, the same with another digit is not.
        std::string pis = std::to_string(1 + n % 2) + digitosAleatorios(g, 10);
        std::string cns = cnsDefinitivoEsperado(pis);
        if (cns.substr(11, 3) == "001") ++validos001;
        ASSERT_TRUE(ValidaCNS(cns)) << cns;
        std::string errado = cns;
        // Adding 1 + n % 9, between 1 and 9, modulo 10 always yields a different last digit, so
        // the altered number must be refused.
        errado[14] = char('0' + (errado[14] - '0' + 1 + n % 9) % 10);
        ASSERT_FALSE(ValidaCNS(errado)) << errado;

        // Provisional numbers: valid exactly when the weighted sum 15..1 is a multiple of 11.
        std::string prov = std::to_string(7 + n % 3) + digitosAleatorios(g, 14);
        int soma = 0;
        for (int i = 0; i < 15; ++i) soma += (prov[i] - '0') * (15 - i);
        if (soma % 11 == 0) ++validosProvisorios;
        ASSERT_EQ(ValidaCNS(prov), soma % 11 == 0) << prov;
    }
    // About one base in eleven lands in the 001 branch, and about one provisional number in eleven
    // is valid: some 450 of 5000 each. These floors show that both paths were really tested.
    EXPECT_GT(validos001, 100);
    EXPECT_GT(validosProvisorios, 100);
}

TEST(ValidaCNPJ, CasosEMilharesGerados) {
    // For 11222333000181, the first twelve digits weighted 5,4,3,2,9,8,7,6,5,4,3,2 sum to 102,
    // remainder 3, so the digit is 8. With that 8 appended and weights 6,5,4,3,2,9,8,7,6,5,4,3,2,
    // the sum is 120, remainder 10, so the digit is 1.
    EXPECT_TRUE(ValidaCNPJ("11222333000181"));
    EXPECT_FALSE(ValidaCNPJ("11222333000182"));
    EXPECT_FALSE(ValidaCNPJ("11222333000171"));
    EXPECT_FALSE(ValidaCNPJ(""));
    EXPECT_FALSE(ValidaCNPJ("1122233300018"));
    EXPECT_TRUE(ValidaCNPJ("00000000000000"));  // the rule is only the check digits

    // Company tax number digits computed the usual way, independently.
    auto digito = [](const std::string& base, const int* pesos) {
        int soma = 0;
        for (std::size_t i = 0; i < base.size(); ++i) soma += (base[i] - '0') * pesos[i];
        int r = soma % 11;
        return char(r < 2 ? '0' : '0' + 11 - r);
    };
    const int p1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    const int p2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    std::mt19937 g(14);
    for (int n = 0; n < 5000; ++n) {
        std::string cnpj = digitosAleatorios(g, 12);
        cnpj += digito(cnpj, p1);
        cnpj += digito(cnpj, p2);
        ASSERT_TRUE(ValidaCNPJ(cnpj)) << cnpj;
        // Both check positions are altered in turn, and each change must be refused.
        for (int pos : {12, 13}) {
            std::string errado = cnpj;
            errado[pos] = char('0' + (errado[pos] - '0' + 1 + n % 9) % 10);
            ASSERT_FALSE(ValidaCNPJ(errado)) << errado;
        }
    }
}

TEST(ValidaCNES, CasosEMilharesGerados) {
    struct Caso {
        const char* texto;
        bool valido;
    } casos[] = {
        {"2000016", true},  {"1234560", true},  {"1234561", true},   {"1234562", false},
        {"0000000", false}, {"2000017", false}, {"", false},         {"200001", false},
        {"20A0016", false}, {" 200001", false}, {"2000016 ", false},
    };
    // Weights 7 down to 2 run from the first digit to the sixth: 200001 gives 2 × 7 + 1 × 2 = 16,
    // remainder 5, digit 6. 123456 sums to 77, remainder 0, so both 1234560 and 1234561 pass.
    // 0000000 fits the rule but is refused.
    for (const auto& c : casos) EXPECT_EQ(ValidaCNES(c.texto), c.valido) << "[" << c.texto << "]";

    // Establishment code rule written independently: weights 7..2, remainder 0 takes 0 or 1.
    std::mt19937 g(7);
    int comResto0 = 0;
    for (int n = 0; n < 3000; ++n) {
        std::string base = digitosAleatorios(g, 6);
        int soma = 0;
        for (int i = 5; i >= 0; --i) soma += (base[i] - '0') * (7 - i);
        int r = soma % 11;
        if (r == 0) ++comResto0;
        for (char v = '0'; v <= '9'; ++v) {
            std::string cnes = base + v;
            // All ten possible last digits are tried for each base, so exactly the accepted ones
            // must pass and every other one must fail.
            bool esperado = !(base == "000000" && v == '0') && (r == 0   ? (v == '0' || v == '1')
                                                                : r == 1 ? v == '0'
                                                                         : v - '0' == 11 - r);
            ASSERT_EQ(ValidaCNES(cnes), esperado) << cnes;
        }
    }
    EXPECT_GT(comResto0, 50);
}

TEST(DigitoModulo11, PermiteXComoNoISBN) {
    // A 10-digit book number's check character is this modulo-11 digit with weights 10..2 and X.
    EXPECT_EQ(DigitoModulo11("030640615", 9, "a98765432", true), "0306406152");
    // The weights are written as characters, with 'a' for 10 and 'b' for 11, as the cases show.
    // For 080442957 the sum is 199, remainder 1, so the check would be 10: X when allowed,
    // otherwise 0.
    EXPECT_EQ(DigitoModulo11("080442957", 9, "a98765432", true), "080442957X");
    EXPECT_EQ(DigitoModulo11("080442957", 9, "a98765432", false), "0804429570");
    EXPECT_EQ(DigitoModulo11("1", 1, "b", false), "10");  // 11 mod 11 = 0
    std::mt19937 g(10);
    int comX = 0;
    for (int n = 0; n < 4000; ++n) {
        std::string base = digitosAleatorios(g, 9);
        std::string isbn = DigitoModulo11(base, 9, "a98765432", true);
        ASSERT_EQ(isbn.size(), 10u);
        int soma = 0;
        // All ten characters, the check at weight 1 and X counted as 10, must sum to a multiple of
        // 11.
        for (int i = 0; i < 10; ++i) soma += (isbn[i] == 'X' ? 10 : isbn[i] - '0') * (10 - i);
        ASSERT_EQ(soma % 11, 0) << isbn;
        if (isbn[9] == 'X') ++comX;
        EXPECT_TRUE(ConfereDigito(isbn, 10, "a98765432", true));
    }
    EXPECT_GT(comX, 100);
}

TEST(ConfereDigito, TextoCurtoNaoTemDigito) {
    EXPECT_FALSE(ConfereDigito("", 14, "6543298765432", false));
    // The length argument is the full length, with the check character last, and a text one short
    // is refused. Checking the 13-character prefix with the first twelve weights confirms the
    // first CNPJ check digit alone.
    EXPECT_FALSE(ConfereDigito("1122233300018", 14, "6543298765432", false));
    EXPECT_TRUE(ConfereDigito("11222333000181", 14, "6543298765432", false));
    EXPECT_TRUE(ConfereDigito("1122233300018", 13, "543298765432", false));
}

TEST(SoDigitos, Casos) {
    EXPECT_TRUE(SoDigitos(""));
    EXPECT_TRUE(SoDigitos("0123456789"));
    EXPECT_FALSE(SoDigitos("12 3"));
    EXPECT_FALSE(SoDigitos("-1"));
    EXPECT_FALSE(SoDigitos("\xB9"));  // superscript one
}

TEST(CompletaTexto, AparaEPreencheSemCortar) {
    EXPECT_EQ(CompletaEsquerda("12", 5, '0'), "00012");
    EXPECT_EQ(CompletaDireita(" AB ", 4, ' '), "AB  ");
    // Blanks are trimmed from both ends first, then the text is padded to the width. A longer text
    // is returned whole, never cut, and inner blanks stay.
    EXPECT_EQ(CompletaEsquerda("  123456  ", 3, '0'), "123456");
    EXPECT_EQ(CompletaDireita("ABCDEF", 3, ' '), "ABCDEF");
    EXPECT_EQ(CompletaEsquerda("", 3, '0'), "000");
    EXPECT_EQ(CompletaDireita("   ", 2, '*'), "**");
    EXPECT_EQ(CompletaEsquerda("A B", 5, '.'), "..A B");
}

TEST(CompletaData, CadaTamanho) {
    struct Caso {
        const char* entrada;
        const char* saida;
    } casos[] = {
        {"5/3/2012", "05/03/2012"},
        {"5/03/2012", "05/03/2012"},
        {"05/3/2012", "05/03/2012"},
        {"05/03/2012", "05/03/2012"},
        {"", ""},
        {"5/3/12", ""},
        {"05/03/20121", ""},
    };
    // A day or month of one character gets a leading zero. A two-digit year or an eleven-character
    // text gives an empty result.
    for (const auto& c : casos) EXPECT_EQ(CompletaData(c.entrada), c.saida) << c.entrada;
}

TEST(TextoLimpo, TrocaAspasERetiraPontuacao) {
    // Double quote, single quote, colon and backquote each become one blank, so the length is
    // kept.
    EXPECT_EQ(TrocaAspas("HOSP \"SAO\" D'ALVA: `X`"), "HOSP  SAO  D ALVA   X ");
    EXPECT_EQ(RetiraPontuacao("11.222.333/0001-81"), "11222333000181");
    EXPECT_EQ(RetiraPontuacao(" a'b,c/d.e-f "), "abcdef");
    EXPECT_EQ(RetiraPontuacao("x;y"), "x;y");
}

TEST(NomeSemExtensao, NomeEntreSeparadorEExtensao) {
    struct Caso {
        const char* caminho;
        const char* nome;
    } casos[] = {
        {"C:\\W\\1234567201203.VLT", "1234567201203"},
        {"ARQUIVO.ZIP", "ARQUIVO"},
        {"/home/gestor/VELT02/201203/1234567201203.VLT", "1234567201203"},
        {"C:\\pasta/sub\\nome.txt", "nome"},
        {"/a\\b/c.zip", "c"},
        {"ABCD", ""},
        {"ABC", ""},
        {"", ""},
        {"C:\\W\\.VLT", ""},
        {"C:\\W\\X.VLT", "X"},
        {"C:\\W.X\\ARQ", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(NomeSemExtensao(c.caminho), c.nome) << c.caminho;
}

TEST(ApagaArquivos, ApagaSoArquivosQueCasamComAMascara) {
    TempDir d;
    for (const char* n : {"A.VLT", "b.vlt", "c.txt", "1234567201203.VLT", "x.VLTX"})
        escreveArquivo(d / n, "x");
    fs::create_directories(d / "pasta.VLT");
    escreveArquivo(d / "pasta.VLT" / "dentro.VLT", "x");
    escreveArquivo(d / "somente-leitura.VLT", "x");
    fs::permissions(d / "somente-leitura.VLT", fs::perms::owner_read);

    // The mask matches regardless of case, and its extension must match whole. Folders and the
    // files inside them are left, and the read-only file is deleted too.
    ApagaArquivos((d.path() / "*.VLT").string());
    EXPECT_FALSE(fs::exists(d / "A.VLT"));
    EXPECT_FALSE(fs::exists(d / "b.vlt"));
    EXPECT_FALSE(fs::exists(d / "1234567201203.VLT"));
    EXPECT_FALSE(fs::exists(d / "somente-leitura.VLT"));
    EXPECT_TRUE(fs::exists(d / "c.txt"));
    EXPECT_TRUE(fs::exists(d / "x.VLTX"));
    EXPECT_TRUE(fs::exists(d / "pasta.VLT" / "dentro.VLT"));

    escreveArquivo(d / "sem-extensao", "x");
    ApagaArquivos((d.path() / "?.txt").string());
    EXPECT_FALSE(fs::exists(d / "c.txt"));
    // *.* also matches a name with no dot, and ? matched exactly one character above.
    ApagaArquivos((d.path() / "*.*").string());
    EXPECT_FALSE(fs::exists(d / "sem-extensao"));
    EXPECT_FALSE(fs::exists(d / "x.VLTX"));
    EXPECT_TRUE(fs::is_directory(d / "pasta.VLT"));

    ApagaArquivos((d.path() / "nao-existe" / "*.*").string());  // a missing folder is no failure
}

TEST(LeDataAtual, VemDoRelogioDoPrograma) {
    defineRelogio([] { return DataHora{2012, 3, 5, 10, 20, 30}; });
    DataAtual d = LeDataAtual();
    // The clock is cleared right after the single read, before the checks, so the fixed date does
    // not reach other tests.
    defineRelogio({});
    EXPECT_EQ(d.TextoHoje, "05/03/2012");
    EXPECT_EQ(d.AnoAtual, "2012");
    EXPECT_EQ(d.MesAtual, "03");
    EXPECT_EQ(d.DataHoje.dia, 5);
}

}  // namespace
}  // namespace velt
