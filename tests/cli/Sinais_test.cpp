#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "import/ImportaFixture.h"
#include "support/Processo.h"

namespace velt::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

namespace {

// A program started in a folder (posix_spawn: the test holds a database attachment, which
// forbids fork).
pid_t inicia(const std::string& programa, const std::vector<std::string>& args, const fs::path& pasta) {
    std::vector<std::string> argv{programa};
    argv.insert(argv.end(), args.begin(), args.end());
    return lanca(argv, pasta);
}

// Whether the process has the file open (it is attached to the database).
bool abriu(pid_t pid, const fs::path& arquivo) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code ec2;
        if (fs::read_symlink(fd.path(), ec2) == arquivo) return true;
    }
    return false;
}

// Waits up to `prazo` for the process to end: its exit status, -signal when killed by one, or
// nullopt when it is still running (it is then killed, so no process outlives the test).
std::optional<int> esperaAte(pid_t pid, std::chrono::milliseconds prazo) {
    const auto fim = Relogio::now() + prazo;
    int st = 0;
    while (Relogio::now() < fim) {
        if (waitpid(pid, &st, WNOHANG) == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
        std::this_thread::sleep_for(20ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
    return std::nullopt;
}

const std::time_t kGeracao = DataLocal(2012, 4, 2, 8, 30, 0);

const char* nomeSinal(int s) {
    return s == SIGTERM ? "SIGTERM" : s == SIGINT ? "SIGINT" : "SIGHUP";
}

}  // namespace

class SinaisTeste : public ImportaTeste, public ::testing::WithParamInterface<int> {
protected:
    fs::path pasta() const { return trab_.path() / "proc"; }
    std::string erros() const { return leArquivo(pasta() / "erros.txt"); }
    void preparaPasta() {
        fs::create_directories(pasta());
        banco_.escreveVeltIni(pasta());
    }
};

// A long import stopped by the signal: the command line ends within 5 s with status 1 and says why;
// the database opens at once and holds whole batches only, fewer than the run was given.
TEST_P(SinaisTeste, CliInterrompeImportacaoDesfazendoARemessaEmCurso) {
    defineRelogio({});
    const int sinal = GetParam();
    SCOPED_TRACE(nomeSinal(sinal));
    const int kEstabelecimentos = 6;
    const std::size_t kRegistros = 6000;
    const auto cnes = CadastraEstabelecimentos(db(), kEstabelecimentos);
    std::vector<std::string> args = {"importar", "--competencia", kTexto};
    for (const auto& c : cnes)
        args.push_back(zipa(RemessaSintetica(c, kCmpt, kRegistros), kGeracao).string());
    preparaPasta();
    db().detach();

    const pid_t pid = inicia(VELT_CLI_PATH, args, pasta());
    ASSERT_GT(pid, 0);
    // Into the run: the first batch file has been checked and is being stored.
    const auto limite = Relogio::now() + 60s;
    while (Relogio::now() < limite && erros().find(cnes[0] + kCmpt) == std::string::npos)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(kill(pid, sinal), 0);
    const auto enviado = Relogio::now();
    const auto status = esperaAte(pid, 10s);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - enviado).count();
    ASSERT_TRUE(status.has_value()) << "still running 10 s after the signal\n" << erros();
    EXPECT_LE(ms, 5000);
    EXPECT_EQ(*status, 1) << erros();
    EXPECT_NE(erros().find(std::string("Execução interrompida pelo sinal ") + nomeSinal(sinal)),
              std::string::npos)
        << erros();

    // Opened at once by this process; every stored batch whole, and not all of them stored.
    const long long remessas = conta("tb_estagio_remessa");
    EXPECT_EQ(conta("tb_estagio_remessa", "nu_status <> '1'"), 0);
    EXPECT_LT(remessas, kEstabelecimentos);
    EXPECT_EQ(conta("tb_internacao"), remessas * static_cast<long long>(kRegistros - kRegistros / 20));
    EXPECT_EQ(conta("tb_remessa_estatistica"), remessas);
    // The log holds a row for each batch stored and none for the one the signal undid.
    EXPECT_EQ(conta("tb_historico_operacao"), remessas);
    EXPECT_EQ(
        conta("tb_historico_operacao", "no_operacao = 'importacao-remessa' and tp_desfecho = 'concluida'"),
        remessas);
}

// The program, idle on its main window, ends within 5 s and lets go of the database.
TEST_P(SinaisTeste, ProgramaTerminaELiberaOBanco) {
    const int sinal = GetParam();
    SCOPED_TRACE(nomeSinal(sinal));
    preparaPasta();
    db().detach();
    const pid_t pid = inicia(VELT_APP_PATH, {}, pasta());
    ASSERT_GT(pid, 0);
    const auto limite = Relogio::now() + 60s;
    while (Relogio::now() < limite && !abriu(pid, banco_.arquivo())) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(abriu(pid, banco_.arquivo())) << erros();
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(kill(pid, sinal), 0);
    const auto enviado = Relogio::now();
    const auto status = esperaAte(pid, 10s);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - enviado).count();
    ASSERT_TRUE(status.has_value()) << "still running 10 s after the signal\n" << erros();
    EXPECT_LE(ms, 5000);
    EXPECT_EQ(*status, 0) << erros();
    EXPECT_EQ(conta("tb_estado"), 27);
}

INSTANTIATE_TEST_SUITE_P(Sinais, SinaisTeste, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& i) { return std::string(nomeSinal(i.param)); });

}  // namespace velt::test
