/*
 * Tests the DBF export of a competência: GeraDbf writes the month's individualized and
 * consolidated records into a dBASE file under the gestor's working folder, and the grids are
 * built from the same tables. Each written file is read back by an outside program, python3 with
 * dbfread, run as a child process by `leDbf`. That way widths, types, the language byte and the
 * decoded text are checked as another reader sees them. The fixture fixes the clock and stores one
 * gestor; each test then adds its own records, calls `gera` and inspects the ResultadoDbf, the
 * scripted driver's messages and the files on disk.
 */
#include "export/ExportaDbf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/Cp1252.h"
#include "common/DataHora.h"
#include "data/Database.h"
#include "export/DiscoPequeno.h"
#include "fixtures/GeradorArmazenado.h"
#include "gestor/Gestor.h"
#include "support/Arquivos.h"
#include "support/Processo.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

namespace velt {
namespace {

namespace fs = std::filesystem;
using test::GeradorArmazenado;
using test::InternacaoArmazenada;
using test::PacienteArmazenado;
using test::ScriptedDriver;
using test::TempDir;
using test::TestDatabase;

// The table as an independent dBASE reader sees it: Debian's python3-dbfread picks the text
// encoding from the header's language-driver byte alone.
struct TabelaLida {
    // Stays -1 when the reader prints no idioma line, for example when python exits with an error.
    int idioma = -1;
    std::string codificacao;
    struct Campo {
        std::string nome;
        char tipo;
        int largura;
    };
    std::vector<Campo> campos;
    std::vector<std::map<std::string, std::string>> registros;  // UTF-8 values; dates as YYYY-MM-DD
};

// Prints one line per header item and per field, then one tab-separated line of name=value pairs
// per record. With strict decoding, python fails on any byte the table's encoding cannot decode;
// None is printed as <nulo> and dates in ISO form.
const char* const kLeitor = R"(
import sys, dbfread
t = dbfread.DBF(sys.argv[1], char_decode_errors='strict')
print('idioma', t.header.language_driver)
print('codificacao', t.encoding)
for f in t.fields:
    print('campo', f.name, f.type, f.length)
for r in t:
    print('registro\t' + '\t'.join('%s=%s' % (k, '<nulo>' if v is None else
        (v.isoformat() if hasattr(v, 'isoformat') else v)) for k, v in r.items()))
)";

// Writes the reader script to a temporary folder, runs it on the file and parses its output line
// by line; a non-zero exit counts as a test failure, but whatever was parsed is still returned.
TabelaLida leDbf(const fs::path& arquivo) {
    TempDir d;
    test::escreveArquivo(d / "le.py", kLeitor);
    auto s = test::executa({"/usr/bin/python3", (d / "le.py").string(), arquivo.string()}, d.path());
    EXPECT_EQ(s.status, 0) << s.err;
    TabelaLida t;
    std::istringstream in(s.out);
    std::string linha;
    while (std::getline(in, linha)) {
        std::istringstream l(linha);
        std::string tipo;
        if (linha.rfind("registro\t", 0) == 0) {
            auto& r = t.registros.emplace_back();
            // Skips the 9 characters of "registro" and its tab, then splits each pair at its first
            // '=', so a value that contains '=' stays whole.
            std::size_t p = 9;
            // p moves one past each tab; after the last pair p passes the line's size and the loop
            // ends.
            while (p <= linha.size()) {
                std::size_t fim = linha.find('\t', p);
                if (fim == std::string::npos) fim = linha.size();
                std::string par = linha.substr(p, fim - p);
                auto igual = par.find('=');
                r[par.substr(0, igual)] = par.substr(igual + 1);
                p = fim + 1;
            }
            continue;
        }
        // Every other line starts with a keyword; the language byte arrives as a decimal number,
        // as python prints it.
        l >> tipo;
        if (tipo == "idioma") l >> t.idioma;
        if (tipo == "codificacao") l >> t.codificacao;
        if (tipo == "campo") {
            TabelaLida::Campo c;
            l >> c.nome >> c.tipo >> c.largura;
            t.campos.push_back(c);
        }
    }
    return t;
}

class ExportaDbfTest : public ::testing::Test {
protected:
    TestDatabase t;
    TempDir trab;
    ScriptedDriver d;
    // Where gera writes for gestor 310620 and competência 201104.
    fs::path arquivo = trab / "VELT02/310620201104.dbf";

    void SetUp() override {
        // A fixed clock keeps anything the export takes from the current time the same on every
        // run.
        defineRelogio([] { return DataHora{2011, 5, 10, 14, 3, 9}; });
        GeradorArmazenado g(t.db());
        g.gestor("2", "31", "310620", trab.path().string());
    }
    // Undoes the fixed clock set in SetUp by passing an empty function.
    void TearDown() override { defineRelogio({}); }

    // Dereferences LeGestor's result without a check, relying on the gestor that SetUp stored.
    Gestor gestor() { return *LeGestor(t.db()); }
    // Generates for the given competência, 201104 by default, with the scripted driver collecting
    // every message.
    ResultadoDbf gera(const std::string& aaaamm = "201104") {
        return GeraDbf(t.db(), gestor(), Competencia::deAAAAMM(aaaamm), d);
    }
};

// The columns the program defines, each character column as wide as the stored value of its
// source column can be (read from the database's own catalogue), the last one a date; the header
// says Windows ANSI, so accents come back as written.
TEST_F(ExportaDbfTest, ColunasLarguraseIdioma) {
    {
        GeradorArmazenado g(t.db());
        g.atendimento(PacienteArmazenado{}, InternacaoArmazenada{});
    }
    ASSERT_EQ(gera().fim, ResultadoDbf::Fim::Gerado);
    TabelaLida lida = leDbf(arquivo);
    // The header's language byte, and the encoding dbfread derives from it.
    EXPECT_EQ(lida.idioma, 0x57);
    EXPECT_EQ(lida.codificacao, "cp1252");

    // Column, its source in the attendance tables (table, column), as the export maps them.
    struct Fonte {
        const char* coluna;
        const char* tabela;
        const char* origem;
    };
    // Several export columns draw on more than one table, and each of those sources must fit in
    // the column.
    const Fonte fontes[] = {
        {"co_cnes", "TB_INTERNACAO", "CO_CNES"},
        {"co_cnes", "TB_A_CONSOLIDADO", "CO_CNES"},
        {"nu_pront", "TB_INTERNACAO", "NU_PRONTUARIO"},
        {"dt_int", "TB_INTERNACAO", "DT_INTERNACAO"},
        {"dt_sai", "TB_INTERNACAO", "DT_SAIDA"},
        {"co_tp_alta", "TB_INTERNACAO", "CO_TIPO_ALTA"},
        {"co_proc_re", "TB_INTERNACAO", "CO_PROCED_REALIZADO"},
        {"co_proc_re", "TB_A_CONSOLIDADO", "CO_PROCEDIMENTO"},
        {"co_diag_pr", "TB_INTERNACAO", "CO_DIAG_PRIN"},
        {"co_diag_se", "TB_INTERNACAO", "CO_DIAG_SEC"},
        {"ds_proced", "TB_INTERNACAO", "DS_PROCED"},
        {"co_fonte_r", "TB_INTERNACAO", "CO_FONTE_REMUNERA"},
        {"co_fonte_r", "TB_A_CONSOLIDADO", "CO_FONTE_REMUNERA"},
        {"no_pacient", "TB_PACIENTE", "NO_PACIENTE"},
        {"dt_nasc_pa", "TB_INTERNACAO", "DT_NASC_PACIENTE"},
        {"nu_cns", "TB_PACIENTE", "NU_CNS"},
        {"co_sexo", "TB_INTERNACAO", "CO_SEXO"},
        {"ds_logrado", "TB_PACIENTE", "DS_LOGRADOURO"},
        {"nu_logrado", "TB_PACIENTE", "NU_LOGRADOURO"},
        {"ds_complem", "TB_PACIENTE", "DS_COMPLEMENTO"},
        {"co_cep", "TB_PACIENTE", "CO_CEP"},
        {"co_munic", "TB_INTERNACAO", "CO_MUNICIPIO"},
        {"co_uf", "TB_PACIENTE", "CO_UF"},
        {"co_operado", "TB_INTERNACAO", "CO_OPERADORA"},
        {"co_operado", "TB_A_CONSOLIDADO", "CO_OPERADORA"},
        {"nu_operado", "TB_INTERNACAO", "NU_OPERADORA"},
        {"co_benefic", "TB_INTERNACAO", "CO_BENEFICIARIO"},
        {"nu_tiss", "TB_INTERNACAO", "NU_TISS"},
        {"qt_nasc", "TB_INTERNACAO", "QT_NASC"},
        {"qt_diasuti", "TB_INTERNACAO", "QT_UTI"},
        {"nu_obito", "TB_INTERNACAO", "NU_OBITO"},
        {"nu_nasc1", "TB_INTERNACAO", "NU_NASC1"},
        {"nu_nasc2", "TB_INTERNACAO", "NU_NASC2"},
        {"nu_nasc3", "TB_INTERNACAO", "NU_NASC3"},
        {"nu_nasc4", "TB_INTERNACAO", "NU_NASC4"},
        {"nu_nasc5", "TB_INTERNACAO", "NU_NASC5"},
        {"co_modalid", "TB_INTERNACAO", "CO_MODALIDADE"},
        {"nu_quantid", "TB_INTERNACAO", "NU_QUANTIDADE"},
        {"nu_quantid", "TB_A_CONSOLIDADO", "NU_QUANTIDADE"},
        {"dt_cmpt", "TB_INTERNACAO", "NU_CMPT"},
        {"dt_cmpt", "TB_A_CONSOLIDADO", "DT_COMPETENCIA"},
        {"nu_remessa", "TB_INTERNACAO", "NU_REMESSA"},
        {"nu_remessa", "TB_A_CONSOLIDADO", "NU_REMESSA"},
    };
    const std::vector<std::string> nomes = {
        "co_cnes",    "nu_pront",   "dt_int",     "dt_sai",     "co_tp_alta", "co_proc_re", "co_diag_pr",
        "co_diag_se", "ds_proced",  "co_fonte_r", "no_pacient", "dt_nasc_pa", "nu_cns",     "co_sexo",
        "ds_logrado", "nu_logrado", "ds_complem", "co_cep",     "co_munic",   "co_uf",      "co_operado",
        "nu_operado", "co_benefic", "nu_tiss",    "qt_nasc",    "qt_diasuti", "nu_obito",   "nu_nasc1",
        "nu_nasc2",   "nu_nasc3",   "nu_nasc4",   "nu_nasc5",   "co_modalid", "nu_quantid", "dt_cmpt",
        "nu_remessa", "dt_ger_rem"};
    // The 37 names must appear in exactly this order; every field is character type except the
    // last, dt_ger_rem, which is a date.
    ASSERT_EQ(lida.campos.size(), nomes.size());
    std::map<std::string, int> largura;
    for (std::size_t i = 0; i < nomes.size(); ++i) {
        EXPECT_EQ(lida.campos[i].nome, nomes[i]);
        EXPECT_EQ(lida.campos[i].tipo, i + 1 == nomes.size() ? 'D' : 'C') << nomes[i];
        largura[lida.campos[i].nome] = lida.campos[i].largura;
    }
    // Reads each source's declared character length from Firebird's rdb$ catalogue; the export
    // column must be at least that wide, so no stored value is cut.
    for (const auto& f : fontes) {
        const long long tamanho = std::stoll(t.valor(
            std::string("select f.rdb$character_length from rdb$relation_fields r join rdb$fields f on "
                        "f.rdb$field_name = r.rdb$field_source where r.rdb$relation_name = '") +
            f.tabela + "' and r.rdb$field_name = '" + f.origem + "'"));
        EXPECT_GE(largura[f.coluna], tamanho) << f.coluna << " from " << f.tabela << "." << f.origem;
    }
}

// Every value of an individualized and a consolidated record, accents in Windows-1252 and values
// at the full width of their columns kept whole; empty values read as empty text; the generation
// time as a date; individualized records first, by establishment and modality.
TEST_F(ExportaDbfTest, ValoresDosRegistros) {
    // Values sized to fill their columns (the trailing numbers are character counts), with
    // accented text stored as Windows-1252.
    PacienteArmazenado p;
    p.cnes = "2000024";
    p.prontuario = "123456789012";
    p.nome = cp1252::fromUtf8("JOÃO DA CONCEIÇÃO ÂNGELO ÉRICO ÜBER GONÇALVES PEREIRA SANTOÁ");  // 60
    p.logradouro = cp1252::fromUtf8("AVENIDA BRASÍLIA QUADRA 1");                               // 25
    p.complemento = cp1252::fromUtf8("BLOCO Ç APTO 10");                                        // 15
    p.cns = "898001160520891";
    InternacaoArmazenada i;
    i.cnes = p.cnes;
    i.prontuario = p.prontuario;
    i.descProcedimento = cp1252::fromUtf8("TRATAMENTO CIRÚRGICO DE FRATURA DO FÊMUR");  // 40
    i.beneficiario = "123456789012345678901234567890";
    i.tiss = "12345678901234567890";
    i.qtNascidos = "2";
    i.nascidos[0] = "11111111111";
    i.nascidos[4] = "55555555555";
    i.uti = "003";
    i.obito = "";
    // A second attendance at another establishment with modality 01; it keeps its own stored
    // discharge values.
    InternacaoArmazenada amb = i;
    amb.cnes = "2000016";
    amb.modalidade = "01";
    amb.saida = "02032011";
    amb.tipoAlta = "12";
    PacienteArmazenado pAmb = p;
    pAmb.cnes = amb.cnes;
    {
        GeradorArmazenado g(t.db());
        g.atendimento(p, i);
        g.atendimento(pAmb, amb);
        test::ConsolidadoArmazenado c;
        c.cnes = "2000032";
        c.fonte = "1";
        g.consolidado(c);
    }
    // Timestamps with a time part on either side of midnight; dt_ger_rem must keep only the day.
    t.db().execute("update tb_internacao set dt_geracao_remessa = '2011-04-30 23:59:58.1234'");
    t.db().execute("update tb_a_consolidado set dt_geracao_remessa = '2011-05-01 00:00:01'");

    auto r = gera();
    ASSERT_EQ(r.fim, ResultadoDbf::Fim::Gerado);
    EXPECT_EQ(r.arquivo, arquivo);
    EXPECT_EQ(r.individualizados, 2u);
    EXPECT_EQ(r.consolidados, 1u);
    // A successful run leaves exactly one message.
    EXPECT_EQ(d.textos(), std::vector<std::string>{"Fim geração DBF"});

    TabelaLida lida = leDbf(arquivo);
    ASSERT_EQ(lida.registros.size(), 3u);
    auto& a = lida.registros[0];  // 2000016, modality 01
    auto& h = lida.registros[1];  // 2000024, modality 02
    auto& c = lida.registros[2];

    EXPECT_EQ(a.at("co_cnes"), "2000016");
    EXPECT_EQ(a.at("co_modalid"), "01");
    // Modality 01 loses its discharge date and type even though both were stored.
    EXPECT_EQ(a.at("dt_sai"), "");
    EXPECT_EQ(a.at("co_tp_alta"), "");
    EXPECT_EQ(a.at("dt_int"), "01032011");

    // The complete individualized row; values not set above come from the fixture's defaults, and
    // unset newborn slots read as empty text.
    const std::map<std::string, std::string> esperado = {
        {"co_cnes", "2000024"},
        {"nu_pront", "123456789012"},
        {"dt_int", "01032011"},
        {"dt_sai", "05032011"},
        {"co_tp_alta", "11"},
        {"co_proc_re", "0303010037"},
        {"co_diag_pr", "A000"},
        {"co_diag_se", ""},
        {"ds_proced", "TRATAMENTO CIRÚRGICO DE FRATURA DO FÊMUR"},
        {"co_fonte_r", "2"},
        {"no_pacient", "JOÃO DA CONCEIÇÃO ÂNGELO ÉRICO ÜBER GONÇALVES PEREIRA SANTOÁ"},
        {"dt_nasc_pa", "15061980"},
        {"nu_cns", "898001160520891"},
        {"co_sexo", "F"},
        {"ds_logrado", "AVENIDA BRASÍLIA QUADRA 1"},
        {"nu_logrado", "123"},
        {"ds_complem", "BLOCO Ç APTO 10"},
        {"co_cep", "30110000"},
        {"co_munic", "310620"},
        {"co_uf", "31"},
        {"co_operado", "123456"},
        {"nu_operado", "11222333000181"},
        {"co_benefic", "123456789012345678901234567890"},
        {"nu_tiss", "12345678901234567890"},
        {"qt_nasc", "2"},
        {"qt_diasuti", "003"},
        {"nu_obito", ""},
        {"nu_nasc1", "11111111111"},
        {"nu_nasc2", ""},
        {"nu_nasc3", ""},
        {"nu_nasc4", ""},
        {"nu_nasc5", "55555555555"},
        {"co_modalid", "02"},
        {"nu_quantid", "1"},
        {"dt_cmpt", "201104"},
        {"nu_remessa", "2000024201104"},
        {"dt_ger_rem", "2011-04-30"},
    };
    EXPECT_EQ(h, esperado);

    // In the consolidated row, only the columns set below carry values; every other column reads
    // as empty.
    std::map<std::string, std::string> consolidado;
    for (const auto& [k, v] : esperado) consolidado[k] = "";
    consolidado["co_cnes"] = "2000032";
    consolidado["co_proc_re"] = "0301010072";
    consolidado["co_fonte_r"] = "1";
    consolidado["co_operado"] = "123456";
    consolidado["nu_quantid"] = "10";
    consolidado["dt_cmpt"] = "201104";
    // The remessa is establishment 2000032 followed by competência 201104.
    consolidado["nu_remessa"] = "2000032201104";
    consolidado["dt_ger_rem"] = "2011-05-01";
    EXPECT_EQ(c, consolidado);
}

// The discharge fields are kept only for modality "02", compared exactly; the transmission file's
// rule (blank only for "01") does not apply here.
TEST_F(ExportaDbfTest, SaidaEAltaSoNaModalidade02) {
    // Five modalities, each at its own establishment (2000010 to 2000014), so the records stay
    // apart.
    const char* modalidades[] = {"01", "02", "03", "2", ""};
    {
        GeradorArmazenado g(t.db());
        int n = 0;
        for (const char* m : modalidades) {
            PacienteArmazenado p;
            p.cnes = "20000" + std::to_string(10 + n++);
            InternacaoArmazenada i;
            i.cnes = p.cnes;
            i.modalidade = m;
            g.atendimento(p, i);
        }
    }
    ASSERT_EQ(gera().fim, ResultadoDbf::Fim::Gerado);
    auto lida = leDbf(arquivo);
    ASSERT_EQ(lida.registros.size(), 5u);
    for (const auto& r : lida.registros) {
        // Only the exact string "02" keeps the discharge values; "2" and the empty string are
        // blanked just like "01" and "03".
        const bool mantem = r.at("co_modalid") == "02";
        EXPECT_EQ(r.at("dt_sai"), mantem ? "05032011" : "") << r.at("co_modalid");
        EXPECT_EQ(r.at("co_tp_alta"), mantem ? "11" : "") << r.at("co_modalid");
    }
}

// The file name follows the transmission file's twelve characters, in DIRTRAB/VELT02 (created
// when missing), never in the competência's folder.
TEST_F(ExportaDbfTest, NomeDoArquivo) {
    struct Caso {
        const char* estadual;
        const char* uf;
        const char* codmunic;
        const char* nome;
    };
    // With estadual "1", the name starts with the UF followed by four zeros, 310000, in place of
    // codmunic.
    const Caso casos[] = {{"2", "31", "310620", "310620201104.dbf"},
                          {"1", "31", "000000", "310000201104.dbf"}};
    for (const auto& c : casos) {
        Gestor g{"SECRETARIA", c.estadual, c.uf, c.codmunic, trab.path().string()};
        EXPECT_EQ(CaminhoDbf(g, Competencia::deAAAAMM("201104")), trab / "VELT02" / c.nome);
    }
    {
        GeradorArmazenado g(t.db());
        g.atendimento(PacienteArmazenado{}, InternacaoArmazenada{});
    }
    // VELT02 does not exist yet, so the next lines check that gera creates it.
    ASSERT_FALSE(fs::exists(trab / "VELT02"));
    ASSERT_EQ(gera().fim, ResultadoDbf::Fim::Gerado);
    EXPECT_EQ(test::nomesNaPasta(trab / "VELT02"), std::vector<std::string>{"310620201104.dbf"});
    // The file is written with permissions 0640.
    EXPECT_EQ(test::modo(arquivo), 0640u);
}

// A competência with consolidated records only, or with none at all, writes nothing and says
// nothing; an earlier file of that name stays.
TEST_F(ExportaDbfTest, SemIndividualizadosNadaAcontece) {
    {
        GeradorArmazenado g(t.db());
        g.consolidado(test::ConsolidadoArmazenado{});
    }
    // One competência with a consolidated record but no attendance, and one with no data at all;
    // neither creates VELT02.
    for (const char* cmpt : {"201104", "201113"}) {
        auto r = gera(cmpt);
        EXPECT_EQ(r.fim, ResultadoDbf::Fim::SemRegistros);
        EXPECT_TRUE(d.mensagens.empty());
        EXPECT_FALSE(fs::exists(trab / "VELT02"));
    }
}

// A folder that cannot be created: its message, nothing written.
TEST_F(ExportaDbfTest, PastaQueNaoPodeSerCriada) {
    {
        GeradorArmazenado g(t.db());
        g.atendimento(PacienteArmazenado{}, InternacaoArmazenada{});
    }
    // A plain file named VELT02 makes it impossible to create the folder.
    test::escreveArquivo(trab / "VELT02", "um arquivo no lugar da pasta");
    auto r = gera();
    EXPECT_EQ(r.fim, ResultadoDbf::Fim::ErroDiretorio);
    EXPECT_EQ(d.textos(), std::vector<std::string>{"Erro ao criar o diretorio de trabalho " +
                                                   (trab / "VELT02").string()});
}

// A failure after some rows are written (a value the column cannot hold, a full disk) shows the
// failure and leaves the earlier file exactly as it was, with nothing unfinished beside it.
TEST_F(ExportaDbfTest, FalhaNoMeioDeixaOArquivoAnterior) {
    {
        GeradorArmazenado g(t.db());
        // These arguments give 34 records read back, 30 of them individualized, as the later
        // checks count.
        g.mes("201104", 30, 4, 0, 3);
    }
    ASSERT_EQ(gera().fim, ResultadoDbf::Fim::Gerado);
    const std::string antes = test::leArquivo(arquivo);
    ASSERT_EQ(leDbf(arquivo).registros.size(), 34u);

    // The last consolidated row now carries more than the file's column holds.
    t.db().execute("alter table tb_a_consolidado alter co_operadora type varchar(20)");
    t.db().execute(
        "update tb_a_consolidado set co_operadora = '12345678901234567890' where co_cnes = "
        "(select max(co_cnes) from tb_a_consolidado)");
    // A fresh driver, so only this run's messages are counted.
    d = ScriptedDriver{};
    auto r = gera();
    EXPECT_EQ(r.fim, ResultadoDbf::Fim::Erro);
    // The individualized rows are written first, so all 30 are in before the consolidated row
    // fails.
    EXPECT_EQ(r.individualizados, 30u);
    ASSERT_EQ(d.mensagens.size(), 1u);
    EXPECT_NE(d.mensagens[0].texto.find("co_operado"), std::string::npos) << d.mensagens[0].texto;
    EXPECT_EQ(d.mensagens[0].icone, Driver::Icone::Erro);
    // The earlier file is unchanged byte for byte, and no temporary file remains beside it.
    EXPECT_EQ(test::leArquivo(arquivo), antes);
    EXPECT_EQ(test::nomesNaPasta(trab / "VELT02"), std::vector<std::string>{"310620201104.dbf"});
}

// A full disk partway through the write: a 128k tmpfs over VELT02 must hold about 270 KB of rows,
// and the earlier file must survive.
TEST_F(ExportaDbfTest, DiscoCheioDeixaOArquivoAnterior) {
    const fs::path pasta = trab / "VELT02";
    test::DiscoPequeno disco(pasta, "128k");
    if (!disco.montado()) GTEST_SKIP() << "no private mount namespace here: " << disco.motivo();
    // Written after mounting, so this file lives on the small disk and is the one that must
    // survive.
    test::escreveArquivo(arquivo, "ARQUIVO ANTERIOR");
    {
        GeradorArmazenado g(t.db());
        g.mes("201104", 600, 10, 0, 5);  // about 270 KB of rows
    }
    auto r = gera();
    EXPECT_EQ(r.fim, ResultadoDbf::Fim::Erro);
    ASSERT_EQ(d.mensagens.size(), 1u);
    EXPECT_NE(d.mensagens[0].texto.find("não há espaço livre no disco"), std::string::npos)
        << d.mensagens[0].texto;
    EXPECT_EQ(test::leArquivo(arquivo), "ARQUIVO ANTERIOR");
    EXPECT_EQ(test::nomesNaPasta(pasta), std::vector<std::string>{"310620201104.dbf"});
}

// The two grids: the individualized one shows the stored discharge fields whatever the modality.
TEST_F(ExportaDbfTest, GradesMostramOsValoresArmazenados) {
    InternacaoArmazenada amb;
    amb.modalidade = "01";
    {
        GeradorArmazenado g(t.db());
        g.atendimento(PacienteArmazenado{}, amb);
        g.consolidado(test::ConsolidadoArmazenado{});
    }
    // 34 columns in the stored order, named after their source columns in upper case.
    GradeDbf ind = GradeIndividualizadosDbf(t.db(), Competencia::deAAAAMM("201104"));
    ASSERT_EQ(ind.colunas.size(), 34u);
    EXPECT_EQ(ind.colunas[3], "DT_SAIDA");
    EXPECT_EQ(ind.colunas[10], "NU_TISS");
    EXPECT_EQ(ind.colunas[33], "NU_QUANTIDADE");
    ASSERT_EQ(ind.linhas(), 1u);
    EXPECT_EQ(ind.valor(0, 0), "2000016");
    // The stored discharge date appears even for modality 01, unlike in the file.
    EXPECT_EQ(ind.valor(0, 3), "05032011");
    EXPECT_EQ(ind.valor(0, 10), "TISS0001");
    EXPECT_EQ(ind.valor(0, 32), "01");
    EXPECT_EQ(ind.valor(0, 33), "1");
    GradeDbf cons = GradeConsolidadosDbf(t.db(), Competencia::deAAAAMM("201104"));
    EXPECT_EQ(cons.colunas, (std::vector<std::string>{"CO_CNES", "CO_PROCEDIMENTO", "CO_FONTE_REMUNERA",
                                                      "CO_OPERADORA", "NU_QUANTIDADE"}));
    ASSERT_EQ(cons.linhas(), 1u);
    // Values are shown as stored, without trimming, so the fonte keeps its trailing space: "2 ".
    EXPECT_EQ(cons.linha(0), (std::vector<std::string>{"2000016", "0301010072", "2 ", "123456", "10"}));
}

}  // namespace
}  // namespace velt
