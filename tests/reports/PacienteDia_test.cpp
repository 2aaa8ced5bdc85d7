// The patient-day report and the establishments without batches, over a database filled by the
// establishment import itself.
#include <gtest/gtest.h>

#include "common/Cp1252.h"
#include "fixtures/ReferenciaMinima.h"
#include "import/ImportaFixture.h"
#include "reports/NaoEnviaram.h"
#include "reports/PacienteDia.h"
#include "reports/PdfTexto.h"
#include "reports/pdf/RelatoriosArquivo.h"
#include "support/Processo.h"

namespace velt::test {
namespace {

namespace fs = std::filesystem;

// Fixture for the patient-day and "não enviaram" tests. It adds one establishment of its own,
// `outro_`, to those the import fixture already registers, and it can fill March and February
// through the real import path, so every figure the tests check comes from rows the import wrote.
class PacienteDia : public ImportaTeste {
protected:
    void SetUp() override {
        // The base SetUp runs first, because the `db()` handed to CadastraEstabelecimentos below
        // comes from the base fixture.
        ImportaTeste::SetUp();
        garanteQt();
        // Registers one more establishment and keeps the first CNES returned. That CNES is the
        // third establishment of importaTudo, and the expectations look for it by that value.
        outro_ = CadastraEstabelecimentos(db(), 1).front();
    }

    // Imports a single zipped batch into a chosen competência. The competência is taken from the
    // MM/YYYY text and the located month from the YYYYMM string. It shares `driver_` and
    // `protocolos_` with the base `importa`, so its messages pile up in the same driver until
    // cleared.
    ResultadoImportacao importaEm(const std::string& cmpt, const std::string& texto,
                                  const GeradorRemessa& g) {
        OpcoesImportacao op;
        op.competencia = Competencia::deMMBarraAAAA(texto);
        op.localizada = Competencia::deAAAAMM(cmpt);
        // Same generation moment as the March batches of importaTudo.
        op.arquivos = {zipa(g, DataLocal(2012, 4, 1, 8, 0, 0))};
        op.protocolo = &protocolos_;
        return ImportaRemessas(db(), driver_, op);
    }

    // The generator's hospital: stays of 3 and 4 days, one ambulatory attendance, consolidated
    // 10 + 5. The clinic without ICU: consolidated attendances only, never an individual record.
    // A third establishment: an individual record in February, consolidated only in March.
    void importaTudo() {
        // Hospital batch. The first stay runs 01→04 March (3 days) and the second, for another
        // patient with a blank CNS, 10→14 March (4 days). That gives the 2 patients, 2 stays and 7
        // patient-days that FigurasPorEstabelecimento expects; the two consolidated records give
        // 10 + 5 = 15.
        GeradorRemessa hosp(kCnesGerador, kCmpt);
        hosp.registro(InternacaoValida(kCmpt)
                          .com(CampoRemessa::DataInternacao, "01032012")
                          .com(CampoRemessa::DataSaida, "04032012"))
            .registro(InternacaoValida(kCmpt)
                          .com(CampoRemessa::NomePaciente, "JOAO PEREIRA")
                          .com(CampoRemessa::Sexo, "M")
                          .com(CampoRemessa::Prontuario, "PR0002")
                          .com(CampoRemessa::CNS, "")
                          .com(CampoRemessa::DataInternacao, "10032012")
                          .com(CampoRemessa::DataSaida, "14032012"))
            .registro(AmbulatorialValido(kCmpt))
            .registro(ConsolidadoValido(kCmpt))
            .registro(ConsolidadoValido(kCmpt)
                          .com(CampoRemessa::FonteRemuneracao, "3")
                          .com(CampoRemessa::Quantidade, "000005"));
        // The clinic's only record is consolidated with quantity 7, so its row reads 0 everywhere
        // but the last figure.
        GeradorRemessa clinica(kCnesSemUti, kCmpt);
        clinica.registro(ConsolidadoValido(kCmpt).com(CampoRemessa::Quantidade, "000007"));
        GeradorRemessa outroMarco(outro_, kCmpt);
        outroMarco.registro(ConsolidadoValido(kCmpt).com(CampoRemessa::Quantidade, "000003"));
        // All three March batches go in one import call. The count of 3 means each batch was
        // imported; on failure the driver's texts are printed to show why.
        ASSERT_EQ(importa({zipa(hosp, DataLocal(2012, 4, 1, 8, 0, 0)),
                           zipa(clinica, DataLocal(2012, 4, 1, 8, 0, 0)),
                           zipa(outroMarco, DataLocal(2012, 4, 1, 8, 0, 0))})
                      .contadores.importados,
                  3)
            << ::testing::PrintToString(driver_.textos());
        // February goes through a separate import because importaEm fixes the competência of the
        // whole call. Its single ambulatory attendance is what makes the 2012/02 case of
        // VerificacoesDosCampos list only `outro_`.
        GeradorRemessa outroFevereiro(outro_, "201202");
        outroFevereiro.registro(AmbulatorialValido("201202").com(CampoRemessa::Prontuario, "PR0009"));
        ASSERT_EQ(importaEm("201202", "02/2012", outroFevereiro).contadores.importados, 1);
        // Exactly one tb_internacao row for `outro_`: the February attendance. Its March
        // consolidated record is not stored in this table.
        ASSERT_EQ(conta("tb_internacao", "co_cnes = '" + outro_ + "'"), 1);
        // Cleared so each test starts with an empty driver. FigurasPorEstabelecimento relies on
        // this when it expects no message from the report.
        driver_.mensagens.clear();
    }

    std::string outro_;
};

// Flattens a report row into its seven figures in the report's order, so one vector comparison
// checks a whole block. `qtdTotalDiasInd` is left out and checked on its own.
std::vector<std::string> figuras(const LinhaPacienteDia& l) {
    return {l.cnes,
            l.qtdPacientesInt,
            l.qtdInternacoes,
            l.qtdTotalDiasInt,
            l.qtdPacientesInd,
            l.qtdIndividualizados,
            l.qtdConsolidado};
}

TEST_F(PacienteDia, FigurasPorEstabelecimentoEBlocoDeSoConsolidado) {
    importaTudo();
    // An empty CNES asks for every establishment with data in the competência.
    const RelatorioPacienteDia r = GeraPacienteDia(db(), driver_, Competencia::deAAAABarraMM("2012/03"), "");
    ASSERT_EQ(r.recusa, RecusaPacienteDia::Nenhuma);
    EXPECT_TRUE(driver_.mensagens.empty());
    ASSERT_EQ(r.linhas.size(), 2u);
    // Hospital figures: patients 2, stays 2, days 3 + 4 = 7, one ambulatory patient with one
    // attendance, and consolidated 10 + 5 = 15.
    EXPECT_EQ(figuras(r.linhas[0]), (std::vector<std::string>{kCnesGerador, "2", "2", "7", "1", "1", "15"}));
    EXPECT_EQ(r.linhas[0].razao, kRazaoGerador);
    EXPECT_EQ(figuras(r.linhas[1]), (std::vector<std::string>{kCnesSemUti, "0", "0", "0", "0", "0", "7"}));
    EXPECT_EQ(cp1252::toUtf8(r.linhas[1].razao), "CLÍNICA SEM UTI");
    EXPECT_EQ(r.cabecalho.identificacao, "SECRETARIA MUNICIPAL DE SAUDE DE SAO PAULO");
    EXPECT_EQ(r.cabecalho.municipio,
              valor("select trim(ds_municipio) from tb_municipio where co_municipio = '355030'"));
    EXPECT_EQ(r.cabecalho.competencia.aaaaBarraMm(), "2012/03");

    // In the PDF: one block per row in that order, the third establishment in none.
    TempDir dir;
    const fs::path pdf = dir / "pd.pdf";
    relatorios::RelatorioPacienteDia(r).salvaPdf(QString::fromStdString(pdf.string()));
    std::string texto;
    // Each PDF line is compacted and blank lines are dropped. This lets whole blocks below be
    // matched as contiguous text, whatever the layout's spacing.
    for (const auto& p : paginasPdf(pdf))
        for (const auto& l : linhasDe(p))
            if (!compacta(l).empty()) texto += compacta(l) + "\n";
    const std::string blocoHospital = std::string("Instituição: ") + kRazaoGerador +
                                      "\nCNES : " + kCnesGerador +
                                      "\nINTERNAÇÕES\nTotal de Pacientes = 2\nTotal de Internações = 2\n"
                                      "Total de Paciente-Dia (Diárias) = 7\n"
                                      "ATENDIMENTO AMBULATORIAL INDIVIDUALIZADO\nTotal de Pacientes = 1\n"
                                      "Quantidade de Atendimentos = 1\nATENDIMENTO AMBULATORIAL CONSOLIDADO\n"
                                      "Quantidade de Atendimentos = 15\n";
    const std::string blocoClinica = std::string("Instituição: CLÍNICA SEM UTI\nCNES : ") + kCnesSemUti +
                                     "\nINTERNAÇÕES\nTotal de Pacientes = 0\nTotal de Internações = 0\n"
                                     "Total de Paciente-Dia (Diárias) = 0\n"
                                     "ATENDIMENTO AMBULATORIAL INDIVIDUALIZADO\nTotal de Pacientes = 0\n"
                                     "Quantidade de Atendimentos = 0\nATENDIMENTO AMBULATORIAL CONSOLIDADO\n"
                                     "Quantidade de Atendimentos = 7\n";
    // Both blocks must be present, and the hospital's must start before the clinic's, which is the
    // order of `r.linhas`.
    const auto h = texto.find(blocoHospital), c = texto.find(blocoClinica);
    EXPECT_NE(h, std::string::npos) << texto;
    EXPECT_NE(c, std::string::npos) << texto;
    EXPECT_LT(h, c);
    // The third establishment's CNES must not appear anywhere in the PDF text.
    EXPECT_EQ(texto.find(outro_), std::string::npos);
    // Header fields. The report date is the fixture's clock, not the real one.
    for (const char* campo :
         {"Relatório Paciente-Dia", "- 1.0.5.0", "Nome Gestor: SECRETARIA MUNICIPAL DE SAUDE DE SAO PAULO",
          "Municipio do Gestor:", "UF: SP", "Competência: 2012/03", "Data do Relatório: 15/04/2012"})
        EXPECT_NE(texto.find(campo), std::string::npos) << campo << "\n" << texto;
}

// The report sums the month's rows itself; its figures must be those the schema's views give,
// on rows the import would not write but a database may hold: the same patient with the same and
// with another quantity, a null quantity, attendances without discharge, a leap day and a stay
// across the year, a modality of neither kind, an establishment outside the register, other months.
TEST_F(PacienteDia, FigurasSaoAsDasVisoesDoEsquema) {
    // A CNES absent from the register. Its row in tb_internacao must not produce a block.
    const std::string fora = "7777777";
    struct Linha {
        std::string cnes, pront, quant, modalidade, internacao, saida, cmpt;
    };
    // Marker for a column to be written as SQL null. The lambda `q` turns it into `null` and
    // quotes every other value.
    const std::string N = "<null>";
    const std::vector<Linha> linhas = {
        {kCnesGerador, "P1", "000002", "02", "28022012", "02032012", "201203"},
        {kCnesGerador, "P1", "000002", "02", "01032012", "05032012", "201203"},  // same group
        {kCnesGerador, "P1", "000001", "02", "06032012", "06032012", "201203"},  // another quantity
        {kCnesGerador, "P2", N, "02", "30122011", "02032012", "201203"},         // across the year
        {kCnesGerador, "P2  ", N, "02", "01032012", "03032012", "201203"},       // trailing blanks
        {kCnesGerador, "P3", "000004", "01", "10032012", N, "201203"},           // no discharge
        {kCnesGerador, "P3", "000004", "01", "11032012", "11032012", "201203"},
        {kCnesGerador, "P4", "000009", "02", "01022012", "29022012", "201202"},  // another month
        {kCnesSemUti, "Q1", "000003", "01", "05032012", N, "201203"},
        {kCnesSemUti, "Q2", "000001", "03", "05032012", "07032012", "201203"},  // neither kind
        {fora, "R1", "000001", "02", "01032012", "09032012", "201203"},         // not registered
    };
    auto q = [&](const std::string& v) { return v == N ? std::string("null") : "'" + v + "'"; };
    // Gives each inserted row its own sequence number for the internação and patient ids.
    int seq = 0;
    for (const Linha& l : linhas)
        db().execute(
            "insert into tb_internacao (NU_REMESSA, DT_GERACAO_REMESSA, CO_CNES, NU_PRONTUARIO, "
            "DT_INTERNACAO, DT_SAIDA, NU_QUANTIDADE, CO_MODALIDADE, NU_SEQ_ID_INTERNACAO, "
            "NU_SEQ_ID_PACIENTE, NU_CMPT) values ('R', '2012-04-01 08:00:00', " +
            q(l.cnes) + ", " + q(l.pront) + ", " + q(l.internacao) + ", " + q(l.saida) + ", " + q(l.quant) +
            ", " + q(l.modalidade) + ", " + std::to_string(++seq) + ", " + std::to_string(seq) + ", " +
            q(l.cmpt) + ")");
    // One consolidated row of quantity 6 for the hospital in March. It is the last figure of the
    // hospital's expected row.
    db().execute("insert into tb_a_consolidado values ('R', '2012-04-01 08:00:00', '" +
                 std::string(kCnesGerador) + "', '201203', '0301010072', '000006', '2', '')");

    // What the views say of an establishment, figure by figure, in the report's order.
    auto dasVisoes = [&](const std::string& cnes) {
        const std::string onde = " where co_cnes = '" + cnes + "' and compt = '201203'";
        // An absent row or a null sum comes back as an empty string, which the report shows as 0.
        auto ouZero = [](std::string v) { return v.empty() ? std::string("0") : v; };
        auto dias = [&](const char* m) {
            return ouZero(valor("select cast(tdias as integer) from vw_total_diascnes where cnes = '" + cnes +
                                "' and compt = '201203' and modalidade = '" + m + "'"));
        };
        auto soma = [&](const char* m) {
            return ouZero(valor("select sum(cast(quant as integer)) from vw_total_modalidade" + onde +
                                " and modalidade = '" + m + "'"));
        };
        // Counts rows of the modality view, not distinct patients. The hand-read numbers below
        // show P1's two quantities counting as two.
        auto pacientes = [&](const char* m) {
            return valor("select count(*) from vw_total_modalidade" + onde + " and modalidade = '" + m + "'");
        };
        return std::vector<std::string>{cnes,
                                        pacientes("02"),
                                        soma("02"),
                                        dias("02"),
                                        pacientes("01"),
                                        soma("01"),
                                        ouZero(valor("select quant from vw_total_consolidado where cnes = '" +
                                                     cnes + "' and compt = '201203'"))};
    };
    const auto hospital = dasVisoes(kCnesGerador), clinica = dasVisoes(kCnesSemUti);
    // The views themselves, read by hand: P1 twice with 2 and once with 1 make two patients; P2's
    // two null quantities (one with trailing blanks) one; 3 + 4 + 0 + 63 + 2 days across the leap
    // day and the year; P3's attendance without discharge adds none.
    EXPECT_EQ(hospital, (std::vector<std::string>{kCnesGerador, "3", "5", "72", "1", "8", "6"}));
    // Clinic: Q1 is one modality 01 patient with 3. Q2's modality 03 counts in neither kind, and
    // there is no consolidated row.
    EXPECT_EQ(clinica, (std::vector<std::string>{kCnesSemUti, "0", "0", "0", "1", "3", "0"}));

    const RelatorioPacienteDia r = GeraPacienteDia(db(), driver_, Competencia::deAAAABarraMM("2012/03"), "");
    ASSERT_EQ(r.linhas.size(), 2u) << "the unregistered establishment has no block";
    EXPECT_EQ(figuras(r.linhas[0]), hospital);
    // Ambulatory days stay 0 even though P3 has a dated attendance.
    EXPECT_EQ(r.linhas[0].qtdTotalDiasInd, "0");
    EXPECT_EQ(figuras(r.linhas[1]), clinica);
    // With a CNES filter only that establishment's block comes back, with the same figures as in
    // the full report.
    const RelatorioPacienteDia um =
        GeraPacienteDia(db(), driver_, Competencia::deAAAABarraMM("2012/03"), kCnesSemUti);
    ASSERT_EQ(um.linhas.size(), 1u);
    EXPECT_EQ(figuras(um.linhas[0]), clinica);

    // A stored discharge that is no date stops the report, as the views' conversion would, naming
    // the establishment.
    db().execute("update tb_internacao set dt_saida = '31022012' where nu_prontuario = 'Q1'");
    EXPECT_ANY_THROW(valor("select sum(tdias) from vw_total_diascnes where compt = '201203'"));
    try {
        GeraPacienteDia(db(), driver_, Competencia::deAAAABarraMM("2012/03"), "");
        ADD_FAILURE() << "an impossible date was summed";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(kCnesSemUti), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("31022012"), std::string::npos) << e.what();
    }
}

TEST_F(PacienteDia, VerificacoesDosCampos) {
    importaTudo();
    struct Caso {
        const char* competencia;
        const char* cnes;
        RecusaPacienteDia recusa;
        // Expected message box as "title|text", or empty when the report shows none.
        const char* caixa;  // caption and text, or nothing
        std::vector<std::string> cnesDosBlocos;
    };
    // "2012/3" and a blank mask fail the competência's length check. A six-character CNES is
    // refused, while a seven-character one with no rows reaches the query and finds nothing.
    // 2011/03 finds nothing.
    const Caso casos[] = {
        {"2012/3", "", RecusaPacienteDia::Competencia, "AVISO|COMPETÊNCIA NÃO PREENCHIDA CORRETAMENTE!", {}},
        {"    /  ", "", RecusaPacienteDia::Competencia, "AVISO|COMPETÊNCIA NÃO PREENCHIDA CORRETAMENTE!", {}},
        // Only the lengths are checked: MM/YYYY typed in the YYYY/MM field passes and finds nothing.
        {"12/2012", "", RecusaPacienteDia::SemDados, "ATENÇÃO|NÃO HÁ DADOS PARA CONSULTA!", {}},
        {"2012/03", "200001", RecusaPacienteDia::Cnes, "AVISO|CNES NÃO PREENCHIDO CORRETAMENTE!", {}},
        {"2012/03", "", RecusaPacienteDia::Nenhuma, "", {kCnesGerador, kCnesSemUti}},
        {"2012/03", kCnesSemUti, RecusaPacienteDia::Nenhuma, "", {kCnesSemUti}},
        {"2012/03", kCnesGerador, RecusaPacienteDia::Nenhuma, "", {kCnesGerador}},
        {"2012/03", "2000032", RecusaPacienteDia::SemDados, "ATENÇÃO|NÃO HÁ DADOS PARA CONSULTA!", {}},
        {"2011/03", "", RecusaPacienteDia::SemDados, "ATENÇÃO|NÃO HÁ DADOS PARA CONSULTA!", {}},
        // February: the third establishment's ambulatory attendance only.
        {"2012/02", "", RecusaPacienteDia::Nenhuma, "", {outro_}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.competencia) + " / " + c.cnes);
        driver_.mensagens.clear();
        const RelatorioPacienteDia r =
            GeraPacienteDia(db(), driver_, Competencia::deAAAABarraMM(c.competencia), c.cnes);
        EXPECT_EQ(r.recusa, c.recusa);
        std::string caixa;
        // Messages are concatenated, so a second, unexpected message makes the comparison fail.
        for (const auto& m : driver_.mensagens) caixa += m.titulo + "|" + m.texto;
        EXPECT_EQ(caixa, c.caixa);
        std::vector<std::string> blocos;
        for (const auto& l : r.linhas) blocos.push_back(l.cnes);
        EXPECT_EQ(blocos, c.cnesDosBlocos);
    }
}

TEST_F(PacienteDia, NaoEnviaram) {
    importaTudo();
    auto cnesDe = [](const ResultadoNaoEnviaram& r) {
        std::vector<std::string> v;
        for (const auto& e : r.linhas) v.push_back(e.cnes);
        return v;
    };
    // Cases, with today being 15/04/2012. In March only kCnesSoLocal sent nothing. In February the
    // hospital and the clinic also sent nothing (`outro_` did). In April all four sent nothing.
    // May lies after today, so it is refused, as are blanks, a short year, month 00 and year 0000.
    struct Caso {
        const char* competencia;
        bool valida;
        const char* mensagem;
        std::vector<std::string> cnes;
    };
    // Today is 15/04/2012 (the fixture's clock).
    const Caso casos[] = {
        {"03/2012", true, "", {kCnesSoLocal}},
        {"02/2012", true, "", {kCnesGerador, kCnesSemUti, kCnesSoLocal}},
        {"04/2012", true, "", {kCnesGerador, kCnesSemUti, kCnesSoLocal, outro_}},
        {"05/2012", false, "Competência Inválida", {}},
        {"  /    ", false, "Competência Inválida", {}},
        {"03/201", false, "Competência Inválida", {}},
        {"00/2012", false, "Competência Inválida", {}},
        {"03/0000", false, "Competência Inválida", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.competencia);
        driver_.mensagens.clear();
        // The competência comes from the MM/YYYY field text, which is parsed here. The validation
        // itself happens in ConsultaNaoEnviaram, which reports it through `competenciaValida` and
        // the driver's message.
        const auto r = ConsultaNaoEnviaram(db(), driver_, Competencia::doCampo(c.competencia));
        EXPECT_EQ(r.competenciaValida, c.valida);
        EXPECT_EQ(::testing::PrintToString(driver_.textos()),
                  ::testing::PrintToString(*c.mensagem ? std::vector<std::string>{c.mensagem}
                                                       : std::vector<std::string>{}));
        EXPECT_EQ(cnesDe(r), c.cnes);
    }
    // Every establishment with a batch of the competência.
    db().execute("delete from tb_estabelecimento where co_cnes = '2000032'");
    driver_.mensagens.clear();
    EXPECT_TRUE(ConsultaNaoEnviaram(db(), driver_, Competencia::doCampo("03/2012")).linhas.empty());
    EXPECT_EQ(driver_.textos(),
              std::vector<std::string>{"Todos os estabelecimentos estão em dia para esta competência"});
    // With no establishment registered at all, the message changes to say so.
    db().execute("delete from tb_estabelecimento");
    driver_.mensagens.clear();
    EXPECT_TRUE(ConsultaNaoEnviaram(db(), driver_, Competencia::doCampo("03/2012")).linhas.empty());
    EXPECT_EQ(driver_.textos(), std::vector<std::string>{"Não existem estabelecimentos cadastrados"});
}

// The command line prints the rows and writes the PDF; it refuses as the screens do.
TEST_F(PacienteDia, LinhaDeComando) {
    importaTudo();
    // A work file under VELT02/<competência> for the "agravo" command, with one attendance line.
    escreveArquivo(dirtrab() / "VELT02" / kCmpt / "Agr2000016201203.txt",
                   "2000016201203.VLT 2000016 PR0001       MARIA DA SILVA" + std::string(46, ' ') +
                       " 01032012 A90-DENGUE\r\n");
    // Errors file with one line naming the patient and one with an error text. Both are checked in
    // the PDF at the end.
    escreveArquivo(trab_ / "E2000016201203.txt",
                   "         2 MARIA DA SILVA\r\n         2 O procedimento nao confere\r\n");
    // An empty errors file: its command succeeds but must not write a PDF.
    escreveArquivo(trab_ / "E2000024201203.txt", "");
    // Writes the ini that points the CLI, run in its own process from `trab_`, at this test's
    // database.
    banco_.escreveVeltIni(trab_.path());
    // The test's connection is detached before the CLI processes open the database.
    db().detach();
    // Printed rows are tab-separated: CNES, name, then the seven figures in the order of
    // `figuras`.
    const std::string hosp = std::string(kCnesGerador) + "\t" + kRazaoGerador + "\t2\t2\t7\t1\t1\t15\n";
    const std::string clinica = std::string(kCnesSemUti) + "\tCLÍNICA SEM UTI\t0\t0\t0\t0\t0\t7\n";
    struct Caso {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    };
    // Status 0 means success, 1 a refusal from the report or command, 2 a usage error of the
    // command line. Stdout must match exactly. Stderr is matched by substring, and since
    // `find("")` is 0, an empty expected `err` accepts any stderr.
    const Caso casos[] = {
        {{"relatorio", "paciente-dia", "--competencia", "03/2012", "--pdf", "pd.pdf"}, 0, hosp + clinica, ""},
        {{"relatorio", "paciente-dia", "--competencia", "03/2012", "--cnes", kCnesSemUti}, 0, clinica, ""},
        // Not MM/AAAA: refused by the command line before the report's own check.
        {{"relatorio", "paciente-dia", "--competencia", "3/2012"},
         2,
         "",
         "--competencia: a competência se escreve MM/AAAA"},
        {{"relatorio", "paciente-dia", "--competencia", "03/2012", "--cnes", "12345"},
         1,
         "",
         "CNES NÃO PREENCHIDO CORRETAMENTE!"},
        {{"relatorio", "paciente-dia", "--competencia", "03/2011"}, 1, "", "NÃO HÁ DADOS PARA CONSULTA!"},
        {{"relatorio", "nao-enviaram", "--competencia", "03/2012"},
         0,
         std::string(kCnesSoLocal) + "\tSÓ LOCAL\n",
         ""},
        {{"relatorio", "nao-enviaram", "--competencia", "13/2999"}, 1, "", "Competência Inválida"},
        {{"relatorio", "agravo", "--arquivo",
          (dirtrab() / "VELT02" / kCmpt / "Agr2000016201203.txt").string(), "--pdf", "agr.pdf"},
         0,
         "",
         ""},
        {{"relatorio", "erros", "--arquivo", "E2000016201203.txt", "--pdf", "erros.pdf"}, 0, "", ""},
        {{"relatorio", "erros", "--arquivo", "E2000024201203.txt", "--pdf", "vazio.pdf"}, 0, "", ""},
        {{"relatorio", "erros", "--arquivo", "E0000000201203.txt", "--pdf", "x.pdf"},
         1,
         "",
         "E0000000201203.txt"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const SaidaProcesso s = executaCli(c.args, trab_.path());
        EXPECT_EQ(s.status, c.status) << s.err;
        EXPECT_EQ(s.out, c.out);
        EXPECT_NE(s.err.find(c.err), std::string::npos) << s.err;
    }
    // The PDFs were written into `trab_`, the processes' working directory, from the relative
    // names given with `--pdf`.
    const std::string pd = compacta(paginasPdf(trab_ / "pd.pdf").at(0));
    EXPECT_NE(pd.find("Total de Paciente-Dia (Diárias) = 7"), std::string::npos);
    const std::string agr = compacta(paginasPdf(trab_ / "agr.pdf").at(0));
    EXPECT_NE(agr.find("Competência : 03/2012"), std::string::npos);
    EXPECT_NE(agr.find("SECRETARIA MUNICIPAL DE SAUDE DE SAO PAULO"), std::string::npos);
    // The agravo line appears compacted, with the diagnosis cut to "A90-D" and the fields in the
    // report's own order, not the file's.
    EXPECT_NE(agr.find("2000016 A90-D MARIA DA SILVA 01032012 PR0001"), std::string::npos) << agr;
    const std::string erros = compacta(paginasPdf(trab_ / "erros.pdf").at(0));
    EXPECT_NE(erros.find("Arquivo : E2000016201203.txt"), std::string::npos) << erros;
    EXPECT_NE(erros.find("O procedimento nao confere"), std::string::npos) << erros;
    // Confirms that the empty errors file produced no PDF, even though its command exited with
    // status 0.
    EXPECT_FALSE(fs::exists(trab_ / "vazio.pdf"));
}

}  // namespace
}  // namespace velt::test
