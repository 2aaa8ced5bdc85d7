// The reading of a whole batch file: header rules, no-movement batches, how a file may end, the
// error and notification files byte for byte, and the rows staged for the storage.
#include <algorithm>
#include <set>

#include "data/Database.h"
#include "import/ArquivoErros.h"
#include "import/CriticaFixture.h"

namespace velt::test {
namespace {

using C = CampoRemessa;

// The competência, as AAAAMM, that the generators, their records and most runs share. A run for
// another competência refuses the header's marker, as the marker test below shows.
const std::string kCmpt = "201203";

// Turns UTF-8 literals into Windows-1252 bytes so that expectations compare byte for byte with the
// files read back. An accented letter becomes one byte here.
std::string cp(const std::string& utf8) {
    return cp1252::fromUtf8(utf8);
}

// The heading of a record as the error file writes it (Windows-1252), the name in 60 characters.
std::string cabecalho(int linha, const std::string& nomeUtf8, const std::string& data) {
    // The name is converted before padding so that the 60 columns count Windows-1252 bytes. "JOãO
    // DA SILVA" is 13 bytes after conversion and gets 47 blanks. Padding the UTF-8 form would give
    // one blank fewer, because ã takes two bytes there.
    std::string n = cp1252::fromUtf8(nomeUtf8);
    // resize also cuts a name longer than 60 to its first 60 bytes.
    n.resize(60, ' ');
    // Joins the line number as NumeroLinha writes it, the padded name and the date with single
    // blanks. The golden test expects exactly this line before the messages of a failing record.
    return NumeroLinha(linha) + " " + n + " " + data;
}

// Adds nothing of its own. The tests use CriticaTeste's helpers (roda, rodaComEstagio, estagiados,
// dir_) under this suite name.
class CriticaArquivo : public CriticaTeste {};

// A staged row: the fields in layout order, then the CNES.
using Linha = std::vector<std::string>;

// Indexes a staged row by the enumerator's underlying value, so the enumerators must follow layout
// order and stay below the row's size. The fallback row built in EstagioComCompletacoes has
// kCamposRemessa + 1 entries for that reason.
std::string campo(const Linha& l, C c) {
    return l[static_cast<std::size_t>(c)];
}

// Without trailing blanks, as the server compares texts.
std::string aparado(std::string s) {
    // On an empty or all-blank string, find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // the whole string is erased: "   " becomes "". "ANA   " becomes "ANA".
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// One header refusal: the change applied to a fresh generator, the one error line expected in
// UTF-8 (converted with cp before comparing), and whether the result flags the CNES.
struct CasoCabecalho {
    const char* nome;
    std::function<void(GeradorRemessa&)> muda;
    std::string linhaEsperada;  // UTF-8
    bool cnesRecusado;
};

// Whatever the header rule that fails, the error file holds that single line and no notification
// file appears.
TEST_F(CriticaArquivo, CabecalhoRecusadoGravaUmaSoLinhaESemAgravo) {
    const std::vector<CasoCabecalho> casos = {
        {"record type not 1",
         [](GeradorRemessa& g) {
             // Only the first character, the record type, is replaced; substr(1) keeps the rest of
             // a valid header.
             g.cabecalho("2" + LinhaCabecalho(kCnesGerador, "1.0.4.0", MarcadorOrigem(kCmpt)).substr(1));
         },
         "          Arquivo incorreto ", false},
        {"empty file", [](GeradorRemessa& g) { g.cabecalho("").fimDeLinha(""); },
         "          Arquivo incorreto ", false},
        {"CNES not of this manager",
         [](GeradorRemessa& g) {
             // This case and the next get the same message text, differing only in the CNES
             // printed at its end. Both set cnesRecusado.
             g.cabecalho(LinhaCabecalho(kCnesSoValido, "1.0.4.0", MarcadorOrigem(kCmpt)));
         },
         "         1 CNES nao pertence a esta gestao (CNES LOCAL) ou não é um CNES válido (cnesval.txt) "
         "2000040",
         true},
        {"CNES not in the valid list",
         [](GeradorRemessa& g) {
             g.cabecalho(LinhaCabecalho(kCnesSoLocal, "1.0.4.0", MarcadorOrigem(kCmpt)));
         },
         "         1 CNES nao pertence a esta gestao (CNES LOCAL) ou não é um CNES válido (cnesval.txt) "
         "2000032",
         true},
        {"version 1.0.3.0", [](GeradorRemessa& g) { g.versao("1.0.3.0"); },
         "         1 Versão incorreta  1.0.3.0", false},
        {"version 1.0.5.0 has no known layout", [](GeradorRemessa& g) { g.versao("1.0.5.0"); },
         "         1 Versão incorreta  1.0.5.0", false},
        {"version 2.0.0.0", [](GeradorRemessa& g) { g.versao("2.0.0.0"); },
         "         1 Versão incorreta  2.0.0.0", false},
        {"version blank", [](GeradorRemessa& g) { g.versao("       "); },
         "         1 Versão incorreta         ", false},
        {"marker of another competência", [](GeradorRemessa& g) { g.marcador(MarcadorOrigem("201202")); },
         "         1 Arquivo não foi gerado pelo VELT01 ", false},
        {"marker blank", [](GeradorRemessa& g) { g.marcador(std::string(60, ' ')); },
         "         1 Arquivo não foi gerado pelo VELT01 ", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new generator per case, so that one case's change never carries into the next.
        GeradorRemessa g(kCnesGerador, kCmpt);
        c.muda(g);
        // Records that would have messages and notifications are never read.
        g.registro(InternacaoValida(kCmpt).com(C::DiagPrincipal, "A90").com(C::NomePaciente, ""));
        const auto r = roda(g, kCmpt);
        EXPECT_TRUE(r.erro);
        EXPECT_TRUE(r.cabecalhoRecusado);
        EXPECT_EQ(r.cnesRecusado, c.cnesRecusado);
        // Only the header line counts as read, and no record is counted.
        EXPECT_EQ(r.linhasLidas, 1);
        EXPECT_EQ(r.registros, 0);
        ASSERT_TRUE(r.gravouErros());
        // The whole file must equal the one expected line plus CR LF, after conversion to
        // Windows-1252.
        EXPECT_EQ(leArquivo(r.arquivoErros), cp(c.linhaEsperada) + "\r\n");
        EXPECT_FALSE(r.gravouAgravo());
        // Checks the disk as well as the result flag, using the name derived from this generator's
        // batch number.
        EXPECT_FALSE(std::filesystem::exists(NomeArquivoAgravo(dir_.path(), g.remessa())));
    }
}

TEST_F(CriticaArquivo, CabecalhoAceito) {
    struct Caso {
        const char* nome;
        std::function<void(GeradorRemessa&)> muda;
    } casos[] = {
        {"version 1.0.4.0", [](GeradorRemessa&) {}},
        {"version 1.0.4.7", [](GeradorRemessa& g) { g.versao("1.0.4.7"); }},
        {"marker with multiplier 7", [](GeradorRemessa& g) { g.marcador(MarcadorOrigem(kCmpt, false)); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        GeradorRemessa g(kCnesGerador, kCmpt);
        c.muda(g);
        g.registro(InternacaoValida(kCmpt));
        const auto r = roda(g, kCmpt);
        EXPECT_FALSE(r.erro);
        EXPECT_FALSE(r.gravouErros());
        EXPECT_EQ(r.cnes, kCnesGerador);
        EXPECT_EQ(r.razaoSocial, kRazaoGerador);
        EXPECT_EQ(r.registros, 1);
        // Three lines for header plus one record: one more than those two, as in FimDoArquivo,
        // where two records give 4.
        EXPECT_EQ(r.linhasLidas, 3);
    }
}

TEST_F(CriticaArquivo, MarcadorDependeDaCompetenciaDaExecucao) {
    // The records say 201203 but the run is for 201204: the marker rule fails first.
    GeradorRemessa g(kCnesGerador, kCmpt);
    g.registro(InternacaoValida(kCmpt));
    // The generator and its records are for 201203 while the run is for 201204.
    const auto r = roda(g, "201204");
    ASSERT_TRUE(r.gravouErros());
    EXPECT_EQ(linhas(r.arquivoErros),
              std::vector<std::string>{"         1 Arquivo não foi gerado pelo VELT01 "});
}

TEST_F(CriticaArquivo, SemMovimentoNaoLeOResto) {
    GeradorRemessa g(kCnesGerador, kCmpt);
    // After the no-movement line, a garbage line and a record that would fail follow; neither is
    // read.
    g.semMovimento("qualquer coisa")
        .linha("lixo que nunca é lido")
        .registro(InternacaoValida(kCmpt).com(C::NomePaciente, ""));
    const auto r = roda(g, kCmpt);
    EXPECT_TRUE(r.semMovimento);
    EXPECT_FALSE(r.erro);
    // The header and the no-movement line are the only lines read.
    EXPECT_EQ(r.linhasLidas, 2);
    EXPECT_EQ(r.registros, 0);
    EXPECT_FALSE(r.gravouErros());
    // No error file is created at all, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(NomeArquivoErros(dir_.path(), g.remessa())));
}

TEST_F(CriticaArquivo, FimDoArquivo) {
    struct Caso {
        const char* nome;
        std::function<void(GeradorRemessa&)> muda;
        std::vector<std::string> erros;  // UTF-8
        std::int64_t linhasLidas;
    } casos[] = {
        {"ends after the last record", [](GeradorRemessa&) {}, {}, 4},
        {"ends without a last line break",
         [](GeradorRemessa& g) { g.ultimaLinha("ZZ").fimDeLinha(""); },
         {},
         1},
        {"empty line", [](GeradorRemessa& g) { g.ultimaLinha(""); }, {}, 4},
        {"Ctrl-Z line", [](GeradorRemessa& g) { g.ultimaLinha("\x1a"); }, {}, 4},
        {"Ctrl-Z then more lines are not read", [](GeradorRemessa& g) { g.linha("\x1a").linha("x"); }, {}, 4},
        {"one other character",
         [](GeradorRemessa& g) { g.ultimaLinha("X"); },
         {"         4 O tamanho do registro nao confere com o lay-out da VELT"},
         4},
        {"line of 391 characters",
         [](GeradorRemessa& g) { g.ultimaLinha(InternacaoValida(kCmpt).linha() + "X"); },
         {"         4 O tamanho do registro nao confere com o lay-out da VELT"},
         4},
        {"line of 388 characters",
         [](GeradorRemessa& g) { g.ultimaLinha(InternacaoValida(kCmpt).linha(388)); },
         {"         4 O tamanho do registro nao confere com o lay-out da VELT"},
         4},
        {"line feeds alone", [](GeradorRemessa& g) { g.fimDeLinha("\n"); }, {}, 4},
        {"line feeds alone then a short line",
         [](GeradorRemessa& g) { g.fimDeLinha("\n").ultimaLinha("12"); },
         {"         4 O tamanho do registro nao confere com o lay-out da VELT"},
         4},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        GeradorRemessa g(kCnesGerador, kCmpt);
        // Every case starts with an internação at its default length and an ambulatorial cut to
        // 389 characters. Both are accepted, so each case reads 2 records. The 391- and
        // 388-character cases show the lengths on either side are refused.
        g.registro(InternacaoValida(kCmpt)).registro(AmbulatorialValido(kCmpt), 389);
        c.muda(g);
        // This ending cannot be made through muda, so the file is written by hand. h supplies the
        // header, the first record and their CR LFs, and the ambulatorial is appended with no line
        // break after it.
        if (std::string(c.nome) == "ends without a last line break") {
            // Header and records joined by CR LF, the last record without one.
            GeradorRemessa h(kCnesGerador, kCmpt);
            h.registro(InternacaoValida(kCmpt));
            escreveArquivo(dir_.path() / h.nomeArquivo(), h.conteudo() + AmbulatorialValido(kCmpt).linha());
            // The clock is set after kCmpt before the reading, as in the other runs built by hand
            // below.
            relogioApos(kCmpt);
            CriticaRemessa critica(db(), cache(), driver_);
            const auto r = critica.critica(dir_.path() / h.nomeArquivo(), parametros(h, kCmpt));
            EXPECT_FALSE(r.erro);
            EXPECT_EQ(r.registros, 2);
            EXPECT_EQ(r.linhasLidas, 4);
            continue;
        }
        const auto r = roda(g, kCmpt);
        // An empty last line, a Ctrl-Z line (and anything after it) or LF-only endings add no
        // error. Any other last line gets the length message numbered 4.
        EXPECT_EQ(r.registros, 2);
        EXPECT_EQ(r.linhasLidas, c.linhasLidas);
        EXPECT_EQ(r.erro, !c.erros.empty());
        if (c.erros.empty())
            EXPECT_FALSE(r.gravouErros());
        else
            EXPECT_EQ(linhas(r.arquivoErros), c.erros);
    }
}

TEST_F(CriticaArquivo, RegistroComVariasFalhasGolden) {
    GeradorRemessa g(kCnesGerador, kCmpt);
    g.registro(InternacaoValida(kCmpt));
    g.registro(AmbulatorialValido(kCmpt)
                   .com(C::NomePaciente, cp("joão da silva"))
                   .com(C::CEP, "")
                   .com(C::Sexo, "X")
                   .com(C::Quantidade, "000000"));
    const auto r = roda(g, kCmpt);
    EXPECT_TRUE(r.erro);
    ASSERT_TRUE(r.gravouErros());
    // The name is read in capitals, the accented letter as it came.
    const std::string esperado = cabecalho(3, "JOãO DA SILVA", "05032012") + "\r\n" +
                                 "         3 CEP do Paciente nao informado\r\n" +
                                 "         3 Sexo do paciente nao informado ou invalido\r\n" +
                                 "         3 Quantidade de procedimentos realizados menor que 1\r\n";
    // The heading comes first, then one message per failed rule, each numbered 3 and ended by CR
    // LF.
    EXPECT_EQ(leArquivo(r.arquivoErros), esperado);
    // The count covers the heading plus the three messages: 4.
    EXPECT_EQ(r.linhasErros, 4);
}

TEST_F(CriticaArquivo, TipoInvalidoDepoisDeRegistroLimpoSemCabecalho) {
    GeradorRemessa g(kCnesGerador, kCmpt);
    g.registro(ConsolidadoValido(kCmpt));
    g.registro(InternacaoValida(kCmpt).com(C::TipoRegistro, "7"));
    // For this consolidated record, the line before its messages carries the procedure code
    // instead of a name and date, as the expected text shows.
    g.registro(ConsolidadoValido(kCmpt).com(C::Procedimento, "9999999999"));
    const auto r = roda(g, kCmpt);
    ASSERT_TRUE(r.gravouErros());
    const std::string esperado =
        "         3 Tipo do registro informado diferente de 1,2,3,4 ou 5)\r\n"
        "         4 9999999999\r\n"
        "         4 Codigo do procedimento realizado nao informado ou invalido\r\n"
        "         4 Procedimento nao é de atendimento consolidado\r\n";
    EXPECT_EQ(leArquivo(r.arquivoErros), cp(esperado));
}

TEST_F(CriticaArquivo, ConsolidadosRepetidosSoAvisam) {
    GeradorRemessa g(kCnesGerador, kCmpt);
    // The repeated pair has an internação and a consolidated record of another quantity between
    // them; only identical lines count as repeated.
    g.registro(ConsolidadoValido(kCmpt))
        .registro(InternacaoValida(kCmpt))
        .registro(ConsolidadoValido(kCmpt).com(C::Quantidade, "000011"))
        .registro(ConsolidadoValido(kCmpt));
    // rodaComEstagio also stages the rows, so estagiados() can be read afterwards.
    const auto r = rodaComEstagio(g, kCmpt);
    // The repetition warns without setting erro.
    EXPECT_FALSE(r.erro);
    EXPECT_TRUE(r.consolidadoDuplicado);
    ASSERT_TRUE(r.gravouErros());
    // The warning line has blanks where a line number would go.
    EXPECT_EQ(leArquivo(r.arquivoErros),
              cp("           O arquivo contém registros de atendimento consolidado duplicados.\r\n"));
    // Every consolidated line is staged, the repeated one too.
    std::vector<Linha> consolidados;
    for (const auto& l : estagiados())
        if (campo(l, C::TipoRegistro) == "5") consolidados.push_back(l);
    // Three consolidated rows are staged, and only two of them are distinct.
    EXPECT_EQ(consolidados.size(), 3u);
    EXPECT_EQ(std::set<Linha>(consolidados.begin(), consolidados.end()).size(), 2u);
}

TEST_F(CriticaArquivo, ConsolidadosDiferentesNaoAvisam) {
    GeradorRemessa g(kCnesGerador, kCmpt);
    // The two records differ only in Quantidade, which is enough for no warning.
    g.registro(ConsolidadoValido(kCmpt)).registro(ConsolidadoValido(kCmpt).com(C::Quantidade, "000011"));
    const auto r = roda(g, kCmpt);
    EXPECT_FALSE(r.erro);
    EXPECT_FALSE(r.consolidadoDuplicado);
    EXPECT_FALSE(r.gravouErros());
}

TEST_F(CriticaArquivo, RegistroDeErroEAvisoJuntos) {
    // A warning after the last record never sits under that record's heading, and the length
    // message after it carries its own line number.
    GeradorRemessa g(kCnesGerador, kCmpt);
    // Two identical consolidated records followed by a two-character last line give one warning
    // and one error.
    g.registro(ConsolidadoValido(kCmpt)).registro(ConsolidadoValido(kCmpt)).ultimaLinha("??");
    const auto r = roda(g, kCmpt);
    EXPECT_TRUE(r.erro);
    // The file-level warning is written before the length message, and the length message keeps
    // its own number 4.
    EXPECT_EQ(leArquivo(r.arquivoErros),
              cp("           O arquivo contém registros de atendimento consolidado duplicados.\r\n"
                 "         4 O tamanho do registro nao confere com o lay-out da VELT\r\n"));
}

TEST_F(CriticaArquivo, ArquivoDeAgravo) {
    GeradorRemessa g(kCnesGerador, kCmpt);
    // The first and third records carry the A90 diagnosis, and the clean one between them adds
    // nothing to the notification file.
    g.registro(InternacaoValida(kCmpt).com(C::DiagPrincipal, "A90").com(C::Prontuario, "PR77"))
        .registro(InternacaoValida(kCmpt))
        .registro(AmbulatorialValido(kCmpt).com(C::DiagPrincipal, "A90").com(C::NomePaciente, cp("josé")));
    const auto r = roda(g, kCmpt);
    EXPECT_FALSE(r.erro);
    EXPECT_FALSE(r.gravouErros());
    ASSERT_TRUE(r.gravouAgravo());
    // The notification file is named "Agr" + batch number + ".txt" in the run's directory.
    EXPECT_EQ(r.arquivoAgravo, dir_.path() / ("Agr" + g.remessa() + ".txt"));
    // nome2 is converted before padding, for the same byte count as in cabecalho.
    std::string nome1 = "MARIA DA SILVA", nome2 = cp("JOSé");
    nome1.resize(60, ' ');
    nome2.resize(60, ' ');
    // Each line holds the batch file name, the CNES, the prontuário padded to 13 ("PR77" plus 9
    // blanks), the 60-byte name, the date and the diagnosis text, ended by CR LF.
    const std::string esperado =
        "2000016201203.VLT 2000016 PR77         " + nome1 + cp(" 01032012 A90-Dengue [dengue clássico]\r\n") +
        "2000016201203.VLT 2000016 PR0001       " + nome2 + cp(" 05032012 A90-Dengue [dengue clássico]\r\n");
    EXPECT_EQ(leArquivo(r.arquivoAgravo), esperado);
    // Two notified records give two lines.
    EXPECT_EQ(r.linhasAgravo, 2);
}

TEST_F(CriticaArquivo, DiagnosticoIncompativelNaoNotifica) {
    GeradorRemessa g(kCnesGerador, kCmpt);
    // A diagnosis the rules refuse sets erro and writes no notification line.
    g.registro(InternacaoValida(kCmpt).com(C::DiagPrincipal, "N40"));
    const auto r = roda(g, kCmpt);
    EXPECT_TRUE(r.erro);
    EXPECT_FALSE(r.gravouAgravo());
}

TEST_F(CriticaArquivo, ArquivosAntigosSoSaoEsvaziadosQuandoHaLinhaNova) {
    GeradorRemessa g(kCnesGerador, kCmpt);
    g.registro(InternacaoValida(kCmpt));
    const auto erros = NomeArquivoErros(dir_.path(), g.remessa());
    const auto agravo = NomeArquivoAgravo(dir_.path(), g.remessa());
    // Both files exist with old content before either run.
    escreveArquivo(erros, "antigo\r\n");
    escreveArquivo(agravo, "antigo\r\n");
    // A clean run with nothing to write leaves both old files as they were.
    auto r = roda(g, kCmpt);
    EXPECT_FALSE(r.gravouErros());
    EXPECT_EQ(leArquivo(erros), "antigo\r\n");
    EXPECT_EQ(leArquivo(agravo), "antigo\r\n");

    GeradorRemessa h(kCnesGerador, kCmpt);
    h.registro(InternacaoValida(kCmpt).com(C::Sexo, "X"));
    // A run with an error line rewrites the error file from the start. Only the heading and the
    // message remain, and "antigo" is gone.
    r = roda(h, kCmpt);
    // linhas gives UTF-8 text, so the Windows-1252 heading is converted back before comparing.
    EXPECT_EQ(linhas(erros),
              (std::vector<std::string>{cp1252::toUtf8(cabecalho(2, "MARIA DA SILVA", "01032012")),
                                        "         2 Sexo do paciente nao informado ou invalido"}));
    // No notification line was written, so the old notification file stays.
    EXPECT_EQ(leArquivo(agravo), "antigo\r\n");
}

TEST_F(CriticaArquivo, FalhaAoGravarOArquivoDeErrosParaAExecucao) {
    GeradorRemessa g(kCnesGerador, kCmpt);
    g.registro(InternacaoValida(kCmpt).com(C::Sexo, "X"));
    const auto arquivo = g.escreve(dir_.path());
    relogioApos(kCmpt);
    CriticaRemessa critica(db(), cache(), driver_);
    auto p = parametros(g, kCmpt);
    // Writing the error file into a directory that does not exist makes the whole reading throw
    // instead of returning a result.
    p.diretorio = dir_.path() / "nao-existe";
    EXPECT_THROW(critica.critica(arquivo, p), std::runtime_error);
}

TEST_F(CriticaArquivo, EstagioComCompletacoes) {
    GeradorRemessa g(kCnesGerador, kCmpt);
    g.registro(InternacaoValida(kCmpt)
                   .com(C::NomePaciente, "ana")
                   .com(C::FonteRemuneracao, " 2")
                   .com(C::Operadora, "999999")
                   .com(C::CnpjOperadora, "123")
                   .com(C::Beneficiario, "B"))
        .registro(AmbulatorialValido(kCmpt)
                      .com(C::DataSaida, "")
                      .com(C::TipoAlta, "")
                      .com(C::Tiss, "12345678901234567890"),
                  389)
        .registro(AmbulatorialValido(kCmpt)
                      .com(C::FonteRemuneracao, "1")
                      .com(C::Operadora, "")
                      .com(C::CnpjOperadora, kCnpjOperadora)
                      .com(C::Beneficiario, "B1"))
        .registro(InternacaoValida(kCmpt)
                      .com(C::FonteRemuneracao, "6")
                      .com(C::Operadora, "123456")
                      .com(C::CnpjOperadora, kCnpjOperadora)
                      .com(C::Beneficiario, "B2"))
        .registro(ConsolidadoValido(kCmpt)
                      .com(C::FonteRemuneracao, "1")
                      .com(C::Operadora, kRegistroAns)
                      .com(C::Quantidade, ""))
        .registro(InternacaoValida(kCmpt).com(C::TipoRegistro, "8"))
        .registro(InternacaoValida(kCmpt).com(C::DataSaida, "").com(C::TipoAlta, ""));
    // All seven records are counted and staged, including the one with record type 8.
    const auto r = rodaComEstagio(g, kCmpt);
    EXPECT_EQ(r.registros, 7);
    const auto linhas = estagiados();
    ASSERT_EQ(linhas.size(), 7u);
    for (const auto& l : linhas) {
        // Every staged row ends with the CNES after the layout fields, and every row carries the
        // run's competência.
        EXPECT_EQ(l.back(), "2000016");
        EXPECT_EQ(campo(l, C::Competencia), "201203");
    }
    // The one staged row that `filtro` takes; compared as the server compares texts.
    auto uma = [&](const std::function<bool(const Linha&)>& filtro) {
        std::vector<Linha> v;
        for (const auto& l : linhas)
            if (filtro(l)) v.push_back(l);
        EXPECT_EQ(v.size(), 1u);
        // On no match, an empty row wide enough for campo is returned. The EXPECT above already
        // reports the miss.
        return v.empty() ? Linha(kCamposRemessa + 1) : v[0];
    };
    // Compares after trimming trailing blanks, so a padded field matches its short value.
    auto e = [](const Linha& l, C c, const std::string& valor) { return aparado(campo(l, c)) == valor; };
    // Capitals, trimmed source, operator fields cleared for a source other than 1, 6 and 9.
    EXPECT_EQ(campo(uma([&](const Linha& l) {
                        // Source " 2" is staged as "2" exactly (compared without trimming), and
                        // its CNPJ, operator and beneficiary are cleared.
                        return e(l, C::CnpjOperadora, "") && campo(l, C::FonteRemuneracao) == "2" &&
                               e(l, C::TipoRegistro, "2") && !e(l, C::DataSaida, "");
                    }),
                    C::NomePaciente),
              std::string("ANA") + std::string(57, ' '));
    // Exactly three hospitalisation rows end with both operator and beneficiary blank.
    EXPECT_EQ(std::count_if(linhas.begin(), linhas.end(),
                            [&](const Linha& l) {
                                return e(l, C::TipoRegistro, "2") && e(l, C::Operadora, "") &&
                                       e(l, C::Beneficiario, "");
                            }),
              3);
    // Ambulatory record without discharge: the admission date and reason 18; 389 characters.
    const Linha semAlta =
        uma([&](const Linha& l) { return e(l, C::TipoRegistro, "4") && e(l, C::FonteRemuneracao, "2"); });
    // The empty discharge date takes the admission date 05032012 and the reason 18. Tiss keeps 19
    // of its 20 digits because the record was written at 389 characters.
    EXPECT_EQ(campo(semAlta, C::DataSaida) + campo(semAlta, C::TipoAlta) + campo(semAlta, C::Tiss),
              "0503201218" + std::string("1234567890123456789"));
    // Source 1 with a known CNPJ: the registry comes from TB_OPERADORA.
    const Linha fonte1 =
        uma([&](const Linha& l) { return e(l, C::TipoRegistro, "4") && e(l, C::FonteRemuneracao, "1"); });
    // The registry 123456 comes from TB_OPERADORA for the known CNPJ, and B1 is padded with 28
    // blanks.
    EXPECT_EQ(campo(fonte1, C::Operadora) + "/" + campo(fonte1, C::CnpjOperadora) + "/" +
                  campo(fonte1, C::Beneficiario),
              std::string("123456/11222333000181/B1") + std::string(28, ' '));
    // Source 6: registry and beneficiary cleared, CNPJ kept.
    const Linha fonte6 = uma([&](const Linha& l) { return e(l, C::FonteRemuneracao, "6"); });
    // For source 6 the registry and beneficiary are staged as empty strings, not as blanks.
    EXPECT_EQ(campo(fonte6, C::Operadora) + "/" + campo(fonte6, C::CnpjOperadora) + "/" +
                  campo(fonte6, C::Beneficiario),
              "/11222333000181/");
    // Consolidated source 1: CNPJ filled from the registry, blank quantity staged as zeros.
    const Linha consolidado = uma([&](const Linha& l) { return e(l, C::TipoRegistro, "5"); });
    // A blank quantity is staged as "000000".
    EXPECT_EQ(campo(consolidado, C::CnpjOperadora) + "/" + campo(consolidado, C::Quantidade),
              "11222333000181/000000");
    // The type 8 row is checked only for being staged once.
    uma([&](const Linha& l) { return e(l, C::TipoRegistro, "8"); });
    // A hospitalisation is never completed.
    const Linha internacao =
        uma([&](const Linha& l) { return e(l, C::TipoRegistro, "2") && e(l, C::DataSaida, ""); });
    // With no completion, the blanks stay: 8 in the date and 2 in the reason.
    EXPECT_EQ(campo(internacao, C::DataSaida) + "/" + campo(internacao, C::TipoAlta), "        /  ");
}

TEST_F(CriticaArquivo, CabecalhoRecusadoNaoEstagia) {
    GeradorRemessa g(kCnesGerador, kCmpt);
    g.versao("1.0.3.0").registro(InternacaoValida(kCmpt));
    // A refused header stops before staging, so no row reaches the staging table.
    const auto r = rodaComEstagio(g, kCmpt);
    EXPECT_TRUE(r.cabecalhoRecusado);
    EXPECT_TRUE(estagiados().empty());
}

// A staged value that does not fit its TB_MOVIMENTO column refuses the batch with the engine's
// failure, as when the rows went through that table: a batch number longer than the column's 13
// characters (only a file name can make one), once the file has a data line to stage.
TEST_F(CriticaArquivo, ValorMaiorQueAColunaRecusaComAFalhaDoBanco) {
    // The engine's own failure text, which the reading passes on unchanged in DatabaseError.
    const std::string truncado =
        "Dynamic SQL Error\n-SQL error code = -303\n-arithmetic exception, numeric overflow, or string "
        "truncation\n-string right truncation\n-expected length 13, actual 256";
    struct Caso {
        const char* nome;
        std::string remessa;
        bool comRegistro;
        std::string falha;  // empty: accepted
    } casos[] = {
        {"13 characters", "2000016201203", true, ""},
        {"14 characters", "20000162012031", true, truncado},
        {"a copied file's name", "Copy of 2000016201203", true, truncado},
        {"past the data layer's buffer", std::string(300, 'A'), true,
         "arithmetic exception, numeric overflow, or string truncation\n-string right truncation"},
        {"no movement: nothing staged", "Copy of 2000016201203", false, ""},
    };
    // Only the batch number in the parameters changes between cases. Up to 13 characters is
    // accepted; anything longer fails once a data row is staged.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        GeradorRemessa g(kCnesGerador, kCmpt);
        if (c.comRegistro)
            g.registro(InternacaoValida(kCmpt));
        else
            g.semMovimento();
        // The clock is set before the file is written and read, as in the other hand-made runs.
        relogioApos(kCmpt);
        const auto arquivo = g.escreve(dir_.path());
        CriticaRemessa critica(db(), cache(), driver_);
        auto p = parametros(g, kCmpt);
        p.remessa = c.remessa;
        if (c.falha.empty()) {
            // copia_ is passed so that the staging path, where the width is checked, takes part.
            EXPECT_NO_THROW(critica.critica(arquivo, p, copia_));
            continue;
        }
        try {
            critica.critica(arquivo, p, copia_);
            // Reaching this line means a refused value went through.
            ADD_FAILURE() << "accepted";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(std::string(e.what()), c.falha);
        }
    }
}

// The widths the staging checks are TB_MOVIMENTO's own, as the schema creates it.
TEST_F(CriticaArquivo, LargurasDoEstagioSaoAsDaTabela) {
    // Counts TB_MOVIMENTO's columns of field type 37 in the system tables; the schema has 38.
    const auto colunas = banco().valor(
        "select count(*) from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = "
        "rf.rdb$field_source "
        "where rf.rdb$relation_name = 'TB_MOVIMENTO' and f.rdb$field_type = 37");
    EXPECT_EQ(colunas, "38");
    Statement st = db().prepare(
        "select trim(rf.rdb$field_name) as coluna, f.rdb$character_length as largura from "
        "rdb$relation_fields rf "
        "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source where rf.rdb$relation_name = "
        "'TB_MOVIMENTO' "
        "and f.rdb$field_type = 37");
    Cursor cur = st.open();
    int vistas = 0;
    while (cur.next()) {
        ++vistas;
        // Each such column's declared character length must equal the width the staging copy
        // checks for it.
        EXPECT_EQ(CopiaEstagio::larguraColuna(cur.text("COLUNA")), std::size_t(cur.integer("LARGURA")))
            << cur.text("COLUNA");
    }
    // The cursor must visit all 38 columns, so none is skipped by the comparison.
    EXPECT_EQ(vistas, 38);
    // Every column named by the layout must have a width above zero in the staging copy.
    for (const auto& p : kLayoutRemessa) EXPECT_GT(CopiaEstagio::larguraColuna(p.coluna), 0u) << p.coluna;
}

}  // namespace
}  // namespace velt::test
