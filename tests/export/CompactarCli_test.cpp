/*
 * Runs the velt02-cli program as a child process against a seeded test database, then checks its
 * exit status, standard output, standard error and the files it leaves behind. The fixture stores
 * one gestor whose working folder is the temporary `trab`, one attendance, one consolidated record
 * and a control row for competência 201104. It then writes the ini file into `pasta`, the folder
 * the program runs in. Every run goes through `roda`, which first detaches the test's connection
 * so the program can open the database itself; later queries through `t` read what the program
 * left. The last test drives the separate `planilha` command on hand-written files.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "data/Database.h"
#include "export/DiscoPequeno.h"
#include "export/LeituraXlsx.h"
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

class CompactarCli : public ::testing::Test {
protected:
    TestDatabase t;
    TempDir trab, pasta;
    // Where compactar writes for gestor 310620 in competência 04/2011; the .VLT, .ZIP and .xlsx
    // named 310620201104 are expected here.
    fs::path sus = trab / "VELT02/201104/SUS";

    void SetUp() override {
        {
            GeradorArmazenado g(t.db());
            g.gestor("2", "31", "310620", trab.path().string());
            g.atendimento({}, {});
            g.consolidado({});
            g.controle("2000040", "201104", "2");
        }
        t.escreveVeltIni(pasta.path());
    }
    // The command line opens the database itself: the test lets go of it while it runs.
    test::SaidaProcesso roda(const std::vector<std::string>& args) {
        t.db().detach();
        return executaCli(args, pasta.path());
    }
};

// With --planilha, one run integrates, compresses, writes the spreadsheet and makes exactly one
// backup.
TEST_F(CompactarCli, CompactaComPlanilhaEEsperaOBackup) {
    auto s = roda({"compactar", "--competencia", "04/2011", "--planilha"});
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_NE(s.err.find("Integracao efetuada com sucesso"), std::string::npos) << s.err;
    EXPECT_NE(s.err.find("Compactação concluída"), std::string::npos);
    EXPECT_NE(s.err.find("Planilha Excel gerada com sucesso no mesmo diretório da compactação"),
              std::string::npos);
    // The .VLT path and then the .ZIP path must appear on consecutive lines of standard output,
    // separated only by a newline.
    EXPECT_NE(s.out.find((sus / "310620201104.VLT").string() + "\n" + (sus / "310620201104.ZIP").string()),
              std::string::npos)
        << s.out;
    EXPECT_TRUE(fs::exists(sus / "310620201104.xlsx"));
    auto p = test::lePlanilha((sus / "310620201104.xlsx").string());
    // For the seeded data, the sheet holds the no-movement heading in A7 and nothing in A10.
    EXPECT_EQ(p("A10"), "");
    EXPECT_EQ(p("A7"), "REGISTROS SEM MOVIMENTAÇÃO");
    // Exactly one entry in Backups: the run created the folder and wrote one backup into it.
    ASSERT_EQ(std::distance(fs::directory_iterator(trab / "Backups"), fs::directory_iterator{}), 1);
    EXPECT_NE(s.out.find((trab / "Backups").string() + "/VELT02_"), std::string::npos);
    EXPECT_NE(s.err.find("Foi gerado um Backup da base no local e nome abaixo \n" +
                         (trab / "Backups").string() + "/VELT02_"),
              std::string::npos)
        << s.err;
    // The run stamps the remessa number on the staging table: municipality 310620 followed by
    // competência 201104.
    EXPECT_EQ(t.valor("select nu_remessa from tb_estagio_remessa_hosp"), "310620201104");
}

// Once the output files exist, every overwrite question is answered No unless --sobrepor is given.
TEST_F(CompactarCli, PerguntasRespondidasPelaOpcaoSobrepor) {
    ASSERT_EQ(roda({"compactar", "--competencia", "04/2011"}).status, 0);
    const std::string vlt = (sus / "310620201104.VLT").string(), zip = (sus / "310620201104.ZIP").string();
    // Marks the staging row, so a run that rewrites it can be told apart from one that leaves it
    // alone.
    t.db().execute("update tb_estagio_remessa_hosp set nu_remessa = 'MARCA'");

    auto nao = roda({"compactar", "--competencia", "04/2011"});
    EXPECT_EQ(nao.status, 0) << nao.err;
    EXPECT_NE(nao.err.find("Sobrepõe arquivo existente: " + vlt + "? Não"), std::string::npos) << nao.err;
    EXPECT_NE(nao.err.find("Sobrepõe arquivo existente: " + zip + "? Não"), std::string::npos) << nao.err;
    // After the overwrites are declined, no backup is made and the mark stays.
    EXPECT_EQ(nao.err.find("Foi gerado um Backup"), std::string::npos);
    EXPECT_EQ(t.valor("select nu_remessa from tb_estagio_remessa_hosp"), "MARCA");

    // With --sobrepor, both questions are answered Yes and the remessa number replaces the mark.
    auto sim = roda({"compactar", "--competencia", "04/2011", "--sobrepor"});
    EXPECT_EQ(sim.status, 0) << sim.err;
    EXPECT_NE(sim.err.find("Sobrepõe arquivo existente: " + vlt + "? Sim"), std::string::npos) << sim.err;
    EXPECT_NE(sim.err.find("Sobrepõe arquivo existente: " + zip + "? Sim"), std::string::npos) << sim.err;
    EXPECT_EQ(t.valor("select nu_remessa from tb_estagio_remessa_hosp"), "310620201104");
}

// Status 1 is for input the program rejects and reports; status 2 is for wrong use of the command
// line.
TEST_F(CompactarCli, ErrosESaida) {
    // Month 13 is out of range, so the competência is rejected.
    auto invalida = roda({"compactar", "--competencia", "13/2011"});
    EXPECT_EQ(invalida.status, 1);
    EXPECT_NE(invalida.err.find("Competência Inválida."), std::string::npos) << invalida.err;
    // A missing --competencia and an unknown option are both usage errors.
    EXPECT_EQ(roda({"compactar"}).status, 2);
    EXPECT_EQ(roda({"compactar", "--competencia", "04/2011", "--outra"}).status, 2);

    // With no gestor, the run stops before anything is created under the working folder.
    t.db().execute("delete from tb_gestor");
    auto semGestor = roda({"compactar", "--competencia", "04/2011"});
    EXPECT_EQ(semGestor.status, 1);
    EXPECT_NE(semGestor.err.find("Cadastrar ou corrigir dados do gestor"), std::string::npos)
        << semGestor.err;
    EXPECT_FALSE(fs::exists(trab / "VELT02"));
}

// A backup that cannot be written is never announced as made: the failure alone is said, after
// the run's other notices, and the run ends with status 1 and no backup file.
TEST_F(CompactarCli, BackupQueFalhaNaoEAnunciadoComoGerado) {
    const fs::path backups = trab / "Backups";
    struct Caso {
        const char* nome;
        bool discoCheio;  // otherwise a plain file stands where the folder should be
    } casos[] = {{"pasta ocupada por um arquivo", false}, {"disco cheio", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts with no Backups folder, because the first case leaves a file there.
        fs::remove_all(backups);
        std::unique_ptr<test::DiscoPequeno> disco;
        if (c.discoCheio) {
            // A 4k tmpfs over Backups is too small for the backup, so writing it runs out of
            // space.
            disco = std::make_unique<test::DiscoPequeno>(backups, "4k");
            if (!disco->montado()) {
                // Without a private mount namespace, this case is reported on stderr and skipped;
                // the other case still runs.
                std::cerr << "sem namespace de montagem privado: " << disco->motivo() << "\n";
                continue;
            }
        } else {
            // A plain file named Backups makes it impossible to create the backup folder.
            test::escreveArquivo(backups, "x");
        }
        // --sobrepor is needed because the second case finds the first case's output files;
        // declined overwrites skip the backup, as the previous test shows.
        auto s = roda({"compactar", "--competencia", "04/2011", "--sobrepor"});
        EXPECT_EQ(s.status, 1) << s.err;
        EXPECT_EQ(s.err.find("Foi gerado um Backup"), std::string::npos) << s.err;
        const auto falha = s.err.find("Falha no Backup da base (" + backups.string() + "/VELT02_");
        ASSERT_NE(falha, std::string::npos) << s.err;
        // The compression notice must come before the failure message, so the failure is the last
        // thing reported.
        EXPECT_LT(s.err.find("Compactação concluída"), falha);
        EXPECT_EQ(s.out.find(".gbk"), std::string::npos) << s.out;
        // Only in the full-disk case is Backups a folder that can be listed; no partial .gbk may
        // remain in it.
        if (c.discoCheio) {
            for (const auto& e : fs::directory_iterator(backups))
                EXPECT_NE(e.path().extension(), ".gbk") << e.path();
        }
    }
}

TEST(PlanilhaCli, GeraAoLadoDoArquivoERecusaExtensaoMinuscula) {
    TempDir dir;
    // One record line of 1+7+7+355+6+12+28 = 416 characters, with 2000040, 201104 and 310620201104
    // at fixed offsets.
    std::string linha =
        "3"
        "1.0.5.0"
        "2000040" +
        std::string(355, ' ') +
        "201104"
        "310620201104" +
        std::string(28, ' ');
    // Both files hold the same bytes, ended by CR LF and a 0x1A byte, so only the case of the
    // extension differs.
    test::escreveArquivo(dir / "A.VLT", linha + "\r\n\x1a");
    test::escreveArquivo(dir / "B.vlt", linha + "\r\n\x1a");
    auto s = executaCli({"planilha", "A.VLT"}, dir.path());
    EXPECT_EQ(s.status, 0) << s.err;
    EXPECT_NE(s.err.find("Planilha gerada com sucesso no mesmo diretório do arquivo .VLT"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "A.xlsx"));
    auto m = executaCli({"planilha", "B.vlt"}, dir.path());
    // The lower-case .vlt is refused with status 1; running with no argument at all gives status
    // 2.
    EXPECT_EQ(m.status, 1);
    EXPECT_NE(m.err.find("Arquivo não é padrão .VLT"), std::string::npos);
    EXPECT_EQ(executaCli({"planilha"}, dir.path()).status, 2);
}

}  // namespace
}  // namespace velt
