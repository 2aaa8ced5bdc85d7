/*
 * Runs the dbf command of velt02-cli on a database with one attendance in 04/2011 and a
 * consolidated record moved to 03/2011, so only April has individualized records.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "data/Database.h"
#include "fixtures/GeradorArmazenado.h"
#include "support/Processo.h"
#include "support/TestDatabase.h"

namespace velt {
namespace {

namespace fs = std::filesystem;
using test::executaCli;
using test::GeradorArmazenado;
using test::TempDir;
using test::TestDatabase;

// velt02-cli dbf: the file's path on standard output; exit status 1 when the competência has no
// individualized record (nothing written), 2 without the competência.
TEST(DbfCli, GravaEImprimeOCaminho) {
    TestDatabase t;
    TempDir trab, pasta;
    {
        GeradorArmazenado g(t.db());
        g.gestor("2", "31", "310620", trab.path().string());
        g.atendimento({}, {});
        // Only the consolidated record is placed in 03/2011, which leaves March with no
        // individualized record.
        test::ConsolidadoArmazenado c;
        c.competencia = "201103";
        g.consolidado(c);
    }
    t.escreveVeltIni(pasta.path());
    // Releases the test's connection, because the program opens the database itself.
    t.db().detach();

    auto s = executaCli({"dbf", "--competencia", "04/2011"}, pasta.path());
    ASSERT_EQ(s.status, 0) << s.err;
    // The file sits directly in VELT02 and is named remessa 310620 + 201104 + .dbf.
    const fs::path arquivo = trab / "VELT02/310620201104.dbf";
    EXPECT_EQ(s.out, arquivo.string() + "\n");
    EXPECT_NE(s.err.find("Fim geração DBF"), std::string::npos) << s.err;
    EXPECT_TRUE(fs::exists(arquivo));

    auto vazio = executaCli({"dbf", "--competencia", "03/2011"}, pasta.path());
    EXPECT_EQ(vazio.status, 1) << vazio.err;
    EXPECT_EQ(vazio.out, "");
    EXPECT_FALSE(fs::exists(trab / "VELT02/310620201103.dbf"));

    EXPECT_EQ(executaCli({"dbf"}, pasta.path()).status, 2);
}

}  // namespace
}  // namespace velt
