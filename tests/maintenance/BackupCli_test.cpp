#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "data/Database.h"
#include "support/Arquivos.h"
#include "support/Processo.h"
#include "support/TestDatabase.h"

namespace velt {
namespace {

namespace fs = std::filesystem;
using test::executaCli;
using test::TempDir;
using test::TestDatabase;

TEST(BackupCli, BackupERestauracaoPelaLinhaDeComando) {
    TestDatabase t;
    t.db().execute("insert into tb_cnes values ('1234567')");
    TempDir pasta, destino;
    t.escreveVeltIni(pasta.path());
    t.db().detach();

    auto b = executaCli({"backup", "--pasta", destino.path().string()}, pasta.path());
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_NE(b.err.find("Backup Efetuado com Sucesso"), std::string::npos);
    EXPECT_NE(b.out.find("gbak:"), std::string::npos) << b.out;  // the service's progress lines
    ASSERT_TRUE(fs::exists(destino / "Backup.gbk"));

    fs::path novo = destino / "NOVO.FDB";
    auto r = executaCli(
        {"restaurar", "--backup", (destino / "Backup.gbk").string(), "--banco", novo.string()}, pasta.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Restauração Efetuada com Sucesso"), std::string::npos);
    auto db = Database::attach(test::embedded(novo));
    auto c = db->prepare("select co_cnes from tb_cnes").open();
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.text("co_cnes"), "1234567");
}

TEST(BackupCli, FalhasEUsoIncorreto) {
    TestDatabase t;
    TempDir pasta;
    t.escreveVeltIni(pasta.path());
    t.db().detach();
    auto r = executaCli(
        {"restaurar", "--backup", (pasta / "nada.gbk").string(), "--banco", (pasta / "X.FDB").string()},
        pasta.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.empty());
    EXPECT_EQ(executaCli({"backup"}, pasta.path()).status, 2);
    EXPECT_EQ(executaCli({"restaurar", "--backup", "x.gbk"}, pasta.path()).status, 2);
}

// A backup cut short restored over the live database from the command line: exit status 1, the
// failure said, the live database untouched.
TEST(BackupCli, RestauracaoDeBackupTruncadoFalhaEPreservaOBanco) {
    TestDatabase t;
    t.db().execute("insert into tb_cnes values ('1234567')");
    TempDir pasta, destino;
    t.escreveVeltIni(pasta.path());
    t.db().detach();
    auto b = executaCli({"backup", "--pasta", destino.path().string()}, pasta.path());
    ASSERT_EQ(b.status, 0) << b.err;
    const std::string bom = test::leArquivo(destino / "Backup.gbk");
    test::escreveArquivo(destino / "truncado.gbk", bom.substr(0, bom.size() * 2 / 3));

    auto r = executaCli(
        {"restaurar", "--backup", (destino / "truncado.gbk").string(), "--banco", t.arquivo().string()},
        pasta.path());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("A restauração falhou e o banco de dados não foi alterado."), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("Restauração Efetuada com Sucesso"), std::string::npos) << r.err;
    EXPECT_EQ(t.conta("TB_CNES"), 1);
    EXPECT_EQ(t.conta("TB_ESTADO"), 27);
}

// The embedded engine opens a database file for one process at a time: a second program is
// told in Portuguese who holds it, the engine's own text after that.
TEST(BackupCli, SegundoProcessoNoMesmoBancoOuveQueOutroProgramaOUsa) {
    TestDatabase t;
    TempDir pasta, destino;
    t.escreveVeltIni(pasta.path());
    EXPECT_EQ(t.conta("TB_ESTADO"), 27);  // this process holds the database attached
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"gestor"},
          std::vector<std::string>{"backup", "--pasta", destino.path().string()}}) {
        auto r = executaCli(args, pasta.path());
        EXPECT_EQ(r.status, 1) << args[0] << ": " << r.err;
        auto aviso = r.err.find("O banco de dados está sendo usado por outro programa");
        auto motor = r.err.find("Database already opened with engine instance");
        EXPECT_NE(aviso, std::string::npos) << args[0] << ": " << r.err;
        EXPECT_NE(motor, std::string::npos) << args[0] << ": " << r.err;
        EXPECT_LT(aviso, motor) << args[0] << ": " << r.err;
    }
    EXPECT_TRUE(fs::is_empty(destino.path()));
}

// The work folders secretariats name (accents, blanks) get a backup that the engine's own gbak
// restores, and a restore into the same folder; the files hold patient data and are the owner's
// and the group's only, whatever the umask.
TEST(BackupCli, PastasComAcentosEBrancos) {
    for (const char* nome : {"Secretaria de Saúde/Ação Regional", "Secretaria de Saude/Acao  Regional"}) {
        SCOPED_TRACE(nome);
        TestDatabase t;
        t.db().execute("insert into tb_cnes values ('1234567')");
        TempDir pasta, raiz;
        t.escreveVeltIni(pasta.path());
        t.db().detach();
        const fs::path destino = raiz / nome;
        test::Umask umask(0);
        auto b = executaCli({"backup", "--pasta", destino.string()}, pasta.path());
        ASSERT_EQ(b.status, 0) << b.err;
        EXPECT_NE(b.err.find("Backup Efetuado com Sucesso"), std::string::npos) << b.err;
        const fs::path gbk = destino / "Backup.gbk";
        ASSERT_TRUE(fs::exists(gbk));
        EXPECT_EQ(test::modo(gbk), 0640u);
        EXPECT_EQ(test::modo(destino), 0750u);
        EXPECT_EQ(test::nomesNaPasta(destino), std::vector<std::string>{"Backup.gbk"});

        // An independent reader of the file: gbak restores it.
        const fs::path porGbak = raiz / "gbak.fdb";
        auto g = test::executa({"/usr/bin/gbak", "-c", "-user", "SYSDBA", "-password", "masterkey",
                                gbk.string(), porGbak.string()},
                               raiz.path());
        ASSERT_EQ(g.status, 0) << g.err << g.out;
        EXPECT_EQ(
            Database::attach(test::embedded(porGbak))->prepare("select co_cnes from tb_cnes").open().next(),
            true);

        const fs::path novo = destino / "Novo Banco Saúde.fdb";
        auto r = executaCli({"restaurar", "--backup", gbk.string(), "--banco", novo.string()}, pasta.path());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("Restauração Efetuada com Sucesso"), std::string::npos) << r.err;
        EXPECT_EQ(test::modo(novo), 0640u);
        auto db = Database::attach(test::embedded(novo));
        auto c = db->prepare("select co_cnes from tb_cnes").open();
        ASSERT_TRUE(c.next());
        EXPECT_EQ(c.text("co_cnes"), "1234567");
    }
}

// The backup named as the database to restore into is refused, whatever path names it (a hard
// link, a relative spelling): the backup stays byte for byte.
TEST(BackupCli, RestauracaoSobreOProprioBackupERecusada) {
    TestDatabase t;
    TempDir pasta, destino;
    t.escreveVeltIni(pasta.path());
    t.db().detach();
    ASSERT_EQ(executaCli({"backup", "--pasta", destino.path().string()}, pasta.path()).status, 0);
    const fs::path gbk = destino / "Backup.gbk";
    const std::string antes = test::leArquivo(gbk);
    fs::create_hard_link(gbk, destino / "Ligado.fdb");
    for (const fs::path& alvo : {gbk, destino / "Ligado.fdb", destino / "." / "Backup.gbk"}) {
        auto r = executaCli({"restaurar", "--backup", gbk.string(), "--banco", alvo.string()}, pasta.path());
        EXPECT_EQ(r.status, 1) << alvo;
        EXPECT_NE(r.err.find("é o próprio arquivo de backup"), std::string::npos) << alvo << r.err;
        EXPECT_EQ(r.err.find("Restauração Efetuada com Sucesso"), std::string::npos) << r.err;
        EXPECT_EQ(test::leArquivo(gbk), antes) << alvo;
    }
}

// Leftovers of a killed backup or restore (names carrying the id of a process that no longer
// runs) are removed by the next run of the same kind; the same names of a running process, and
// every other file, stay.
TEST(BackupCli, SobrasDeExecucoesMortasSaoRemovidas) {
    TestDatabase t;
    TempDir pasta, destino;
    t.escreveVeltIni(pasta.path());
    t.db().detach();
    const std::string morto = "99999999", vivo = std::to_string(::getpid());
    const std::vector<std::string> sobras = {"Backup.gbk.parcial-" + morto + "-0",
                                             "VELT02_01022024_101010.gbk.parcial-" + morto + "-3",
                                             "NOVO.FDB.restaurando-" + morto + "-0"};
    const std::vector<std::string> ficam = {
        "Backup.gbk.parcial-" + vivo + "-0", "NOVO.FDB.restaurando-" + vivo + "-0",
        "Backup.gbk.parcial-notas.txt", "planilha.txt.parcial-" + morto + "-1",
        "OUTRO.FDB.restaurando-" + morto + "-0"};
    for (const auto& n : sobras) test::escreveArquivo(destino / n, "x");
    for (const auto& n : ficam) test::escreveArquivo(destino / n, "x");
    ASSERT_EQ(executaCli({"backup", "--pasta", destino.path().string()}, pasta.path()).status, 0);
    auto r = executaCli({"restaurar", "--backup", (destino / "Backup.gbk").string(), "--banco",
                         (destino / "NOVO.FDB").string()},
                        pasta.path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> esperado = ficam;
    esperado.push_back("Backup.gbk");
    esperado.push_back("NOVO.FDB");
    std::sort(esperado.begin(), esperado.end());
    EXPECT_EQ(test::nomesNaPasta(destino.path()), esperado);
}

// A signal at any moment of a restore over the live database or of a backup: what the command
// says is what happened. Before the restore's swap nothing changed and the run says it was undone;
// after it the restore is done and says so; no unfinished file stays either way.
TEST(BackupCli, SinalDuranteRestauracaoEBackupDizOQueAconteceu) {
    using namespace std::chrono;
    TestDatabase t;
    t.db().execute("insert into tb_cnes values ('1111111')");
    TempDir pasta, destino;
    t.escreveVeltIni(pasta.path());
    t.db().detach();
    ASSERT_EQ(executaCli({"backup", "--pasta", destino.path().string()}, pasta.path()).status, 0);
    const fs::path gbk = destino / "Backup.gbk", copia = destino / "Copia.gbk";
    fs::copy_file(gbk, copia);
    fs::remove(gbk);

    // How long each takes when left alone, to spread the signals over it.
    auto mede = [&](const std::vector<std::string>& args) {
        const auto inicio = steady_clock::now();
        EXPECT_EQ(executaCli(args, pasta.path()).status, 0);
        return duration_cast<milliseconds>(steady_clock::now() - inicio);
    };
    const std::vector<std::string> restaurar = {"restaurar", "--backup", copia.string(), "--banco",
                                                t.arquivo().string()};
    const std::vector<std::string> backup = {"backup", "--pasta", destino.path().string()};
    const auto duracaoRestauracao = mede(restaurar);
    const auto duracaoBackup = mede(backup);
    fs::remove(gbk);

    auto cnes = [&] {
        auto db = Database::attach(test::embedded(t.arquivo()));
        auto c = db->prepare("select co_cnes from tb_cnes").open();
        return c.next() ? c.text("co_cnes") : std::string();
    };
    auto roda = [&](const std::vector<std::string>& args, milliseconds espera) {
        const pid_t pid = test::lanca(
            [&] {
                std::vector<std::string> a{VELT_CLI_PATH};
                a.insert(a.end(), args.begin(), args.end());
                return a;
            }(),
            pasta.path());
        EXPECT_GT(pid, 0);
        std::this_thread::sleep_for(espera);
        kill(pid, SIGTERM);
        int st = 0;
        waitpid(pid, &st, 0);
        return std::make_pair(WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st),
                              test::leArquivo(pasta / "erros.txt"));
    };
    const int kPassos = 12;
    int concluidas = 0, desfeitas = 0;
    for (int i = 0; i < kPassos; ++i) {
        const auto espera = duracaoRestauracao * 2 * i / (kPassos - 1);
        {
            // The live database differs from the backup, so a swap shows.
            auto db = Database::attach(test::embedded(t.arquivo()));
            db->execute("update tb_cnes set co_cnes = '2222222'");
        }
        auto [status, err] = roda(restaurar, espera);
        SCOPED_TRACE("restaurar, sinal após " + std::to_string(espera.count()) + " ms: " + err);
        const std::string valor = cnes();
        const bool disseSucesso = err.find("Restauração Efetuada com Sucesso") != std::string::npos;
        const bool disseDesfeito = err.find("foi desfeito") != std::string::npos;
        if (status == 0) {
            EXPECT_TRUE(disseSucesso);
            EXPECT_FALSE(disseDesfeito);
            EXPECT_EQ(valor, "1111111");
            ++concluidas;
        } else {
            EXPECT_FALSE(disseSucesso);
            EXPECT_EQ(valor, "2222222");
            if (status == 1) EXPECT_TRUE(disseDesfeito);
            ++desfeitas;
        }
        EXPECT_EQ(test::nomesNaPasta(t.arquivo().parent_path()),
                  std::vector<std::string>{t.arquivo().filename().string()});
    }
    for (int i = 0; i < kPassos; ++i) {
        const auto espera = duracaoBackup * 2 * i / (kPassos - 1);
        auto [status, err] = roda(backup, espera);
        SCOPED_TRACE("backup, sinal após " + std::to_string(espera.count()) + " ms: " + err);
        const bool disseSucesso = err.find("Backup Efetuado com Sucesso") != std::string::npos;
        const bool disseDesfeito = err.find("foi desfeito") != std::string::npos;
        auto nomes = test::nomesNaPasta(destino.path());
        if (status == 0) {
            EXPECT_TRUE(disseSucesso);
            EXPECT_FALSE(disseDesfeito);
            EXPECT_EQ(nomes, (std::vector<std::string>{"Backup.gbk", "Copia.gbk"}));
        } else {
            EXPECT_FALSE(disseSucesso);
            if (status == 1) EXPECT_TRUE(disseDesfeito);
            EXPECT_EQ(nomes, std::vector<std::string>{"Copia.gbk"});
        }
        std::error_code ec;
        fs::remove(gbk, ec);
    }
    // The spread reached both sides of the commit point.
    EXPECT_GT(concluidas, 0);
    EXPECT_GT(desfeitas, 0);
}

}  // namespace
}  // namespace velt
