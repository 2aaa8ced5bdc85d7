// Writes the seed corpora of the fuzz targets from the test generators: one folder per target under
// the folder given, one file per seed.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ApoioFuzz.h"
#include "fixtures/GeradorCadastro.h"
#include "fixtures/GeradorReferencia.h"
#include "fixtures/GeradorRemessa.h"
#include "fixtures/ReferenciaMinima.h"
#include "import/Extracao.h"
#include "transmissao/RegistroTransmissao.h"

using namespace velt;
using namespace velt::test;
using namespace velt::fixtures;
namespace fs = std::filesystem;

namespace {

// Root folder taken from the single command-line argument; every seed is written under
// destino/alvo, so `main` must set it before any call to `semente`.
fs::path destino;

// Creates the target's folder if needed and writes the bytes in binary mode, so "\r\n", NUL and
// 0x1A bytes reach the file untranslated; a seed with the same name is overwritten.
void semente(const std::string& alvo, const std::string& nome, const std::string& bytes) {
    const fs::path dir = destino / alvo;
    fs::create_directories(dir);
    std::ofstream(dir / nome, std::ios::binary) << bytes;
}

// The first lines of a real reference file, when the shared data folder has it.
std::string inicio(const std::string& nome, int linhas) {
    // When the file is absent the stream fails at once and the result is empty. `getline` strips
    // only '\n', so a CRLF file keeps its '\r' and each line still ends "\r\n" after the "\n" is
    // added back.
    std::ifstream in(dadoReferencia(nome), std::ios::binary);
    std::string r, l;
    for (int i = 0; i < linhas && std::getline(in, l); ++i) r += l + "\n";
    return r;
}

// Six named batch generators on competência 202011. `main` rebuilds the list a second time just to
// take the first one, "validos", for the zip seeds.
std::vector<std::pair<std::string, GeradorRemessa>> remessas() {
    const std::string c = fuzz::kCompetencia;
    std::vector<std::pair<std::string, GeradorRemessa>> v;
    GeradorRemessa validos(kCnesGerador, c);
    validos.registro(InternacaoValida(c)).registro(AmbulatorialValido(c)).registro(ConsolidadoValido(c));
    v.emplace_back("validos", validos);
    GeradorRemessa lf(kCnesGerador, c);
    // The internação record is cut one byte short of kTamanhoRegistro, the lines end with LF only,
    // and a last line holds the single byte 0x1A. The reader in fuzz_remessa accepts records of
    // both lengths.
    lf.registro(InternacaoValida(c), kTamanhoRegistro - 1)
        .registro(AmbulatorialValido(c))
        .fimDeLinha("\n")
        .ultimaLinha("\x1a");
    v.emplace_back("lf-389", lf);
    GeradorRemessa sem(kCnesGerador, c);
    sem.semMovimento();
    v.emplace_back("sem-movimento", sem);
    // Each record has one field replaced with a value its check should refuse, such as a
    // three-digit CNS, a 31 February date, a non-numeric quantity, plus a short line starting with
    // "2".
    GeradorRemessa erros(kCnesSemUti, c);
    erros
        .registro(
            InternacaoValida(c).com(CampoRemessa::CNS, "123").com(CampoRemessa::DataInternacao, "31022020"))
        .registro(AmbulatorialValido(c).com(CampoRemessa::Procedimento, "9999999999"))
        .registro(ConsolidadoValido(c).com(CampoRemessa::Quantidade, "abc"))
        .linha("2curta");
    v.emplace_back("erros", erros);
    GeradorRemessa versao(kCnesGerador, c);
    versao.versao("1.0.3.0").marcador(MarcadorOrigem(c, false)).registro(InternacaoValida(c));
    v.emplace_back("versao", versao);
    v.emplace_back("sintetica", RemessaSintetica(kCnesGerador, c, 40));
    return v;
}

}  // namespace

// Exactly one argument, the output folder; any other count prints the usage and exits with status
// 2.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: gera_sementes PASTA\n");
        return 2;
    }
    destino = argv[1];
    const std::string c = fuzz::kCompetencia;

    // Each batch becomes three seeds. "remessa" takes it raw. "critica" takes it once behind byte
    // 0 and once behind byte 1, because fuzz_critica stages only when the first byte is odd, so
    // both of its paths start from a valid file.
    for (const auto& [nome, g] : remessas()) {
        const std::string conteudo = g.conteudo();
        semente("remessa", nome, conteudo);
        semente("critica", nome + "-leitura", std::string(1, '\0') + conteudo);
        semente("critica", nome + "-estagio", std::string(1, '\1') + conteudo);
    }

    {
        // A header line built from a cleared record filled as "no movement", then a blank
        // individual line with "2" in its first column and a spaced name in the Nome field. Each
        // ends CRLF, and the file ends with 0x1A.
        RegistroTransmissao r;
        LimpaRegistroTransmissao(r);
        PreencheSemMovimento(r, kCnesGerador, Competencia::deAAAAMM(c));
        std::string arquivo = MontaLinhaTransmissao(r, "GESTOR202011.VLT") + "\r\n";
        std::string individual(kTamanhoLinhaTransmissao, ' ');
        individual.replace(0, 1, "2");
        // Field numbers are 1-based, hence `campo::Nome - 1` into the layout. `inicio` is a
        // 1-based column, hence the `- 1` for the string offset. The name is written as exactly 20
        // characters.
        const auto& nome = kLayoutTransmissao[campo::Nome - 1];
        individual.replace(nome.inicio - 1, 20, "MARIA   DA   SILVA  ");
        arquivo += individual + "\r\n" + "\x1a";
        // fuzz_transmissao uses the first byte as the fill width, so these seeds test widths 20
        // and 200. "sem-fim" is two individual lines split by LF with no ending after the second.
        semente("transmissao", "arquivo", std::string(1, char(20)) + arquivo);
        semente("transmissao", "sem-fim", std::string(1, char(200)) + individual + "\n" + individual);
    }

    // fuzz_referencia runs every table's cut over every line, so one file mixes lines in the
    // formats of each table and a municipality line.
    std::vector<std::string> ref;
    for (const auto& o : geraOperadoras(3)) ref.push_back(linhaOperadora(o));
    ref.push_back(linhaCid("A001", "COLERA DEVIDA A VIBRIO CHOLERAE", '1', 'I'));
    ref.push_back(linhaAlta("18", "ALTA AMBULATORIAL", "999999"));
    ref.push_back(
        linhaProcedimento("0301010072", "CONSULTA MEDICA EM ATENCAO ESPECIALIZADA", 'I', "0000", "9999"));
    ref.push_back(linhaNaoSus("0701010010", "  cadeira de rodas  "));
    ref.push_back("3550308;São Paulo;SP");
    semente("referencia", "linhas", linhasCrLf(ref));
    semente("referencia", "lf", inicio("alta.txt", 10));

    // The first byte selects the reload by `dados[0] % 8` in fuzz_recarga: 0 operators, 1 CID, 2
    // alta, 3 municipalities, 4 CNESVAL, 5 adesão, 6 procedures, 7 FCES.
    std::vector<std::string> ops;
    for (const auto& o : geraOperadoras(5)) ops.push_back(linhaOperadora(o));
    semente("recarga", "operadoras", std::string(1, '\0') + linhasCrLf(ops));
    semente("recarga", "cid", std::string(1, '\1') + inicio("tb_cid.txt", 20));
    semente("recarga", "alta", std::string(1, '\2') + inicio("alta.txt", 30));
    semente("recarga", "municipios", std::string(1, '\3') + inicio("municipios.csv", 20));
    const auto unidades = unidadesSinteticas(3);
    std::vector<std::string> val;
    for (const auto& l : cnesValDasUnidades(unidades, c)) val.push_back(linhaCnesVal(l));
    semente("recarga", "cnesval", std::string(1, '\4') + linhasCrLf(val));
    semente("recarga", "adesao",
            std::string(1, '\5') + linhasCrLf({linhaAdesao({kCnesGerador, "0914", "202001", "202112"}),
                                               linhaAdesao({"2000024", "0915", "201901", "209912"}), ""}));
    // The parts are joined with kSeparador and split back by `fuzz::divide`. The i-th part is
    // written under the i-th name of kArquivosProcedimento, so this order has to follow that
    // array.
    std::string proc(1, '\6');
    const std::string sep(fuzz::kSeparador);
    proc += inicio("tb_procedimento.txt", 15) + sep + inicio("rl_procedimento_modalidade.txt", 15) + sep +
            inicio("rl_procedimento_registro.txt", 15) + sep + inicio("rl_procedimento_cid.txt", 15) + sep +
            linhasCrLf({linhaNaoSus("0701010010", "CADEIRA DE RODAS")});
    semente("recarga", "procedimentos", proc);
    {
        // The FCES files are generated into an emptied scratch folder and read back. Their order
        // (002, 004, 006) matches `partes[0..2]` in fuzz_recarga.
        const auto dir = fuzz::pastaVazia("lfces");
        fixtures::escreveLfces(dir, unidades);
        std::string fces(1, '\7');
        fces += leArquivo(dir / "lfces002.txt") + sep + leArquivo(dir / "lfces004.txt") + sep +
                leArquivo(dir / "lfces006.txt");
        semente("recarga", "fces", fces);
        // Octal 17 is 15. 15 % 8 == 7 still selects FCES, and 15 & 8 selects
        // FiltroFces::ApresentacaoObrigatoria. `substr(1)` drops the '\7' so the files are the
        // same as the "fces" seed.
        semente("recarga", "fces-obrigatorios", std::string(1, '\17') + fces.substr(1));
    }

    {
        const auto dir = fuzz::pastaVazia("zips");
        // A fixed date keeps the generated archives byte-for-byte the same from run to run.
        const auto data = DataLocal(2020, 12, 2);
        const std::string lote = remessas().front().second.conteudo();
        const std::string nome = std::string(kCnesGerador) + c + ".VLT";
        ZipaComLibzip(dir / "um.zip", {{nome, lote, {}}}, kSenhaRemessa, data);
        // A nested path, a "../" entry and a bare directory entry. These reach the rule in
        // fuzz_extracao that nothing is written outside the destination folder.
        ZipaComLibzip(dir / "pastas.zip",
                      {{"pasta/sub/" + nome, lote, {}}, {"../fora.VLT", "x", {}}, {"pasta/", "", {}}},
                      kSenhaRemessa, data);
        // The same content under a password other than kSenhaRemessa.
        ZipaComLibzip(dir / "senha.zip", {{nome, lote, {}}}, "OUTRA", data);
        // Without encryption the mutations reach the inflating and the entry handling too.
        ZipaComLibzip(dir / "aberto.zip",
                      {{nome, lote, {}}, {"outro/" + nome, "1\r\n", {}}, {"LEIAME.txt", "x", {}}}, "", data);
        for (const char* z : {"um.zip", "pastas.zip", "senha.zip", "aberto.zip"})
            semente("extracao", z, leArquivo(dir / z));
        // The plain batch file is written first because `ZipaComInfoZip` archives files from disk.
        // Its seed is added only when that call reports success.
        escreveArquivo(dir / nome, lote);
        if (ZipaComInfoZip(dir / "infozip.zip", {dir / nome}, kSenhaRemessa))
            semente("extracao", "infozip.zip", leArquivo(dir / "infozip.zip"));
    }
    return 0;
}
