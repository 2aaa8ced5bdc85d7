#include <gtest/gtest.h>

#include <filesystem>

#include "data/Database.h"
#include "maintenance/BancoAntigo.h"
#include "support/Processo.h"
#include "support/TestDatabase.h"

namespace velt {
namespace {

namespace fs = std::filesystem;
using test::executaCli;
using test::TempDir;
using test::TestDatabase;

// velt02-cli migrar: the old database's credentials from velt.ini unless given; exit status 0
// when every table was copied, 1 on a failure (the current database unchanged), 2 without the file.
TEST(MigrarCli, MigraDoArquivoDado) {
    TestDatabase t;
    TempDir pasta, velhoDir;
    {
        test::BancoAntigo velho(velhoDir / "VELT.GDB");
        velho.movimento("2000016", "1", "2", DataHora{2011, 5, 2});
        velho.tabelasPequenas();
        velho.fecha();
    }
    t.escreveVeltIni(pasta.path());
    t.db().detach();

    auto s = executaCli({"migrar", "--banco-antigo", (velhoDir / "VELT.GDB").string()}, pasta.path());
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_NE(s.err.find("Fim Importação"), std::string::npos) << s.err;
    EXPECT_EQ(t.conta("TB_CNES"), 2);
    EXPECT_EQ(t.valor("select dirtrab from tb_gestor"), "/srv/velt");
    t.db().detach();

    auto falha = executaCli({"migrar", "--banco-antigo", (velhoDir / "NADA.GDB").string(), "--usuario",
                             "SYSDBA", "--senha", "outra"},
                            pasta.path());
    EXPECT_EQ(falha.status, 1);
    EXPECT_NE(falha.err.find("NADA.GDB"), std::string::npos) << falha.err;
    EXPECT_EQ(t.conta("TB_CNES"), 2);
    t.db().detach();

    EXPECT_EQ(executaCli({"migrar"}, pasta.path()).status, 2);
}

}  // namespace
}  // namespace velt
