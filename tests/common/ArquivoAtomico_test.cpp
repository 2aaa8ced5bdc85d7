#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/ArquivoAtomico.h"
#include "support/Arquivos.h"
#include "support/TestDatabase.h"

namespace velt {
namespace {

namespace fs = std::filesystem;
using test::escreveArquivo;
using test::leArquivo;
using test::TempDir;

std::size_t quantosNaPasta(const fs::path& pasta) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(pasta), fs::directory_iterator{}));
}

// Until conclui() the target keeps its older contents; destroyed without it, nothing is left but
// the older file; a symlink under the target's name is replaced, never written through.
TEST(ArquivoAtomico, AlvoSoMudaInteiroENuncaAtravesDeLink) {
    TempDir dir;
    escreveArquivo(dir / "alvo.txt", "ANTERIOR");
    {
        ArquivoAtomico a(dir / "alvo.txt", 4);
        a.escreve("um texto maior que o buffer");
        EXPECT_EQ(leArquivo(dir / "alvo.txt"), "ANTERIOR");
        EXPECT_EQ(a.temporario().parent_path(), dir.path());
        EXPECT_EQ(leArquivo(a.temporario()), "um texto maior que o buf");  // flushed by whole buffers
    }
    EXPECT_EQ(leArquivo(dir / "alvo.txt"), "ANTERIOR");
    EXPECT_EQ(quantosNaPasta(dir.path()), 1u);

    escreveArquivo(dir / "fora.txt", "NAO MUDA");
    fs::remove(dir / "alvo.txt");
    fs::create_symlink(dir / "fora.txt", dir / "alvo.txt");
    ArquivoAtomico a(dir / "alvo.txt");
    a.escreve("NOVO");
    a.defineDataModificacao(1000000000);
    a.conclui();
    EXPECT_FALSE(fs::is_symlink(dir / "alvo.txt"));
    EXPECT_EQ(leArquivo(dir / "alvo.txt"), "NOVO");
    EXPECT_EQ(leArquivo(dir / "fora.txt"), "NAO MUDA");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "alvo.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1000000000);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(quantosNaPasta(dir.path()), 2u);
}

// A target that cannot be replaced (a folder holds its name) fails at conclui() with the cause,
// and the temporary file goes.
TEST(ArquivoAtomico, FalhaAoPorNoLugarDizACausaENaoDeixaRestos) {
    TempDir dir;
    fs::create_directories(dir / "alvo" / "dentro");
    ArquivoAtomico a(dir / "alvo");
    a.escreve("dados");
    try {
        a.conclui();
        ADD_FAILURE() << "renamed over a folder";
    } catch (const ErroArquivo& e) {
        EXPECT_EQ(e.codigo(), EISDIR);
        EXPECT_EQ(std::string(e.what()), (dir / "alvo").string() + ": já existe uma pasta com esse nome");
    }
    EXPECT_EQ(quantosNaPasta(dir.path()), 1u);
    EXPECT_THROW(ArquivoAtomico(dir / "nao" / "existe.txt"), ErroArquivo);
}

// A library that writes by path may replace the file it was given (its own scratch file renamed
// over it): the result still ends readable by owner and group only under the target's name.
TEST(CaminhoTemporario, ArquivoDaBibliotecaPostoNoLugarComModoRestrito) {
    TempDir dir;
    {
        CaminhoTemporario t(dir / "planilha.xlsx");
        EXPECT_TRUE(fs::exists(t.caminho()));
        EXPECT_EQ(fs::file_size(t.caminho()), 0u);
    }
    EXPECT_EQ(quantosNaPasta(dir.path()), 0u);

    CaminhoTemporario t(dir / "planilha.xlsx");
    const fs::path rascunho = t.caminho().string() + ".XXXX";
    {
        std::ofstream out(rascunho);
        out << "conteudo da biblioteca";
    }
    fs::permissions(rascunho, fs::perms::all);
    fs::rename(rascunho, t.caminho());
    t.conclui();
    EXPECT_EQ(leArquivo(dir / "planilha.xlsx"), "conteudo da biblioteca");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "planilha.xlsx").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(quantosNaPasta(dir.path()), 1u);
}

}  // namespace
}  // namespace velt

namespace velt {
namespace {

// Folders the program makes are the owner's and the group's only, whatever the umask; folders
// that exist keep their mode.
TEST(CriaPastas, ModoRestritoSobQualquerUmask) {
    test::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    test::Umask umask(0);
    const auto funda = dir / "Secretaria de Saúde" / "Ação Regional" / "202403";
    CriaPastas(funda);
    ASSERT_TRUE(std::filesystem::is_directory(funda));
    for (auto p = funda; p != dir.path(); p = p.parent_path()) EXPECT_EQ(test::modo(p), 0750u) << p;
    EXPECT_EQ(test::modo(dir.path()), 0755u);
    CriaPastas(funda);  // already there: nothing to do
    test::escreveArquivo(dir / "arquivo", "x");
    EXPECT_THROW(CriaPastas(dir / "arquivo" / "sub"), ErroArquivo);
}

// A writer killed before its rename leaves its unfinished file: the next writer of the same
// target removes it, and only it (never another target's, a running writer's, or a look-alike).
TEST(ArquivoAtomico, SobrasDoMesmoAlvoRemovidasPeloProximoEscritor) {
    test::TempDir dir;
    const std::string morto = "99999999", vivo = std::to_string(::getpid());
    const std::vector<std::string> sobras = {"PLANILHA.xlsx.parcial-" + morto + "-aB3dE5gH"};
    const std::vector<std::string> ficam = {
        "PLANILHA.xlsx.parcial-" + vivo + "-aB3dE5gH", "OUTRA.xlsx.parcial-" + morto + "-aB3dE5gH",
        "PLANILHA.xlsx.parcial-" + morto + "-a.b", "PLANILHA.xlsx.parcial-x" + morto + "-aB3dE5gH",
        "PLANILHA.xlsx.parcial"};
    for (const auto& n : sobras) test::escreveArquivo(dir / n, "x");
    for (const auto& n : ficam) test::escreveArquivo(dir / n, "x");
    {
        CaminhoTemporario t(dir / "PLANILHA.xlsx");
        test::escreveArquivo(t.caminho(), "conteúdo");
        t.conclui();
    }
    std::vector<std::string> esperado = ficam;
    esperado.push_back("PLANILHA.xlsx");
    std::sort(esperado.begin(), esperado.end());
    EXPECT_EQ(test::nomesNaPasta(dir.path()), esperado);
}

}  // namespace
}  // namespace velt
