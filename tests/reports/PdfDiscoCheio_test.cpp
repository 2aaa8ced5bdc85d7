// Report PDFs on a full disk: the file is written whole or not at all, the failure says why in
// Portuguese and the command ends with status 1; nothing half written is left for a reader.
#include <gtest/gtest.h>

#include <cstdio>

#include "export/DiscoPequeno.h"
#include "render/RelatorioBandas.h"
#include "reports/MovimentoFixture.h"
#include "reports/PdfTexto.h"
#include "support/Processo.h"

namespace velt::test {
namespace {

namespace fs = std::filesystem;

// Fills the file system of `pasta` and frees `livres` bytes again (the filler stays).
void enche(const fs::path& pasta, std::uintmax_t livres) {
    const fs::path f = pasta / "enchimento";
    std::FILE* out = std::fopen(f.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    const std::string bloco(4096, 'x');
    while (std::fwrite(bloco.data(), 1, bloco.size(), out) == bloco.size()) {
    }
    std::fclose(out);
    const auto n = fs::file_size(f);
    fs::resize_file(f, n > livres ? n - livres : 0);
}

std::vector<std::string> nomes(const fs::path& pasta) {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(pasta))
        if (e.path().filename() != "enchimento") v.push_back(e.path().filename().string());
    return v;
}

// A report of some pages, larger than the room left.
render::RelatorioBandas relatorioDePaginas() {
    render::RelatorioBandas r;
    r.titulo = "Teste";
    r.cabecalhoPagina.altura = 10;
    r.cabecalhoPagina.texto(0, 0, 190, 8, "Relatório de teste", 12, true);
    for (int i = 0; i < 300; ++i) {
        render::Banda b;
        b.altura = 6;
        r.detalhe(b.texto(0, 0, 190, 5, QString("Linha %1 com acentuação: ação, saúde").arg(i)));
    }
    return r;
}

TEST(PdfDiscoCheio, SalvaPdfFalhaComACausaENaoDeixaArquivo) {
    garanteQt();
    TempDir dir;
    const fs::path cheio = dir / "cheio";
    DiscoPequeno disco(cheio, "128k");
    if (!disco.montado()) GTEST_SKIP() << "no private mount namespace here: " << disco.motivo();
    const auto r = relatorioDePaginas();
    // Where there is room the same report is whole and readable.
    r.salvaPdf(QString::fromStdString((dir / "inteiro.pdf").string()));
    EXPECT_GT(fs::file_size(dir / "inteiro.pdf"), 8 * 1024u);
    EXPECT_EQ(paginasPdf(dir / "inteiro.pdf").size(), std::size_t(r.paginas()));

    enche(cheio, 4 * 1024);
    try {
        r.salvaPdf(QString::fromStdString((cheio / "r.pdf").string()));
        ADD_FAILURE() << "a PDF that did not fit was reported saved";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Não foi possível gravar o relatório " + (cheio / "r.pdf").string() +
                                             ": não há espaço livre no disco");
    }
    EXPECT_TRUE(nomes(cheio).empty()) << ::testing::PrintToString(nomes(cheio));
}

class PdfDiscoCheioCli : public MovimentoTeste {};

// relatorio erros, agravo and totais --pdf into a full folder: status 1, the cause said, no file.
TEST_F(PdfDiscoCheioCli, RelatoriosDaLinhaDeComando) {
    TempDir dir;
    const fs::path cheio = dir / "cheio";
    DiscoPequeno disco(cheio, "128k");
    if (!disco.montado()) GTEST_SKIP() << "no private mount namespace here: " << disco.motivo();
    importaMovimento();
    banco_.escreveVeltIni(trab_.path());
    db().detach();
    std::string erros, agravo;
    for (int i = 1; i <= 200; ++i) {
        char l[128];
        std::snprintf(l, sizeof l, "%10d MARIA DA SILVA%46s 01032012\r\n%10d CNS inválido\r\n", i, "", i);
        erros += l;
        std::snprintf(l, sizeof l, "2000016201203.VLT 2000016 PR%010d MARIA%55s 01032012 A90 -DENGUE\r\n", i,
                      "");
        agravo += l;
    }
    escreveArquivo(dir / "E2000016201203.txt", erros);
    escreveArquivo(dir / "Agr2000016201203.txt", agravo);
    enche(cheio, 4 * 1024);

    struct Caso {
        std::vector<std::string> args;
        std::string pdf;
    };
    const Caso casos[] = {
        {{"relatorio", "erros", "--arquivo", (dir / "E2000016201203.txt").string(), "--pdf",
          (cheio / "erros.pdf").string()},
         (cheio / "erros.pdf").string()},
        {{"relatorio", "agravo", "--arquivo", (dir / "Agr2000016201203.txt").string(), "--pdf",
          (cheio / "agravo.pdf").string()},
         (cheio / "agravo.pdf").string()},
        {{"relatorio", "totais", "--competencia", "03/2012", "--pdf", (cheio / "totais.pdf").string()},
         (cheio / "totais.pdf").string()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.args[1]);
        const SaidaProcesso s = executaCli(c.args, trab_.path());
        EXPECT_EQ(s.status, 1) << s.err;
        EXPECT_NE(
            s.err.find("Não foi possível gravar o relatório " + c.pdf + ": não há espaço livre no disco"),
            std::string::npos)
            << s.err;
        EXPECT_TRUE(nomes(cheio).empty()) << ::testing::PrintToString(nomes(cheio));
    }
}

}  // namespace
}  // namespace velt::test
