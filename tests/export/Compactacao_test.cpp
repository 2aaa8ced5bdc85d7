/*
 * Tests the monthly compaction, which writes the fixed-width transmission file of one competência,
 * compresses it into a password-protected zip whose bytes are shifted, can save a workbook of the
 * same lines, stamps the month's control rows and starts a backup. The fixture fixes the clock and
 * stores a manager whose work directory is a temporary folder; roda runs one compaction, waits for
 * the backup and reports its end on the scripted driver, whose messages, questions, answers and
 * status lines the tests then read. Further tests check DeslocaBytesZip alone, and
 * ZipTransmissaoEmFluxo, which compresses while the file is written, against the zip made from the
 * finished file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "common/DataHora.h"
#include "data/Database.h"
#include "export/Compactacao.h"
#include "export/DiscoPequeno.h"
#include "export/LeituraXlsx.h"
#include "export/ZipTransmissao.h"
#include "fixtures/GeradorArmazenado.h"
#include "gestor/Gestor.h"
#include "support/Arquivos.h"
#include "support/Processo.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

namespace velt {
namespace {

namespace fs = std::filesystem;
using test::ConsolidadoArmazenado;
using test::GeradorArmazenado;
using test::InternacaoArmazenada;
using test::PacienteArmazenado;
using test::ScriptedDriver;
using test::TempDir;
using test::TestDatabase;

// Password Info-ZIP is given to open the archives; extraction succeeding shows the compaction used
// the same one.
const char* const kSenha = "QZPWR7N5TX3K";

// Splits on CRLF and keeps only terminated lines, so the end-of-file byte after the last CRLF is
// not a line: six lines plus the mark give six entries.
std::vector<std::string> linhasDe(const std::string& conteudo) {
    std::vector<std::string> linhas;
    std::size_t ini = 0;
    for (auto p = conteudo.find("\r\n"); p != std::string::npos; p = conteudo.find("\r\n", ini)) {
        linhas.push_back(conteudo.substr(ini, p - ini));
        ini = p + 2;
    }
    return linhas;
}

// Unfinished files left in a folder: anything that is not a transmission file, archive or workbook.
int restosNaPasta(const fs::path& pasta) {
    // Counts entries of any other extension; a leftover tmp.zip counts as one, since only the
    // upper-case .ZIP is excluded.
    int n = 0;
    for (const auto& e : fs::directory_iterator(pasta)) {
        const auto ext = e.path().extension().string();
        n += ext != ".VLT" && ext != ".ZIP" && ext != ".xlsx";
    }
    return n;
}

class CompactacaoTest : public ::testing::Test {
protected:
    TestDatabase t;
    TempDir trab;
    ScriptedDriver d;
    // Folder each run writes to: work directory, VELT02, the month as AAAAMM, then SUS; it does
    // not exist until a run creates it.
    fs::path sus = trab / "VELT02/201104/SUS";

    void SetUp() override {
        // A fixed clock makes backup names and stamps predictable; TearDown restores the default
        // by passing an empty function.
        defineRelogio([] { return DataHora{2011, 5, 10, 14, 3, 9}; });
        GeradorArmazenado g(t.db());
        // The manager code 310620 becomes the first six characters of every base name: 310620
        // followed by 201104 gives 310620201104.
        g.gestor("2", "31", "310620", trab.path().string());
    }
    void TearDown() override { defineRelogio({}); }

    // Runs one compaction on the shared database and driver, then, if a backup was started, waits
    // for it and reports its end.
    ResultadoCompactacao roda(const std::string& competencia, bool planilha = false) {
        Compactacao c(t.db(), d);
        auto r = c.executa(Competencia::deMMBarraAAAA(competencia), planilha);
        // The backup runs apart from the compaction; espera blocks until it ends and
        // InformaFimDoBackup adds its message to the driver, which is why the backup message comes
        // after the run's own.
        if (r.backup) {
            const auto& b = r.backup->espera();
            EXPECT_TRUE(b.sucesso) << b.erro;
            InformaFimDoBackup(d, b);
        }
        return r;
    }

    // Three individualized, two consolidated, one establishment without movement in 04/2011,
    // and rows of 03/2011 that must stay out.
    void mesTresDoisUm() {
        GeradorArmazenado g(t.db());
        // p and i are reused across calls, so each change carries over: ANA keeps BEATRIZ's CNES,
        // and the row of the earlier month keeps ANA's prontuário and modality.
        PacienteArmazenado p;
        InternacaoArmazenada i;
        p.cnes = "2000024";
        p.nome = "CARLOS";
        g.atendimento(p, i);
        p.cnes = "2000016";
        p.nome = "BEATRIZ";
        p.prontuario = "PR0002";
        g.atendimento(p, i);
        p.nome = "ANA";
        p.prontuario = "PR0003";
        // Modality 01 makes ANA's line type 4 instead of 2, as the expected keys show.
        i.modalidade = "01";
        g.atendimento(p, i);
        i.competencia = "201103";
        p.nome = "FORA DO MES";
        g.atendimento(p, i);
        ConsolidadoArmazenado c;
        g.consolidado(c);
        c.cnes = "2000032";
        c.quantidade = "12";
        g.consolidado(c);
        // A third consolidated row, still of CNES 2000032, falls in the earlier month and must
        // stay out.
        c.competencia = "201103";
        g.consolidado(c);
        // Two controls with status 1 for the establishments that sent rows, one with status 2 that
        // becomes the no-movement line, and one of the earlier month with its own batch number,
        // which the stamp must not touch.
        g.controle("2000016", "201104", "1");
        g.controle("2000024", "201104", "1");
        g.controle("2000040", "201104", "2");
        g.controle("2000048", "201103", "2", "2000048201103");
    }

    // The archive on disk unshifted into a plain zip, then extracted by Info-ZIP.
    std::string extraiComUnzip(const fs::path& zip, const fs::path& pasta) {
        std::string bytes = test::leArquivo(zip);
        // Subtracting 32 as an unsigned char wraps, so a byte of 16 comes back as 240, undoing the
        // shift made on disk.
        for (auto& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) - 32);
        fs::path plano = pasta / "plano.zip";
        test::escreveArquivo(plano, bytes);
        // -Z1 lists only entry names: the archive must hold exactly one entry, the transmission
        // file.
        EXPECT_EQ(test::executa({"/usr/bin/unzip", "-Z1", plano.string()}, pasta).out, "310620201104.VLT\n");
        auto x = test::executa(
            {"/usr/bin/unzip", "-qq", "-o", "-P", kSenha, "-d", (pasta / "x").string(), plano.string()},
            pasta);
        EXPECT_EQ(x.status, 0) << x.err;
        return test::leArquivo(pasta / "x" / "310620201104.VLT");
    }
};

TEST_F(CompactacaoTest, CompactacaoInteiraDoMes) {
    mesTresDoisUm();
    auto r = roda("04/2011");
    ASSERT_EQ(r.fim, ResultadoCompactacao::Fim::Concluida);
    EXPECT_EQ(r.nomeBase, "310620201104");
    EXPECT_EQ(r.arquivoTransmissao, sus / "310620201104.VLT");
    EXPECT_EQ(r.arquivoZip, sus / "310620201104.ZIP");
    EXPECT_TRUE(r.zipado);
    EXPECT_TRUE(r.carimbado);
    EXPECT_EQ(r.individualizados, 3u);
    EXPECT_EQ(r.consolidados, 2u);
    EXPECT_EQ(r.semMovimento, 1u);
    // Backup name derived from the fixed clock; its message comes last because roda reports it
    // after waiting.
    const std::string backup = (trab / "Backups" / "VELT02_05102011_140309.gbk").string();
    EXPECT_EQ(d.textos(),
              (std::vector<std::string>{"Integracao efetuada com sucesso", "Compactação concluída",
                                        "Foi gerado um Backup da base no local e nome abaixo \n" + backup}));
    EXPECT_TRUE(d.perguntas.empty());
    EXPECT_TRUE(fs::exists(backup));
    EXPECT_GT(fs::file_size(backup), 0u);
    // The first status line names the file being compressed; the last is empty, clearing the bar
    // after the run.
    EXPECT_EQ(d.statusLinhas.front(), "Compactando arquivo " + r.arquivoTransmissao.string() + " ...");
    EXPECT_EQ(d.statusLinhas.back(), "");
    // tmp.zip is a scratch name; its absence shows the byte shift ended in place.
    EXPECT_FALSE(fs::exists(sus / "tmp.zip"));

    // The archive is not a readable zip: its signature is shifted by 32.
    std::string zip = test::leArquivo(r.arquivoZip);
    ASSERT_GT(zip.size(), 4u);
    EXPECT_EQ(static_cast<unsigned char>(zip[0]), 'P' + 32);
    EXPECT_EQ(static_cast<unsigned char>(zip[1]), 'K' + 32);

    TempDir fora;
    std::string extraido = extraiComUnzip(r.arquivoZip, fora.path());
    std::string escrito = test::leArquivo(r.arquivoTransmissao);
    EXPECT_EQ(extraido, escrito);
    ASSERT_GE(escrito.size(), 3u);
    EXPECT_EQ(escrito.substr(escrito.size() - 3), "\r\n\x1a");
    // Six lines of 416 characters plus CRLF, 418 bytes each, and the single end-of-file byte: 6 ×
    // 418 + 1 = 2509.
    EXPECT_EQ(escrito.size(), 6 * 418 + 1);

    auto linhas = linhasDe(escrito);
    ASSERT_EQ(linhas.size(), 6u);
    std::vector<std::string> chaves;
    for (const auto& l : linhas) {
        EXPECT_EQ(l.size(), 416u);
        // Columns 370 to 387 hold the competência followed by the base name, 6 + 12 characters.
        EXPECT_EQ(l.substr(370, 18), "201104310620201104");
        // Key of each line: record type, the CNES at 8 for 7 characters, and 8 characters at 43,
        // which hold the name on individualized lines and blanks on the others.
        chaves.push_back(l.substr(0, 1) + l.substr(8, 7) + l.substr(43, 8));
    }
    // Expected order: the type 4 line first, then the type 2 lines, then consolidated (type 5) and
    // no movement (type 3) last.
    EXPECT_EQ(chaves, (std::vector<std::string>{"42000016ANA     ", "22000016BEATRIZ ", "22000024CARLOS  ",
                                                "52000016        ", "52000032        ", "32000040        "}));

    // Every control row of the competência stamped, whatever its status; other months untouched.
    DataHora mtime = dataModificacao(r.arquivoTransmissao.string());
    auto st = t.db().prepare(
        "select co_cnes, dt_competencia, nu_remessa, dt_geracao_remessa from tb_estagio_remessa_hosp order "
        "by 1");
    auto c = st.open();
    int carimbadas = 0;
    while (c.next()) {
        if (c.text("dt_competencia") == "201104") {
            EXPECT_EQ(c.text("nu_remessa"), "310620201104");
            EXPECT_EQ(c.timestamp("dt_geracao_remessa"), mtime);
            ++carimbadas;
        } else {
            EXPECT_EQ(c.text("nu_remessa"), "2000048201103");
        }
    }
    // 2000016, 2000024 and 2000040 are stamped, status 2 as well as status 1; the earlier month's
    // row keeps its own batch number.
    EXPECT_EQ(carimbadas, 3);
}

TEST_F(CompactacaoTest, ConexaoFechadaAoFimEReabertaNoProximoAcesso) {
    mesTresDoisUm();
    Compactacao c(t.db(), d);
    auto r = c.executa(Competencia::deMMBarraAAAA("04/2011"), false);
    ASSERT_TRUE(r.backup);
    // executa leaves the shared database detached when it returns, while its backup may still be
    // pending.
    EXPECT_FALSE(t.db().attached());
    EXPECT_EQ(t.conta("TB_INTERNACAO"), 4);  // reattaches while the backup may still run
    EXPECT_TRUE(r.backup->espera().sucesso);
}

TEST_F(CompactacaoTest, GestorEstadualUsaUfMaisZeros) {
    {
        GeradorArmazenado g(t.db());
        g.gestor("1", "31", "000000", trab.path().string());
        g.controle("2000040", "201104", "2");
    }
    auto r = roda("04/2011");
    // A state manager (type 1) uses UF 31 plus four zeros as the code: 310000201104.
    EXPECT_EQ(r.nomeBase, "310000201104");
    EXPECT_TRUE(fs::exists(sus / "310000201104.VLT"));
    EXPECT_TRUE(fs::exists(sus / "310000201104.ZIP"));
    Gestor m{"X", "2", "31", "310620", "/t"};
    // A type 2 manager uses its own code unchanged.
    EXPECT_EQ(NomeBaseTransmissao(m, Competencia::deAAAAMM("201104")), "310620201104");
}

TEST_F(CompactacaoTest, SoSemMovimentoDaLinhasTipo3) {
    {
        GeradorArmazenado g(t.db());
        // Two establishments with status 2 and one with status 1 but no stored rows: only the
        // status 2 ones give lines.
        g.controle("2000040", "201104", "2");
        g.controle("2000057", "201104", "2");
        g.controle("2000016", "201104", "1");
    }
    auto r = roda("04/2011");
    ASSERT_EQ(r.fim, ResultadoCompactacao::Fim::Concluida);
    std::string conteudo = test::leArquivo(r.arquivoTransmissao);
    auto linhas = linhasDe(conteudo);
    ASSERT_EQ(linhas.size(), 2u);
    for (const auto& l : linhas) {
        EXPECT_EQ(l[0], '3');
        // Type 3 lines fill only the first 15 columns and the stamp fields at 370 to 387; the 355
        // columns from 15 and the 28 from 388 to the line's end are blank.
        EXPECT_EQ(l.substr(15, 355), std::string(355, ' '));
        EXPECT_EQ(l.substr(388), std::string(28, ' '));
    }
    EXPECT_EQ(conteudo.back(), '\x1a');
}

// A month whose establishments all sent no movement, with the workbook, in a work directory where
// no folder of the month exists yet: the folders are made before the workbook, and both files are
// written.
TEST_F(CompactacaoTest, PlanilhaDeMesSoSemMovimentoCriaAPastaAntes) {
    {
        GeradorArmazenado g(t.db());
        g.controle("2000040", "201104", "2");
        g.controle("2000057", "201104", "2");
    }
    // Nothing of the month exists beforehand, so the run must create the folders itself before
    // saving the workbook.
    ASSERT_FALSE(fs::exists(trab / "VELT02"));
    auto r = roda("04/2011", true);
    ASSERT_EQ(r.fim, ResultadoCompactacao::Fim::Concluida) << ::testing::PrintToString(d.textos());
    // No message carries an empty pair of parentheses, which would appear if a value placed inside
    // it were empty.
    for (const auto& t : d.textos()) EXPECT_EQ(t.find("()"), std::string::npos) << t;
    EXPECT_EQ(r.semMovimento, 2u);
    EXPECT_TRUE(r.zipado);
    ASSERT_TRUE(r.planilhaSalva);
    auto p = test::lePlanilha(r.planilha.string());
    EXPECT_EQ(p("A1"), "REGISTROS SEM MOVIMENTAÇÃO");
    EXPECT_EQ(p("C3"), "2000040");
    EXPECT_EQ(p("C4"), "2000057");
    // Nothing but the transmission file, archive and workbook remains in SUS.
    EXPECT_EQ(restosNaPasta(sus), 0);
}

TEST_F(CompactacaoTest, CompetenciaRecusadaOuSemRegistrosAindaFazOBackup) {
    mesTresDoisUm();
    struct Caso {
        const char* digitada;
        ResultadoCompactacao::Fim fim;
        const char* mensagem;
    } casos[] = {
        {"06/2011", ResultadoCompactacao::Fim::CompetenciaInvalida,
         "Competência Inválida.\nInforme uma competência válida."},
        {"13/2011", ResultadoCompactacao::Fim::CompetenciaInvalida,
         "Competência Inválida.\nInforme uma competência válida."},
        {"  /    ", ResultadoCompactacao::Fim::CompetenciaInvalida,
         "Competência Inválida.\nInforme uma competência válida."},
        {"02/2011", ResultadoCompactacao::Fim::Concluida,
         "Competência não encontrada na tabela de movimento"},
    };
    for (const auto& c : casos) {
        d.mensagens.clear();
        auto r = roda(c.digitada);
        EXPECT_EQ(r.fim, c.fim) << c.digitada;
        // Two messages every time, the verdict and the backup's, since roda waits for the backup
        // even when no file is made.
        ASSERT_EQ(d.mensagens.size(), 2u) << c.digitada;
        EXPECT_EQ(d.mensagens[0].texto, c.mensagem);
        EXPECT_EQ(d.mensagens[1].texto.rfind("Foi gerado um Backup da base no local e nome abaixo \n", 0),
                  0u);
        EXPECT_TRUE(r.backup) << c.digitada;
        EXPECT_FALSE(r.arquivoIniciado);
    }
    // None of these cases creates any folder in the work directory.
    EXPECT_FALSE(fs::exists(trab / "VELT02"));
    // The current month is accepted.
    d.mensagens.clear();
    // The clock's own month is accepted, though it has no rows.
    EXPECT_EQ(roda("05/2011").fim, ResultadoCompactacao::Fim::Concluida);
    EXPECT_EQ(d.mensagens[0].texto, "Competência não encontrada na tabela de movimento");
}

TEST_F(CompactacaoTest, SegundaExecucaoPerguntaAntesDeSobrepor) {
    mesTresDoisUm();
    ASSERT_TRUE(roda("04/2011").zipado);
    const fs::path vlt = sus / "310620201104.VLT", zip = sus / "310620201104.ZIP";
    const std::string vltAntes = test::leArquivo(vlt);
    const std::string perguntaVlt = "Sobrepõe arquivo existente: " + vlt.string() + "?";
    const std::string perguntaZip = "Sobrepõe arquivo existente: " + zip.string() + "?";
    {
        GeradorArmazenado g(t.db());
        ConsolidadoArmazenado c;
        c.cnes = "2000099";
        g.consolidado(c);
    }
    // Marks every control row so a later check can tell whether the next run stamped them.
    auto marcaControle = [&] { t.db().execute("update tb_estagio_remessa_hosp set nu_remessa = 'MARCA'"); };

    // No to the file, Yes to the archive: the old file is zipped again, nothing read is written.
    marcaControle();
    d = ScriptedDriver{};
    // Answers are taken in order: the first for the transmission file's question, the second for
    // the archive's.
    d.respostas = {false, true};
    auto r = roda("04/2011");
    EXPECT_EQ(d.perguntas, (std::vector<std::string>{perguntaVlt, perguntaZip}));
    EXPECT_TRUE(r.arquivoMantido);
    EXPECT_EQ(test::leArquivo(vlt), vltAntes);
    // The kept file is not rebuilt, so no consolidated row is read or counted although a new one
    // was stored.
    EXPECT_EQ(r.consolidados, 0u);
    EXPECT_EQ(d.textos().front(), "Compactação concluída");
    TempDir fora;
    EXPECT_EQ(extraiComUnzip(zip, fora.path()), vltAntes);
    // A kept file is still stamped: MARCA is replaced by the base name.
    EXPECT_EQ(t.valor("select first 1 nu_remessa from tb_estagio_remessa_hosp where dt_competencia = "
                      "'201104' order by co_cnes"),
              "310620201104");

    // Yes to the file, No to the archive: the run stops there, no stamp, no backup.
    marcaControle();
    const std::string zipAntes = test::leArquivo(zip);
    d = ScriptedDriver{};
    d.respostas = {true, false};
    r = roda("04/2011");
    EXPECT_EQ(r.fim, ResultadoCompactacao::Fim::ZipMantido);
    EXPECT_EQ(d.perguntas.size(), 2u);
    EXPECT_FALSE(r.backup);
    // Only the integration message: no completion and no backup message.
    EXPECT_EQ(d.textos(), std::vector<std::string>{"Integracao efetuada com sucesso"});
    EXPECT_EQ(test::leArquivo(zip), zipAntes);
    EXPECT_NE(test::leArquivo(vlt), vltAntes);  // rewritten with the new record
    EXPECT_EQ(t.valor("select first 1 nu_remessa from tb_estagio_remessa_hosp"), "MARCA");

    // Yes to both: everything regenerated with the new record.
    d = ScriptedDriver{};
    d.respostas = {true, true};
    r = roda("04/2011");
    EXPECT_EQ(r.fim, ResultadoCompactacao::Fim::Concluida);
    // 2000016, 2000032 and the new 2000099 give three consolidated lines, seven lines in all.
    EXPECT_EQ(r.consolidados, 3u);
    TempDir fora2;
    std::string novo = extraiComUnzip(zip, fora2.path());
    EXPECT_EQ(linhasDe(novo).size(), 7u);
    EXPECT_EQ(novo, test::leArquivo(vlt));
    EXPECT_EQ(t.valor("select first 1 nu_remessa from tb_estagio_remessa_hosp where dt_competencia = "
                      "'201104' order by co_cnes"),
              "310620201104");
}

TEST_F(CompactacaoTest, PastaQueNaoPodeSerCriadaParaTudo) {
    mesTresDoisUm();
    // A plain file where VELT02 must be makes the first folder impossible; the run stops before
    // any backup.
    test::escreveArquivo(trab / "VELT02", "um arquivo no lugar da pasta");
    auto r = roda("04/2011");
    EXPECT_EQ(r.fim, ResultadoCompactacao::Fim::ErroDiretorio);
    EXPECT_EQ(d.textos(), std::vector<std::string>{"Erro ao criar o diretorio de trabalho " +
                                                   (trab / "VELT02").string()});
    EXPECT_FALSE(r.backup);

    fs::remove(trab / "VELT02");
    fs::create_directories(trab / "VELT02/201104");
    // Second case: the month folder exists but a file takes the name SUS.
    test::escreveArquivo(trab / "VELT02/201104/SUS", "");
    d = ScriptedDriver{};
    r = roda("04/2011");
    EXPECT_EQ(d.textos(), std::vector<std::string>{"Erro ao criar o subdiretorio de trabalho " +
                                                   (trab / "VELT02/201104/SUS").string()});
    // The control row keeps the batch number the generator stored, so nothing was stamped.
    EXPECT_EQ(t.valor("select first 1 nu_remessa from tb_estagio_remessa_hosp where dt_competencia = "
                      "'201104' order by co_cnes"),
              "2000016201104");
}

TEST_F(CompactacaoTest, FalhaAoGravarNaoCompactaNemCarimba) {
    mesTresDoisUm();
    // The transmission file's name is taken by a folder that cannot be removed.
    fs::create_directories(sus / "310620201104.VLT" / "dentro");
    // Answers yes to any overwrite question, so the run tries to replace the folder and fails
    // writing.
    d.respostaPadrao = true;
    auto r = roda("04/2011");
    EXPECT_EQ(r.fim, ResultadoCompactacao::Fim::ErroGravacao);
    ASSERT_EQ(d.mensagens.size(), 1u);
    EXPECT_EQ(d.mensagens[0].icone, Driver::Icone::Erro);
    // rfind at position 0 tests a prefix: the message must begin with the file path; what follows
    // is not checked.
    EXPECT_EQ(d.mensagens[0].texto.rfind(
                  "Erro ao gerar o arquivo de integração (" + (sus / "310620201104.VLT").string(), 0),
              0u);
    EXPECT_FALSE(fs::exists(sus / "310620201104.ZIP"));
    EXPECT_FALSE(r.backup);
    EXPECT_EQ(t.valor("select first 1 nu_remessa from tb_estagio_remessa_hosp where dt_competencia = "
                      "'201104' order by co_cnes"),
              "2000016201104");
}

TEST_F(CompactacaoTest, FalhaDoBancoNoMeioDaGravacaoApagaOArquivo) {
    mesTresDoisUm();
    // The third pass reads a table that is gone: the first two passes have written lines by then.
    t.db().execute("drop table tb_estagio_remessa_hosp");
    auto r = roda("04/2011");
    EXPECT_EQ(r.fim, ResultadoCompactacao::Fim::ErroGravacao);
    // The lines of the first two passes, 3 individualized and 2 consolidated, are still counted in
    // the result.
    EXPECT_EQ(r.individualizados + r.consolidados, 5u);
    ASSERT_EQ(d.mensagens.size(), 1u);
    EXPECT_NE(d.mensagens[0].texto.find("TB_ESTAGIO_REMESSA_HOSP"), std::string::npos)
        << d.mensagens[0].texto;
    EXPECT_NE(d.mensagens[0].texto.find("O arquivo não foi compactado."), std::string::npos);
    // The partial file is deleted rather than left for a later run to compress.
    EXPECT_FALSE(fs::exists(sus / "310620201104.VLT"));
    EXPECT_FALSE(fs::exists(sus / "310620201104.ZIP"));
    EXPECT_FALSE(r.backup);
}

// Fills the disk the moment the archive is about to be written: the transmission file is whole by
// then, the archive cannot be.
class DriverEncheDisco : public ScriptedDriver {
public:
    explicit DriverEncheDisco(fs::path pasta) : pasta_(std::move(pasta)) {}
    void status(std::string_view linha) override {
        ScriptedDriver::status(linha);
        // Every other status line is only recorded; the filling starts on the line that announces
        // compression.
        if (linha.rfind("Compactando arquivo", 0) != 0) return;
        std::FILE* f = std::fopen((pasta_ / "enchimento").c_str(), "wb");
        if (!f) return;
        const std::string bloco(4096, 'x');
        // Writes 4 KiB blocks until a write falls short, leaving the small mounted disk full; the
        // filler stays until the test removes it.
        while (std::fwrite(bloco.data(), 1, bloco.size(), f) == bloco.size()) {
        }
        std::fclose(f);
    }

private:
    fs::path pasta_;
};

// An archive that cannot be written on a full disk: the message says in Portuguese what failed and
// where, the run stops there (no shift, no stamp, no backup) and leaves no archive nor scratch file.
TEST_F(CompactacaoTest, ZipEmDiscoCheioDizOQueFalhouEOnde) {
    test::DiscoPequeno disco(sus, "256k");
    // The small disk needs a private mount; without one the test is skipped, not failed.
    if (!disco.montado()) GTEST_SKIP() << "no private mount namespace here: " << disco.motivo();
    mesTresDoisUm();
    DriverEncheDisco cheio(sus);
    Compactacao c(t.db(), cheio);
    auto r = c.executa(Competencia::deMMBarraAAAA("04/2011"), false);
    EXPECT_EQ(r.fim, ResultadoCompactacao::Fim::ErroCompactacao);
    EXPECT_FALSE(r.backup);
    EXPECT_FALSE(r.carimbado);
    // The compression failure is the second message shown.
    ASSERT_EQ(cheio.mensagens.size(), 2u) << ::testing::PrintToString(cheio.textos());
    const auto& m = cheio.mensagens[1];
    EXPECT_EQ(m.icone, Driver::Icone::Erro);
    EXPECT_EQ(m.texto, "Erro na compactação do arquivo " + (sus / "310620201104.VLT").string() + " em " +
                           (sus / "310620201104.ZIP").string() +
                           ": não há espaço livre no disco. Nada foi compactado; refaça a compactação.");
    // Removes the filler so the folder listing holds only what the run left.
    fs::remove(sus / "enchimento");
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(sus)) nomes.push_back(e.path().filename().string());
    // Only the whole transmission file remains: no archive and no scratch file.
    EXPECT_EQ(nomes, std::vector<std::string>{"310620201104.VLT"});
    // No control row carries the base name, so nothing was stamped.
    EXPECT_EQ(t.valor("select count(*) from tb_estagio_remessa_hosp where nu_remessa = '310620201104'"), "0");
}

TEST_F(CompactacaoTest, PlanilhaDoExemploTresDoisUm) {
    mesTresDoisUm();
    auto r = roda("04/2011", true);
    ASSERT_TRUE(r.planilhaSalva);
    EXPECT_EQ(r.planilha, sus / "310620201104.xlsx");
    // Third message, after the integration and completion messages.
    EXPECT_EQ(d.textos()[2], "Planilha Excel gerada com sucesso no mesmo diretório da compactação");
    EXPECT_EQ(restosNaPasta(sus), 0);

    auto p = test::lePlanilha(r.planilha.string());
    EXPECT_EQ(p.nomeAba, "Arquivo de Transmissão VELT02");
    // Twelve rows: three sections, each a title row and a header row, with 3, 2 and 1 data rows,
    // so 3 × 2 + 6.
    EXPECT_EQ(p.ultimaLinha, 12);
    EXPECT_EQ(p("A1"), "REGISTROS INDIVIDUALIZADOS");
    EXPECT_EQ(p.celulasNaLinha(1), 1);
    EXPECT_EQ(p("A2"), "SEQUÊNCIA");
    EXPECT_EQ(p("AC2"), "DOCDN1");
    EXPECT_EQ(p("AG2"), "DOCDN5");
    EXPECT_EQ(p("AM2"), "GUIATISS");
    // The header and each data row of the individualized section span 39 cells.
    EXPECT_EQ(p.celulasNaLinha(2), 39);
    for (int l = 3; l <= 5; ++l) {
        // The sequence in column A starts at 1 on row 3, so row l holds l - 2.
        EXPECT_EQ(p("A" + std::to_string(l)), std::to_string(l - 2));
        EXPECT_EQ(p.celulasNaLinha(l), 39);
    }
    EXPECT_EQ(p("B3"), "1.0.5.0");
    EXPECT_EQ(p("C3"), "4");
    EXPECT_EQ(p("D3"), "2000016");
    // Three letters plus 57 blanks: the 60-character name field is copied untrimmed.
    EXPECT_EQ(p("H3"), "ANA" + std::string(57, ' '));  // as written in the line, blanks included
    EXPECT_EQ(p("AJ3"), "310620201104");
    EXPECT_EQ(p("A6"), "REGISTROS CONSOLIDADOS");
    EXPECT_EQ(p("I7"), "QUANTIDADE");
    // The sequence runs on across sections: the consolidated rows are 4 and 5, the no-movement row
    // 6.
    EXPECT_EQ(p("A8"), "4");
    EXPECT_EQ(p("A9"), "5");
    EXPECT_EQ(p("C9"), "2000032");
    // Quantity copied as written in its 6-character field.
    EXPECT_EQ(p("I9"), "12    ");
    EXPECT_EQ(p("A10"), "REGISTROS SEM MOVIMENTAÇÃO");
    EXPECT_EQ(p("E11"), "NOME ARQUIVO");
    EXPECT_EQ(p.celulasNaLinha(11), 5);
    EXPECT_EQ(p("A12"), "6");
    EXPECT_EQ(p("C12"), "2000040");
    EXPECT_EQ(p("D12"), "201104");
}

TEST_F(CompactacaoTest, PlanilhaSoDeConsolidadosComecaNaLinha1EPlanilhaNaoSalvaQuandoParou) {
    {
        GeradorArmazenado g(t.db());
        // A single consolidated row with default values and no individualized rows.
        g.consolidado(ConsolidadoArmazenado{});
    }
    auto r = roda("04/2011", true);
    auto p = test::lePlanilha(r.planilha.string());
    // With no individualized section, the consolidated title takes row 1 and its only data row is
    // row 3.
    EXPECT_EQ(p("A1"), "REGISTROS CONSOLIDADOS");
    EXPECT_EQ(p("A3"), "1");
    EXPECT_EQ(p.ultimaLinha, 3);

    // The user keeps the old archive: the run stops and no workbook is saved.
    fs::remove(r.planilha);
    d = ScriptedDriver{};
    // Yes to the transmission file, No to the archive.
    d.respostas = {true, false};
    r = roda("04/2011", true);
    EXPECT_EQ(r.fim, ResultadoCompactacao::Fim::ZipMantido);
    // The run stops before the workbook is saved, although the transmission file was rewritten.
    EXPECT_FALSE(fs::exists(sus / "310620201104.xlsx"));
    EXPECT_EQ(restosNaPasta(sus), 0);
}

TEST(DeslocaBytesZip, SomaTrintaEDoisACadaByte) {
    TempDir dir;
    std::string bytes;
    // Every byte value once, so the wrap of 224 to 255 onto 0 to 31 is covered: (224 + 32) % 256 =
    // 0.
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    test::escreveArquivo(dir / "310620201104.ZIP", bytes);
    ScriptedDriver d;
    DeslocaBytesZip(dir / "310620201104.ZIP", d);
    std::string depois = test::leArquivo(dir / "310620201104.ZIP");
    ASSERT_EQ(depois.size(), 256u);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(static_cast<unsigned char>(depois[i]), (i + 32) % 256);
    EXPECT_FALSE(fs::exists(dir / "tmp.zip"));
    EXPECT_TRUE(d.mensagens.empty());
    // A missing archive throws filesystem_error instead of reporting on the driver.
    EXPECT_THROW(DeslocaBytesZip(dir / "NAO.ZIP", d), fs::filesystem_error);
}

// The fields of a zip's only entry that a reader relies on, from its local and central headers,
// the archive unshifted first; the compressed size and the offsets depend on the compressor alone.
struct CamposDoZip {
    // local holds 7 values from the local header and central 10 from the central header; the
    // defaulted == compares them, and the name, one by one.
    std::uint32_t local[7], central[10];
    std::string nome;
    bool operator==(const CamposDoZip&) const = default;
};
// Prints the name and every value, so a failing comparison shows which field differs.
std::ostream& operator<<(std::ostream& o, const CamposDoZip& c) {
    o << c.nome;
    for (auto v : c.local) o << ' ' << v;
    o << " |";
    for (auto v : c.central) o << ' ' << v;
    return o;
}

// Subtracting 32 as an unsigned char wraps, undoing the shift of DeslocaBytesZip.
std::string desfazDeslocamento(std::string bytes) {
    for (auto& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) - 32);
    return bytes;
}

CamposDoZip camposDoZip(const std::string& z) {
    // Little-endian reads at byte p; u32 combines two u16 halves, the higher one shifted by 16.
    auto u16 = [&](std::size_t p) { return std::uint32_t(std::uint8_t(z[p]) | std::uint8_t(z[p + 1]) << 8); };
    auto u32 = [&](std::size_t p) { return u16(p) | u16(p + 2) << 16; };
    CamposDoZip c{};
    // signature, version needed, flags, method, time, date, CRC (sizes apart)
    for (int i = 0; i < 7; ++i) c.local[i] = i == 0 ? u32(0) : i < 6 ? u16(2 + 2 * (i - 1)) : u32(14);
    // The end-of-central-directory record is found by its signature, searched from the end; its
    // offset 16 holds where the central directory starts.
    const std::size_t fim = z.rfind(std::string("PK\5\6", 4));
    const std::size_t cd = u32(fim + 16);
    // signature, made by, needed, flags, method, time, date, CRC, size, external attributes
    const std::size_t pos[10] = {0, 4, 6, 8, 10, 12, 14, 16, 24, 38};
    // Central-header offsets follow the zip layout: signature, then 16-bit fields, then the CRC at
    // 16, the uncompressed size at 24 and the external attributes at 38, all 32-bit.
    for (int i = 0; i < 10; ++i) c.central[i] = (i == 0 || i >= 7) ? u32(cd + pos[i]) : u16(cd + pos[i]);
    // The name length is at offset 28 and the name itself starts at 46.
    c.nome = z.substr(cd + 46, u16(cd + 28));
    return c;
}

// The archive compressed while the file is written reads as the zip of the finished file: the
// same headers for a reader, the same bytes out of Info-ZIP with the password, none with another.
TEST(ZipTransmissaoEmFluxo, ArquivoComoOZipDoArquivoPronto) {
    TempDir dir;
    std::string conteudo;
    // Each line is '4', a number that grows by 7919 per line, 400 copies of a character cycling
    // through A, B, blank and C, then CRLF; lines are added until the content passes 3 MiB plus
    // 777 bytes.
    for (int i = 0; conteudo.size() < 3 * 1024 * 1024 + 777; ++i)
        conteudo += "4" + std::to_string(1000000 + i * 7919) + std::string(400, "AB C"[i % 4]) + "\r\n";
    conteudo += '\x1a';
    // mktime reads these fields as local time, with tm_isdst -1 letting the library decide
    // daylight saving; the same value stamps the stream and, through utime, the ready file.
    std::tm quando{};
    quando.tm_year = 111;
    quando.tm_mon = 4;
    quando.tm_mday = 2;
    quando.tm_hour = 8;
    quando.tm_min = 30;
    quando.tm_sec = 17;
    quando.tm_isdst = -1;
    const std::time_t data = std::mktime(&quando);

    fs::create_directories(dir / "fluxo");
    {
        ZipTransmissaoEmFluxo z(dir / "fluxo" / "310620201104.ZIP", "310620201104.VLT", kSenha, data);
        // In pieces that do not fall on the blocks' edges.
        for (std::size_t i = 0; i < conteudo.size(); i += 4099)
            z.escreve(std::string_view(conteudo).substr(i, 4099));
        // conclui returns an empty string on success.
        EXPECT_EQ(z.conclui(), "");
    }
    fs::create_directories(dir / "pronto");
    const fs::path vlt = dir / "pronto" / "310620201104.VLT";
    test::escreveArquivo(vlt, conteudo);
    // The ready file gets fixed permissions and the stream's time, so the headers made from it can
    // equal the stream's.
    fs::permissions(vlt, fs::perms(0640));
    const utimbuf tempos{data, data};
    ASSERT_EQ(utime(vlt.c_str(), &tempos), 0);
    ASSERT_EQ(
        CompactaArquivoTransmissao(dir / "pronto" / "310620201104.ZIP", vlt, "310620201104.VLT", kSenha), "");
    ScriptedDriver d;
    // Shifts the ready archive as the compaction does, so both are unshifted the same way below.
    DeslocaBytesZip(dir / "pronto" / "310620201104.ZIP", d);

    const std::string fluxo = desfazDeslocamento(test::leArquivo(dir / "fluxo" / "310620201104.ZIP"));
    const std::string pronto = desfazDeslocamento(test::leArquivo(dir / "pronto" / "310620201104.ZIP"));
    EXPECT_EQ(camposDoZip(fluxo), camposDoZip(pronto));
    // Nothing but the archive is left in the stream's folder.
    EXPECT_EQ(test::nomesNaPasta(dir / "fluxo"), std::vector<std::string>{"310620201104.ZIP"});

    test::escreveArquivo(dir / "plano.zip", fluxo);
    for (const char* senha : {kSenha, "OUTRASENHA00"}) {
        auto x = test::executa({"/usr/bin/unzip", "-qq", "-o", "-P", senha, "-d", (dir / "x").string(),
                                (dir / "plano.zip").string()},
                               dir.path());
        // Compares pointers, which holds because the list yields kSenha itself.
        if (senha == kSenha) {
            ASSERT_EQ(x.status, 0) << x.err;
            EXPECT_TRUE(test::leArquivo(dir / "x" / "310620201104.VLT") == conteudo);
        } else {
            EXPECT_NE(x.status, 0) << "read with a wrong password";
        }
        fs::remove_all(dir / "x");
    }
}

// Dropped or destroyed before its end, it leaves the older archive as it was and nothing beside it.
TEST(ZipTransmissaoEmFluxo, SemConclusaoNadaFica) {
    TempDir dir;
    test::escreveArquivo(dir / "A.ZIP", "ANTERIOR");
    // Two passes: one with an explicit descarta, one where the object is dropped without
    // concluding.
    for (bool descartado : {true, false}) {
        ZipTransmissaoEmFluxo z(dir / "A.ZIP", "A.VLT", kSenha, std::time(nullptr));
        // 3 << 20 is 3 MiB of data written before the end.
        z.escreve(std::string(3 << 20, 'x'));
        if (descartado) z.descarta();
    }
    EXPECT_EQ(test::leArquivo(dir / "A.ZIP"), "ANTERIOR");
    EXPECT_EQ(test::nomesNaPasta(dir.path()), std::vector<std::string>{"A.ZIP"});
}

}  // namespace
}  // namespace velt
