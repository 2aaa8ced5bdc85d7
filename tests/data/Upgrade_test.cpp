/*
 * Checks that older databases reach the exact shape of a freshly created one, through a full start
 * of the data module or through AtualizaEsquema called directly. Each test builds an old database
 * by replaying the new-database statements through a filter that drops or rewrites some of them,
 * adds extra statements, then detaches it so the start can attach the file. After one or two
 * starts the test attaches again and compares the text from formaDoBanco with formaNova, the shape
 * of a database created now. ScriptedDriver collects every message the upgrade shows, so an empty
 * list means a silent upgrade.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "data/DataModule.h"
#include "data/Schema.h"
#include "data/Upgrade.h"
#include "support/FormaDoBanco.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

using namespace velt;
using velt::test::ScriptedDriver;
using velt::test::TempDir;

namespace {

// True when parte occurs anywhere in s; the filters use it to recognize statements by a fragment.
bool contem(const std::string& s, const std::string& parte) {
    return s.find(parte) != std::string::npos;
}

// Removes only the first occurrence of trecho and returns s unchanged when it is absent, so a
// rewrite that does not match leaves the statement as in the new schema.
std::string semTrecho(std::string s, const std::string& trecho) {
    auto p = s.find(trecho);
    if (p != std::string::npos) s.erase(p, trecho.size());
    return s;
}

// Builds a database from the new-database statements as an older version would have had them:
// `ajusta` may drop a statement (returning "") or rewrite it.
std::unique_ptr<Database> bancoAntigo(const std::filesystem::path& arquivo,
                                      const std::function<std::string(const std::string&)>& ajusta,
                                      const std::vector<std::string>& extras = {}) {
    auto db = Database::create(test::embedded(arquivo));
    // Statements run in the new-database order, and an empty result from ajusta skips one; extras
    // run only after all of them, so they can refer to tables already made.
    for (const auto& sql : schema::statementsForNewDatabase()) {
        std::string s = ajusta(sql);
        if (!s.empty()) db->execute(s);
    }
    for (const auto& s : extras) db->execute(s);
    return db;
}

std::string formaNova() {
    // Computed once per process by the static initializer; the temporary database is gone
    // afterwards and only its text is kept.
    static std::string forma = [] {
        test::TestDatabase t;
        return test::formaDoBanco(t.db());
    }();
    return forma;
}

// One start of the program's data module on this database.
bool inicia(const std::filesystem::path& arquivo, ScriptedDriver& driver) {
    TempDir pasta;
    test::escreveArquivo(pasta / "velt.ini", "SYSDBA\r\nmasterkey\r\n" + arquivo.string() + "\r\n");
    TDM dm(pasta.path());
    // Returns the start's success; messages stay on the caller's driver, so a test can share one
    // driver across two starts.
    return dm.DataModuleCreate(driver);
}

TEST(UpgradeTest, DatabaseWithoutNewerTablesColumnsAndViewsReachesTheFinalShape) {
    TempDir dir;
    auto arquivo = dir / "antigo.fdb";
    bancoAntigo(arquivo, [](const std::string& sql) -> std::string {
        // Drops the two newer tables, every view and the inserts of three sources of payment, so
        // the start must create them and insert the rows read back at the end.
        if (contem(sql, "TB_REMESSA_ESTATISTICA") || contem(sql, "TB_PROJ_SAUDE") ||
            contem(sql, "CREATE VIEW") || contem(sql, "'PRONON'") || contem(sql, "'PRONAS/PCD'") ||
            contem(sql, "'PROADI'"))
            return "";
        // Before its source of payment existed, the consolidated table had a primary key instead.
        if (contem(sql, "PK_CONSOLIDADO"))
            return "ALTER TABLE TB_A_CONSOLIDADO ADD PRIMARY KEY (NU_REMESSA, CO_CNES, DT_COMPETENCIA)";
        // Strips the newer columns from the CREATE TABLE statements that hold them; both rewrites
        // leave other statements as they are.
        std::string s = semTrecho(sql, ", NU_TISS VARCHAR(20)");
        return semTrecho(s, ", CO_FONTE_REMUNERA CHAR(2), CO_OPERADORA VARCHAR(6)");
    })->detach();

    ScriptedDriver driver;
    EXPECT_TRUE(inicia(arquivo, driver));
    // The streamed text is evaluated only when the assertion fails, so front() is never called on
    // an empty list.
    ASSERT_TRUE(driver.mensagens.empty()) << driver.mensagens.front().texto;
    {
        // One start adds everything but the consolidated index, which waits for its key to be gone.
        auto db = Database::attach(test::embedded(arquivo));
        std::string forma = test::formaDoBanco(*db);
        EXPECT_TRUE(contem(forma, "TABLE TB_PROJ_SAUDE") && contem(forma, "TABLE TB_REMESSA_ESTATISTICA") &&
                    contem(forma, "VIEW VW_TOTAL_MODALIDADE") && contem(forma, "  NU_TISS 37(20)"))
            << forma;
        // The primary key added in place of this index still holds its columns after the first
        // start.
        EXPECT_FALSE(contem(forma, "index PK_CONSOLIDADO"));
    }
    // The same driver is reused: its list was empty after the first start, so any message now
    // comes from the second.
    EXPECT_TRUE(inicia(arquivo, driver));
    EXPECT_TRUE(driver.mensagens.empty());
    auto db = Database::attach(test::embedded(arquivo));
    EXPECT_EQ(test::formaDoBanco(*db), formaNova());
    // The three sources removed from the old database must have been inserted by the upgrade; they
    // are read back in code order.
    auto c = db->prepare(
                   "select DS_FONTE_REMUNERA D from TB_FONTE_REMUNERACAO where CO_FONTE_REMUNERA in "
                   "('10','11','12') order by CO_FONTE_REMUNERA")
                 .open();
    std::vector<std::string> fontes;
    while (c.next()) fontes.push_back(c.text("D"));
    EXPECT_EQ(fontes, (std::vector<std::string>{"PRONON", "PRONAS/PCD", "PROADI"}));
}

TEST(UpgradeTest, PrimaryKeysOnAttendanceTablesGiveWayToIndexesOnTheSecondStart) {
    TempDir dir;
    auto arquivo = dir / "antigo.fdb";
    bancoAntigo(
        arquivo,
        [](const std::string& sql) -> std::string {
            // The trailing blank in the first name matches only that index's CREATE statement, not
            // longer names that begin with it.
            for (const char* idx : {"PK_PACIENTE ", "PK_Q_PACIENTE_2", "PK_INTERNACAO", "PK_CONSOLIDADO"})
                if (contem(sql, std::string("CREATE INDEX ") + idx)) return "";
            return sql;
        },
        {"ALTER TABLE TB_PACIENTE ADD CONSTRAINT PK_TB_PACIENTE PRIMARY KEY (CO_CNES, NU_PRONTUARIO)",
         "ALTER TABLE TB_INTERNACAO ADD CONSTRAINT PK_TB_INTERNACAO PRIMARY KEY (NU_REMESSA, CO_CNES, "
         "NU_PRONTUARIO, DT_INTERNACAO)",
         "ALTER TABLE TB_A_CONSOLIDADO ADD PRIMARY KEY (NU_REMESSA, CO_CNES, DT_COMPETENCIA)"})
        ->detach();

    ScriptedDriver driver;
    ASSERT_TRUE(inicia(arquivo, driver));
    {
        auto db = Database::attach(test::embedded(arquivo));
        std::string forma = test::formaDoBanco(*db);
        EXPECT_FALSE(contem(forma, "primary key\nTABLE TB_REMESSA")) << forma;
        // An index over columns still under a primary key is not created on the first start, so
        // the shape differs from the final one until the second.
        EXPECT_FALSE(contem(forma, "index PK_INTERNACAO_3")) << "indexes created while the keys were there";
        EXPECT_NE(forma, formaNova());
    }
    ASSERT_TRUE(inicia(arquivo, driver));
    EXPECT_TRUE(driver.mensagens.empty());
    auto db = Database::attach(test::embedded(arquivo));
    EXPECT_EQ(test::formaDoBanco(*db), formaNova());
}

TEST(UpgradeTest, LookupIndexesReachAnOlderDatabaseWithRowsOnItsFirstStart) {
    TempDir dir;
    auto arquivo = dir / "antigo.fdb";
    // An identity filter keeps the full current schema; the rows make index creation run on tables
    // that are not empty.
    bancoAntigo(arquivo, [](const std::string& sql) { return sql; },
                {"insert into tb_internacao (NU_REMESSA, DT_GERACAO_REMESSA, CO_CNES, NU_PRONTUARIO, "
                 "DT_INTERNACAO, NU_CMPT) values ('2000016201203', '2012-04-02 08:30:00', '2000016', 'PR1', "
                 "'01032012', '201203')",
                 "insert into tb_a_consolidado values ('2000016201203', '2012-04-02 08:30:00', '2000016', "
                 "'201203', '0301010072', '10', '2', '')",
                 "insert into tb_estagio_remessa values ('2000016201203', '2012-04-02 08:30:00', "
                 "'2012-04-03 08:30:00', '201203', '1')"})
        ->detach();
    {
        auto db = Database::attach(test::embedded(arquivo));
        // No lookup index exists before the start, so each one listed in indicesDeConsulta must
        // come from the upgrade.
        EXPECT_FALSE(contem(test::formaDoBanco(*db), "IDX_"));
    }
    ScriptedDriver driver;
    ASSERT_TRUE(inicia(arquivo, driver));
    EXPECT_TRUE(driver.mensagens.empty());
    auto db = Database::attach(test::embedded(arquivo));
    const std::string forma = test::formaDoBanco(*db);
    EXPECT_EQ(forma, formaNova());
    // Each lookup index name must also appear on its own, beyond the full comparison above.
    for (const auto& indice : schema::indicesDeConsulta()) EXPECT_TRUE(contem(forma, indice.nome)) << forma;
}

// A database of the version before the compaction's ordered index: the upgrade creates it and
// drops the index it stands for, and a second start changes nothing.
TEST(UpgradeTest, ReplacedLookupIndexGivesWayToItsReplacement) {
    test::TestDatabase t;
    // Turns the fresh database into one holding the older index instead of its replacement.
    t.db().execute("DROP INDEX IDX_TB_INTERNACAO_CMPT_ORDEM");
    t.db().execute("CREATE INDEX IDX_TB_INTERNACAO_CMPT_CNES ON TB_INTERNACAO (NU_CMPT, CO_CNES)");
    ASSERT_TRUE(contem(test::formaDoBanco(t.db()), "IDX_TB_INTERNACAO_CMPT_CNES"));
    t.db().detach();
    // Two starts on the same file, each with a fresh driver; both must end silent and in the final
    // shape, so the second start shows the replacement is neither undone nor redone.
    for (int vez = 0; vez < 2; ++vez) {
        ScriptedDriver driver;
        ASSERT_TRUE(inicia(t.arquivo(), driver));
        EXPECT_TRUE(driver.mensagens.empty());
        auto db = Database::attach(test::embedded(t.arquivo()));
        EXPECT_EQ(test::formaDoBanco(*db), formaNova()) << "start " << vez + 1;
    }
}

TEST(UpgradeTest, OldRegistrosViewsAreReplaced) {
    TempDir dir;
    auto arquivo = dir / "antigo.fdb";
    bancoAntigo(
        arquivo,
        [](const std::string& sql) -> std::string {
            // Keeps every statement except the two current views; the extras put views of the
            // older names in their place, TOTALREG built on REGISTROS.
            return contem(sql, "VIEW REGISTROS1") || contem(sql, "VIEW TOTALREG") ? "" : sql;
        },
        {"CREATE VIEW REGISTROS (CNES, QTD) AS select co_cnes, count(*) from tb_internacao group by co_cnes",
         "CREATE VIEW TOTALREG (CNES, TOTAL) AS select cnes, sum(qtd) from registros group by cnes"})
        ->detach();

    ScriptedDriver driver;
    ASSERT_TRUE(inicia(arquivo, driver));
    auto db = Database::attach(test::embedded(arquivo));
    EXPECT_EQ(test::formaDoBanco(*db), formaNova());
    // Asks the engine's dependency table which relation TOTALREG now reads, showing it was
    // recreated on REGISTROS1.
    auto c = db->prepare(
                   "select trim(RDB$DEPENDED_ON_NAME) D from RDB$DEPENDENCIES where RDB$DEPENDENT_NAME = "
                   "'TOTALREG' and RDB$DEPENDED_ON_TYPE = 1")
                 .open();
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.text("D"), "REGISTROS1");
}

TEST(UpgradeTest, ConsolidatedSourceOfPaymentAddedAsVarcharBecomesChar2OnTheSameStart) {
    TempDir dir;
    auto arquivo = dir / "antigo.fdb";
    // Older consolidated table: a primary key instead of the index, and neither the
    // source-of-payment nor the operator column.
    bancoAntigo(arquivo, [](const std::string& sql) -> std::string {
        if (contem(sql, "PK_CONSOLIDADO"))
            return "ALTER TABLE TB_A_CONSOLIDADO ADD PRIMARY KEY (NU_REMESSA, CO_CNES, DT_COMPETENCIA)";
        return semTrecho(sql, ", CO_FONTE_REMUNERA CHAR(2), CO_OPERADORA VARCHAR(6)");
    })->detach();
    ScriptedDriver driver;
    ASSERT_TRUE(inicia(arquivo, driver));
    auto db = Database::attach(test::embedded(arquivo));
    std::string forma = test::formaDoBanco(*db);
    // Checks the type text of both columns, adjacent and in this order, after a single start.
    EXPECT_TRUE(contem(forma, "  CO_FONTE_REMUNERA 14(2)\n  CO_OPERADORA 37(6)\n")) << forma;
}

TEST(UpgradeTest, FinalShapeRunsOnlyProbes) {
    test::TestDatabase t;
    std::vector<std::string> trace;
    // The trace receives each statement the database runs until it is cleared with nullptr.
    t.db().setTrace(&trace);
    ScriptedDriver driver;
    ASSERT_TRUE(AtualizaEsquema(t.db(), driver));
    t.db().setTrace(nullptr);
    std::vector<std::string> alteracoes;
    for (const auto& sql : trace) {
        // Takes the first six characters after leading blanks and uppercases them, so any
        // statement not beginning with SELECT, in any letter case, counts as a change.
        std::string inicio = sql.substr(sql.find_first_not_of(' '), 6);
        std::transform(inicio.begin(), inicio.end(), inicio.begin(), ::toupper);
        if (inicio != "SELECT") alteracoes.push_back(sql);
    }
    // On a database already in the final shape the upgrade may only query.
    EXPECT_EQ(alteracoes, std::vector<std::string>{});
    EXPECT_TRUE(driver.mensagens.empty());
    EXPECT_EQ(test::formaDoBanco(t.db()), formaNova());
}

// A view whose query is not the final one is replaced, once: the next start changes nothing.
TEST(UpgradeTest, ModalityViewOfAnotherDefinitionIsReplacedOnce) {
    TempDir dir;
    auto arquivo = dir / "antigo.fdb";
    // Same columns as the final view but a different query, so only the definition tells them
    // apart.
    const std::string antiga =
        "CREATE VIEW VW_TOTAL_MODALIDADE (QUANT, COMPT, MODALIDADE, CO_CNES, PRONT) AS \n"
        "select count(*), TBI.NU_CMPT, TBI.CO_MODALIDADE, TBI.CO_CNES, TBI.NU_PRONTUARIO from "
        "TB_INTERNACAO TBI GROUP BY TBI.NU_CMPT, TBI.CO_MODALIDADE, TBI.CO_CNES, TBI.NU_PRONTUARIO";
    // Swaps only the statement equal to the current view for the older one; every other statement
    // is kept.
    bancoAntigo(arquivo, [&](const std::string& sql) {
        return sql == schema::kViewTotalModalidade ? antiga : sql;
    })->detach();
    for (int inicio = 0; inicio < 2; ++inicio) {
        auto db = Database::attach(test::embedded(arquivo));
        std::vector<std::string> trace;
        db->setTrace(&trace);
        ScriptedDriver driver;
        ASSERT_TRUE(AtualizaEsquema(*db, driver));
        db->setTrace(nullptr);
        // Counts trace entries equal to the current view statement: one on the first pass, when
        // the view is recreated, none on the second.
        const bool recriou = std::count(trace.begin(), trace.end(), schema::kViewTotalModalidade) == 1;
        EXPECT_EQ(recriou, inicio == 0) << inicio;
        EXPECT_EQ(test::formaDoBanco(*db), formaNova()) << inicio;
    }
}

TEST(UpgradeTest, FailureToCreateTheStatisticsTableStopsTheUpgradeWithItsMessage) {
    TempDir dir;
    auto arquivo = dir / "antigo.fdb";
    // A procedure holding the name makes the table impossible to create.
    bancoAntigo(arquivo,
                [](const std::string& sql) -> std::string {
                    // Removing both tables leaves the statistics table for the start to create,
                    // and the procedure added below already holds that name.
                    if (contem(sql, "TB_REMESSA_ESTATISTICA") || contem(sql, "TB_PROJ_SAUDE")) return "";
                    return sql;
                },
                {"CREATE PROCEDURE TB_REMESSA_ESTATISTICA AS BEGIN END"})
        ->detach();
    ScriptedDriver driver;
    EXPECT_FALSE(inicia(arquivo, driver));
    // Exactly one message: the failing step's own text, with nothing shown after it.
    ASSERT_EQ(driver.mensagens.size(), 1u);
    EXPECT_EQ(driver.mensagens[0].texto, "Erro na criação da tabela de remessa estatistica");
    auto db = Database::attach(test::embedded(arquivo));
    // Nothing after the failing step ran: TB_PROJ_SAUDE is still missing.
    EXPECT_FALSE(contem(test::formaDoBanco(*db), "TABLE TB_PROJ_SAUDE"));
}

}  // namespace
