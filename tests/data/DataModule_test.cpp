/*
 * Exercises the start-up of TDM. It reads velt.ini from the folder it is given, connects to the
 * database named there or, after a yes, creates it, and keeps the tool bar choice in BARRA.Txt. A
 * ScriptedDriver plays the user, recording each question and message and answering from its
 * script. Each test builds a TDM on a folder, may set options such as naoCriaBancoAusente, then
 * calls DataModuleCreate once. When start-up fails, the TDM is left unconnected and db() throws.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "data/DataModule.h"
#include "data/VeltIni.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

using namespace velt;
using velt::test::escreveArquivo;
using velt::test::leArquivo;
using velt::test::ScriptedDriver;
using velt::test::TempDir;

namespace {

TEST(VeltIniTest, ThreeLinesWithPasswordBlanksKept) {
    TempDir dir;
    // Only the first three lines count: user, password with its trailing blanks kept, and database
    // location. Line ends are dropped.
    escreveArquivo(dir / "velt.ini",
                   "SYSDBA\r\nsenha  \r\nservidor:/dados/VELT02.FDB\r\nlinha 4 ignorada\r\n");
    auto p = LeVeltIni(dir.path());
    EXPECT_EQ(p.usuario, "SYSDBA");
    EXPECT_EQ(p.senha, "senha  ");
    EXPECT_EQ(p.local, "servidor:/dados/VELT02.FDB");
}

TEST(DataModuleTest, NewDatabaseCreatedWhereVeltIniPointsAndBarraWritten) {
    TempDir dir;
    std::filesystem::create_directories(dir / "dados");
    escreveArquivo(dir / "velt.ini",
                   "SYSDBA\r\nmasterkey\r\n" + (dir / "dados" / "VELT02.FDB").string() + "\r\n");
    ScriptedDriver driver;
    // A single scripted yes answers the only question, the one about creating the database.
    driver.respostas = {true};
    TDM dm(dir.path());
    ASSERT_TRUE(dm.DataModuleCreate(driver));
    EXPECT_TRUE(driver.mensagens.empty());
    EXPECT_EQ(driver.perguntas,
              std::vector<std::string>{"O banco de dados " + (dir / "dados" / "VELT02.FDB").string() +
                                       " não existe. Criar um banco novo?"});
    EXPECT_TRUE(std::filesystem::exists(dir / "dados" / "VELT02.FDB"));
    EXPECT_EQ(leArquivo(dir / "BARRA.Txt"), "True\r\n");
    EXPECT_EQ(dm.barraLembrada(), "True");
    // The new database comes with its tables filled: TB_ESTADO holds 27 rows.
    auto c = dm.db().prepare("select count(*) N from TB_ESTADO").open();
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.integer("N"), 27);

    // lembraBarra rewrites BARRA.Txt at once with the new choice.
    dm.lembraBarra(false);
    EXPECT_EQ(leArquivo(dir / "BARRA.Txt"), "False\r\n");
}

// A missing database is created only on a yes; on a no nothing is made and start-up stops; with
// creation turned off (the command line) nothing is asked and the missing file is named.
TEST(DataModuleTest, MissingDatabaseOnlyCreatedWhenAskedFor) {
    TempDir dir;
    const auto banco = dir / "VELT02.FDB";
    escreveArquivo(dir / "velt.ini", "SYSDBA\r\nmasterkey\r\n" + banco.string() + "\r\n");
    {
        ScriptedDriver driver;
        driver.respostas = {false};
        TDM dm(dir.path());
        EXPECT_FALSE(dm.DataModuleCreate(driver));
        EXPECT_EQ(driver.perguntas.size(), 1u);
        EXPECT_FALSE(dm.conectado());
        EXPECT_FALSE(std::filesystem::exists(banco));
    }
    {
        ScriptedDriver driver;
        // The default answer would be yes, so an empty question list proves nothing was asked.
        driver.respostaPadrao = true;
        TDM dm(dir.path());
        dm.naoCriaBancoAusente();
        EXPECT_FALSE(dm.DataModuleCreate(driver));
        EXPECT_TRUE(driver.perguntas.empty());
        ASSERT_EQ(driver.mensagens.size(), 1u);
        EXPECT_EQ(driver.mensagens[0].icone, Driver::Icone::Erro);
        EXPECT_NE(driver.mensagens[0].texto.find("O banco de dados " + banco.string() + " não existe."),
                  std::string::npos)
            << driver.mensagens[0].texto;
        EXPECT_FALSE(std::filesystem::exists(banco));
    }
}

TEST(DataModuleTest, BarraKeepsWhatIsWrittenThere) {
    for (const char* conteudo : {"true\r\n", "True \r\n", "False\r\n"}) {
        // A fresh database and folder for each text, so each start-up reads only its own
        // BARRA.Txt.
        test::TestDatabase t;
        TempDir dir;
        t.escreveVeltIni(dir.path());
        escreveArquivo(dir / "BARRA.Txt", conteudo);
        ScriptedDriver driver;
        TDM dm(dir.path());
        ASSERT_TRUE(dm.DataModuleCreate(driver));
        EXPECT_NE(dm.barraLembrada(), "True") << conteudo;  // only the exact text shows the tool bar
    }
}

TEST(DataModuleTest, StartUpFailuresShowTheirTextAndSkipTheRest) {
    struct Caso {
        const char* nome;
        std::function<void(const TempDir&)> prepara;
    } casos[] = {
        {"velt.ini ausente da pasta corrente", [](const TempDir&) {}},
        {"velt.ini com duas linhas",
         [](const TempDir& d) { escreveArquivo(d / "velt.ini", "SYSDBA\r\nmasterkey\r\n"); }},
        {"pasta do banco inexistente",
         [](const TempDir& d) {
             escreveArquivo(d / "velt.ini",
                            "SYSDBA\r\nmasterkey\r\n" + (d / "nao" / "existe.fdb").string() + "\r\n");
         }},
        {"servidor inalcançável",
         [](const TempDir& d) {
             escreveArquivo(d / "velt.ini", "SYSDBA\r\nmasterkey\r\n127.0.0.1/1:/x.fdb\r\n");
         }},
    };
    // Each case fails at a different step, yet all must end the same way: one error message, no
    // connection, no BARRA.Txt, and db() throwing.
    for (const auto& caso : casos) {
        TempDir dir;
        caso.prepara(dir);
        ScriptedDriver driver;
        TDM dm(dir.path());
        EXPECT_FALSE(dm.DataModuleCreate(driver)) << caso.nome;
        ASSERT_EQ(driver.mensagens.size(), 1u) << caso.nome;
        EXPECT_EQ(driver.mensagens[0].icone, Driver::Icone::Erro);
        EXPECT_FALSE(driver.mensagens[0].texto.empty());
        EXPECT_FALSE(dm.conectado());
        EXPECT_EQ(dm.barraLembrada(), "") << caso.nome;  // tool bar hidden
        EXPECT_FALSE(std::filesystem::exists(dir / "BARRA.Txt")) << caso.nome;
        EXPECT_THROW(dm.db(), DatabaseError);
    }
}

TEST(DataModuleTest, VeltIniBesideTheProgramIsNotRead) {
    // Only the current directory counts: a velt.ini one folder up is not found.
    TempDir dir;
    test::TestDatabase t;
    t.escreveVeltIni(dir.path());
    std::filesystem::create_directories(dir / "sub");
    ScriptedDriver driver;
    // The velt.ini sits in dir, but the TDM is given dir/sub, so start-up fails.
    TDM dm(dir / "sub");
    EXPECT_FALSE(dm.DataModuleCreate(driver));
}

TEST(DataModuleTest, RemoteLocationIsNeverCreated) {
    // CriaBanco throws DatabaseError for a location with a server name, and also for a file that
    // already exists.
    EXPECT_THROW(CriaBanco({"SYSDBA", "masterkey", "localhost:/tmp/velt-nao-criar.fdb"}), DatabaseError);
    test::TestDatabase t;
    EXPECT_THROW(CriaBanco(test::embedded(t.arquivo())), DatabaseError);  // an existing file is kept
}

}  // namespace
