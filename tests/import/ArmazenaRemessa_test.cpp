#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "data/Blocos.h"
#include "data/Database.h"
#include "import/ArmazenaRemessa.h"
#include "import/CopiaEstagio.h"
#include "import/ImportaFixture.h"
#include "import/LeitorRemessa.h"

namespace velt::test {

namespace {

const std::time_t kGeracao = DataLocal(2012, 4, 2, 8, 30, 0);
const std::string V1 = "700000000000005";  // valid (provisional rule)
const std::string V2 = "800000000000001";  // valid, another patient card
const std::string kBrancos(15, ' ');

}  // namespace

// The decision table of the patient step, through the storage engine alone: one stored patient
// with CNS S, one staged record of the same patient with CNS R.
class ArmazenaPaciente : public ::testing::Test {
protected:
    void SetUp() override {
        banco_.db().execute("delete from tb_controle where campo = 'SEQ_PAC'");
        banco_.db().execute("insert into tb_controle (campo, valor) values ('SEQ_PAC', 7)");
    }

    void gravaPaciente(const std::optional<std::string>& cns) {
        auto st = banco_.db().prepare(
            "insert into tb_paciente values ('2000016', 'PR0001', :cns, 'MARIA DA SILVA', '15061980', 'F', "
            "'RUA VELHA', '1', '', '01310100', '355030', 'SP', 7)");
        if (cns)
            st.bind("cns", *cns);
        else
            st.bindNull("cns");
        st.execute();
    }

    // One hospitalisation of the same patient staged with CNS `cns`; the fields not named are empty.
    void estagia(const std::string& cns) {
        using C = CampoRemessa;
        std::array<std::string_view, kCamposRemessa> campos{};
        auto define = [&](C c, std::string_view v) { campos[static_cast<std::size_t>(c)] = v; };
        define(C::TipoRegistro, "2");
        define(C::Prontuario, "PR0001      ");
        define(C::DataInternacao, "01032012");
        define(C::DataSaida, "05032012");
        define(C::TipoAlta, "11");
        define(C::Procedimento, "0303140151");
        define(C::FonteRemuneracao, "2");
        define(C::NomePaciente, "MARIA DA SILVA");
        define(C::DataNascimento, "15061980");
        define(C::CNS, cns);
        define(C::Sexo, "F");
        define(C::Logradouro, "RUA NOVA");
        define(C::NumeroLogradouro, "9");
        define(C::CEP, "01310100");
        define(C::Municipio, "355030");
        define(C::UF, "SP");
        define(C::Competencia, "201203");
        define(C::Quantidade, "000001");
        define(C::Modalidade, "02");
        copia_.recomeca("2000016201203");
        copia_.acrescenta("2000016", campos);
    }

    TestDatabase banco_;
    ScriptedDriver driver_;
    CopiaEstagio copia_;
};

TEST_F(ArmazenaPaciente, TabelaDeDecisaoDeReS) {
    enum Acao { AtualizaComCns, NovoPaciente, SoEndereco, Nada };
    struct Caso {
        const char* nome;
        std::optional<std::string> s;  // stored
        std::string r;                 // staged, 15 characters
        Acao acao;
        bool internacaoLigada;  // the hospitalisation finds a patient with CNS R
    } casos[] = {
        {"R vazio, S vazio", std::nullopt, kBrancos, AtualizaComCns, true},
        {"R vazio, S texto vazio", std::string(), kBrancos, AtualizaComCns, true},
        {"R vazio, S valido", V1, kBrancos, NovoPaciente, true},
        {"R vazio, S outro", std::string("12345"), kBrancos, AtualizaComCns, true},
        {"R valido igual", V1, V1, AtualizaComCns, true},
        {"R valido, S vazio", std::nullopt, V2, AtualizaComCns, true},
        {"R valido, S outro valido", V1, V2, NovoPaciente, true},
        {"R valido, S outro", std::string("12345"), V2, AtualizaComCns, true},
        {"R valido, S brancos", kBrancos, V2, AtualizaComCns, true},
        {"R outro igual", std::string("12345"), "12345          ", AtualizaComCns, true},
        {"R outro, S vazio", std::nullopt, "12345          ", SoEndereco, false},
        {"R outro, S valido", V1, "12345          ", SoEndereco, false},
        {"R outro, S outro diferente", std::string("99999"), "12345          ", Nada, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const char* t : {"tb_paciente", "tb_internacao"})
            banco_.db().execute(std::string("delete from ") + t);
        banco_.db().execute("update tb_controle set valor = 7 where campo = 'SEQ_PAC'");
        driver_.mensagens.clear();
        gravaPaciente(c.s);
        estagia(c.r);

        ArmazenaRemessa a(banco_.db(), driver_);
        Transaction tx(banco_.db());
        ArmazenaRemessa::Numeracao numeracao;
        a.armazena(tx, copia_, "2000016", "2000016201203", DataHora{2012, 4, 2, 8, 30, 0, 0}, numeracao);
        a.gravaNumeracao(tx);
        tx.commit();

        const long long pacientes = banco_.conta("tb_paciente");
        const std::string cnsAntigo =
            banco_.valor("select coalesce(nu_cns, '<nulo>') from tb_paciente where nu_seq_id_paciente = 7");
        const std::string rua =
            banco_.valor("select ds_logradouro from tb_paciente where nu_seq_id_paciente = 7");
        const std::string sAntes = c.s ? *c.s : "<nulo>";
        switch (c.acao) {
            case AtualizaComCns:
                EXPECT_EQ(pacientes, 1);
                EXPECT_EQ(cnsAntigo, c.r);
                EXPECT_EQ(rua, "RUA NOVA");
                break;
            case NovoPaciente:
                EXPECT_EQ(pacientes, 2);
                EXPECT_EQ(cnsAntigo, sAntes);
                EXPECT_EQ(rua, "RUA VELHA");
                EXPECT_EQ(banco_.valor("select nu_cns from tb_paciente where nu_seq_id_paciente = 8"), c.r);
                EXPECT_EQ(banco_.valor("select valor from tb_controle where campo = 'SEQ_PAC'"), "8");
                EXPECT_EQ(banco_.valor("select nu_seq_id_paciente from tb_internacao"), "8");
                break;
            case SoEndereco:
                EXPECT_EQ(pacientes, 1);
                EXPECT_EQ(cnsAntigo, sAntes);
                EXPECT_EQ(rua, "RUA NOVA");
                break;
            case Nada:
                EXPECT_EQ(pacientes, 1);
                EXPECT_EQ(cnsAntigo, sAntes);
                EXPECT_EQ(rua, "RUA VELHA");
                break;
        }
        if (c.internacaoLigada) {
            EXPECT_EQ(banco_.conta("tb_internacao"), 1);
            EXPECT_TRUE(driver_.mensagens.empty()) << ::testing::PrintToString(driver_.textos());
        } else {
            // No patient carries that CNS: the record cannot be linked.
            EXPECT_EQ(banco_.conta("tb_internacao"), 0);
            EXPECT_EQ(driver_.textos(), std::vector<std::string>{"Erro ao inserir internacao!"});
        }
    }
}

// Edge cases of storing, through the whole run.
using ArmazenaRemessaRun = ImportaTeste;

TEST_F(ArmazenaRemessaRun, PacientesPorCnsESemCns) {
    GeradorRemessa g(kCnesGerador, kCmpt);
    g.registro(InternacaoValida(kCmpt))
        // Same patient data, another valid CNS: a second patient row, the attendance goes to it.
        .registro(InternacaoValida(kCmpt)
                      .com(CampoRemessa::CNS, V2)
                      .com(CampoRemessa::DataInternacao, "10032012")
                      .com(CampoRemessa::DataSaida, "12032012"))
        // No CNS for a patient stored with a valid one: a third row, without CNS.
        .registro(InternacaoValida(kCmpt)
                      .com(CampoRemessa::CNS, "")
                      .com(CampoRemessa::DataInternacao, "20032012")
                      .com(CampoRemessa::DataSaida, "22032012"));
    auto r = importa({zipa(g, kGeracao)});
    ASSERT_EQ(r.contadores.importados, 1) << ::testing::PrintToString(driver_.textos());
    EXPECT_EQ(conta("tb_paciente"), 3);
    EXPECT_EQ(valor("select nu_cns from tb_paciente where nu_seq_id_paciente = 2"), V2);
    EXPECT_EQ(valor("select nu_cns from tb_paciente where nu_seq_id_paciente = 3"), kBrancos);
    EXPECT_EQ(valor("select cast(list(nu_seq_id_paciente, ',') as varchar(200)) from (select "
                    "nu_seq_id_paciente from tb_internacao order by "
                    "nu_seq_id_internacao)"),
              "1,2,3");
}

TEST_F(ArmazenaRemessaRun, SobreposicaoIgnoradaEmSilencio) {
    auto em = [](const char* entrada, const char* saida) {
        return InternacaoValida(kCmpt)
            .com(CampoRemessa::DataInternacao, entrada)
            .com(CampoRemessa::DataSaida, saida);
    };
    GeradorRemessa g(kCnesGerador, kCmpt);
    g.registro(em("01032012", "05032012"))
        .registro(em("03032012", "08032012"))  // overlaps the first: not stored
        .registro(em("05032012", "08032012"))  // starts the day the first ends: stored
        .registro(em("05032012", "08032012"))  // identical to the one stored just before: not stored
        .registro(AmbulatorialValido(kCmpt))   // another modality: no overlap with hospitalisations
        .registro(AmbulatorialValido(kCmpt))   // same attendance again: not stored
        .registro(
            AmbulatorialValido(kCmpt).com(CampoRemessa::FonteRemuneracao, "3"));  // other source: stored
    auto r = importa({zipa(g, kGeracao)});
    ASSERT_EQ(r.contadores.importados, 1) << ::testing::PrintToString(driver_.textos());
    EXPECT_EQ(conta("tb_internacao", "co_modalidade = '02'"), 2);
    EXPECT_EQ(conta("tb_internacao", "co_modalidade = '01'"), 2);
    EXPECT_EQ(valor("select cast(list(dt_internacao || '-' || dt_saida, ',') as varchar(200)) from (select "
                    "dt_internacao, dt_saida from "
                    "tb_internacao where co_modalidade = '02' order by nu_seq_id_internacao)"),
              "01032012-05032012,05032012-08032012");
    EXPECT_EQ(valor("select valor from tb_controle where campo = 'SEQ_INT'"), "4");
    EXPECT_EQ(driver_.mensagens.size(), 1u);  // only the protocol's message
}

TEST_F(ArmazenaRemessaRun, SobreposicaoComImportacaoAnterior) {
    // A row stored by another batch of the establishment takes part too.
    GeradorRemessa fev(kCnesGerador, "201202");
    fev.registro(InternacaoValida("201202")
                     .com(CampoRemessa::DataInternacao, "25022012")
                     .com(CampoRemessa::DataSaida, "29022012"));
    OpcoesImportacao op;
    op.competencia = Competencia::deMMBarraAAAA("02/2012");
    op.localizada = Competencia::deAAAAMM("201202");
    op.arquivos = {zipa(fev, kGeracao)};
    ASSERT_EQ(ImportaRemessas(db(), driver_, op).contadores.importados, 1)
        << ::testing::PrintToString(driver_.textos());

    GeradorRemessa mar(kCnesGerador, kCmpt);
    mar.registro(InternacaoValida(kCmpt)
                     .com(CampoRemessa::DataInternacao, "28022012")
                     .com(CampoRemessa::DataSaida, "02032012"))
        .registro(InternacaoValida(kCmpt));
    auto r = importa({zipa(mar, kGeracao)});
    ASSERT_EQ(r.contadores.importados, 1) << ::testing::PrintToString(driver_.textos());
    EXPECT_EQ(conta("tb_internacao", "nu_remessa = '" + mar.remessa() + "'"), 1);
    EXPECT_EQ(valor("select dt_internacao from tb_internacao where nu_remessa = '" + mar.remessa() + "'"),
              "01032012");
}

TEST_F(ArmazenaRemessaRun, ConsolidadoIgualAvisadoENaoArmazenado) {
    const std::string aviso =
        "Aviso tb_a_consolidado - registro não inserido por já existir na base em versão anterior a 1.0.2.0";
    // A count stored under another batch number for the same establishment and month.
    db().execute(
        "insert into tb_a_consolidado values ('OUTRAREMESSA1', '2012-03-20 10:00:00', '2000016', '201203', "
        "'0301010072', '000003', '5', '')");
    GeradorRemessa g(kCnesGerador, kCmpt);
    g.registro(ConsolidadoValido(kCmpt))
        .registro(
            ConsolidadoValido(kCmpt).com(CampoRemessa::Quantidade, "000007"))  // same procedure and source
        .registro(
            ConsolidadoValido(kCmpt).com(CampoRemessa::FonteRemuneracao, ""))  // no source: procedure only
        .registro(ConsolidadoValido(kCmpt).com(CampoRemessa::FonteRemuneracao, "3"));  // other source: stored
    auto r = importa({zipa(g, kGeracao)});
    ASSERT_EQ(r.contadores.importados, 1) << ::testing::PrintToString(driver_.textos());
    EXPECT_EQ(conta("tb_a_consolidado", "nu_remessa = '" + g.remessa() + "'"), 2);
    int avisos = 0;
    for (const auto& t : driver_.textos()) avisos += t == aviso;
    EXPECT_EQ(avisos, 2);
    EXPECT_EQ(valor("select cast(list(trim(co_fonte_remunera), ',') as varchar(200)) from (select * from "
                    "tb_a_consolidado where nu_remessa = '" +
                    g.remessa() + "' order by co_fonte_remunera)"),
              "2,3");
    // Only consolidated: no hospitalisation nor ambulatory total; the counts of the establishment
    // and month include the one stored under the other batch number.
    ASSERT_EQ(protocolos_.dados.size(), 1u);
    EXPECT_EQ(protocolos_.dados[0].internacoes, 0);
    EXPECT_EQ(protocolos_.dados[0].ambulatoriais, 0);
    EXPECT_EQ(std::to_string(protocolos_.dados[0].consolidados),
              valor("select sum(cast(nu_quantidade as integer)) from tb_a_consolidado"));
    EXPECT_EQ(protocolos_.dados[0].totalImportado, 3);
}

// Through a server the rows go in blocks and a refused one sends the batch once more row by row.
// Blocks forced on the embedded engine store, number and say exactly what one statement per row
// does, whichever row the database refuses: a patient's insert (its attendances then find no
// patient), a patient's update, an attendance in mid-batch, a consolidated count, or all at once.
TEST_F(ArmazenaRemessaRun, EmBlocosComoLinhaALinha) {
    GeradorRemessa g(kCnesGerador, kCmpt);
    for (int k = 0; k < 3; ++k)
        for (int p = 0; p < 12; ++p) {
            const std::string dia = std::to_string(10 + 6 * k), saida = std::to_string(12 + 6 * k);
            g.registro(InternacaoValida(kCmpt)
                           .com(CampoRemessa::Prontuario, "PR" + std::to_string(p))
                           .com(CampoRemessa::NomePaciente, "PACIENTE " + std::to_string(p))
                           .com(CampoRemessa::CNS, "")
                           .com(CampoRemessa::Logradouro,
                                p == 3 && k == 1 ? "RUA RECUSADA" : "RUA " + std::to_string(k))
                           .com(CampoRemessa::DataInternacao, dia + "032012")
                           .com(CampoRemessa::DataSaida, saida + "032012"));
            if (p % 4 == 0)
                g.registro(AmbulatorialValido(kCmpt)
                               .com(CampoRemessa::Prontuario, "PR" + std::to_string(p))
                               .com(CampoRemessa::NomePaciente, "PACIENTE " + std::to_string(p))
                               .com(CampoRemessa::CNS, "")
                               .com(CampoRemessa::DataInternacao, dia + "032012")
                               .com(CampoRemessa::DataSaida, dia + "032012"));
        }
    for (int q = 1; q <= 9; ++q)
        g.registro(ConsolidadoValido(kCmpt)
                       .com(CampoRemessa::Quantidade, "00000" + std::to_string(q))
                       .com(CampoRemessa::FonteRemuneracao, q % 2 ? "2" : "3"));
    const auto zip = zipa(g, kGeracao);

    struct Recusa {
        const char *tabela, *condicao, *mensagem;
    };
    const Recusa paciente{"tb_paciente", "no_paciente <> 'PACIENTE 7'", "Erro no insert da TB_PACIENTE "};
    const Recusa atualizacao{"tb_paciente", "ds_logradouro <> 'RUA RECUSADA'",
                             "Erro no update da TB_PACIENTE "};
    const Recusa internacao{"tb_internacao", "dt_internacao <> '16032012' or nu_prontuario <> 'PR5'",
                            "Erro no insert da tb_internacao"};
    const Recusa consolidado{"tb_a_consolidado", "nu_quantidade <> '000002'", ""};
    const std::vector<std::pair<const char*, std::vector<Recusa>>> casos = {
        {"nenhuma recusa", {}},
        {"paciente", {paciente}},
        {"atualizacao do paciente", {atualizacao}},
        {"internacao no meio", {internacao}},
        {"consolidado", {consolidado}},
        {"todas", {paciente, atualizacao, internacao, consolidado}},
    };
    const std::vector<std::string> tabelas = {"tb_paciente", "tb_internacao",      "tb_a_consolidado",
                                              "tb_controle", "tb_estagio_remessa", "tb_remessa_estatistica"};
    struct Resultado {
        std::vector<std::vector<std::string>> tabelas;
        std::vector<std::string> textos;
        std::vector<std::string> sql;
        std::string numeracao;  // attendances stored / their greatest number / SEQ_INT
    };
    auto importaCom = [&](const std::vector<Recusa>& recusas, std::size_t porBloco) {
        for (const auto& t : tabelas)
            if (t != "tb_controle") db().execute("delete from " + t);
        db().execute("delete from tb_estagio_remessa_hosp");
        db().execute("update tb_controle set valor = 0 where campo in ('SEQ_PAC', 'SEQ_INT')");
        for (std::size_t i = 0; i < recusas.size(); ++i)
            db().execute(std::string("alter table ") + recusas[i].tabela + " add constraint velt_recusa" +
                         std::to_string(i) + " check (" + recusas[i].condicao + ")");
        driver_.mensagens.clear();
        Resultado r;
        db().setTrace(&r.sql);
        LoteDeLinhas::defineLinhasPorBloco(porBloco);
        const auto run = importa({zip});
        LoteDeLinhas::defineLinhasPorBloco(0);
        db().setTrace(nullptr);
        EXPECT_EQ(run.contadores.importados, 1) << ::testing::PrintToString(driver_.textos());
        for (std::size_t i = 0; i < recusas.size(); ++i)
            db().execute(std::string("alter table ") + recusas[i].tabela + " drop constraint velt_recusa" +
                         std::to_string(i));
        for (const auto& t : tabelas) r.tabelas.push_back(LinhasDaTabela(db(), t, {"DT_CHEGADA_REMESSA"}));
        r.numeracao = valor(
            "select count(*) || '/' || coalesce(max(nu_seq_id_internacao), 0) || '/' || (select valor from "
            "tb_controle where campo = 'SEQ_INT') from tb_internacao");
        // All but the protocol's file name, which carries the moment of the run.
        for (const auto& t : driver_.textos())
            if (t.rfind("O relatório foi salvo", 0) != 0) r.textos.push_back(t);
        return r;
    };
    auto enviou = [](const Resultado& r, const std::string& inicio) {
        return std::any_of(r.sql.begin(), r.sql.end(),
                           [&](const std::string& s) { return s.rfind(inicio, 0) == 0; });
    };
    for (const auto& [nome, recusas] : casos) {
        SCOPED_TRACE(nome);
        const Resultado linhaALinha = importaCom(recusas, 0);
        const Resultado emBlocos = importaCom(recusas, 7);
        EXPECT_FALSE(enviou(linhaALinha, "EXECUTE BLOCK"));
        EXPECT_TRUE(enviou(emBlocos, "EXECUTE BLOCK"));
        EXPECT_EQ(enviou(emBlocos, "ROLLBACK TO SAVEPOINT"), !recusas.empty());
        for (const auto& r : recusas)
            if (*r.mensagem)
                EXPECT_NE(std::find(linhaALinha.textos.begin(), linhaALinha.textos.end(), r.mensagem),
                          linhaALinha.textos.end())
                    << r.mensagem;
        EXPECT_EQ(emBlocos.textos, linhaALinha.textos);
        for (std::size_t t = 0; t < tabelas.size(); ++t)
            EXPECT_EQ(emBlocos.tabelas[t], linhaALinha.tabelas[t]) << tabelas[t];
        // A refused row takes no number: the attendances are numbered 1..N with no gap.
        const std::size_t n = emBlocos.tabelas[1].size();
        EXPECT_EQ(emBlocos.numeracao, std::to_string(n) + "/" + std::to_string(n) + "/" + std::to_string(n));
        if (recusas.empty()) EXPECT_EQ(n, 45u);
    }
}

}  // namespace velt::test
