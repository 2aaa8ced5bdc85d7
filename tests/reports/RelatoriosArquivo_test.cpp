// The error and notification reports: every header field on every page, the record number once
// per run, the repeated identification line at a page break, the competência of a notification
// file, and a large file laid out without being held in memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>

#include "common/Cp1252.h"
#include "common/DataHora.h"
#include "import/ArquivoErros.h"
#include "reports/ArquivosRelatorio.h"
#include "reports/PdfTexto.h"
#include "reports/pdf/RelatoriosArquivo.h"
#include "support/TestDatabase.h"

namespace velt::test {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder in dir_ and a fixed clock, so the printed date and the
// read-back files depend on nothing outside the test.
class RelatoriosArquivo : public ::testing::Test {
protected:
    void SetUp() override {
        garanteQt();
        // Every page header is compared with "data : 15/04/2012" literally, which holds only while
        // this clock is set; TearDown passes an empty function so later tests see the real clock
        // again.
        defineRelogio([] { return DataHora{2012, 4, 15, 14, 30, 5, 0}; });
    }
    void TearDown() override { defineRelogio({}); }

    // Maps a record number to the patient name written for it, zero padded to four digits: 7 gives
    // "PACIENTE 0007". Tests rebuild it from the number read back to prove a heading belongs to
    // its own record.
    static std::string nome(int registro) {
        char b[32];
        std::snprintf(b, sizeof b, "PACIENTE %04d", registro);
        return b;
    }
    // An error file written by the import's own writer: `registros` records, each with its
    // heading and `mensagens` messages, after one file message without number.
    fs::path arquivoErros(int registros, int mensagens) {
        {
            // The writer lives in an inner block and its output is closed before the block ends,
            // so the whole file is on disk before its path is handed to a reader.
            ArquivoErros e(dir_.path(), "1234567201203");
            e.mensagemArquivo(cp1252::fromUtf8(
                "           O arquivo contém registros de atendimento consolidado duplicados."));
            // Record numbers run from 2 to registros + 1: with registros 1 only record 2 is
            // written, which ErrosQuatroLinhasDeUmRegistro expects as "2 PACIENTE 0002 01032012".
            for (int r = 2; r < registros + 2; ++r) {
                std::string nomePac = nome(r);
                // The name is padded to 60 columns so the heading has a fixed width; compacta
                // later folds the padding into one blank.
                nomePac.resize(60, ' ');
                e.preparaCabecalho(NumeroLinha(r) + " " + nomePac + " 01032012");
                for (int m = 1; m <= mensagens; ++m)
                    e.mensagem(r, " MENSAGEM " + std::to_string(r) + "-" + std::to_string(m));
            }
            e.saida().fecha();
        }
        // Built from the same folder and key given to the writer, so the path names the file just
        // written.
        return NomeArquivoErros(dir_.path(), "1234567201203");
    }
    // Saves under dir_ and returns the path for paginasPdf or paginaInfo; the default "r.pdf" is
    // the name the first test passes to paginaInfo.
    fs::path pdf(const render::RelatorioBandas& r, const std::string& nome = "r.pdf") {
        const fs::path p = dir_ / nome;
        r.salvaPdf(QString::fromStdString(p.string()));
        return p;
    }
    // Each line is compacted and blank ones dropped, so comparisons see words in order and not the
    // layout's spacing.
    static std::vector<std::string> naoVazias(const std::string& pagina) {
        std::vector<std::string> v;
        for (const auto& l : linhasDe(pagina))
            if (!compacta(l).empty()) v.push_back(compacta(l));
        return v;
    }
    // A substring match on any line, so a header field is found whatever other text pdftotext puts
    // on the same line.
    static bool tem(const std::vector<std::string>& linhas, const std::string& texto) {
        for (const auto& l : linhas)
            if (l.find(texto) != std::string::npos) return true;
        return false;
    }

    TempDir dir_;
    // Given in CP-1252 like the file contents; the tests look for it in the UTF-8 text that
    // pdftotext gives back.
    const std::string identificacao = cp1252::fromUtf8("SECRETARIA MUNICIPAL DE SAÚDE DE TESTE");
};

TEST_F(RelatoriosArquivo, ErrosCabecalhosNumeroUmaVezEQuebraDePagina) {
    // 60 records of 4 messages fill at least four Letter pages, so some page must begin inside a
    // record.
    const fs::path arq = arquivoErros(60, 4);
    const auto r = relatorios::RelatorioErros(arq, identificacao);
    const auto paginas = paginasPdf(pdf(r));
    ASSERT_GE(paginas.size(), 4u);
    EXPECT_NE(paginaInfo(dir_ / "r.pdf").find("(letter)"), std::string::npos);  // Letter

    const std::regex cabecalhoRegistro("(\\d+) (PACIENTE \\d{4}) 01032012");
    const std::regex mensagem("MENSAGEM (\\d+)-(\\d+)");
    int quebrasDentroDeRegistro = 0;
    std::map<std::string, int> vezesDoCabecalho;
    for (std::size_t p = 0; p < paginas.size(); ++p) {
        SCOPED_TRACE("página " + std::to_string(p + 1));
        const auto l = naoVazias(paginas[p]);
        EXPECT_TRUE(tem(l, "Relatório de Erros"));
        EXPECT_TRUE(tem(l, "SUS - Sistema Único de Saúde"));
        EXPECT_TRUE(tem(l, "SECRETARIA MUNICIPAL DE SAÚDE DE TESTE"));
        EXPECT_TRUE(tem(l, "página : " + std::to_string(p + 1)));
        EXPECT_TRUE(tem(l, "data : 15/04/2012"));
        EXPECT_TRUE(tem(l, "1.0.5.0 - VELT02 - Veltaria"));
        EXPECT_TRUE(tem(l, "Arquivo : E1234567201203.txt"));
        EXPECT_TRUE(tem(l, "Registro CNES Data do Atendimento"));
        // The body begins after the "Mensagem de Erro" heading; the assert demands at least two
        // lines after it, a record heading and one message.
        std::size_t corpo = 0;
        while (corpo < l.size() && l[corpo] != "Mensagem de Erro") ++corpo;
        ASSERT_LT(corpo + 2, l.size());
        ++corpo;
        std::smatch m;
        // Only the first page carries the file message, which has no record number and so stands
        // before the first heading.
        if (p == 0) {
            EXPECT_EQ(l[corpo], "O arquivo contém registros de atendimento consolidado duplicados.");
            ++corpo;
        }
        // Every page's body begins with a record's number and identification line.
        ASSERT_TRUE(std::regex_match(l[corpo], m, cabecalhoRegistro)) << l[corpo];
        std::string registro = m[1];
        // A record begun on an earlier page: its line stands again above its continuation.
        if (vezesDoCabecalho.count(registro)) ++quebrasDentroDeRegistro;
        EXPECT_EQ(m[2], nome(std::stoi(registro)));
        std::smatch seguinte;
        ASSERT_TRUE(std::regex_match(l[corpo + 1], seguinte, mensagem)) << l[corpo + 1];
        EXPECT_EQ(seguinte[1], registro);
        // The number stands on the record's first line only; its messages follow without it.
        for (std::size_t i = corpo; i < l.size() && !tem({l[i]}, "página"); ++i) {
            if (std::regex_match(l[i], m, cabecalhoRegistro)) {
                registro = m[1];
                // Counts every heading printed over all pages, keyed by the number as read.
                ++vezesDoCabecalho[registro];
            } else if (std::regex_match(l[i], m, mensagem)) {
                EXPECT_EQ(m[1], registro);
            }
        }
    }
    EXPECT_GT(quebrasDentroDeRegistro, 0) << "no page began inside a record: the case is not exercised";
    // All 60 records appear; each may stand at most twice, once where it starts and once after a
    // break, and the repeats must add up to the breaks seen, so no heading is repeated anywhere
    // but at a page top.
    ASSERT_EQ(vezesDoCabecalho.size(), 60u);
    int repetidos = 0;
    for (const auto& [reg, vezes] : vezesDoCabecalho) {
        EXPECT_LE(vezes, 2) << reg;
        repetidos += vezes - 1;
    }
    EXPECT_EQ(repetidos, quebrasDentroDeRegistro);
}

TEST_F(RelatoriosArquivo, ErrosQuatroLinhasDeUmRegistro) {
    const fs::path arq = arquivoErros(1, 3);
    const auto l = naoVazias(paginasPdf(pdf(relatorios::RelatorioErros(arq, identificacao))).at(0));
    std::vector<std::string> corpo;
    bool dentro = false;
    for (const auto& s : l) {
        if (dentro) corpo.push_back(s);
        if (s == "Mensagem de Erro") dentro = true;
    }
    // Five lines: the file message, then one heading and its three messages, the number shown
    // once.
    ASSERT_EQ(corpo.size(), 5u);
    EXPECT_EQ(corpo[1], "2 PACIENTE 0002 01032012");
    EXPECT_EQ(corpo[2], "MENSAGEM 2-1");
    EXPECT_EQ(corpo[3], "MENSAGEM 2-2");
    EXPECT_EQ(corpo[4], "MENSAGEM 2-3");
}

// Text after the ten-column number is cut to 96 columns (120 X's come back as 96); a line with the
// same number as the one before is a continuation with a blank five-column number, while the
// sequence keeps its first number and text. The last line ends in "\n" alone and is still read.
TEST(LeitorErros, CortaPosicoesEMarcaSequencias) {
    TempDir dir;
    const std::string longo(120, 'X');
    escreveArquivo(dir / "E.txt",
                   "         7 NOME\r\n         7 MSG A\r\n         7" + longo + "\r\n         8 OUTRO\n");
    LeitorErros leitor(dir / "E.txt");
    ASSERT_TRUE(leitor.abre());
    struct Esperado {
        const char* registro;
        std::string texto;
        bool continuacao;
    };
    const Esperado esperados[] = {{"         7", " NOME", false},
                                  {"     ", " MSG A", true},
                                  {"     ", std::string(96, 'X'), true},
                                  {"         8", " OUTRO", false}};
    LinhaErro l;
    for (const auto& e : esperados) {
        ASSERT_TRUE(leitor.proxima(l));
        EXPECT_EQ(l.registro, e.registro);
        EXPECT_EQ(l.texto, e.texto);
        EXPECT_EQ(l.continuacao, e.continuacao);
        if (e.continuacao) {
            EXPECT_EQ(leitor.registroDaSequencia(), "         7");
            EXPECT_EQ(leitor.textoDaSequencia(), " NOME");
        }
    }
    EXPECT_FALSE(leitor.proxima(l));
    // Reading again starts over, the first line taking its number again.
    ASSERT_TRUE(leitor.abre());
    ASSERT_TRUE(leitor.proxima(l));
    EXPECT_EQ(l.registro, "         7");
}

TEST_F(RelatoriosArquivo, AgravoCamposECompetenciaDoNome) {
    std::string linha = "1234567201205.VLT 1234567 PR0000000001 ";
    std::string nomePac = "JOSE DAS COUVES";
    nomePac.resize(60, ' ');
    linha += nomePac + " 02052012 A90-DENGUE CLASSICO";
    const fs::path arq = dir_ / "Agr1234567201205.txt";
    std::string conteudo;
    for (int i = 0; i < 70; ++i) conteudo += linha + "\r\n";
    escreveArquivo(arq, conteudo);

    // The fields are cut by fixed position: cid takes five characters, "A90-D", and agravo the
    // rest, so the split falls inside the word and both halves are checked as they stand.
    const auto c = CortaLinhaAgravo(linha);
    EXPECT_EQ(c.cnes, "1234567");
    EXPECT_EQ(c.prontuario, "PR0000000001");
    EXPECT_EQ(c.nome, nomePac);
    EXPECT_EQ(c.internacao, "02052012");
    EXPECT_EQ(c.cid, "A90-D");
    EXPECT_EQ(c.agravo, "ENGUE CLASSICO");
    // The competência comes from the file name, not the lines: "Agr1234567201205.txt" gives
    // "05/2012".
    EXPECT_EQ(CompetenciaArquivoAgravo(arq).mmBarraAaaa(), "05/2012");

    // 70 lines fill at least two A4 pages; every line yields one detail line and one line with the
    // agravo text, hence both counts of 70.
    const fs::path saida = pdf(relatorios::RelatorioAgravo(arq, identificacao));
    EXPECT_NE(paginaInfo(saida).find("(A4)"), std::string::npos);  // A4
    const auto paginas = paginasPdf(saida);
    ASSERT_GE(paginas.size(), 2u);
    int detalhes = 0, textos = 0;
    for (std::size_t p = 0; p < paginas.size(); ++p) {
        SCOPED_TRACE("página " + std::to_string(p + 1));
        const auto l = naoVazias(paginas[p]);
        EXPECT_TRUE(tem(l, "Relatório de Notificação de Agravo")) << paginas[p];
        EXPECT_TRUE(tem(l, "SECRETARIA MUNICIPAL DE SAÚDE DE TESTE"));
        EXPECT_TRUE(tem(l, "página : " + std::to_string(p + 1)));
        EXPECT_TRUE(tem(l, "data : 15/04/2012"));
        EXPECT_TRUE(tem(l, "Competência : 05/2012"));
        EXPECT_TRUE(tem(l, "Arquivo :Agr1234567201205.txt"));
        EXPECT_TRUE(tem(l, "1.0.5.0 - VELT02 - Veltaria"));
        EXPECT_TRUE(tem(l, "CNES CID Nome Paciente Dt Internação Prontuário"));
        for (const auto& s : l) detalhes += s == "1234567 A90-D JOSE DAS COUVES 02052012 PR0000000001";
        for (const auto& s : l) textos += s == "ENGUE CLASSICO";
    }
    EXPECT_EQ(detalhes, 70);
    EXPECT_EQ(textos, 70);
}

// An empty file gives zero pages, so neither report produces a page.
TEST_F(RelatoriosArquivo, ArquivoSemLinhasNaoImprimeNada) {
    escreveArquivo(dir_ / "E1234567201203.txt", "");
    EXPECT_EQ(relatorios::RelatorioErros(dir_ / "E1234567201203.txt", identificacao).paginas(), 0);
    escreveArquivo(dir_ / "Agr1234567201203.txt", "");
    EXPECT_EQ(relatorios::RelatorioAgravo(dir_ / "Agr1234567201203.txt", identificacao).paginas(), 0);
}

// Returns the number after the first /proc/self/status line starting with campo, in kB (std::stol
// skips the leading blanks), or -1 when no line matches.
long kbStatus(const char* campo) {
    std::ifstream in("/proc/self/status");
    for (std::string l; std::getline(in, l);)
        if (l.rfind(campo, 0) == 0) return std::stol(l.substr(std::strlen(campo)));
    return -1;
}

// A large error file is laid out page by page: the process's peak memory grows by far less than
// the file's size (a generous bound: what grows is the writer's fonts and caches, not the lines).
TEST_F(RelatoriosArquivo, ArquivoGrandeNaoFicaNaMemoria) {
    const fs::path arq = dir_ / "E9999999201203.txt";
    {
        std::ofstream out(arq, std::ios::binary);
        std::string nomePac(60, 'N');
        // 60000 records, each a heading and three messages, make a file over 20 MB, as asserted
        // below.
        for (int r = 1; r <= 60000; ++r) {
            const std::string n = NumeroLinha(r);
            out << n << ' ' << nomePac << " 01032012\r\n";
            for (int m = 0; m < 3; ++m)
                out << n
                    << " O campo informado nao confere com a tabela de referencia do sistema: 0123456789\r\n";
        }
    }
    const auto tamanhoKb = long(fs::file_size(arq) / 1024);
    ASSERT_GT(tamanhoKb, 20 * 1024);
    const auto r = relatorios::RelatorioErros(arq, identificacao);
    r.paginas();  // warms the fonts and caches up
    {
        std::ofstream zera("/proc/self/clear_refs");
        zera << "5";  // resets the peak to the current size
    }
    // Read after the peak was reset, so pico - antes is only what the save added.
    const long antes = kbStatus("VmRSS:");
    const fs::path saida = pdf(r, "grande.pdf");
    const long pico = kbStatus("VmHWM:");
    EXPECT_GT(fs::file_size(saida), 1000u);
    std::printf("error report of a %ld kB file: peak memory grew %ld kB\n", tamanhoKb, pico - antes);
    // The bound is half the file's size: keeping the lines in memory would pass it, while fonts
    // and caches were already loaded by paginas().
    EXPECT_LT(pico - antes, tamanhoKb / 2)
        << "peak grew " << (pico - antes) << " kB for a file of " << tamanhoKb << " kB";
}

}  // namespace
}  // namespace velt::test
