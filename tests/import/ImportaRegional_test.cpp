/*
 * Tests the import of regional files, meaning archives that carry several establishments' records
 * in one file, both in process through ImportaRegionais and through the command line. Each test
 * gets a fresh database and work folder, and a clock that starts at a fixed moment and advances
 * one second per reading. Archives are built with GeradorRegional, and each import runs with a
 * scripted driver whose shown texts the tests search. The replacement question is answered from
 * respostaDialogo_, and every question asked is recorded in perguntas_. Error files are read back
 * from the run directory converted from CP1252 to UTF-8. Command-line tests detach the database
 * and run the program in a folder holding velt.ini.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/Cp1252.h"
#include "common/DataHora.h"
#include "data/Blocos.h"
#include "data/DataModule.h"
#include "export/DiscoPequeno.h"
#include "import/ImportaFixture.h"
#include "import/ImportaRemessa.h"
#include "import/RegionalFixture.h"
#include "support/Processo.h"

namespace velt::test {
namespace {

namespace fs = std::filesystem;
using C = CampoRemessa;

// The run competência as YYYYMM and as MM/YYYY, plus the archive stem most tests use: state code
// 35, five characters, then the competência.
constexpr const char* kCmpt = "201203";
constexpr const char* kTexto = "03/2012";
constexpr const char* kRegional = "35ABCDE201203";

// Keeps what the run hands to the protocol.
class Protocolos : public EmissorProtocolo {
public:
    // Records each protocol's data and writes a minimal PDF header to its path. Tests can then
    // check both that the file exists and what it carries.
    void salvaPdf(const DadosProtocolo& d, const fs::path& arquivo) override {
        dados.push_back(d);
        escreveArquivo(arquivo, "%PDF-1.4\n");
    }
    std::vector<DadosProtocolo> dados;
};

// Starts at 15/04/2012 14:30:05 local time and returns one second later at each reading. The
// counter lives in a shared_ptr, so every copy of the lambda advances the same count.
void relogio() {
    auto segundos = std::make_shared<int>(0);
    defineRelogio([segundos] {
        std::time_t t = DataLocal(2012, 4, 15, 14, 30, 5) + (*segundos)++;
        std::tm tm{};
        localtime_r(&t, &tm);
        return DataHora{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
    });
}

class ImportaRegionalTeste : public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBancoImportacao(db(), dirtrab());
        relogio();
    }
    // Restores the real clock so that no later test inherits the scripted one.
    void TearDown() override { defineRelogio({}); }

    Database& db() { return banco_.db(); }
    fs::path dirtrab() const { return trab_.path() / "trab"; }
    // The run directory, VELT02/<YYYYMM> under the work folder. The run extracts .VLT files here
    // and writes E<batch>.txt and Agr<batch>.txt.
    fs::path dirRun() const { return dirtrab() / "VELT02" / kCmpt; }
    fs::path origem() const { return trab_.path() / "origem"; }

    // The default generation is 02/04/2012 and the default name is kRegional.ZIP. Tests that need
    // a newer or older generation of the same file pass another date.
    fs::path regional(const std::vector<std::string>& linhas, std::time_t geracao = DataLocal(2012, 4, 2),
                      const std::string& nome = std::string(kRegional) + ".ZIP") {
        fs::create_directories(origem());
        return GeradorRegional::arquivo(origem(), nome, kCmpt, linhas, geracao);
    }
    // Builds one regional line for record r under establishment cnes, with the run competência.
    static std::string linha(const RegistroGerado& r, const std::string& cnes = kCnesGerador) {
        return GeradorRegional::linha(r, cnes, kCmpt);
    }

    // Every call runs a whole import on the same database. The question callback records the file
    // name asked about and answers with respostaDialogo_ as it stands at that moment.
    ResultadoRegional importa(const std::vector<fs::path>& zips, bool substituicao = false) {
        OpcoesRegional op;
        op.competencia = Competencia::deMMBarraAAAA(kTexto);
        op.arquivos = zips;
        op.substituicao = substituicao;
        op.perguntaSubstituicao = [this](const std::string& nome) {
            perguntas_.push_back(nome);
            return respostaDialogo_;
        };
        op.protocolo = &protocolos_;
        return ImportaRegionais(db(), driver_, op);
    }

    std::string valor(const std::string& sql) { return banco_.valor(sql); }
    long long conta(const std::string& tabela, const std::string& where = "") {
        return banco_.conta(tabela, where);
    }
    // Reads E<batch>.txt. A missing file and an empty one both give an empty string.
    std::string erros(const std::string& remessa = kRegional) {
        const fs::path f = dirRun() / ("E" + remessa + ".txt");
        return fs::exists(f) ? cp1252::toUtf8(leArquivo(f)) : std::string();
    }
    // Matches by substring: a text counts when it contains the fragment.
    bool disse(const std::string& texto) const {
        for (const auto& t : driver_.textos())
            if (t.find(texto) != std::string::npos) return true;
        return false;
    }

    TempDir trab_;
    TestDatabase banco_;
    ScriptedDriver driver_;
    Protocolos protocolos_;
    std::vector<std::string> perguntas_;
    bool respostaDialogo_ = false;
};

// The sender: a state-level manager's database holding a month that the establishment import
// filled, compacted with the compaction; its archive, renamed as a regional office sends it, is
// imported into a second database. Both hold the same records afterwards.
TEST_F(ImportaRegionalTeste, IdaEVoltaPelaCompactacao) {
    TempDir remetenteDir;
    TestDatabase remetente;
    const fs::path trabRemetente = remetenteDir.path() / "trab";
    PreparaBancoImportacao(remetente.db(), trabRemetente);
    // The sender becomes a state-level manager. Its compaction archive is then expected as
    // 350000201203.ZIP.
    remetente.db().execute("update tb_gestor set ESTADUAL = '1', CODMUNIC = '000000'");
    {
        GeradorRemessa g(kCnesGerador, kCmpt);
        g.registro(InternacaoValida(kCmpt))
            .registro(InternacaoValida(kCmpt)
                          .com(C::NomePaciente, "JOAO PEREIRA")
                          .com(C::Sexo, "M")
                          .com(C::Prontuario, "PR0002")
                          .com(C::CNS, "")
                          .com(C::DataInternacao, "10032012")
                          .com(C::DataSaida, "12032012"))
            .registro(AmbulatorialValido(kCmpt))
            .registro(ConsolidadoValido(kCmpt))
            .registro(ConsolidadoValido(kCmpt).com(C::FonteRemuneracao, "3").com(C::Quantidade, "000005"))
            .ultimaLinha("\x1a");
        // A second establishment sending a batch without movement.
        GeradorRemessa semMov(kCnesSemUti, kCmpt);
        semMov.semMovimento();
        const fs::path o = remetenteDir.path() / "origem";
        fs::create_directories(o);
        std::vector<fs::path> zips;
        for (const GeradorRemessa* r : {&g, &semMov}) {
            zips.push_back(o / (r->remessa() + ".ZIP"));
            ZipaComLibzip(zips.back(), {{r->nomeArquivo(), r->conteudo(), {}}}, kSenhaRemessa,
                          DataLocal(2012, 4, 1));
        }
        OpcoesImportacao op;
        op.competencia = Competencia::deMMBarraAAAA(kTexto);
        op.localizada = Competencia::deAAAAMM(kCmpt);
        op.arquivos = zips;
        ScriptedDriver d;
        const ResultadoImportacao r = ImportaRemessas(remetente.db(), d, op);
        // The sender must hold one imported batch and one without movement before compaction.
        ASSERT_EQ(r.contadores.importados, 1);
        ASSERT_EQ(r.contadores.semMovimento, 1);
    }
    fs::path zip;
    {
        ScriptedDriver d;
        Compactacao comp(remetente.db(), d);
        ResultadoCompactacao r = comp.executa(Competencia::deMMBarraAAAA(kTexto), false);
        ASSERT_TRUE(r.zipado);
        // Waits for any backup the compaction started before its archive is used.
        if (r.backup) r.backup->espera();
        zip = r.arquivoZip;
    }
    ASSERT_EQ(zip.filename().string(), "350000201203.ZIP");
    fs::create_directories(origem());
    // The archive is copied under a regional name so the receiver takes it as a regional file.
    fs::copy_file(zip, origem() / (std::string(kRegional) + ".ZIP"));

    // The sender's compaction dated its file by the system's clock: the run's clock stands on that day.
    defineRelogio({});
    // The real clock is read once and frozen. Every reading in the run then returns hoje, and the
    // protocol's date matches it.
    const DataHora hoje = agora();
    defineRelogio([hoje] { return hoje; });
    const ResultadoRegional r = importa({origem() / (std::string(kRegional) + ".ZIP")});
    ASSERT_TRUE(r.concluida);
    EXPECT_EQ(r.contadores.selecionados, 1);
    EXPECT_EQ(r.contadores.importados, 1);
    EXPECT_EQ(r.contadores.comErros, 0);
    EXPECT_EQ(erros(), "");

    // Dumps a query's rows inside a read-only transaction as text, each field ending in "|" and
    // each row in a newline. Two databases can then be compared as strings.
    auto linhas = [](TestDatabase& b, const std::string& sql) {
        std::string tudo;
        Transaction t(b.db(), Transaction::Modo::SomenteLeitura);
        Statement st = b.db().prepare(sql);
        Cursor c = st.open(t);
        while (c.next()) {
            for (std::size_t i = 0; i < c.columnCount(); ++i) tudo += c.text(i) + "|";
            tudo += "\n";
        }
        return tudo;
    };
    const std::string pacientes =
        "select co_cnes, nu_prontuario, nu_cns, no_paciente, dt_nasc_paciente, co_sexo, ds_logradouro, "
        "nu_logradouro, ds_complemento, co_cep, co_municipio, co_uf from tb_paciente order by co_cnes, "
        "nu_prontuario, no_paciente";
    const std::string internacoes =
        "select co_cnes, nu_prontuario, dt_internacao, dt_saida, co_tipo_alta, co_proced_realizado, "
        "co_diag_prin, co_diag_sec, ds_proced, co_fonte_remunera, co_sexo, dt_nasc_paciente, qt_nasc, "
        "nu_obito, qt_uti, co_operadora, nu_operadora, co_beneficiario, co_municipio, nu_quantidade, "
        "co_modalidade, nu_cmpt, nu_tiss from tb_internacao order by co_cnes, nu_prontuario, dt_internacao, "
        "co_modalidade";
    const std::string consolidados =
        "select co_cnes, dt_competencia, co_procedimento, nu_quantidade, co_fonte_remunera, co_operadora "
        "from tb_a_consolidado order by co_cnes, co_procedimento, co_fonte_remunera, nu_quantidade";
    const std::string estabelecimentos =
        "select co_cnes, dt_competencia, nu_status from tb_estagio_remessa_hosp order by co_cnes";
    for (const std::string& sql : {pacientes, internacoes, consolidados, estabelecimentos}) {
        const std::string antes = linhas(remetente, sql);
        // Each query must return rows on the sender, so equality cannot come from two empty
        // results.
        EXPECT_FALSE(antes.empty()) << sql;
        EXPECT_EQ(linhas(banco_, sql), antes) << sql;
    }
    // Three of the receiver's rows carry the regional batch number, matching the sender's three
    // individual records.
    EXPECT_EQ(conta("tb_internacao", "nu_remessa = '35ABCDE201203'"), 3);
    EXPECT_EQ(valor("select nu_status from tb_estagio_remessa where nu_remessa = '35ABCDE201203'"), "1");
    // The statistics row by batch number, the protocol named day first; the file is gone.
    EXPECT_EQ(valor("select qt_reg_lidos from tb_remessa_estatistica where nu_remessa = '35ABCDE201203'"),
              "6");
    EXPECT_EQ(valor("select qt_reg_inseridos from tb_remessa_estatistica where nu_remessa = '35ABCDE201203'"),
              "5");
    ASSERT_EQ(r.protocolos.size(), 1u);
    char dia[16];
    // Day, month, year: 15/04/2012 gives "15042012_". The name then starts
    // "PT35ABCDE201203_15042012_", which is 25 characters.
    std::snprintf(dia, sizeof dia, "%02d%02d%04d_", hoje.dia, hoje.mes, hoje.ano);
    EXPECT_EQ(r.protocolos[0].filename().string().substr(0, 25), "PT35ABCDE201203_" + std::string(dia));
    ASSERT_EQ(protocolos_.dados.size(), 1u);
    // A regional protocol names no single establishment, so its CNES is empty.
    EXPECT_EQ(protocolos_.dados[0].cnes, "");
    EXPECT_EQ(protocolos_.dados[0].registrosLidos, 6);
    // The extracted .VLT does not remain in the run directory after the import.
    EXPECT_FALSE(fs::exists(dirRun() / (std::string(kRegional) + ".VLT")));
}

// Acceptance is per establishment: one faulty line leaves its establishment out, the others are
// stored, and the file counts as imported in part.
TEST_F(ImportaRegionalTeste, EstabelecimentoComErroFicaDeFora) {
    // The generator's establishment sends a hospitalisation and a consolidated count. kCnesSemUti
    // sends a valid line and one with a bad CNS, and kCnesSoValido sends only a line without
    // movement.
    const auto zip = regional({
        linha(InternacaoValida(kCmpt)),
        linha(ConsolidadoValido(kCmpt)),
        linha(InternacaoValida(kCmpt), kCnesSemUti),
        linha(InternacaoValida(kCmpt).com(C::Prontuario, "PR0009").com(C::CNS, "12345678901234A"),
              kCnesSemUti),
        GeradorRegional::semMovimento(kCnesSoValido, kCmpt),
    });
    const ResultadoRegional r = importa({zip});
    ASSERT_TRUE(r.concluida);
    // A file stored in part counts under comErros, not importados, and it produces one error file.
    EXPECT_EQ(r.contadores.importados, 0);
    EXPECT_EQ(r.contadores.comErros, 1);
    EXPECT_EQ(r.contadores.arquivosErro, 1);
    // The run's summary names the file as imported in part, with its error file and protocol.
    ASSERT_EQ(r.desfechos.size(), 1u);
    EXPECT_EQ(r.desfechos[0].arquivo, std::string(kRegional) + ".VLT");
    EXPECT_EQ(r.desfechos[0].situacao, DesfechoRemessa::Situacao::ImportadaEmParte);
    EXPECT_FALSE(r.desfechos[0].arquivoErros.empty());
    EXPECT_TRUE(fs::exists(r.desfechos[0].arquivoErros));
    ASSERT_EQ(r.protocolos.size(), 1u);
    EXPECT_EQ(r.desfechos[0].protocolo, r.protocolos[0]);
    // The generator's establishment keeps its hospitalisation and its consolidated count.
    EXPECT_EQ(conta("tb_internacao", std::string("co_cnes = '") + kCnesGerador + "'"), 1);
    EXPECT_EQ(conta("tb_a_consolidado", std::string("co_cnes = '") + kCnesGerador + "'"), 1);
    // Both of kCnesSemUti's lines are left out, the valid one included, together with its
    // patients.
    EXPECT_EQ(conta("tb_internacao", std::string("co_cnes = '") + kCnesSemUti + "'"), 0);
    EXPECT_EQ(conta("tb_paciente", std::string("co_cnes = '") + kCnesSemUti + "'"), 0);
    // The regional batch row takes status '2' when the file is imported in part.
    EXPECT_EQ(valor("select nu_status from tb_estagio_remessa where nu_remessa = '35ABCDE201203'"), "2");
    // Type "3": an establishment row without movement and nothing else.
    EXPECT_EQ(valor(std::string("select nu_status from tb_estagio_remessa_hosp where co_cnes = '") +
                    kCnesSoValido + "'"),
              "2");
    EXPECT_EQ(valor(std::string("select nu_status from tb_estagio_remessa_hosp where co_cnes = '") +
                    kCnesGerador + "'"),
              "1");
    // The refused establishment gets no establishment row at all.
    EXPECT_EQ(conta("tb_estagio_remessa_hosp", std::string("co_cnes = '") + kCnesSemUti + "'"), 0);
    // The heading names the establishment; the message carries the value.
    EXPECT_EQ(erros(), std::string("         4 ") + kCnesSemUti +
                           " MARIA DA SILVA                                               01032012\r\n"
                           "         4 CNS do Paciente invalido - 12345678901234A\r\n");
}

// Through a server the rows go in blocks. Forced here, a regional file stores, numbers and says
// what one statement per row does: with nothing refused, with an attendance refused (said, the
// rest stored), and with a patient refused, whose attendance then finds no patient and ends the
// file's pass.
TEST_F(ImportaRegionalTeste, EmBlocosComoLinhaALinha) {
    // Two establishments × 8 patients × 2 stays gives 32 hospitalisation lines. Admissions fall on
    // the 10th and 15th of March, with discharges on the 12th and 17th. One consolidated line
    // follows.
    std::vector<std::string> linhas;
    for (const char* cnes : {kCnesGerador, kCnesSemUti})
        for (int p = 0; p < 8; ++p)
            for (int k = 0; k < 2; ++k)
                linhas.push_back(linha(InternacaoValida(kCmpt)
                                           .com(C::Prontuario, "PR" + std::to_string(p))
                                           .com(C::NomePaciente, "PACIENTE " + std::to_string(p))
                                           .com(C::CNS, "")
                                           .com(C::Logradouro, "RUA " + std::to_string(k))
                                           .com(C::DataInternacao, std::to_string(10 + 5 * k) + "032012")
                                           .com(C::DataSaida, std::to_string(12 + 5 * k) + "032012"),
                                       cnes));
    linhas.push_back(linha(ConsolidadoValido(kCmpt)));
    const auto zip = regional(linhas);
    // Each case adds a check constraint that makes the database refuse rows: nothing, the stay of
    // PR5 admitted on 15/03 in both establishments, or patient "PACIENTE 6".
    const std::vector<std::pair<const char*, const char*>> casos = {
        {"nenhuma recusa", ""},
        {"internacao",
         "alter table tb_internacao add constraint velt_recusa check (dt_internacao <> '15032012' or "
         "nu_prontuario <> 'PR5')"},
        {"paciente",
         "alter table tb_paciente add constraint velt_recusa check (no_paciente <> 'PACIENTE 6')"},
    };
    const std::vector<std::string> tabelas = {
        "tb_paciente",           "tb_internacao",           "tb_a_consolidado",
        "tb_controle",           "tb_estagio_remessa_hosp", "tb_estagio_remessa",
        "tb_remessa_estatistica"};
    struct Resultado {
        std::vector<std::vector<std::string>> tabelas;
        std::vector<std::string> textos;
        std::string falha;
        int importados = 0, comErros = 0;
    };
    // Empties every compared table except tb_controle and resets its SEQ_PAC and SEQ_INT counters,
    // so both passes number rows from the same start. It then installs the refusal and imports
    // with porBloco rows per block.
    auto importaCom = [&](const char* recusa, std::size_t porBloco) {
        for (const auto& t : tabelas)
            if (t != "tb_controle") db().execute("delete from " + t);
        db().execute("update tb_controle set valor = 0 where campo in ('SEQ_PAC', 'SEQ_INT')");
        if (*recusa) db().execute(recusa);
        driver_.mensagens.clear();
        // Block size 0 is the line-by-line pass. The size is set back to 0 after importa even when
        // it throws, because the exception is caught here.
        LoteDeLinhas::defineLinhasPorBloco(porBloco);
        ResultadoRegional r;
        std::string falha;  // what ends the run, as the screen and the command line say it
        try {
            r = importa({zip});
        } catch (const std::exception& e) {
            falha = e.what();
        }
        LoteDeLinhas::defineLinhasPorBloco(0);
        // Drops the constraint from whichever table the refusal names, so the next pass starts
        // without it.
        if (*recusa)
            db().execute(std::string("alter table ") +
                         (std::string(recusa).find("tb_paciente") != std::string::npos ? "tb_paciente"
                                                                                       : "tb_internacao") +
                         " drop constraint velt_recusa");
        Resultado x;
        x.falha = falha;
        x.importados = r.contadores.importados;
        x.comErros = r.contadores.comErros;
        // Table rows are taken without the DT_CHEGADA_REMESSA column.
        for (const auto& t : tabelas) x.tabelas.push_back(LinhasDaTabela(db(), t, {"DT_CHEGADA_REMESSA"}));
        for (const auto& t : driver_.textos())
            if (t.rfind("O relatório foi salvo", 0) != 0) x.textos.push_back(t);
        return x;
    };
    for (const auto& [nome, recusa] : casos) {
        SCOPED_TRACE(nome);
        const Resultado linhaALinha = importaCom(recusa, 0);
        const Resultado emBlocos = importaCom(recusa, 3);
        EXPECT_EQ(emBlocos.falha, linhaALinha.falha);
        // Only the patient refusal ends the run with an exception; the other two cases finish
        // normally.
        EXPECT_EQ(linhaALinha.falha.empty(), std::string(nome) != "paciente") << linhaALinha.falha;
        EXPECT_EQ(emBlocos.importados, linhaALinha.importados);
        EXPECT_EQ(emBlocos.comErros, linhaALinha.comErros);
        EXPECT_EQ(emBlocos.textos, linhaALinha.textos);
        for (std::size_t t = 0; t < tabelas.size(); ++t)
            EXPECT_EQ(emBlocos.tabelas[t], linhaALinha.tabelas[t]) << tabelas[t];
        // With nothing refused, all 32 hospitalisations are stored.
        if (*recusa == 0) EXPECT_EQ(linhaALinha.tabelas[1].size(), 32u);
    }
}

// A notifiable diagnosis goes to the notification file and rejects nothing.
TEST_F(ImportaRegionalTeste, AgravoNoArquivoDeNotificacao) {
    const ResultadoRegional r =
        importa({regional({linha(InternacaoValida(kCmpt).com(C::DiagPrincipal, "A90"))})});
    EXPECT_EQ(r.contadores.importados, 1);
    EXPECT_EQ(r.contadores.arquivosAgravo, 1);
    EXPECT_EQ(r.contadores.arquivosErro, 0);
    EXPECT_EQ(conta("tb_internacao"), 1);
    // The notification file Agr<batch>.txt in the run directory, converted from CP1252.
    const std::string agravo =
        cp1252::toUtf8(leArquivo(dirRun() / ("Agr" + std::string(kRegional) + ".txt")));
    // Each notification line starts with the .VLT name, the CNES and prontuário PR0001.
    EXPECT_EQ(agravo.rfind(std::string(kRegional) + ".VLT " + kCnesGerador + " PR0001 ", 0), 0u) << agravo;
    EXPECT_NE(agravo.find(" 01032012 A90-"), std::string::npos) << agravo;
}

TEST_F(ImportaRegionalTeste, ConsolidadoRepetidoDeixaDeForaSoSeuEstabelecimento) {
    // Two identical consolidated lines of the generator establishment, and one line of
    // kCnesSemUti.
    const auto zip = regional({
        linha(ConsolidadoValido(kCmpt)),
        linha(ConsolidadoValido(kCmpt)),
        linha(ConsolidadoValido(kCmpt), kCnesSemUti),
    });
    const ResultadoRegional r = importa({zip});
    EXPECT_EQ(r.contadores.comErros, 1);
    // The duplicate leaves the generator's establishment out entirely, not only its second line.
    EXPECT_EQ(conta("tb_a_consolidado", std::string("co_cnes = '") + kCnesGerador + "'"), 0);
    EXPECT_EQ(conta("tb_a_consolidado", std::string("co_cnes = '") + kCnesSemUti + "'"), 1);
    // The duplicate message has no line number. It is indented eleven spaces, the width of a
    // numbered heading.
    EXPECT_EQ(erros(),
              std::string("           O arquivo contém registros de atendimento consolidado duplicados.\r\n"
                          "           A regional deve solicitar ao prestador ") +
                  kCnesGerador +
                  " nova geração da remessa \r\n"
                  "           na versão mais atual do VELT01\r\n");
}

// The regional texts: the message, then the value concerned, under the record's heading.
TEST_F(ImportaRegionalTeste, TextosDasCriticasRegionais) {
    struct Caso {
        RegistroGerado registro;
        std::string mensagem;
    };
    const Caso casos[] = {
        {InternacaoValida(kCmpt).com(C::Municipio, "999999"),
         " Código do municipio(IBGE) do Paciente nao informado ou invalido 999999"},
        {InternacaoValida(kCmpt).com(C::Sexo, "X"), " Sexo do paciente nao informado ou invalido X"},
        {InternacaoValida(kCmpt).com(C::Procedimento, "9999999999"),
         " Codigo do procedimento realizado nao informado ou invalido 9999999999"},
        {InternacaoValida(kCmpt).com(C::DataInternacao, "20032012").com(C::DataSaida, "10032012"),
         " Internacao do paciente maior que a data de alta 20032012 - 10032012"},
        {InternacaoValida(kCmpt).com(C::FonteRemuneracao, "77"),
         " Fonte de remuneracao nao informada ou invalida 77"},
        {InternacaoValida(kCmpt).com(C::Modalidade, "07"), " Modalidade Invalida "},
        {InternacaoValida(kCmpt).com(C::DiasUti, "002"),
         std::string(" Estabelecimento não possui leito de UTI cadastrado ") + kCnesSemUti},
        {ConsolidadoValido(kCmpt).com(C::Procedimento, "0303140151"),
         " Procedimento nao é de atendimento consolidado "},
    };
    std::vector<std::string> linhas;
    // Every case goes under kCnesSemUti, the establishment that the UTI message names.
    for (const Caso& c : casos) linhas.push_back(linha(c.registro, kCnesSemUti));
    importa({regional(linhas)});
    const std::string e = erros();
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        char n[16];
        // %10zu right-aligns the line number in ten columns, so case 1 gives nine spaces then "1".
        std::snprintf(n, sizeof n, "%10zu", i + 1);
        EXPECT_NE(e.find(std::string(n) + casos[i].mensagem + "\r\n"), std::string::npos)
            << casos[i].mensagem << "\n"
            << e;
    }
    // Every line carries a fault, so nothing is stored.
    EXPECT_EQ(conta("tb_internacao"), 0);
}

// The competência of a regional line is YYYYMM; a wrong one is named as read.
TEST_F(ImportaRegionalTeste, CompetenciaDoRegistroLidaComoAnoMes) {
    // The line's competência is 201202 against the run's 201203.
    const auto zip = regional({GeradorRegional::linha(InternacaoValida(kCmpt), kCnesGerador, "201202")});
    importa({zip});
    EXPECT_NE(erros().find("         1 Competencia da internacao incorreta 201202\r\n"), std::string::npos)
        << erros();
    EXPECT_EQ(conta("tb_internacao"), 0);
}

TEST_F(ImportaRegionalTeste, LinhaDeTamanhoErradoNoMeioEncerraALeitura) {
    // A 300-character third line ends the reading: the two lines before it are stored and the
    // consolidated line after it is not.
    const auto zip = regional({
        linha(InternacaoValida(kCmpt)),
        linha(AmbulatorialValido(kCmpt)),
        std::string(300, 'X'),
        linha(ConsolidadoValido(kCmpt)),
    });
    const ResultadoRegional r = importa({zip});
    EXPECT_EQ(r.contadores.importados, 1);
    EXPECT_EQ(conta("tb_internacao"), 2);
    EXPECT_EQ(conta("tb_a_consolidado"), 0);
    EXPECT_EQ(erros(), "         1 O tamanho do registro nao confere com o lay-out de saida do VELT02\r\n");
    // The file ends with two batch rows: status '1' for what was stored and status '2' for the
    // length message.
    EXPECT_EQ(conta("tb_estagio_remessa", "nu_status = '1'"), 1);
    EXPECT_EQ(conta("tb_estagio_remessa", "nu_status = '2'"), 1);
    // Two lines read, the two before the bad line.
    EXPECT_EQ(valor("select qt_reg_lidos from tb_remessa_estatistica"), "2");
}

TEST_F(ImportaRegionalTeste, PrimeiraLinhaDeTamanhoErradoNadaGrava) {
    // The first line is cut to 400 characters.
    const std::string curta = linha(InternacaoValida(kCmpt)).substr(0, 400);
    const ResultadoRegional r = importa({regional({curta, linha(InternacaoValida(kCmpt))})});
    EXPECT_EQ(conta("tb_internacao"), 0);
    EXPECT_EQ(erros(), "         1 O tamanho do registro nao confere com o lay-out de saida do VELT02\r\n");
    // Only the row of the length message: a file that stored nothing is never recorded nor
    // counted as imported, in full or in part.
    EXPECT_EQ(conta("tb_estagio_remessa", "nu_status = '1'"), 0);
    EXPECT_EQ(conta("tb_estagio_remessa", "nu_status = '2'"), 1);
    EXPECT_EQ(conta("tb_remessa_estatistica"), 0);
    // No protocol is written for a file that stored nothing.
    EXPECT_TRUE(r.protocolos.empty());
    EXPECT_EQ(r.contadores.importados, 0);
    EXPECT_EQ(r.contadores.comErros, 0);
    EXPECT_EQ(r.contadores.arquivosErro, 1);
}

// A line whose CNES is not valid: its establishment is left out, the file gets no batch row.
TEST_F(ImportaRegionalTeste, CnesInvalidoNaoGeraLinhaDeRemessa) {
    // The second line is under CNES 9999999, which is not a valid CNES.
    const auto zip = regional({linha(InternacaoValida(kCmpt)), linha(InternacaoValida(kCmpt), "9999999")});
    importa({zip});
    // No batch row at all, yet the valid establishment's line is stored.
    EXPECT_EQ(conta("tb_estagio_remessa"), 0);
    EXPECT_EQ(conta("tb_internacao", std::string("co_cnes = '") + kCnesGerador + "'"), 1);
    EXPECT_NE(erros().find("         2 CNES não é um CNES válido (cnesval.txt) 9999999\r\n"),
              std::string::npos)
        << erros();
}

TEST_F(ImportaRegionalTeste, VersaoAbaixoDe104Recusada) {
    const auto zip =
        regional({GeradorRegional::linha(InternacaoValida(kCmpt), kCnesGerador, kCmpt, "1.0.3.0")});
    importa({zip});
    EXPECT_NE(erros().find("         1 Versão incorreta 1.0.3.0\r\n"), std::string::npos) << erros();
    EXPECT_EQ(conta("tb_internacao"), 0);
}

// The same regional file generated again: "Cancel" keeps what is stored, "OK" replaces it.
TEST_F(ImportaRegionalTeste, Substituicao) {
    const std::vector<std::string> linhas = {linha(InternacaoValida(kCmpt)), linha(ConsolidadoValido(kCmpt))};
    // The first generation, dated 02/04.
    ASSERT_EQ(importa({regional(linhas, DataLocal(2012, 4, 2))}).contadores.importados, 1);
    ASSERT_EQ(conta("tb_internacao"), 1);

    respostaDialogo_ = false;
    // A newer generation dated 03/04 asks the question once, naming the .VLT. The answer "Cancel"
    // imports nothing and keeps the single batch row.
    ResultadoRegional r = importa({regional(linhas, DataLocal(2012, 4, 3))});
    EXPECT_EQ(perguntas_, std::vector<std::string>{std::string(kRegional) + ".VLT"});
    EXPECT_EQ(r.contadores.importados, 0);
    EXPECT_EQ(conta("tb_estagio_remessa"), 1);
    EXPECT_FALSE(r.substituicao);

    respostaDialogo_ = true;
    // 04/04 answered "OK": one batch row ends with status '3' and one with '1', while the data
    // tables hold a single copy.
    r = importa({regional(linhas, DataLocal(2012, 4, 4))});
    EXPECT_EQ(r.contadores.importados, 1);
    EXPECT_TRUE(r.substituicao);
    EXPECT_EQ(conta("tb_estagio_remessa", "nu_status = '3'"), 1);
    EXPECT_EQ(conta("tb_estagio_remessa", "nu_status = '1'"), 1);
    EXPECT_EQ(conta("tb_internacao"), 1);
    EXPECT_EQ(conta("tb_a_consolidado"), 1);
    EXPECT_EQ(conta("tb_estagio_remessa_hosp"), 1);

    // An older generation is refused outright.
    r = importa({regional(linhas, DataLocal(2012, 4, 1))});
    EXPECT_TRUE(
        disse("Esta remessa já foi importada ou é anterior a última existente na base '35ABCDE201203'"));
    // The refused older file adds no batch row, so there are still two.
    EXPECT_EQ(conta("tb_estagio_remessa"), 2);
}

TEST_F(ImportaRegionalTeste, ArquivosDefeituosos) {
    fs::create_directories(origem());
    const std::vector<std::string> linhas = {linha(InternacaoValida(kCmpt))};
    struct Caso {
        std::string nome;
        fs::path zip;
        std::string mensagem;
    };
    std::vector<Caso> casos;
    // An archive encrypted with another password.
    casos.push_back({"senha",
                     GeradorRegional::arquivo(origem(), "35SENHA201203.ZIP", kCmpt, linhas,
                                              DataLocal(2012, 4, 2), "OUTRASENHA"),
                     "Erro na descompactação - password"});
    // Built with the last argument false, this archive is reported as an invalid zip.
    casos.push_back({"sem deslocamento",
                     GeradorRegional::arquivo(origem(), "35NAODE201203.ZIP", kCmpt, linhas,
                                              DataLocal(2012, 4, 2), kSenhaRemessa, false),
                     "Arquivo de zip invalido"});
    {
        // Built with the last argument false, patched, then given to DeslocaBytesZip, the step
        // that the "sem deslocamento" case leaves out.
        const fs::path z = GeradorRegional::arquivo(origem(), "35DANIF201203.ZIP", kCmpt, linhas,
                                                    DataLocal(2012, 4, 2), kSenhaRemessa, false);
        std::string b = leArquivo(z);
        // The central directory names a compression method no one can read.
        const auto cd = b.find(std::string("PK\x01\x02", 4));
        ASSERT_NE(cd, std::string::npos);
        // Bytes 10 and 11 of a central directory header hold the compression method,
        // little-endian. Writing 2 and 0 sets method 2.
        b[cd + 10] = 2;
        b[cd + 11] = 0;
        escreveArquivo(z, b);
        ScriptedDriver d;
        DeslocaBytesZip(z, d);
        casos.push_back({"danificado", z, "Erro na Extração II"});
    }
    for (const Caso& c : casos) {
        // Messages are cleared so that disse sees only the current case.
        driver_.mensagens.clear();
        const ResultadoRegional r = importa({c.zip});
        EXPECT_TRUE(disse(c.mensagem))
            << c.nome << ": " << (driver_.mensagens.empty() ? "" : driver_.mensagens[0].texto);
        EXPECT_EQ(r.contadores.importados, 0) << c.nome;
    }
    EXPECT_EQ(conta("tb_internacao"), 0);
    EXPECT_EQ(conta("tb_estagio_remessa"), 0);
}

// The command line: the same run, the summary on standard output, the question answered "OK" only
// with --substituir.
TEST_F(ImportaRegionalTeste, LinhaDeComando) {
    defineRelogio({});  // the command line runs on the real clock
    const fs::path pasta = trab_.path() / "cli";
    fs::create_directories(pasta);
    banco_.escreveVeltIni(pasta);
    const std::vector<std::string> linhas = {linha(InternacaoValida(kCmpt)), linha(ConsolidadoValido(kCmpt))};
    const fs::path primeiro = regional(linhas, DataLocal(2012, 4, 2));
    db().detach();
    SaidaProcesso s = executaCli({"importar-regional", "--competencia", kTexto, primeiro.string()}, pasta);
    ASSERT_EQ(s.status, 0) << s.err;
    // Regional summary lines right-align counts in five columns.
    EXPECT_EQ(s.out,
              "Importação concluída...\n"
              "    1 arquivo(s) selecionado(s)\n"
              "    1 arquivo(s) importado(s) sem erros (importação total da remessa)\n"
              "    0 arquivo(s) de erro(s) gerado(s)\n"
              "    0 arquivo(s) de agravo gerado(s)\n"
              "    0 arquivo(s) importado(s) com erros (importação parcial da remessa)\n");
    EXPECT_NE(s.err.find("O relatório foi salvo na pasta "), std::string::npos) << s.err;

    s = executaCli(
        {"importar-regional", "--competencia", kTexto, regional(linhas, DataLocal(2012, 4, 3)).string()},
        pasta);
    EXPECT_EQ(s.status, 0) << s.err;
    // Without --substituir the command line answers "Cancel" and says so on the error output.
    EXPECT_NE(s.err.find("35ABCDE201203.VLT - substituir: Cancel"), std::string::npos) << s.err;
    s = executaCli({"importar-regional", "--competencia", kTexto, "--substituir",
                    regional(linhas, DataLocal(2012, 4, 4)).string()},
                   pasta);
    EXPECT_EQ(s.status, 0) << s.err;
    EXPECT_NE(s.err.find("35ABCDE201203.VLT - substituir: OK"), std::string::npos) << s.err;

    // Month 13 is refused with status 1.
    s = executaCli({"importar-regional", "--competencia", "13/2012", primeiro.string()}, pasta);
    EXPECT_EQ(s.status, 1);
    // An archive that does not exist also ends with status 1.
    s = executaCli({"importar-regional", "--competencia", kTexto, (origem() / "nada.ZIP").string()}, pasta);
    EXPECT_EQ(s.status, 1) << s.err;

    EXPECT_EQ(conta("tb_estagio_remessa", "nu_status = '3'"), 1);
    EXPECT_EQ(conta("tb_estagio_remessa", "nu_status = '1'"), 1);
    EXPECT_EQ(conta("tb_internacao"), 1);
}

// A database disk that fills up while a regional file is stored: the run stops saying which file and
// why in Portuguese, with the counts of what it did; nothing of that file is kept and the file
// stays for the next run.
TEST_F(ImportaRegionalTeste, DiscoDoBancoCheioParaComMensagemClaraEResumo) {
    defineRelogio({});
    TempDir dir;
    const auto cheio = dir / "cheio";
    DiscoPequeno disco(cheio, "256m");
    if (!disco.montado()) GTEST_SKIP() << "no private mount namespace here: " << disco.motivo();
    const fs::path arquivo = cheio / "VELT02.FDB";
    auto banco = CriaBanco(embedded(arquivo));
    PreparaBancoImportacao(*banco, dirtrab());
    const auto cnes = CadastraEstabelecimentos(*banco, 1);
    // 3000 synthetic lines for the one establishment registered on the small volume.
    const auto zip = regional(GeradorRegional::sinteticas(cnes[0], kCmpt, 3000));
    banco->detach();
    const fs::path pasta = trab_.path() / "cli";
    fs::create_directories(pasta);
    escreveArquivo(pasta / "velt.ini", "SYSDBA\r\nmasterkey\r\n" + arquivo.string() + "\r\n");
    // Leaves 256 × 1024 = 262144 bytes free on the volume.
    encheDisco(cheio, 256 * 1024);

    const SaidaProcesso s = executaCli({"importar-regional", "--competencia", kTexto, zip.string()}, pasta);
    EXPECT_EQ(s.status, 1) << s.err;
    EXPECT_NE(s.err.find("A importação foi interrompida: o banco de dados não pôde gravar a remessa " +
                         std::string(kRegional) + " ("),
              std::string::npos)
        << s.err;
    EXPECT_NE(s.err.find("selecione de novo o arquivo compactado para importá-la."), std::string::npos)
        << s.err;
    // Unlike the establishment command, the interrupted regional run still prints its summary,
    // headed "Importação interrompida..." with zero counts.
    EXPECT_EQ(s.out,
              "Importação interrompida...\n"
              "    1 arquivo(s) selecionado(s)\n"
              "    0 arquivo(s) importado(s) sem erros (importação total da remessa)\n"
              "    0 arquivo(s) de erro(s) gerado(s)\n"
              "    0 arquivo(s) de agravo gerado(s)\n"
              "    0 arquivo(s) importado(s) com erros (importação parcial da remessa)\n");
    // Nothing of the run stays behind: its archive, selected again, brings the file back.
    EXPECT_FALSE(fs::exists(dirRun() / (std::string(kRegional) + ".VLT")));

    // The filler is removed before reattaching, so the count reads what the interrupted run left:
    // no batch row.
    fs::remove(cheio / "enchimento");
    auto depois = Database::attach(embedded(arquivo));
    auto st = depois->prepare("select count(*) from tb_estagio_remessa");
    auto c = st.open();
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.text(std::size_t{0}), "0");
}

// Regional files killed at random moments, then imported to the end, leave the same database as a
// run never stopped: each file is wholly imported or untouched at every moment.
TEST_F(ImportaRegionalTeste, ExecucaoInterrompidaEConcluidaIgualAUmaLimpa) {
    defineRelogio({});
    // Six files of three establishments each, 300 records per establishment.
    const int kArquivos = 6, kEstabelecimentos = 3;
    const std::size_t kRegistros = 300;
    const auto cnes = CadastraEstabelecimentos(db(), kArquivos * kEstabelecimentos);
    std::vector<std::string> args = {"importar-regional", "--competencia", kTexto};
    for (int a = 0; a < kArquivos; ++a) {
        std::vector<std::string> linhas;
        for (int e = 0; e < kEstabelecimentos; ++e)
            for (auto& l :
                 GeradorRegional::sinteticas(cnes[std::size_t(a * kEstabelecimentos + e)], kCmpt, kRegistros))
                linhas.push_back(std::move(l));
        // Each file has its own name: "35REG" + a + "0201203", so a = 0 gives 35REG00201203.ZIP
        // (state 35, the five characters REG00, competência 201203).
        args.push_back(
            regional(linhas, DataLocal(2012, 4, 2), "35REG" + std::to_string(a) + "0201203.ZIP").string());
    }

    TestDatabase limpo;
    PreparaBancoImportacao(limpo.db(), trab_.path() / "trabLimpo");
    CadastraEstabelecimentos(limpo.db(), kArquivos * kEstabelecimentos);
    const fs::path pastaLimpa = trab_.path() / "cliLimpo";
    fs::create_directories(pastaLimpa);
    limpo.escreveVeltIni(pastaLimpa);
    limpo.db().detach();
    auto t0 = std::chrono::steady_clock::now();
    const SaidaProcesso s = executaCli(args, pastaLimpa);
    ASSERT_EQ(s.status, 0) << s.err;
    const auto duracao =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();

    const unsigned semente = std::random_device{}();
    std::mt19937 rng(semente);
    SCOPED_TRACE("semente " + std::to_string(semente) + ", import limpo em " + std::to_string(duracao) +
                 " ms");
    const fs::path pasta = trab_.path() / "cli";
    fs::create_directories(pasta);
    banco_.escreveVeltIni(pasta);
    db().detach();
    // lanca takes a full argv with the program path first, while executaCli takes the arguments
    // alone.
    std::vector<std::string> argv = {VELT_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    for (int i = 0; i < 4; ++i) {
        std::uniform_int_distribution<long> quando(duracao / 10, duracao * 9 / 10);
        const pid_t pid = lanca(argv, pasta);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(quando(rng)));
        kill(pid, SIGKILL);
        int st = 0;
        // Each killed child is reaped before the next one starts.
        waitpid(pid, &st, 0);
    }
    const SaidaProcesso fim = executaCli(args, pasta);
    ASSERT_EQ(fim.status, 0) << fim.err;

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
        "select count(*) || '/' || sum(cast(qt_tot_at as integer)) from tb_remessa_estatistica",
    };
    for (const auto& q : consultas) EXPECT_EQ(banco_.valor(q), limpo.valor(q)) << q;
    // One batch row per file, six in all, whatever the kills left behind.
    EXPECT_EQ(banco_.valor("select count(*) from tb_estagio_remessa"), std::to_string(kArquivos));
    // 6 × 3 × (300 − 300 / 20) = 18 × 285 = 5130 rows.
    EXPECT_EQ(banco_.valor("select count(*) from tb_internacao"),
              std::to_string(kArquivos * kEstabelecimentos * (kRegistros - kRegistros / 20)));
}

TEST(ImportaRegional, NomesDosArquivosEResumo) {
    // Accepted: state code 35, five characters, competência 201203, with the extension in either
    // case.
    EXPECT_TRUE(ArquivoRegional("35ABCDE201203.VLT", "35", Competencia::deAAAAMM("201203")));
    // Refused: only four characters stand between the state code and the competência.
    EXPECT_TRUE(ArquivoRegional("350000201203.VLT", "35", Competencia::deAAAAMM("201203")) == false);
    EXPECT_TRUE(ArquivoRegional("35ABCDE201203.vlt", "35", Competencia::deAAAAMM("201203")));
    // Refused for another state code, and on the next line for another competência.
    EXPECT_FALSE(ArquivoRegional("31ABCDE201203.VLT", "35", Competencia::deAAAAMM("201203")));
    EXPECT_FALSE(ArquivoRegional("35ABCDE201204.VLT", "35", Competencia::deAAAAMM("201203")));
    EXPECT_TRUE(VersaoRegionalAceita("1.0.5.0"));
    EXPECT_TRUE(VersaoRegionalAceita("1.0.4.0"));
    EXPECT_FALSE(VersaoRegionalAceita("1.0.3.9"));
    ContadoresRegional c;
    c.selecionados = 3;
    c.importados = 1;
    c.comErros = 2;
    c.arquivosErro = 2;
    // A five-digit count fills the column, so 12345 gets no leading space.
    c.arquivosAgravo = 12345;
    EXPECT_EQ(LinhasResumoRegional(c),
              (std::vector<std::string>{
                  "Importação concluída...", "    3 arquivo(s) selecionado(s)",
                  "    1 arquivo(s) importado(s) sem erros (importação total da remessa)",
                  "    2 arquivo(s) de erro(s) gerado(s)", "12345 arquivo(s) de agravo gerado(s)",
                  "    2 arquivo(s) importado(s) com erros (importação parcial da remessa)"}));
}

}  // namespace
}  // namespace velt::test

namespace velt::test {

// Names the regional import does not take: an archive not named as a regional file of the run's
// competência is said and counted as not read; an entry other than the sender's transmission file
// is said, and its extracted file removed, while the transmission file beside it is imported.
TEST_F(ImportaRegionalTeste, NomesQueNaoTomaSaoDitos) {
    fs::create_directories(origem());
    std::string conteudo;
    // Two CRLF-terminated lines, then one final byte 0x1A.
    for (const auto& l : {linha(InternacaoValida(kCmpt)), linha(ConsolidadoValido(kCmpt))})
        conteudo += l + "\r\n";
    conteudo += '\x1a';
    const fs::path zip = origem() / (std::string(kRegional) + ".ZIP");
    // Two entries: the sender's transmission file 350000201203.VLT and a .VLT under another name.
    ZipaComLibzip(zip, {{"350000201203.VLT", conteudo, {}}, {"RS0000201203.VLT", conteudo, {}}},
                  kSenhaRemessa, DataLocal(2012, 4, 2));
    ScriptedDriver d;
    // The same DeslocaBytesZip step as in the defective-archive test, applied here to a
    // well-formed archive.
    DeslocaBytesZip(zip, d);
    const fs::path outroNome = origem() / "LEIAME201203.ZIP";
    // A copy under a name that is not a regional name.
    fs::copy_file(zip, outroNome);

    const ResultadoRegional r = importa({zip, outroNome});
    ASSERT_TRUE(r.concluida);
    // Only the regional-named archive counts as selected; the copy counts as not extracted.
    EXPECT_EQ(r.contadores.selecionados, 1);
    EXPECT_EQ(r.contadores.importados, 1);
    EXPECT_EQ(r.contadores.naoDescompactados, 1);
    EXPECT_TRUE(
        disse("Arquivo RS0000201203.VLT de " + zip.filename().string() +
              " não foi importado: o arquivo de transmissão de uma regional se chama 350000201203.VLT"))
        << ::testing::PrintToString(driver_.textos());
    EXPECT_TRUE(
        disse("Arquivo LEIAME201203.ZIP não foi importado: o nome de um arquivo de regional é o código da "
              "UF do gestor (35), cinco caracteres e a competência 201203, com extensão .ZIP"))
        << ::testing::PrintToString(driver_.textos());
    EXPECT_EQ(LinhasResumoRegional(r.contadores).back(), "    1 arquivo(s) não descompactado(s)");
    // The summary's list: the archive not read, in the order chosen, then the file imported.
    ASSERT_EQ(r.desfechos.size(), 2u);
    // The unread archive is listed first even though it was chosen second.
    EXPECT_EQ(r.desfechos[0].arquivo, "LEIAME201203.ZIP");
    EXPECT_EQ(r.desfechos[0].situacao, DesfechoRemessa::Situacao::NaoDescompactada);
    EXPECT_EQ(r.desfechos[1].arquivo, std::string(kRegional) + ".VLT");
    EXPECT_EQ(r.desfechos[1].situacao, DesfechoRemessa::Situacao::Importada);
    EXPECT_EQ(conta("tb_internacao"), 1);
    // No .VLT remains anywhere under the run directory, neither the imported entry nor the refused
    // one.
    for (const auto& e : fs::recursive_directory_iterator(dirRun()))
        EXPECT_EQ(e.path().filename().string().find(".VLT"), std::string::npos) << e.path();
}

}  // namespace velt::test
