#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/DataHora.h"
#include "common/SenhaZip.h"
#include "data/Database.h"
#include "export/Compactacao.h"
#include "export/DiscoPequeno.h"
#include "export/PlanilhaDoArquivo.h"
#include "export/ZipTransmissao.h"
#include "fixtures/GeradorArmazenado.h"
#include "support/Arquivos.h"
#include "support/Processo.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

extern char** environ;

namespace velt {
namespace {

namespace fs = std::filesystem;
using test::GeradorArmazenado;
using test::leArquivo;
using test::modo;
using test::nomesNaPasta;
using test::ScriptedDriver;
using test::TempDir;
using test::TestDatabase;
using test::Umask;

const char* const kSenha = kSenhaRemessa;

// The transmission archive unshifted and extracted by Info-ZIP: the file it carries.
std::string conteudoDoZip(const fs::path& zip, const fs::path& pasta) {
    std::string bytes = leArquivo(zip);
    for (auto& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) - 32);
    test::escreveArquivo(pasta / "plano.zip", bytes);
    auto x = test::executa({"/usr/bin/unzip", "-qq", "-o", "-P", kSenha, "-d", (pasta / "x").string(),
                            (pasta / "plano.zip").string()},
                           pasta);
    EXPECT_EQ(x.status, 0) << x.err;
    return leArquivo(pasta / "x" / "310620201104.VLT");
}

class GravacaoInteira : public ::testing::Test {
protected:
    TestDatabase t;
    TempDir trab;
    ScriptedDriver d;
    fs::path sus = trab / "VELT02/201104/SUS";
    fs::path vlt = sus / "310620201104.VLT", zip = sus / "310620201104.ZIP";

    void SetUp() override {
        defineRelogio([] { return DataHora{2011, 5, 10, 14, 3, 9}; });
        GeradorArmazenado g(t.db());
        g.gestor("2", "31", "310620", trab.path().string());
    }
    void TearDown() override { defineRelogio({}); }

    ResultadoCompactacao roda(bool planilha = false) {
        Compactacao c(t.db(), d);
        auto r = c.executa(Competencia::deMMBarraAAAA("04/2011"), planilha);
        if (r.backup) r.backup->espera();
        return r;
    }
};

// A run that fails halfway through the file, after the user agreed to overwrite, leaves the
// earlier transmission file and archive exactly as they were and nothing unfinished beside them.
TEST_F(GravacaoInteira, FalhaNoMeioDoArquivoDeixaOAnteriorIntacto) {
    {
        GeradorArmazenado g(t.db());
        g.mes("201104", 40, 5, 3);
    }
    ASSERT_EQ(roda().fim, ResultadoCompactacao::Fim::Concluida);
    const std::string vltAntes = leArquivo(vlt), zipAntes = leArquivo(zip);
    ASSERT_EQ(vltAntes.back(), '\x1a');

    // The third pass reads a table that is gone: the first two have written their lines by then.
    t.db().execute("drop table tb_estagio_remessa_hosp");
    d = ScriptedDriver{};
    d.respostaPadrao = true;
    auto r = roda(true);
    EXPECT_EQ(r.fim, ResultadoCompactacao::Fim::ErroGravacao);
    EXPECT_EQ(r.individualizados + r.consolidados, 45u);
    ASSERT_EQ(d.mensagens.size(), 1u);
    EXPECT_EQ(d.mensagens[0].texto.rfind("Erro ao gerar o arquivo de integração (" + vlt.string() + "): ", 0),
              0u);
    EXPECT_EQ(leArquivo(vlt), vltAntes);
    EXPECT_EQ(leArquivo(zip), zipAntes);
    EXPECT_EQ(nomesNaPasta(sus), (std::vector<std::string>{"310620201104.VLT", "310620201104.ZIP"}));
}

// velt02-cli started in a folder without waiting for it; its output is dropped.
pid_t lancaCli(const std::vector<std::string>& args, const fs::path& pasta) {
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addchdir_np(&acoes, pasta.c_str());
    posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&acoes, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argv{VELT_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> c;
    for (auto& a : argv) c.push_back(a.data());
    c.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, c[0], &acoes, nullptr, c.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&acoes);
    return pid;
}

// A compaction killed with SIGKILL while its transmission file is being written leaves the
// earlier file as it was, never a truncated one under its name; the next run, which keeps an
// existing file when not told to overwrite, zips a complete file.
TEST(GravacaoInteiraCli, CompactacaoMortaNoMeioNuncaDeixaArquivoTruncadoParaOProximo) {
    const std::size_t kLinhas = 8000;  // 3.3 MB: written in pieces of 1 MB
    TestDatabase t;
    TempDir trab, pasta;
    {
        GeradorArmazenado g(t.db());
        g.gestor("2", "31", "310620", trab.path().string());
        g.mes("201104", kLinhas, 0, 0);
    }
    t.escreveVeltIni(pasta.path());
    t.db().detach();
    const fs::path sus = trab / "VELT02/201104/SUS", vlt = sus / "310620201104.VLT";

    auto primeira = test::executaCli({"compactar", "--competencia", "04/2011"}, pasta.path());
    ASSERT_EQ(primeira.status, 0) << primeira.err;
    const std::string inteiro = leArquivo(vlt);
    ASSERT_EQ(inteiro.size(), kLinhas * 418 + 1);

    // Run again, overwriting, and kill it as soon as a transmission file under way is seen
    // partly written (a few tries, should one run outpace the watching).
    bool mortaNoMeio = false;
    for (int tentativa = 0; tentativa < 5 && !mortaNoMeio; ++tentativa) {
        pid_t pid = lancaCli({"compactar", "--competencia", "04/2011", "--sobrepor"}, pasta.path());
        ASSERT_GT(pid, 0);
        int st = 0;
        while (!mortaNoMeio && waitpid(pid, &st, WNOHANG) == 0) {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(sus, ec)) {
                const auto tamanho = fs::file_size(e.path(), ec);
                if (!ec && e.path().filename().string().rfind("310620201104.VLT", 0) == 0 && tamanho > 0 &&
                    tamanho < inteiro.size()) {
                    kill(pid, SIGKILL);
                    mortaNoMeio = true;
                    break;
                }
            }
        }
        if (mortaNoMeio) waitpid(pid, &st, 0);
    }
    ASSERT_TRUE(mortaNoMeio) << "no run was caught while writing its file";
    const std::string depois = leArquivo(vlt);
    EXPECT_TRUE(depois == inteiro) << "the file under the name has " << depois.size() << " bytes of "
                                   << inteiro.size();

    // The user removes the archive to send the month again, and keeps the file.
    fs::remove(sus / "310620201104.ZIP");
    auto seguinte = test::executaCli({"compactar", "--competencia", "04/2011"}, pasta.path());
    ASSERT_EQ(seguinte.status, 0) << seguinte.err;
    TempDir fora;
    const std::string zipado = conteudoDoZip(sus / "310620201104.ZIP", fora.path());
    EXPECT_TRUE(zipado == inteiro) << "the archive holds " << zipado.size() << " bytes of " << inteiro.size();
}

// Every file of the compaction that carries patient data is readable by owner and group only,
// whatever the umask: the transmission file, its archive and both workbooks.
TEST_F(GravacaoInteira, ArquivosComDadosDePacienteSoParaDonoEGrupo) {
    {
        GeradorArmazenado g(t.db());
        g.mes("201104", 4, 2, 1);
    }
    for (mode_t m : {mode_t(0), mode_t(022), mode_t(077)}) {
        Umask u(m);
        d = ScriptedDriver{};
        d.respostaPadrao = true;
        auto r = roda(true);
        ASSERT_TRUE(r.zipado && r.planilhaSalva) << ::testing::PrintToString(d.textos());
        EXPECT_EQ(modo(vlt), 0640u) << "umask " << m;
        EXPECT_EQ(modo(zip), 0640u) << "umask " << m;
        EXPECT_EQ(modo(sus / "310620201104.xlsx"), 0640u) << "umask " << m;
        fs::remove(sus / "310620201104.xlsx");
        ASSERT_TRUE(GeraPlanilhaDoArquivo(vlt.string(), d).gerada);
        EXPECT_EQ(modo(sus / "310620201104.xlsx"), 0640u) << "umask " << m;
        EXPECT_EQ(nomesNaPasta(sus),
                  (std::vector<std::string>{"310620201104.VLT", "310620201104.ZIP", "310620201104.xlsx"}));
    }
}

// On a full disk the archive cannot be written: the older archive of that name stays, and
// neither the zip library's scratch file nor ours is left behind; the byte shift that cannot
// write its scratch file says so and leaves no scratch file either.
TEST(GravacaoInteiraDisco, ZipEmDiscoCheioNaoDeixaRestos) {
    TempDir dir;
    const auto cheio = dir / "cheio";
    test::DiscoPequeno disco(cheio, "64k");
    if (!disco.montado()) GTEST_SKIP() << "no private mount namespace here: " << disco.motivo();

    std::string aleatorio(1 << 20, '\0');
    unsigned x = 12345;
    for (auto& c : aleatorio) c = static_cast<char>((x = x * 1103515245 + 12345) >> 16);
    test::escreveArquivo(dir / "310620201104.VLT", aleatorio);
    test::escreveArquivo(cheio / "310620201104.ZIP", "ARQUIVO ANTERIOR");

    const std::string erro = CompactaArquivoTransmissao(cheio / "310620201104.ZIP", dir / "310620201104.VLT",
                                                        "310620201104.VLT", kSenha);
    EXPECT_FALSE(erro.empty());
    EXPECT_EQ(leArquivo(cheio / "310620201104.ZIP"), "ARQUIVO ANTERIOR");
    EXPECT_EQ(nomesNaPasta(cheio), std::vector<std::string>{"310620201104.ZIP"});

    // The same when the archive is compressed while its file is written.
    {
        ZipTransmissaoEmFluxo z(cheio / "310620201104.ZIP", "310620201104.VLT", kSenha, std::time(nullptr));
        z.escreve(aleatorio);
        const std::string erroFluxo = z.conclui();
        EXPECT_NE(erroFluxo.find("espaço"), std::string::npos) << erroFluxo;
    }
    EXPECT_EQ(leArquivo(cheio / "310620201104.ZIP"), "ARQUIVO ANTERIOR");
    EXPECT_EQ(nomesNaPasta(cheio), std::vector<std::string>{"310620201104.ZIP"});

    // An archive of 40 KB on a disk with room for less than that again.
    test::escreveArquivo(cheio / "310620201104.ZIP", aleatorio.substr(0, 40 * 1024));
    ScriptedDriver d;
    DeslocaBytesZip(cheio / "310620201104.ZIP", d);
    EXPECT_EQ(d.textos(),
              std::vector<std::string>{"Falha na compactação do arquivo - reexecutar a operação"});
    EXPECT_TRUE(fs::is_empty(cheio));
}

}  // namespace
}  // namespace velt
