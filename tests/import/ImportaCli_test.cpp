/*
 * Runs the command-line program as a child process against the fixture's database and checks four
 * things: its exit status, its standard output and error, the protocol PDF it writes, and the rows
 * it leaves. iniciaCli forks and execs the program inside a folder holding velt.ini, with standard
 * output and error sent to files in that folder. espera reaps the child and turns the wait status
 * into one number, and the fixture's roda joins the two after writing velt.ini and detaching the
 * test's connection. The kill test first times a clean run in a second database, then uses that
 * duration to choose the moments of the kills.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "data/DataModule.h"
#include "export/DiscoPequeno.h"
#include "import/ImportaFixture.h"

namespace velt::test {

namespace fs = std::filesystem;

namespace {

// This is the generation moment given to each zip entry. Later generations of the same batch add
// seconds to it: 3600 for one hour later, 7200 for two.
const std::time_t kGeracao = DataLocal(2012, 4, 2, 8, 30, 0);

// velt02-cli started in a folder (where velt.ini is), standard output and error to files.
pid_t iniciaCli(const fs::path& pasta, const std::vector<std::string>& args) {
    // In the child fork returns 0, in the parent it returns the child's pid, and on failure it
    // returns -1. The parent hands that value back unchanged, so a failed fork reaches espera as
    // -1.
    pid_t pid = fork();
    if (pid == 0) {
        // Status 126 marks a setup failure inside the child, which keeps it apart from 127 for a
        // failed exec and from the program's own statuses 0, 1 and 2.
        if (chdir(pasta.c_str()) != 0) _exit(126);
        if (!freopen((pasta / "saida.txt").c_str(), "w", stdout) ||
            !freopen((pasta / "erros.txt").c_str(), "w", stderr))
            _exit(126);
        // execv takes a null-terminated array of mutable char pointers: the program path comes
        // first, then the arguments. The buffers belong to the locals cli and copia, which stay
        // alive until execv replaces the process.
        std::vector<char*> argv;
        std::string cli = VELT_CLI_PATH;
        argv.push_back(cli.data());
        std::vector<std::string> copia = args;
        for (auto& a : copia) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(cli.c_str(), argv.data());
        // This line is reached only when execv fails. _exit leaves without running atexit handlers
        // or flushing the stdio buffers copied from the test process.
        _exit(127);
    }
    return pid;
}

// Blocks until the child ends. A normal exit returns its status (0 to 255) and a death by signal
// returns the negated signal number, so a SIGKILL comes back as -9.
int espera(pid_t pid) {
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
}

// Converts the PDF with the external pdftotext tool in layout mode into name.pdf.txt beside it. A
// nonzero shell status, including a missing tool, returns an empty string, so every later search
// in the test fails.
std::string pdfTexto(const fs::path& pdf) {
    const fs::path txt = pdf.string() + ".txt";
    std::string cmd = "pdftotext -layout '" + pdf.string() + "' '" + txt.string() + "'";
    if (std::system(cmd.c_str()) != 0) return {};
    return leArquivo(txt);
}

}  // namespace

class ImportaCli : public ImportaTeste {
protected:
    // The command line runs in a folder of its own with velt.ini naming this database; the test
    // lets go of the database while it runs.
    int roda(const std::vector<std::string>& args) {
        fs::create_directories(pasta());
        banco_.escreveVeltIni(pasta());
        db().detach();
        return espera(iniciaCli(pasta(), args));
    }
    // Every roda call reuses this folder and freopen opens with "w", so saida and erros always
    // hold the output of the latest run only.
    fs::path pasta() const { return trab_.path() / "cli"; }
    std::string saida() const { return leArquivo(pasta() / "saida.txt"); }
    std::string erros() const { return leArquivo(pasta() / "erros.txt"); }
};

TEST_F(ImportaCli, ImportaResumeNaSaidaEGravaProtocoloPdf) {
    defineRelogio({});  // the command line runs on the real clock
    auto g = remessaCorreta();
    auto zip = zipa(g, kGeracao);
    // On a nonzero status the child's error output is printed with the failure.
    ASSERT_EQ(roda({"importar", "--competencia", "03/2012", zip.string()}), 0) << erros();
    EXPECT_EQ(saida(),
              "Importação concluída...\n"
              "   1 arquivo(s) selecionado(s)\n"
              "   1 arquivo(s) criticado(s)\n"
              "   1 arquivo(s) correto(s)\n"
              "   0 arquivo(s) com erros\n"
              "   1 arquivo(s) importado(s)\n"
              "   0 arquivo(s) sem movimento\n"
              "   0 arquivo(s) de agravo (*.agr) gerado(s)\n"
              "   0 arquivo(s) de erros (*.err) gerado(s)\n");
    // Three rows: the two hospitalisations plus the individual ambulatory attendance of the
    // correct batch.
    EXPECT_EQ(conta("tb_internacao"), 3);

    // The protocol: named PT + batch + stamp under Protocolos, announced, holding every figure.
    std::vector<fs::path> pdfs;
    // A single run must leave exactly one PDF under Protocolos.
    for (const auto& e : fs::directory_iterator(dirtrab() / "Protocolos")) pdfs.push_back(e.path());
    ASSERT_EQ(pdfs.size(), 1u);
    const std::string nome = pdfs[0].filename().string();
    // The first 16 characters are "PT", the 13-character batch name and an underscore, for example
    // "PT2000016201203_".
    EXPECT_EQ(nome.substr(0, 16), "PT" + g.remessa() + "_");
    // The real clock makes the stamp digits vary, so only the length is compared against the
    // sample name: 35 characters.
    EXPECT_EQ(nome.size(), std::string("PT2000016201203_04152012_143005.pdf").size());
    EXPECT_NE(erros().find("O relatório foi salvo na pasta " + pdfs[0].string()), std::string::npos)
        << erros();
    // pdftotext gives runs of blanks back as one: compare with blanks squeezed.
    auto espremido = [](std::string s) {
        std::string r;
        for (char c : s)
            if (!(c == ' ' && !r.empty() && r.back() == ' ')) r += c;
        return r;
    };
    // Each label only has to appear somewhere in the text; neither its order nor the line it sits
    // on is checked.
    const std::string texto = espremido(pdfTexto(pdfs[0]));
    for (const char* t : {"VELT - Veltaria -",
                          "Protocolo de Atendimentos Importados",
                          "CNES:",
                          "2000016",
                          "Prestador:",
                          kRazaoGerador,
                          "Gestor:",
                          "SECRETARIA MUNICIPAL DE SAUDE DE SAO PAULO  -  UF: 35  -  Cod Município: 355030",
                          "Arquivo:",
                          "2000016201203",
                          "Competência:",
                          "03/2012",
                          "Data/Hora:",
                          "Total de Registros Lidos no Arquivo :",
                          "Total de Internações Importadas :",
                          "Total de Atendimentos Ambulatoriais Individualizados Importados :",
                          "Total de Atendimentos Ambulatoriais Consolidados Importados :",
                          "Total de Atendimentos Inseridos:",
                          "Total Importado:",
                          "1.0.5.0",
                          "Assinatura:_________________________________",
                          "Data: ___/___/______"})
        EXPECT_NE(texto.find(espremido(t)), std::string::npos) << t << "\n" << texto;
    // Returns the word after a label. It skips the label and any spaces after it, then stops at
    // the next space or newline. A missing label gives an empty string, and with no delimiter
    // left, npos minus p makes substr take the rest.
    auto valorDe = [&](const std::string& legenda) {
        auto p = texto.find(legenda);
        if (p == std::string::npos) return std::string();
        p += legenda.size();
        while (p < texto.size() && texto[p] == ' ') ++p;
        auto f = texto.find_first_of(" \n", p);
        return texto.substr(p, f - p);
    };
    // Figures of the correct batch: 5 records read, 2 hospitalisations, 1 individual ambulatory
    // attendance, and consolidated quantities 10 + 5 = 15. Inserted is 2 + 1 + 15 = 18.
    EXPECT_EQ(valorDe("Total Importado:"), "5");
    EXPECT_EQ(valorDe("Total de Registros Lidos no Arquivo :"), "5");
    EXPECT_EQ(valorDe("Total de Atendimentos Ambulatoriais Individualizados Importados :"), "1");
    EXPECT_EQ(valorDe("Total de Internações Importadas :"), "2");
    EXPECT_EQ(valorDe("Total de Atendimentos Ambulatoriais Consolidados Importados :"), "15");
    EXPECT_EQ(valorDe("Total de Atendimentos Inseridos:"), "18");
}

TEST_F(ImportaCli, SubstituirRespondeSimSemEleNao) {
    defineRelogio({});
    auto g = remessaCorreta();
    ASSERT_EQ(roda({"importar", "--competencia", "03/2012", zipa(g, kGeracao).string()}), 0) << erros();
    GeradorRemessa nova(kCnesGerador, kCmpt);
    nova.registro(InternacaoValida(kCmpt));
    // A one-record batch of the same establishment and competência. It is generated one hour later
    // and zipped under the suffix _nova, so its archive does not overwrite the first.
    auto zipNova = zipa(nova, kGeracao + 3600, "_nova");

    ASSERT_EQ(roda({"importar", "--competencia", "03/2012", zipNova.string()}), 0) << erros();
    // Without --substituir the replacement is declined: nothing is criticised, and the three rows
    // of the first batch remain.
    EXPECT_NE(saida().find("   0 arquivo(s) criticado(s)"), std::string::npos) << saida();
    EXPECT_EQ(conta("tb_internacao"), 3);

    // Two hours after the first generation, this batch is newer than both earlier archives.
    auto zipNova2 = zipa(nova, kGeracao + 7200, "_nova2");
    ASSERT_EQ(roda({"importar", "--competencia", "03/2012", "--substituir", zipNova2.string()}), 0)
        << erros();
    EXPECT_NE(saida().find("   1 arquivo(s) importado(s)"), std::string::npos) << saida();
    // With --substituir the single record replaces the earlier three, and exactly one batch row
    // carries status '3'.
    EXPECT_EQ(conta("tb_internacao"), 1);
    EXPECT_EQ(conta("tb_estagio_remessa", "nu_status = '3'"), 1);
}

TEST_F(ImportaCli, UsoIncorretoECompetenciaRecusada) {
    // Status 2 is a usage error: an archive without --competencia, or --competencia without an
    // archive.
    EXPECT_EQ(roda({"importar", "x.ZIP"}), 2);
    EXPECT_EQ(roda({"importar", "--competencia", "03/2012"}), 2);
    // A competência that parses but names month 00 is refused with status 1 and a message on the
    // error output.
    EXPECT_EQ(roda({"importar", "--competencia", "00/2012", "x.ZIP"}), 1);
    EXPECT_NE(erros().find("Competência Inválida"), std::string::npos);
}

// The exit status says whether anything asked for was extracted: 1 when not one archive of the
// run could be, 0 when one at least was.
TEST_F(ImportaCli, NenhumArquivoExtraidoSaiComUm) {
    defineRelogio({});
    fs::create_directories(origem());
    const fs::path falso = origem() / "2000016201203.ZIP";
    // The name fits a batch archive, but the content is not a zip.
    escreveArquivo(falso, "isto não é um zip");
    EXPECT_EQ(roda({"importar", "--competencia", "03/2012", falso.string()}), 1) << erros();
    EXPECT_NE(erros().find("Arquivo de zip invalido"), std::string::npos) << erros();
    // An archive that cannot be extracted is not counted as selected.
    EXPECT_NE(saida().find("   0 arquivo(s) selecionado(s)"), std::string::npos) << saida();

    auto zip = zipa(remessaCorreta(), kGeracao);
    // The same bad archive beside a good one: one extracted archive is enough for status 0.
    EXPECT_EQ(roda({"importar", "--competencia", "03/2012", falso.string(), zip.string()}), 0) << erros();
    EXPECT_NE(saida().find("   1 arquivo(s) importado(s)"), std::string::npos) << saida();
}

// A large run killed at random moments, then run to its end, leaves the same database as a run
// that was never stopped: each batch is wholly imported or untouched at every moment.
TEST_F(ImportaCli, ExecucaoInterrompidaEConcluidaIgualAUmaLimpa) {
    defineRelogio({});
    const int kEstabelecimentos = 24;
    const std::size_t kRegistros = 400;
    // The test database and the clean one each register the same number of establishments. Both
    // runs receive the same args built from this list.
    auto cnes = CadastraEstabelecimentos(db(), kEstabelecimentos);
    std::vector<std::string> args = {"importar", "--competencia", "03/2012"};
    for (const auto& c : cnes)
        args.push_back(zipa(RemessaSintetica(c, kCmpt, kRegistros), kGeracao).string());

    // The clean import, into a database of its own, timed to choose the moments of the kills.
    TestDatabase limpo;
    PreparaBancoImportacao(limpo.db(), trab_.path() / "trabLimpo");
    CadastraEstabelecimentos(limpo.db(), kEstabelecimentos);
    const fs::path pastaLimpa = trab_.path() / "cliLimpo";
    fs::create_directories(pastaLimpa);
    limpo.escreveVeltIni(pastaLimpa);
    limpo.db().detach();
    // Only the clean child run is timed, from fork to reaping.
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(espera(iniciaCli(pastaLimpa, args)), 0) << leArquivo(pastaLimpa / "erros.txt");
    const auto duracao =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();

    // The seed is printed through SCOPED_TRACE, so a failing set of kill moments can be reproduced
    // by fixing it.
    const unsigned semente = std::random_device{}();
    std::mt19937 rng(semente);
    SCOPED_TRACE("semente " + std::to_string(semente) + ", import limpo em " + std::to_string(duracao) +
                 " ms");
    fs::create_directories(pasta());
    banco_.escreveVeltIni(pasta());
    db().detach();
    for (int i = 0; i < 4; ++i) {
        // Kill moments fall between 10% and 90% of the clean duration. For example, a 5000 ms
        // clean run gives delays from 500 to 4500 ms.
        std::uniform_int_distribution<long> quando(duracao / 10, duracao * 9 / 10);
        pid_t pid = iniciaCli(pasta(), args);
        std::this_thread::sleep_for(std::chrono::milliseconds(quando(rng)));
        // SIGKILL cannot be caught, so the child stops wherever it is. espera then reaps it before
        // the next start.
        kill(pid, SIGKILL);
        espera(pid);
    }
    // One last uninterrupted run must finish whatever the four killed runs left, and it must exit
    // 0.
    ASSERT_EQ(espera(iniciaCli(pasta(), args)), 0) << erros();

    // Both databases hold the same rows; numbers and links included.
    const std::vector<std::string> consultas = {
        "select count(*) || '/' || coalesce(sum(nu_seq_id_internacao * 7 + nu_seq_id_paciente), 0) from "
        "tb_internacao",
        "select count(*) || '/' || coalesce(sum(nu_seq_id_paciente), 0) from tb_paciente",
        "select count(*) || '/' || coalesce(sum(cast(nu_quantidade as integer)), 0) from tb_a_consolidado",
        "select count(*) || '/' || count(distinct nu_remessa) from tb_estagio_remessa where nu_status = '1'",
        "select count(*) from tb_estagio_remessa where nu_status <> '1'",
        "select count(*) || '/' || min(nu_status) || max(nu_status) from tb_estagio_remessa_hosp",
        "select cast(list(campo || '=' || valor, ',') as varchar(100)) from (select * from tb_controle order "
        "by campo)",
        "select count(*) || '/' || sum(cast(qt_tot_at as integer)) || '/' || sum(cast(qt_reg_inseridos as "
        "integer)) "
        "from tb_remessa_estatistica",
        "select count(*) from tb_internacao i join tb_paciente p on p.nu_seq_id_paciente = "
        "i.nu_seq_id_paciente and "
        "p.nu_prontuario = i.nu_prontuario",
    };
    for (const auto& q : consultas) EXPECT_EQ(banco_.valor(q), limpo.valor(q)) << q;
    // Each of the 24 establishments ends with exactly one batch row, whatever the kills left
    // behind.
    EXPECT_EQ(banco_.valor("select count(*) from tb_estagio_remessa"), std::to_string(kEstabelecimentos));
    // Expected rows are kRegistros minus a twentieth of it per establishment: 24 × (400 − 20) =
    // 9120.
    EXPECT_EQ(banco_.valor("select count(*) from tb_internacao"),
              std::to_string(kEstabelecimentos * (kRegistros - kRegistros / 20)));
}

// The command line on a database whose volume fills up: the run stops with exit status 1 and
// the reason on the error output, no summary, the batch absent and its file kept.
TEST_F(ImportaCli, DiscoCheioSaiComUmEDizACausa) {
    TempDir dir;
    const auto cheio = dir / "cheio";
    // A 256 MB volume. The test is skipped with the reason where it cannot be mounted.
    DiscoPequeno disco(cheio, "256m");
    if (!disco.montado()) GTEST_SKIP() << "no private mount namespace here: " << disco.motivo();
    const fs::path arquivo = cheio / "VELT02.FDB";
    // The database file lives on the small volume, so its writes land there.
    auto banco = CriaBanco(embedded(arquivo));
    PreparaBancoImportacao(*banco, dirtrab());
    const auto cnes = CadastraEstabelecimentos(*banco, 1);
    GeradorRemessa g = RemessaSintetica(cnes[0], kCmpt, 3000);
    auto zip = zipa(g, kGeracao);
    banco->detach();
    fs::create_directories(pasta());
    // velt.ini holds three CRLF-terminated lines: the credentials and the database file on the
    // small volume.
    escreveArquivo(pasta() / "velt.ini", "SYSDBA\r\nmasterkey\r\n" + arquivo.string() + "\r\n");
    // Fills the volume, then leaves 256 × 1024 = 262144 bytes free.
    encheDisco(cheio, 256 * 1024);

    // Started from this thread, the command line sees the small volume too.
    EXPECT_EQ(espera(iniciaCli(pasta(), {"importar", "--competencia", "03/2012", zip.string()})), 1)
        << erros();
    EXPECT_NE(erros().find("A importação foi interrompida: o banco de dados não pôde gravar a remessa " +
                           g.remessa() + " ("),
              std::string::npos)
        << erros();
    EXPECT_NE(erros().find("No space left on device"), std::string::npos) << erros();
    // No summary is printed when the run is interrupted.
    EXPECT_EQ(saida().find("importado(s)"), std::string::npos) << saida();
    EXPECT_TRUE(semSobrasDaExecucao());

    // The filler is removed before reattaching. The count then reads what the interrupted run
    // left: no batch with status '1'.
    fs::remove(cheio / "enchimento");
    auto depois = Database::attach(embedded(arquivo));
    auto st = depois->prepare("select count(*) from tb_estagio_remessa where nu_status = '1'");
    auto c = st.open();
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.text(std::size_t{0}), "0");
}

}  // namespace velt::test
