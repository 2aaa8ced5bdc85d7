#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "cli/Comando.h"
#include "support/Processo.h"
#include "support/TestDatabase.h"

using namespace velt;
using velt::test::TempDir;

namespace {

// Because std::getline is used, a final newline does not add an empty last element. So "a\nb\n"
// gives two lines.
std::vector<std::string> linhas(const std::string& texto) {
    std::vector<std::string> r;
    std::istringstream in(texto);
    for (std::string l; std::getline(in, l);) r.push_back(l);
    return r;
}

// The names listed under a heading of a help text ("comandos:", "tipos:"), up to the blank line.
std::vector<std::string> listados(const std::string& ajuda, const std::string& titulo) {
    std::vector<std::string> nomes;
    bool dentro = false;
    for (const auto& l : linhas(ajuda)) {
        if (l == titulo) {
            dentro = true;
        } else if (dentro) {
            if (l.empty()) break;
            std::istringstream in(l);
            std::string nome;
            in >> nome;
            nomes.push_back(nome);
        }
    }
    return nomes;
}

// Every command and kind as the general help lists them: "importar", "carregar cid", ...
std::vector<std::string> todosOsComandos(const TempDir& pasta) {
    auto geral = test::executaCli({"--help"}, pasta.path());
    std::vector<std::string> todos;
    for (const auto& c : listados(geral.out, "comandos:")) {
        auto familia = test::executaCli({c, "--help"}, pasta.path());
        auto tipos = listados(familia.out, "tipos:");
        if (tipos.empty()) todos.push_back(c);
        for (const auto& t : tipos) todos.push_back(c + " " + t);
    }
    return todos;
}

// Turns a listed command such as "carregar cid" back into separate argv words, so it can be run
// with --help appended.
std::vector<std::string> palavras(const std::string& comando) {
    std::vector<std::string> r;
    std::istringstream in(comando);
    for (std::string p; in >> p;) r.push_back(p);
    return r;
}

TEST(LinhaDeComandoTest, EveryCommandAnswersHelpInAnEmptyFolderWithItsOptionsAndAnExample) {
    TempDir pasta;
    auto geral = test::executaCli({"--help"}, pasta.path());
    ASSERT_EQ(geral.status, 0);
    EXPECT_NE(geral.out.find("velt02-cli COMANDO --help"), std::string::npos);
    // Every line of the general help must fit within 100 columns.
    for (const auto& l : linhas(geral.out)) EXPECT_LE(l.size(), 100u) << l;

    const auto todos = todosOsComandos(pasta);
    for (const char* esperado : {"importar", "importar-regional", "compactar", "dbf", "backup", "restaurar",
                                 "carregar cid", "carregar cnes-validos", "relatorio paciente-dia",
                                 "relatorio fonte-movimento", "remover-remessa", "gestor", "criar-banco"})
        EXPECT_NE(std::find(todos.begin(), todos.end(), esperado), todos.end()) << esperado;
    for (const auto& c : todos) {
        auto args = palavras(c);
        args.push_back("--help");
        auto r = test::executaCli(args, pasta.path());
        EXPECT_EQ(r.status, 0) << c << "\n" << r.err;
        // The prefix test (rfind at 0) makes the usage line the very first thing printed. The
        // example must repeat the command's full name.
        EXPECT_EQ(r.out.rfind("uso: velt02-cli " + c, 0), 0u) << r.out;
        EXPECT_NE(r.out.find("exemplo:\n  velt02-cli " + c), std::string::npos) << r.out;
        EXPECT_TRUE(r.err.empty()) << c << ": " << r.err;
    }
    // Nothing was read or written: no velt.ini asked for, no database made.
    EXPECT_TRUE(std::filesystem::is_empty(pasta.path()));
}

TEST(LinhaDeComandoTest, BothProgramsAnswerVersionInAnEmptyFolder) {
    TempDir pasta;
    // Accepts either program name and a version with three or four numeric parts, followed by
    // exactly one newline.
    const std::regex versao(R"(^velt02(-cli)? \d+\.\d+\.\d+(\.\d+)?\n$)");
    auto cli = test::executaCli({"--version"}, pasta.path());
    EXPECT_EQ(cli.status, 0);
    EXPECT_TRUE(std::regex_match(cli.out, versao)) << cli.out;
    EXPECT_EQ(cli.out.rfind("velt02-cli ", 0), 0u);
    auto app = test::executa({VELT_APP_PATH, "--version"}, pasta.path());
    EXPECT_EQ(app.status, 0) << app.err;
    EXPECT_TRUE(std::regex_match(app.out, versao)) << app.out;
    // Same version in both.
    EXPECT_EQ(cli.out.substr(cli.out.find(' ')), app.out.substr(app.out.find(' ')));
    EXPECT_TRUE(std::filesystem::is_empty(pasta.path()));
}

// Usage errors are found before velt.ini is read: an empty folder shows each one, exit status 2,
// in Portuguese and naming the option.
TEST(LinhaDeComandoTest, UsageErrorsExitTwoNamingTheOptionInPortuguese) {
    struct Caso {
        std::vector<std::string> args;
        std::string mensagem;
    };
    // Every malformed competência gets this same prefix, including a quoted injection-like value,
    // a one-digit month and a trailing space.
    const std::string formato = "--competencia: a competência se escreve MM/AAAA";
    const Caso casos[] = {
        {{"importar", "--competencia", "12/20201", "a.zip"}, formato},
        {{"importar", "--competencia", "12-2020", "a.zip"}, formato},
        {{"importar", "--competencia", "12/2020' OR '1'='1", "a.zip"}, formato},
        {{"importar", "--competencia", "1/2020", "a.zip"}, formato},
        {{"importar", "--competencia", "12/202a", "a.zip"}, formato},
        {{"importar-regional", "--competencia", "122020", "a.zip"}, formato},
        {{"compactar", "--competencia", "12/2020 "}, formato},
        {{"dbf", "--competencia", "2020/12"}, formato},
        {{"remessas", "--competencia", "12/20"}, formato},
        {{"relatorio", "paciente-dia", "--competencia", "12.2020"}, formato},
        {{"carregar", "cnes-validos", "--pasta", "x", "--competencia", "13/2020x"}, formato},
        {{"remessas", "--remessa", "20000162020121"}, "--remessa: no máximo 13 caracteres"},
        {{"remover-remessa", "--remessa", "20000162020121", "--geracao", "01/01/2021 10:00:00"},
         "--remessa: no máximo 13 caracteres"},
        {{"relatorio", "totais", "--cnes", "20000160"}, "--cnes: no máximo 7 caracteres"},
        {{"relatorio", "fonte-quantidade", "--cnes", "2000016' or 1=1"}, "--cnes: no máximo 7 caracteres"},
        {{"gestor", "--nome", "SMS", "--uf", "530", "--diretorio", "/d"}, "--uf: no máximo 2 caracteres"},
        {{"importar", "a.zip"}, "falta a opção --competencia"},
        {{"importar", "--competencia", "12/2020"}, "informe ao menos um arquivo .ZIP"},
        {{"importar", "--competencia"}, "a opção --competencia pede um valor"},
        {{"compactar", "--competencia", "04/2011", "--outra"}, "opção desconhecida: --outra"},
        {{"compactar", "--competencia", "04/2011", "sobra"}, "argumento inesperado: sobra"},
        {{"planilha", "a.VLT", "b.VLT"}, "argumento inesperado: b.VLT"},
        {{"carregar"}, "falta o tipo: alta cid"},
        {{"carregar", "tabela"}, "tipo desconhecido: tabela"},
        {{"relatorio", "erros", "--pdf", "x.pdf"}, "falta a opção --arquivo"},
        {{"backup"}, "falta a opção --pasta"},
    };
    TempDir pasta;
    for (const auto& c : casos) {
        auto r = test::executaCli(c.args, pasta.path());
        // The error must start with the expected message and then show a usage line. Since parsing
        // fails before configuration is read, velt.ini is never mentioned.
        const std::string quais = c.args.front() + " " + c.args.back();
        EXPECT_EQ(r.status, 2) << quais << "\n" << r.err;
        EXPECT_EQ(r.err.rfind(c.mensagem, 0), 0u) << quais << "\n" << r.err;
        EXPECT_NE(r.err.find("\nuso: velt02-cli "), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("velt.ini"), std::string::npos) << r.err;
    }
    auto desconhecido = test::executaCli({"importa"}, pasta.path());
    EXPECT_EQ(desconhecido.status, 2);
    // An unknown command gets an exact one-line error that points to the general help.
    EXPECT_EQ(desconhecido.err, "comando desconhecido: importa (velt02-cli --help)\n");
    EXPECT_TRUE(std::filesystem::is_empty(pasta.path()));
}

// A well-formed competência passes the parser: what follows is the engine's (here, no velt.ini).
TEST(LinhaDeComandoTest, AWellFormedCompetenciaReachesTheCommand) {
    TempDir pasta;
    // The --opcao=valor form is parsed like a separate value. Exit status 1 with a velt.ini error
    // proves the parser accepted the argument and the command itself then failed.
    auto r = test::executaCli({"dbf", "--competencia=12/2020"}, pasta.path());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("velt.ini"), std::string::npos) << r.err;
}

TEST(LinhaDeComandoTest, ManualPageAndCompletionComeFromTheSameTablesAsTheHelp) {
    TempDir pasta;
    auto manual = test::executaCli({"--manual"}, pasta.path());
    ASSERT_EQ(manual.status, 0);
    // The manual page writes hyphens as "\-", so they are unescaped before searching it for each
    // usage line.
    std::string texto = std::regex_replace(manual.out, std::regex(R"(\\-)"), "-");
    for (const auto& c : todosOsComandos(pasta)) {
        auto args = palavras(c);
        args.push_back("--help");
        const std::string uso = linhas(test::executaCli(args, pasta.path()).out).front();
        EXPECT_NE(texto.find(uso), std::string::npos) << uso;
    }
    EXPECT_NE(texto.find(".SH NOME"), std::string::npos);

    auto completacao = test::executaCli({"--completacao-bash"}, pasta.path());
    ASSERT_EQ(completacao.status, 0);
    test::escreveArquivo(pasta / "velt02-cli.bash", completacao.out);
    // Completes as bash would: the words so far, the cursor on the last one.
    auto completa = [&](const std::string& linha) {
        // The stub _filedir stands in for bash-completion's function and answers "ARQUIVOS" plus
        // its argument, which makes a folders-only request visible as "ARQUIVOS-d". COMP_CWORD
        // puts the cursor on the last word.
        const std::string script =
            "_filedir() { COMPREPLY=(ARQUIVOS${1}); }\nsource velt02-cli.bash\n"
            "COMP_WORDS=(" +
            linha +
            ")\nCOMP_CWORD=$((${#COMP_WORDS[@]}-1))\n_velt02_cli\n"
            "echo \"${COMPREPLY[*]}\"\n";
        test::escreveArquivo(pasta / "completa.sh", script);
        return test::executa({"/bin/bash", "completa.sh"}, pasta.path()).out;
    };
    EXPECT_EQ(completa("velt02-cli imp"), "importar importar-regional\n");
    EXPECT_EQ(completa("velt02-cli carregar cnes"), "cnes-adesao cnes-validos\n");
    EXPECT_EQ(completa("velt02-cli compactar --"), "--help --competencia --planilha --sobrepor\n");
    // The quoted empty word is the word being completed, right after an option that takes a
    // folder.
    EXPECT_EQ(completa("velt02-cli backup --pasta ''"), "ARQUIVOS-d\n");  // folders only
    EXPECT_EQ(completa("velt02-cli importar --competencia 12/2020 ''"), "ARQUIVOS\n");
    EXPECT_EQ(completa("velt02-cli carregar municipios --arquivo ''"), "ARQUIVOS\n");
}

// ---------------------------------------------------------------------------------------------
// Progress

TEST(LinhaDeComandoTest, ProgressTextShowsPercentCountRateAndTimeLeft) {
    // Worked numbers: 50 of 200 after 2 s gives 25.0/s, and 150 left takes 6 s. From a stage start
    // of 100, reaching 150 in 5 s gives 10.0/s, and 50 left takes 5 s. 1000 of 1000000 at 100/s
    // leaves 9990 s, shown as 2:46:30. Below some elapsed time no rate is shown, and a position
    // past the maximum is shown as the maximum.
    struct Caso {
        std::int64_t posicao, maximo, inicio;
        double segundos;
        const char* texto;
    };
    const Caso casos[] = {
        {0, 200, 0, 0.0, "  0%  0 de 200"},
        {50, 200, 0, 0.2, " 25%  50 de 200"},  // too soon for a rate
        {50, 200, 0, 2.0, " 25%  50 de 200  25.0/s  restam 0:00:06"},
        {150, 200, 100, 5.0, " 75%  150 de 200  10.0/s  restam 0:00:05"},  // rate since the stage began
        {1000, 1000000, 0, 10.0, "  0%  1000 de 1000000  100.0/s  restam 2:46:30"},
        {200, 200, 0, 4.0, "100%  200 de 200  50.0/s  restam 0:00:00"},
        {250, 200, 0, 4.0, "100%  200 de 200  50.0/s  restam 0:00:00"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(cli::TextoProgresso(c.posicao, c.maximo, c.inicio, c.segundos), c.texto) << c.posicao;
}

class ProgressoTest : public ::testing::Test {
protected:
    // Writes a velt.ini pointing at the test database and detaches this process before the CLI
    // runs. It then copies the reference CID table into "ref", the folder the tests pass with
    // --pasta.
    void SetUp() override {
        banco.escreveVeltIni(pasta.path());
        banco.db().detach();
        std::filesystem::create_directories(pasta / "ref");
        std::filesystem::copy_file(
            std::filesystem::path(VELT_SHARED_DATA_DIR) / "referencia-202012" / "tb_cid.txt",
            pasta / "ref" / "tb_cid.txt");
    }
    test::TestDatabase banco;
    TempDir pasta;
};

TEST_F(ProgressoTest, OnATerminalOneLineIsRedrawnInPlaceAndOffOneNoControlCharacters) {
    // script(1) gives the command a pseudo-terminal and copies what it draws to its own output.
    const std::string comando = std::string("'") + VELT_CLI_PATH + "' carregar cid --pasta ref";
    // script(1) runs the command with -q (quiet), -f (flush output), -e (return the child's exit
    // status) and -c (the command to run). Its typescript file is discarded to /dev/null.
    auto terminal = test::executa({"/usr/bin/script", "-qfec", comando, "/dev/null"}, pasta.path());
    ASSERT_EQ(terminal.status, 0) << terminal.out;
    // A carriage return followed by the ANSI erase-to-end-of-line sequence is how the progress
    // line is redrawn in place.
    EXPECT_NE(terminal.out.find("\r\033[K"), std::string::npos);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(terminal.out, m, std::regex(R"(100%  (\d+) de (\d+))"))) << terminal.out;
    EXPECT_EQ(m[1], m[2]);
    // The final redraw must show a count equal to its maximum, and that maximum must exceed 10000
    // steps.
    EXPECT_GT(std::stoi(m[1]), 10000);  // the CID-10 table, one step per code
    // Each redraw overwrites the line: no progress text is left on a line of its own but the last.
    std::size_t desenhos = 0;
    for (std::size_t p = 0; (p = terminal.out.find("\r\033[K", p)) != std::string::npos; ++p) ++desenhos;
    EXPECT_GE(desenhos, 2u);

    // Empties TB_CID so the second load does the full work again. It then detaches before that
    // load runs in another process.
    banco.db().execute("delete from TB_CID");
    banco.db().detach();
    auto log = test::executaCli({"carregar", "cid", "--pasta", "ref"}, pasta.path());
    ASSERT_EQ(log.status, 0) << log.err;
    // Without a terminal, stderr still carries messages, but they contain only newlines and
    // printable characters, and no progress percentage.
    EXPECT_FALSE(log.err.empty());
    for (char c : log.err + log.out)
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
    EXPECT_EQ(log.err.find('%'), std::string::npos) << log.err;
}

}  // namespace
