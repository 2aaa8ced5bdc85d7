// The one line reader of the program and the line counter that must agree with it.
#include "common/Linhas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestDatabase.h"

namespace velt {
namespace {

using test::escreveArquivo;
using test::TempDir;
using V = std::vector<std::string>;

// Writes the text to a fresh temporary file, reads every line with LeitorLinhas, and checks that
// ContaLinhas on the same file gives the count just read, so each reader case also tests the
// counter.
V leTudo(const std::string& conteudo) {
    TempDir dir;
    escreveArquivo(dir / "a.txt", conteudo);
    LeitorLinhas leitor(dir / "a.txt");
    V v;
    std::string_view l;
    while (leitor.proxima(l)) v.emplace_back(l);
    // The counter counts exactly what the reader reads.
    EXPECT_EQ(ContaLinhas(dir / "a.txt"), static_cast<std::int64_t>(v.size())) << conteudo;
    return v;
}

// CR, LF and CR LF each end a line, and CR LF counts only once. A final end adds no empty line,
// while a text that is only an end gives one empty line.
TEST(LeitorLinhas, FinsDeLinha) {
    const struct Caso {
        const char* nome;
        std::string conteudo;
        V linhas;
    } casos[] = {
        {"empty file", "", {}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF alone", "a\nb\n", {"a", "b"}},
        {"last line without an end", "a\r\nb", {"a", "b"}},
        {"empty and Ctrl-Z lines", "a\r\n\r\n\x1a\r\n", {"a", "", "\x1a"}},
        {"CR alone", "a\rb\r", {"a", "b"}},
        {"CR alone, last line without an end", "a\rb", {"a", "b"}},
        {"CR alone in a CR LF file", "a\rb\r\n", {"a", "b"}},
        {"two CRs are an empty line", "a\r\rb", {"a", "", "b"}},
        {"CR then CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"LF then CR", "a\n\rb", {"a", "", "b"}},
        {"a lone CR", "\r", {""}},
        {"a lone LF", "\n", {""}},
        {"blanks are kept", " a \r\n  \r\n", {" a ", "  "}},
    };
    for (const auto& c : casos) EXPECT_EQ(leTudo(c.conteudo), c.linhas) << c.nome;
}

TEST(LeitorLinhas, LinhasQueAtravessamOBuffer) {
    // Lines longer than the reader's buffer and many lines across buffer boundaries come out whole.
    std::string grande(3u << 20, 'x');
    // 3u << 20 is 3,145,728 x's, one line far longer than any single read. With "ini" first and
    // 20000 numbered lines after it, the file has 20002 lines, the last being number 19999.
    std::string conteudo = "ini\r\n" + grande + "\r\n";
    for (int i = 0; i < 20000; ++i) conteudo += std::to_string(i) + std::string(380, '.') + "\r\n";
    const auto v = leTudo(conteudo);
    ASSERT_EQ(v.size(), 20002u);
    EXPECT_EQ(v[1], grande);
    EXPECT_EQ(v[20001], "19999" + std::string(380, '.'));
}

TEST(LeitorLinhas, CrLfPartidoEntreDuasLeituras) {
    // The first read of the file ends between the CR and the LF of a line end: one line end.
    for (std::size_t antes : {std::size_t(1u << 20) - 1, std::size_t(1u << 20) - 2, std::size_t(1u << 20)}) {
        SCOPED_TRACE(antes);
        const std::string primeira(antes, 'x');
        const auto v = leTudo(primeira + "\r\nb\r\nc");
        EXPECT_EQ(v, (V{primeira, "b", "c"}));
    }
}

TEST(LeitorLinhas, ArquivoSoComCR) {
    // A batch written with CR line ends only, long enough to need several reads.
    std::string conteudo;
    // Each line is its number, 385 blanks and a lone CR, so the file passes 11 MB. The final CR
    // ends the last line and adds none, hence exactly 30000.
    for (int i = 0; i < 30000; ++i) conteudo += std::to_string(i) + std::string(385, ' ') + "\r";
    const auto v = leTudo(conteudo);
    ASSERT_EQ(v.size(), 30000u);
    EXPECT_EQ(v[0], "0" + std::string(385, ' '));
    EXPECT_EQ(v[29999], "29999" + std::string(385, ' '));
}

TEST(LeitorLinhas, ArquivoInexistente) {
    TempDir dir;
    // A missing file is an error for the reader, thrown by its constructor, but the counter just
    // answers 0.
    EXPECT_THROW(LeitorLinhas(dir / "nao.txt"), std::runtime_error);
    EXPECT_EQ(ContaLinhas(dir / "nao.txt"), 0);
}

TEST(LeitorLinhas, LinhaComoTexto) {
    TempDir dir;
    escreveArquivo(dir / "a.txt", "um\r\ndois");
    LeitorLinhas leitor(dir / "a.txt");
    // The string starts with other text to show that proxima replaces its content rather than
    // appending to it. At the end, proxima returns false.
    std::string linha = "resto";
    ASSERT_TRUE(leitor.proxima(linha));
    EXPECT_EQ(linha, "um");
    ASSERT_TRUE(leitor.proxima(linha));
    EXPECT_EQ(linha, "dois");
    EXPECT_FALSE(leitor.proxima(linha));
}

TEST(ContaLinhas, ContaAUltimaLinhaSemQuebra) {
    TempDir d;
    EXPECT_EQ(ContaLinhas(d / "nao-existe.txt"), 0);
    struct Caso {
        const char* conteudo;
        long linhas;
    } casos[] = {{"", 0},           {"a", 1},    {"a\n", 1},   {"a\r\nb", 2},
                 {"a\r\nb\r\n", 2}, {"\n\n", 2}, {"\n\nx", 3}, {"a\rb\r", 2}};
    for (const auto& c : casos) {
        test::escreveArquivo(d / "f.txt", c.conteudo);
        EXPECT_EQ(ContaLinhas(d / "f.txt"), c.linhas) << c.conteudo;
    }
    std::string grande;
    for (int i = 0; i < 200000; ++i) grande += "linha " + std::to_string(i) + "\r\n";
    // 200000 CR LF lines and a last "fim" without an end make 200001.
    test::escreveArquivo(d / "g.txt", grande + "fim");
    EXPECT_EQ(ContaLinhas(d / "g.txt"), 200001);
}

}  // namespace
}  // namespace velt
