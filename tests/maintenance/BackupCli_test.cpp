#include <gtest/gtest.h>

#include <filesystem>

#include "data/Database.h"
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

}  // namespace
}  // namespace velt
