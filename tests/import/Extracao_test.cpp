#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "common/DataHora.h"
#include "export/DiscoPequeno.h"
#include "fixtures/ReferenciaMinima.h"
#include "import/Extracao.h"
#include "support/Arquivos.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

namespace velt::test {

namespace {

// True when the program's password gets past the archive's check byte.
bool senhaPassaVerificacao(const std::filesystem::path& zip) {
    int erro = 0;
    zip_t* za = zip_open(zip.c_str(), ZIP_RDONLY, &erro);
    if (!za) return false;
    zip_file_t* f = zip_fopen_index_encrypted(za, 0, 0, kSenhaRemessa);
    const bool passa = f != nullptr;
    if (f) zip_fclose(f);
    zip_discard(za);
    return passa;
}

}  // namespace

// Traditional encryption checks a password against one byte of a random header: one wrong
// password in 256 gets through and the contents come out as garbage. That archive still gets the
// password message, and nothing of it is extracted.
TEST(Extracao, SenhaErradaQuePassaOByteDeVerificacaoEhErroDeSenha) {
    TempDir dir;
    std::string conteudo;
    for (int i = 0; i < 400; ++i) conteudo += "1PACIENTE DE TESTE NUMERO " + std::to_string(i) + "\r\n";
    const auto zip = dir.path() / "remessa.ZIP";
    bool achado = false;
    for (int tentativa = 0; tentativa < 4000 && !achado; ++tentativa) {
        ZipaComLibzip(zip, {{"2000016201203.VLT", conteudo, {}}}, "OUTRASENHA99",
                      DataLocal(2012, 4, 2, 8, 30, 0));
        achado = senhaPassaVerificacao(zip);
    }
    ASSERT_TRUE(achado) << "no archive let the wrong password past its check byte";

    ScriptedDriver driver;
    const auto destino = dir.path() / "destino";
    std::filesystem::create_directories(destino);
    const ResultadoExtracao r = ExtraiArquivoZip(zip, destino, driver);
    EXPECT_TRUE(r.falhou);
    EXPECT_TRUE(r.extraidos.empty());
    EXPECT_EQ(driver.textos(),
              std::vector<std::string>{"Erro na descompactação - password - arquivo remessa.ZIP"});
    EXPECT_TRUE(std::filesystem::is_empty(destino));
}

namespace {

namespace fs = std::filesystem;

// Plain text shaped like a batch: the header's type, CNES and version, then blank-padded lines.
std::string textoDeRemessa(int linhas) {
    std::string t = "120000161.0.5.0" + std::string(60, 'M') + "\r\n";
    for (int i = 0; i < linhas; ++i) {
        std::string l = "2PACIENTE " + std::to_string(i * 7919 % 100003) + " RUA " + std::to_string(i);
        l.resize(390, ' ');
        t += l + "\r\n";
    }
    return t;
}

}  // namespace

// A symlink planted under the temporary name the extraction once used, and another under the
// batch's own name, are never written through: the files they point at keep their contents and
// the batch lands as a file of its own.
TEST(Extracao, LinksPlantadosNaPastaNaoSaoSeguidos) {
    TempDir dir;
    const auto destino = dir / "rodada";
    const auto fora = dir / "fora";
    fs::create_directories(destino);
    fs::create_directories(fora);
    escreveArquivo(fora / "alvo1", "NAO PODE MUDAR 1");
    escreveArquivo(fora / "alvo2", "NAO PODE MUDAR 2");
    fs::create_symlink(fora / "alvo1", destino / "2000016201203.VLT.parcial");
    fs::create_symlink(fora / "alvo2", destino / "2000016201203.VLT");

    const std::string conteudo = textoDeRemessa(20);
    const auto zip = dir / "remessa.ZIP";
    ZipaComLibzip(zip, {{"2000016201203.VLT", conteudo, {}}}, kSenhaRemessa, DataLocal(2012, 4, 2, 8, 30, 0));
    ScriptedDriver driver;
    const ResultadoExtracao r = ExtraiArquivoZip(zip, destino, driver);

    EXPECT_TRUE(driver.mensagens.empty()) << ::testing::PrintToString(driver.textos());
    EXPECT_EQ(r.extraidos, std::vector<fs::path>{destino / "2000016201203.VLT"});
    EXPECT_EQ(leArquivo(fora / "alvo1"), "NAO PODE MUDAR 1");
    EXPECT_EQ(leArquivo(fora / "alvo2"), "NAO PODE MUDAR 2");
    EXPECT_FALSE(fs::is_symlink(destino / "2000016201203.VLT"));
    EXPECT_EQ(leArquivo(destino / "2000016201203.VLT"), conteudo);
    EXPECT_EQ(fs::last_write_time(destino / "2000016201203.VLT"),
              fs::file_time_type::clock::from_sys(
                  std::chrono::system_clock::from_time_t(DataLocal(2012, 4, 2, 8, 30, 0))));
    // Nothing else appeared: the planted link stays as it was, no unfinished file is left.
    EXPECT_EQ(nomesNaPasta(destino),
              (std::vector<std::string>{"2000016201203.VLT", "2000016201203.VLT.parcial"}));
}

// Extracted batches carry patient data: owner and group only, whatever the umask.
TEST(Extracao, RemessaExtraidaSoParaDonoEGrupo) {
    for (mode_t m : {mode_t(0), mode_t(022), mode_t(077)}) {
        TempDir dir;
        const auto zip = dir / "remessa.ZIP";
        ZipaComLibzip(zip, {{"2000016201203.VLT", textoDeRemessa(3), {}}}, kSenhaRemessa,
                      DataLocal(2012, 4, 2));
        ScriptedDriver driver;
        Umask u(m);
        ExtraiArquivoZip(zip, dir.path(), driver);
        EXPECT_EQ(modo(dir / "2000016201203.VLT"), 0640u) << "umask " << m;
    }
}

// A few megabytes of zeros compress to a few kilobytes: such an entry is stopped once it passes
// what a batch of that compressed size can be, its partial output is removed, and the message
// names it. The batch beside it is still extracted, and an entry that is not a batch is never
// written into the run folder.
TEST(Extracao, EntradaQueInflaAlemDeUmaRemessaEhRecusada) {
    TempDir dir;
    const auto destino = dir / "rodada";
    fs::create_directories(destino);
    const auto zip = dir / "bomba.ZIP";
    const std::string boa = textoDeRemessa(200);
    ZipaComLibzip(zip,
                  {{"3000001201203.VLT", std::string(8 << 20, '\0'), {}},
                   {"LEIAME.TXT", "um texto qualquer", {}},
                   {"2000016201203.VLT", boa, {}}},
                  kSenhaRemessa, DataLocal(2012, 4, 2));
    ASSERT_LT(fs::file_size(zip), 64u * 1024);

    ScriptedDriver driver;
    const ResultadoExtracao r = ExtraiArquivoZip(zip, destino, driver);
    EXPECT_TRUE(r.falhou);
    ASSERT_EQ(driver.mensagens.size(), 1u);
    const std::string& texto = driver.mensagens[0].texto;
    EXPECT_EQ(texto.rfind("Erro na Descompactação - arquivo " + zip.filename().string() +
                              " - 3000001201203.VLT passou de ",
                          0),
              0u)
        << texto;
    EXPECT_NE(texto.find("mais do que uma remessa pode ter, e foi recusado"), std::string::npos) << texto;
    EXPECT_EQ(r.extraidos, std::vector<fs::path>{destino / "2000016201203.VLT"});
    EXPECT_EQ(r.ignorados, std::vector<std::string>{"LEIAME.TXT"});
    EXPECT_EQ(nomesNaPasta(destino), std::vector<std::string>{"2000016201203.VLT"});
    EXPECT_EQ(leArquivo(destino / "2000016201203.VLT"), boa);

    // The same bound, lowered, refuses the ordinary batch too: it is a bound on size.
    TempDir outro;
    ScriptedDriver d2;
    LimitesExtracao baixo;
    baixo.minimo = 0;
    baixo.fator = 2;
    ExtraiArquivoZip(zip, outro.path(), d2, kSenhaRemessa, baixo);
    EXPECT_TRUE(fs::is_empty(outro.path()));
}

// A damaged archive is told from a wrong password: the stored CRC that no longer matches, or
// contents that stop decompressing after the batch's plain header came out, are damage; a
// password refused by the check byte is the password message.
TEST(Extracao, ArquivoDanificadoNaoEhSenhaErrada) {
    TempDir dir;
    const std::string conteudo = textoDeRemessa(4000);
    const auto original = dir / "original.ZIP";
    ZipaComLibzip(original, {{"2000016201203.VLT", conteudo, {}}}, kSenhaRemessa, DataLocal(2012, 4, 2));
    const std::string bytes = leArquivo(original);
    const auto central = bytes.rfind(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);

    std::string crc = bytes;
    crc[central + 16] = static_cast<char>(crc[central + 16] ^ 0x01);  // CRC-32, lowest byte
    std::string meio = bytes;
    meio[central / 2] = static_cast<char>(meio[central / 2] ^ 0x55);  // inside the compressed data

    struct Caso {
        const char* nome;
        std::string bytes;
        std::string senha;
        std::string mensagem;
    } casos[] = {
        {"crc", crc, kSenhaRemessa,
         "Erro na Descompactação - arquivo crc.ZIP - o arquivo compactado está danificado: o conteúdo de "
         "2000016201203.VLT não confere com o que foi gravado nele"},
        {"meio", meio, kSenhaRemessa,
         "Erro na Descompactação - arquivo meio.ZIP - o arquivo compactado está danificado: o conteúdo de "
         "2000016201203.VLT não confere com o que foi gravado nele"},
        {"senha", bytes, "OUTRASENHA99", "Erro na descompactação - password - arquivo senha.ZIP"},
    };
    for (const auto& c : casos) {
        TempDir destino;
        const auto zip = dir / (std::string(c.nome) + ".ZIP");
        escreveArquivo(zip, c.bytes);
        ScriptedDriver driver;
        const ResultadoExtracao r = ExtraiArquivoZip(zip, destino.path(), driver, c.senha);
        EXPECT_TRUE(r.falhou) << c.nome;
        EXPECT_EQ(driver.textos(), std::vector<std::string>{c.mensagem}) << c.nome;
        EXPECT_TRUE(fs::is_empty(destino.path())) << c.nome;
    }
}

// A full disk is said as such, not as a bare extraction error, and leaves no partial file.
// The run folder is a small memory file system mounted in a mount namespace of this thread.
TEST(Extracao, DiscoCheioDizACausa) {
    TempDir dir;
    const auto cheio = dir / "cheio";
    DiscoPequeno disco(cheio, "128k");
    if (!disco.montado()) GTEST_SKIP() << "no private mount namespace here: " << disco.motivo();

    const auto zip = dir / "grande.ZIP";
    ZipaComLibzip(zip, {{"2000016201203.VLT", textoDeRemessa(3000), {}}}, kSenhaRemessa,
                  DataLocal(2012, 4, 2));
    ScriptedDriver driver;
    const ResultadoExtracao r = ExtraiArquivoZip(zip, cheio, driver);
    EXPECT_TRUE(r.falhou);
    EXPECT_EQ(
        driver.textos(),
        std::vector<std::string>{
            "Erro na Descompactação - arquivo grande.ZIP - 2000016201203.VLT: não há espaço livre no disco"});
    EXPECT_TRUE(fs::is_empty(cheio));
}

}  // namespace velt::test
