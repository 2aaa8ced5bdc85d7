// The protocol of a stored batch is never lost: a signal after the batch's commit still lets its
// protocol be written, and the protocol of any stored batch can be written again from what the
// database holds (velt02-cli protocolo).
#include <gtest/gtest.h>

#include <csignal>

#include "common/Sinais.h"
#include "export/DiscoPequeno.h"
#include "import/ImportaFixture.h"
#include "import/ImportaRegional.h"
#include "import/RegionalFixture.h"
#include "support/Processo.h"

namespace velt::test {

namespace fs = std::filesystem;

namespace {

// Stops the run as SIGTERM does (at the next pause of the engine) as soon as the batch file it
// watches has been deleted from the run's extraction folder (anywhere under the run folder): the
// batch's commit is done by then.
class SinalAposCommit : public ScriptedDriver {
public:
    explicit SinalAposCommit(fs::path arquivo) : arquivo_(std::move(arquivo)) {}
    void processaEventos() override {
        const bool existe = presente();
        if (existe) visto_ = true;
        if (visto_ && !existe) {
            ++sinais;
            throw sinais::Interrupcao{SIGTERM};
        }
    }
    int sinais = 0;

private:
    bool presente() const {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(arquivo_.parent_path(), ec), fim; !ec && it != fim;
             it.increment(ec))
            if (it->path().filename() == arquivo_.filename()) return true;
        return false;
    }
    fs::path arquivo_;
    bool visto_ = false;
};

std::string espremido(const std::string& s) {
    std::string r;
    for (char c : s)
        if (!(c == ' ' && !r.empty() && r.back() == ' ')) r += c;
    return r;
}

}  // namespace

class ProtocoloTeste : public ImportaTeste {};

TEST_F(ProtocoloTeste, SinalDepoisDoCommitAindaGravaOProtocolo) {
    const GeradorRemessa g = remessaCorreta();
    SinalAposCommit d(dirRun() / g.nomeArquivo());
    OpcoesImportacao op;
    op.competencia = Competencia::deMMBarraAAAA(kTexto);
    op.localizada = Competencia::deAAAAMM(kCmpt);
    op.arquivos = {zipa(g, DataLocal(2012, 4, 2, 8, 30, 0))};
    op.protocolo = &protocolos_;
    EXPECT_THROW(ImportaRemessas(db(), d, op), sinais::Interrupcao);
    ASSERT_GE(d.sinais, 1);
    // The batch is stored and will be refused as imported by the next run: its protocol is there.
    EXPECT_EQ(conta("tb_remessa_estatistica"), 1);
    ASSERT_EQ(protocolos_.dados.size(), 1u);
    EXPECT_EQ(protocolos_.dados[0].arquivo, g.remessa());
    EXPECT_TRUE(fs::exists(NomeArquivoProtocolo(dirtrab(), g.remessa(), protocolos_.dados[0].momento)));
}

TEST_F(ProtocoloTeste, SinalDepoisDoCommitDoArquivoRegionalAindaGravaOProtocolo) {
    const std::string remessa = "35ABCDE201203";
    fs::create_directories(origem());
    const fs::path zip = GeradorRegional::arquivo(
        origem(), remessa + ".ZIP", kCmpt,
        {GeradorRegional::linha(InternacaoValida(kCmpt), kCnesGerador, kCmpt)}, DataLocal(2012, 4, 2));
    SinalAposCommit d(dirRun() / (remessa + ".VLT"));
    OpcoesRegional op;
    op.competencia = Competencia::deMMBarraAAAA(kTexto);
    op.arquivos = {zip};
    op.protocolo = &protocolos_;
    EXPECT_THROW(ImportaRegionais(db(), d, op), sinais::Interrupcao);
    ASSERT_GE(d.sinais, 1);
    EXPECT_EQ(conta("tb_remessa_estatistica"), 1);
    ASSERT_EQ(protocolos_.dados.size(), 1u);
    EXPECT_EQ(protocolos_.dados[0].arquivo, remessa);
}

// Rebuilt from the database, the protocol carries what the import's own protocol carried, dated
// with the moment the batch was received.
TEST_F(ProtocoloTeste, ReconstruidoDoBancoIgualAoDaImportacao) {
    const GeradorRemessa g = remessaCorreta();
    const auto primeira = DataLocal(2012, 4, 2, 8, 30, 0);
    ASSERT_EQ(importa({zipa(g, primeira)}).contadores.importados, 1);
    ASSERT_EQ(protocolos_.dados.size(), 1u);
    const DadosProtocolo& original = protocolos_.dados[0];

    const DadosProtocolo d = ProtocoloDaRemessa(db(), g.remessa());
    EXPECT_EQ(d.cnes, original.cnes);
    EXPECT_EQ(d.prestador, original.prestador);
    EXPECT_EQ(d.gestor, original.gestor);
    EXPECT_EQ(d.arquivo, original.arquivo);
    EXPECT_EQ(d.competencia, original.competencia);
    EXPECT_EQ(d.totalImportado, original.totalImportado);
    EXPECT_EQ(d.registrosLidos, original.registrosLidos);
    EXPECT_EQ(d.ambulatoriais, original.ambulatoriais);
    EXPECT_EQ(d.internacoes, original.internacoes);
    EXPECT_EQ(d.consolidados, original.consolidados);
    EXPECT_EQ(d.atendimentos, original.atendimentos);
    EXPECT_FALSE(d.regional);
    // Received at the run's clock: 15/04/2012 from 14:30:05 on.
    EXPECT_EQ(d.momento.ddmmyyyy(), "15/04/2012");
    EXPECT_GT(d.totalImportado, 0);

    // A generation picked by its date: the stored one, or a refusal naming it.
    std::tm tm{};
    const std::time_t t = primeira;
    localtime_r(&t, &tm);
    const DataHora geracao{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
    EXPECT_EQ(ProtocoloDaRemessa(db(), g.remessa(), geracao).totalImportado, original.totalImportado);
    DataHora outra = geracao;
    outra.ano = 2011;
    try {
        ProtocoloDaRemessa(db(), g.remessa(), outra);
        ADD_FAILURE() << "a generation never received has no protocol";
    } catch (const ProtocoloIndisponivel& e) {
        EXPECT_EQ(std::string(e.what()), "A remessa " + g.remessa() + " gerada em " + outra.ddmmyyyy() + " " +
                                             outra.hhnnss() + " não foi recebida.");
    }
    // Replaced by a newer generation: the older one's figures are gone.
    driver_.respostaPadrao = true;
    ASSERT_EQ(importa({zipa(g, DataLocal(2012, 4, 3, 8, 30, 0))}).contadores.importados, 1);
    EXPECT_THROW(ProtocoloDaRemessa(db(), g.remessa(), geracao), ProtocoloIndisponivel);
    EXPECT_NO_THROW(ProtocoloDaRemessa(db(), g.remessa()));
    EXPECT_THROW(ProtocoloDaRemessa(db(), "9999999201203"), ProtocoloIndisponivel);
}

// velt02-cli protocolo: the PDF under Protocolos, named as the import names it, read back by an
// independent reader; a batch not stored or a malformed date is refused.
TEST_F(ProtocoloTeste, LinhaDeComando) {
    const GeradorRemessa g = remessaCorreta();
    ASSERT_EQ(importa({zipa(g, DataLocal(2012, 4, 2, 8, 30, 0))}).contadores.importados, 1);
    for (const auto& p : protocolos_.arquivos) fs::remove(p);  // the receipt was lost
    const DadosProtocolo d = ProtocoloDaRemessa(db(), g.remessa());
    const fs::path pasta = trab_.path() / "cli";
    fs::create_directories(pasta);
    banco_.escreveVeltIni(pasta);
    db().detach();

    SaidaProcesso s = executaCli({"protocolo", "--remessa", g.remessa()}, pasta);
    ASSERT_EQ(s.status, 0) << s.err;
    const fs::path pdf = NomeArquivoProtocolo(dirtrab(), g.remessa(), d.momento);
    EXPECT_EQ(s.out, pdf.string() + "\n");
    EXPECT_NE(s.err.find("O relatório foi salvo na pasta " + pdf.string()), std::string::npos) << s.err;
    const SaidaProcesso txt = executa({"/usr/bin/pdftotext", "-layout", pdf.string(), "-"}, pasta);
    ASSERT_EQ(txt.status, 0) << txt.err;
    const std::string texto = espremido(txt.out);
    for (const std::string& t :
         {std::string("Protocolo de Atendimentos Importados"), std::string(kRazaoGerador), g.remessa(),
          std::string("03/2012"), "Total Importado: " + std::to_string(d.totalImportado),
          "Total de Internações Importadas : " + std::to_string(d.internacoes)})
        EXPECT_NE(texto.find(espremido(t)), std::string::npos) << t << "\n" << texto;

    s = executaCli({"protocolo", "--remessa", "9999999201203"}, pasta);
    EXPECT_EQ(s.status, 1);
    EXPECT_NE(s.err.find("A remessa 9999999201203 não está importada na base de dados."), std::string::npos)
        << s.err;
    s = executaCli({"protocolo", "--remessa", g.remessa(), "--geracao", "2012-04-02"}, pasta);
    EXPECT_EQ(s.status, 2) << s.err;
    s = executaCli({"protocolo", "--remessa", g.remessa(), "--geracao", "02/04/2011 08:30:00"}, pasta);
    EXPECT_EQ(s.status, 1) << s.err;
}

// The protocol on a full disk: the batch is stored, the protocol is not reported saved and no
// half-written PDF is left; the run ends with status 1 saying why. The protocol can be written
// again once there is room.
TEST_F(ProtocoloTeste, ProtocoloEmDiscoCheioDizACausaENaoDeixaArquivo) {
    defineRelogio({});  // the command line runs on the real clock
    const fs::path protocolos = dirtrab() / "Protocolos";
    DiscoPequeno disco(protocolos, "64k");
    if (!disco.montado()) GTEST_SKIP() << "no private mount namespace here: " << disco.motivo();
    const GeradorRemessa g = remessaCorreta();
    const fs::path zip = zipa(g, DataLocal(2012, 4, 2, 8, 30, 0));
    const fs::path pasta = trab_.path() / "cli";
    fs::create_directories(pasta);
    banco_.escreveVeltIni(pasta);
    db().detach();
    encheDisco(protocolos, 4 * 1024);

    SaidaProcesso s = executaCli({"importar", "--competencia", kTexto, zip.string()}, pasta);
    EXPECT_EQ(s.status, 1) << s.err;
    EXPECT_EQ(s.err.find("O relatório foi salvo"), std::string::npos) << s.err;
    EXPECT_NE(s.err.find("Não foi possível gravar o relatório " +
                         (protocolos / ("PT" + g.remessa() + "_")).string()),
              std::string::npos)
        << s.err;
    EXPECT_EQ(s.err.find(".parcial"), std::string::npos) << s.err;
    EXPECT_NE(s.err.find(": não há espaço livre no disco"), std::string::npos) << s.err;
    std::vector<std::string> resto;
    for (const auto& e : fs::directory_iterator(protocolos))
        if (e.path().filename() != "enchimento") resto.push_back(e.path().filename().string());
    EXPECT_TRUE(resto.empty()) << ::testing::PrintToString(resto);
    EXPECT_EQ(conta("tb_remessa_estatistica"), 1);

    fs::remove(protocolos / "enchimento");
    db().detach();
    s = executaCli({"protocolo", "--remessa", g.remessa()}, pasta);
    EXPECT_EQ(s.status, 0) << s.err;
    EXPECT_TRUE(fs::exists(fs::path(s.out.substr(0, s.out.find('\n')))));
}

}  // namespace velt::test
