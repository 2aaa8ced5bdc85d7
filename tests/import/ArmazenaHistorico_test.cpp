#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/Validacao.h"
#include "data/Database.h"
#include "import/ImportaFixture.h"

namespace velt::test {

namespace {

const std::time_t kGeracao = DataLocal(2012, 4, 2, 8, 30, 0);

// Rows read from each table since the database was opened, by every attachment: through an
// index and in natural order (full scans).
struct Leituras {
    long long indice = 0, sequencial = 0;
};

std::map<std::string, Leituras> leituras(TestDatabase& banco) {
    auto c = banco.db()
                 .prepare(
                     "select trim(t.MON$TABLE_NAME) T, r.MON$RECORD_IDX_READS I, r.MON$RECORD_SEQ_READS S "
                     "from MON$TABLE_STATS t join MON$RECORD_STATS r on r.MON$STAT_ID = "
                     "t.MON$RECORD_STAT_ID where t.MON$STAT_GROUP = 0")
                 .open();
    std::map<std::string, Leituras> r;
    while (c.next()) r[c.text("T")] = Leituras{c.integer("I"), c.integer("S")};
    return r;
}

}  // namespace

// The import's questions about stored rows read the rows they are about, not the history of the
// establishment's other months: a month with many stored patients, attendances, consolidated
// counts and batch-control rows costs a small batch no more reads than an empty database would,
// and the few stored rows the batch does meet still decide as before.
class ArmazenaHistorico : public ImportaTeste {
protected:
    static constexpr int kHistorico = 4000;

    // February 2012 of the generator's establishment, stored: kHistorico patients with one
    // hospitalisation each, kHistorico consolidated counts, and batch-control rows of as many
    // batches of other establishments. Among them the batch's first patient, whose February stay
    // ends on 2 March.
    void SetUp() override {
        ImportaTeste::SetUp();
        db().execute(
            "execute block as declare i integer = 0; begin "
            "while (i < " +
            std::to_string(kHistorico) +
            ") do begin "
            "insert into tb_paciente values ('2000016', 'H' || :i, null, 'HISTORICO ' || :i, '15061980', "
            "'F', "
            "'RUA', '1', '', '01310100', '355030', 'SP', 1000 + :i); "
            "insert into tb_internacao (NU_REMESSA, DT_GERACAO_REMESSA, CO_CNES, NU_PRONTUARIO, "
            "DT_INTERNACAO, "
            "DT_SAIDA, CO_PROCED_REALIZADO, CO_FONTE_REMUNERA, NU_QUANTIDADE, CO_MODALIDADE, "
            "NU_SEQ_ID_INTERNACAO, NU_SEQ_ID_PACIENTE, NU_CMPT) values ('2000016201202', "
            "'2012-03-10 10:00:00', '2000016', 'H' || :i, '01022012', '03022012', '0303140151', '2', '1', "
            "'02', 1000 + :i, 1000 + :i, '201202'); "
            "insert into tb_a_consolidado values ('2000016201202', '2012-03-10 10:00:00', '2000016', "
            "'201202', 'P' || :i, '000001', '2', ''); "
            "insert into tb_estagio_remessa values ('' || (3000000 + :i) || '201202', '2012-03-10 10:00:00', "
            "'2012-03-11 10:00:00', '201202', '1'); "
            "insert into tb_estagio_remessa_hosp (CO_CNES, DT_COMPETENCIA, NU_STATUS) values "
            "('' || (3000000 + :i), '201202', '1'); "
            "insert into tb_remessa_estatistica values ('' || (3000000 + :i) || '201202', "
            "'2012-03-11 10:00:00', '201202', '0', '1', '0', '1', '1', '1'); "
            "i = i + 1; end end");
        // The batch's first patient (InternacaoValida), stored in February with a stay into March.
        db().execute(
            "insert into tb_paciente values ('2000016', 'PR0001', '700000000000005', 'MARIA DA SILVA', "
            "'15061980', 'F', 'RUA VELHA', '1', '', '01310100', '355030', 'SP', 900)");
        db().execute(
            "insert into tb_internacao (NU_REMESSA, DT_GERACAO_REMESSA, CO_CNES, NU_PRONTUARIO, "
            "DT_INTERNACAO, "
            "DT_SAIDA, CO_PROCED_REALIZADO, CO_FONTE_REMUNERA, NU_QUANTIDADE, CO_MODALIDADE, "
            "NU_SEQ_ID_INTERNACAO, NU_SEQ_ID_PACIENTE, NU_CMPT) values ('2000016201202', '2012-03-10 "
            "10:00:00', "
            "'2000016', 'PR0001', '27022012', '02032012', '0303140151', '2', '1', '02', 900, 900, '201202')");
        // The same patient's consultation on 1 March, stored under another batch number.
        db().execute(
            "insert into tb_internacao (NU_REMESSA, DT_GERACAO_REMESSA, CO_CNES, NU_PRONTUARIO, "
            "DT_INTERNACAO, "
            "DT_SAIDA, CO_PROCED_REALIZADO, CO_FONTE_REMUNERA, NU_QUANTIDADE, CO_MODALIDADE, "
            "NU_SEQ_ID_INTERNACAO, NU_SEQ_ID_PACIENTE, NU_CMPT) values ('OUTRAREMESSA1', '2012-03-10 "
            "10:00:00', "
            "'2000016', 'PR0001', '01032012', '01032012', '0301010072', '2', '1', '01', 901, 900, '201203')");
        db().execute("update tb_controle set valor = 10000");
    }
};

TEST_F(ArmazenaHistorico, LoteLeSoOQueSeusRegistrosEncontram) {
    GeradorRemessa g(kCnesGerador, kCmpt);
    g.registro(InternacaoValida(kCmpt).com(CampoRemessa::DataSaida, "03032012"))  // overlaps the stored stay
        .registro(InternacaoValida(kCmpt)
                      .com(CampoRemessa::DataInternacao, "10032012")
                      .com(CampoRemessa::DataSaida, "12032012"))
        .registro(InternacaoValida(kCmpt)
                      .com(CampoRemessa::NomePaciente, "JOAO PEREIRA")
                      .com(CampoRemessa::Sexo, "M")
                      .com(CampoRemessa::Prontuario, "PR0002")
                      .com(CampoRemessa::CNS, "")
                      .com(CampoRemessa::DataInternacao, "10032012")
                      .com(CampoRemessa::DataSaida, "12032012"))
        // The stored consultation again, on the batch's earliest date: the same attendance.
        .registro(AmbulatorialValido(kCmpt)
                      .com(CampoRemessa::DataInternacao, "01032012")
                      .com(CampoRemessa::DataSaida, "01032012"))
        .registro(AmbulatorialValido(kCmpt).com(CampoRemessa::FonteRemuneracao, "3"))  // another source
        .registro(ConsolidadoValido(kCmpt))
        .registro(ConsolidadoValido(kCmpt).com(CampoRemessa::FonteRemuneracao, "3"));

    const auto antes = leituras(banco_);
    auto r = importa({zipa(g, kGeracao)});
    const auto depois = leituras(banco_);
    ASSERT_EQ(r.contadores.importados, 1) << ::testing::PrintToString(driver_.textos());

    for (const char* tabela : {"TB_PACIENTE", "TB_INTERNACAO", "TB_A_CONSOLIDADO", "TB_ESTAGIO_REMESSA",
                               "TB_ESTAGIO_REMESSA_HOSP", "TB_REMESSA_ESTATISTICA"}) {
        SCOPED_TRACE(tabela);
        const Leituras a = antes.count(tabela) ? antes.at(tabela) : Leituras{};
        const Leituras d = depois.count(tabela) ? depois.at(tabela) : Leituras{};
        // A few at most: the engine's garbage collector may visit a row the batch updated.
        EXPECT_LT(d.sequencial - a.sequencial, 5);
        EXPECT_LT(d.indice - a.indice, 20);
    }

    // The stored patient is found again (its address brought up to date, no new row), the first
    // stay overlaps the stored one and the first consultation equals the stored one: both are left
    // out, the rest are stored.
    EXPECT_EQ(conta("tb_paciente", "nu_prontuario = 'PR0001'"), 1);
    EXPECT_EQ(valor("select trim(ds_logradouro) from tb_paciente where nu_seq_id_paciente = 900"),
              "RUA DAS FLORES");
    EXPECT_EQ(
        valor(
            "select cast(list(trim(nu_prontuario) || ':' || dt_internacao || ':' || nu_seq_id_paciente, ',') "
            "as varchar(200)) from (select * from tb_internacao where nu_remessa = '" +
            g.remessa() + "' order by nu_seq_id_internacao)"),
        "PR0001:10032012:900,PR0002:10032012:10001,PR0001:05032012:900");
    EXPECT_EQ(valor("select trim(co_fonte_remunera) from tb_internacao where nu_seq_id_internacao = 10003"),
              "3");
    EXPECT_EQ(conta("tb_a_consolidado", "nu_remessa = '" + g.remessa() + "'"), 2);
    ASSERT_EQ(protocolos_.dados.size(), 1u);
    EXPECT_EQ(protocolos_.dados[0].internacoes, 2);
    EXPECT_EQ(protocolos_.dados[0].ambulatoriais, 2);  // with the stored consultation of the month
    EXPECT_EQ(protocolos_.dados[0].consolidados, 20);
    EXPECT_EQ(protocolos_.dados[0].totalImportado, 5);
}

// A patient who comes back every month: the overlap check reads only the attendances that can
// still overlap the batch (ending on or after its earliest date), not the patient's earlier
// months, and those it reads decide exactly as the server would: a record number stored with
// trailing blanks is the same number, and a stay ending on the batch's earliest day still counts.
TEST_F(ArmazenaHistorico, PacienteQueVoltaNaoLeSeusMesesAnteriores) {
    constexpr int kMeses = 300;
    const std::string colunas =
        "insert into tb_internacao (NU_REMESSA, DT_GERACAO_REMESSA, CO_CNES, NU_PRONTUARIO, DT_INTERNACAO, "
        "DT_SAIDA, CO_PROCED_REALIZADO, CO_FONTE_REMUNERA, NU_QUANTIDADE, CO_MODALIDADE, "
        "NU_SEQ_ID_INTERNACAO, NU_SEQ_ID_PACIENTE, NU_CMPT) values ";
    db().execute(
        "insert into tb_paciente values ('2000016', 'PR0003', '700000000000005', 'MARIA DA SILVA', "
        "'15061980', 'F', 'RUA VELHA', '1', '', '01310100', '355030', 'SP', 960)");
    db().execute(
        "execute block as declare i integer = 0; begin while (i < " + std::to_string(kMeses) + ") do begin " +
        colunas +
        "('2000016' || (198000 + :i), '2012-03-10 10:00:00', '2000016', 'PR0003', '0101' || "
        "(1980 + :i / 12), '0201' || (1980 + :i / 12), '0303140151', '2', '1', '02', 2000 + :i, 960, "
        "'201101'); i = i + 1; end end");
    // A one-day stay on the batch's earliest day, stored under the number with trailing blanks.
    db().execute(colunas +
                 "('OUTRAREMESSA2', '2012-03-10 10:00:00', '2000016', 'PR0003   ', '01032012', '01032012', "
                 "'0303140151', '2', '1', '02', 950, 960, '201203')");
    GeradorRemessa g(kCnesGerador, kCmpt);
    g.registro(InternacaoValida(kCmpt)
                   .com(CampoRemessa::Prontuario, "PR0003")
                   .com(CampoRemessa::DataInternacao, "01032012")
                   .com(CampoRemessa::DataSaida, "01032012"))  // that stay again: left out
        .registro(InternacaoValida(kCmpt)
                      .com(CampoRemessa::Prontuario, "PR0003")
                      .com(CampoRemessa::DataInternacao, "10032012")
                      .com(CampoRemessa::DataSaida, "12032012"));

    const auto antes = leituras(banco_);
    auto r = importa({zipa(g, kGeracao)});
    const auto depois = leituras(banco_);
    ASSERT_EQ(r.contadores.importados, 1) << ::testing::PrintToString(driver_.textos());
    EXPECT_LT(depois.at("TB_INTERNACAO").indice - antes.at("TB_INTERNACAO").indice, 20);
    EXPECT_EQ(valor("select cast(list(dt_internacao || ':' || nu_seq_id_paciente, ',') as varchar(100)) from "
                    "tb_internacao where nu_remessa = '" +
                    g.remessa() + "'"),
              "10032012:960");
}

// A patient who comes back every month with another CNS has a stored row per month under one
// key: the look-up reads the key's newest row and the rows with a CNS the batch gives, not the
// others, and the batch decides as when every row was read: a record with an earlier month's CNS
// is that month's patient, a record without a CNS is the newest one (its CNS emptied), and no
// patient row is added.
TEST_F(ArmazenaHistorico, PacienteQueVoltaLeSoSuaLinhaMaisNova) {
    constexpr int kMeses = 300;
    const auto cns = [](int mes) { return std::to_string(900000000000000LL + 7919LL * mes); };
    for (int mes : {5, kMeses - 1}) ASSERT_FALSE(ValidaCNS(cns(mes))) << cns(mes);  // neither one replaces
    db().execute("execute block as declare i integer = 0; begin while (i < " + std::to_string(kMeses) +
                 ") do begin insert into tb_paciente values ('2000016', 'PR0004', 900000000000000 + 7919 * "
                 ":i, 'MARIA DA SILVA', '15061980', 'F', 'RUA VELHA', '1', '', '01310100', '355030', 'SP', "
                 "6000 + :i); i = i + 1; end end");
    GeradorRemessa g(kCnesGerador, kCmpt);
    g.registro(InternacaoValida(kCmpt)
                   .com(CampoRemessa::Prontuario, "PR0004")
                   .com(CampoRemessa::CNS, cns(5))
                   .com(CampoRemessa::DataInternacao, "05032012")
                   .com(CampoRemessa::DataSaida, "07032012"))
        .registro(InternacaoValida(kCmpt)
                      .com(CampoRemessa::Prontuario, "PR0004")
                      .com(CampoRemessa::CNS, "")
                      .com(CampoRemessa::DataInternacao, "10032012")
                      .com(CampoRemessa::DataSaida, "12032012"));

    const auto antes = leituras(banco_);
    auto r = importa({zipa(g, kGeracao)});
    const auto depois = leituras(banco_);
    ASSERT_EQ(r.contadores.importados, 1) << ::testing::PrintToString(driver_.textos());
    const Leituras a = antes.count("TB_PACIENTE") ? antes.at("TB_PACIENTE") : Leituras{};
    const Leituras d = depois.at("TB_PACIENTE");
    EXPECT_LT(d.indice - a.indice, 20);
    EXPECT_LT(d.sequencial - a.sequencial, 5);

    EXPECT_EQ(valor("select cast(list(dt_internacao || ':' || nu_seq_id_paciente, ',') as varchar(100)) from "
                    "(select * from tb_internacao where nu_remessa = '" +
                    g.remessa() + "' order by nu_seq_id_internacao)"),
              "05032012:6005,10032012:6299");
    EXPECT_EQ(conta("tb_paciente", "nu_prontuario = 'PR0004'"), kMeses);
    EXPECT_EQ(conta("tb_paciente",
                    "nu_seq_id_paciente = 6299 and coalesce(trim(nu_cns), '') = '' and "
                    "trim(ds_logradouro) = 'RUA DAS FLORES'"),
              1);
    EXPECT_EQ(valor("select nu_cns from tb_paciente where nu_seq_id_paciente = 6298"), cns(kMeses - 2));
}

}  // namespace velt::test
