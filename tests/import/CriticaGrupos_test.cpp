// Every rule of the record checks: one line per case, the record as the generator makes it with a
// few fields changed, and every message line the record must get (none for a record that passes).
#include <functional>

#include "common/Catalogo.h"
#include "import/ArquivoErros.h"
#include "import/CriticaFixture.h"

namespace velt::test {
namespace {

using C = CampoRemessa;
using Muda = std::function<void(RegistroGerado&)>;

// One table row: `nome` labels failures through SCOPED_TRACE, and `tipo` picks the generator's
// valid record in `base`. `muda` edits that record, and `esperadas` lists every message line it
// must get, in order, with the 10-character line number already cut off by `mensagens`.
struct Caso {
    const char* nome;
    char tipo;  // '2' hospitalisation, '4' ambulatory, '5' consolidated
    // May be left empty as `{}`; `confere` then checks the base record unchanged, which is how the
    // passing rows are written.
    Muda muda;
    // Compared whole and in order with EXPECT_EQ. An empty list means no message line at all, and
    // `mensagens` then also expects `r.erro` to be false.
    std::vector<std::string> esperadas;
    // Also sets today's date: `relogioApos` fixes the clock on the 15th of the next month, so
    // "201203" runs on 15 April 2012 and "201208" on 15 September 2012, unless `hojeFixo_` is set.
    std::string competencia = "201203";
    // Passed to GeradorRemessa for the batch; the F2 and I4 rows switch it to kCnesSemUti to reach
    // rules that depend on the establishment.
    std::string cnes = kCnesGerador;
};

// The vector is captured by value, so the returned Muda still holds the pairs after the argument
// is gone. Pairs are applied in list order, so a later pair for the same field wins.
Muda campos(std::vector<std::pair<C, std::string>> v) {
    return [v](RegistroGerado& r) {
        // `com` returns the record, as the chained calls in the B rows show; here each result is
        // discarded and the loop simply writes field by field.
        for (const auto& [c, s] : v) r.com(c, s);
    };
}

// Any `tipo` other than '2' or '4' falls through to the consolidated record, so '5' in the tables
// is only a convention.
RegistroGerado base(char tipo, const std::string& competencia) {
    if (tipo == '2') return InternacaoValida(competencia);
    if (tipo == '4') return AmbulatorialValido(competencia);
    return ConsolidadoValido(competencia);
}

// Expected texts are compared character for character: the leading blank and any trailing blank
// are part of the message, since `mensagens` strips only the 10-character number.
const std::string A1 = " Nome do paciente nao informado";
const std::string A2 = " Logradouro do Paciente nao informado";
const std::string A3 = " Complemento incorreto";
const std::string A4 = " Código do municipio(IBGE) do Paciente nao informado ou invalido";
const std::string A5 = " UF do Paciente nao informada ou invalida";
const std::string A6 = " CEP do Paciente nao informado";
const std::string A7 = " Data de nascimento do paciente nao informada ou invalida";
const std::string A8 = " Sexo do paciente nao informado ou invalido";
// Ends in " - " because the record's CNS follows it. The "A all at once" row shows the CNS "X"
// reported padded with blanks to 15 characters.
const std::string A9 = " CNS do Paciente invalido - ";
const std::string A10 = " Prontuario invalido";
const std::string B1 = " Codigo do procedimento realizado nao informado ou invalido";
const std::string B2 = " Descricao do Procedimento invalida";
const std::string B3 = " Procedimento realizado incompativel com o sexo";
const std::string B4 = " Numero de Nascidos nao informado ou invalido";
const std::string B5 = " DocDN nao informado ou invalido";
const std::string C1 = " Codigo do diagnostico principal nao informado ou invalido";
const std::string C2 = " Diagnostico principal incompativel com o sexo";
const std::string C4 = " Codigo do diagnostico secundario invalido";
const std::string C5 = " Diagnostico secundario incompativel com o sexo";
const std::string D1 = " Data de atendimento/internacao do paciente nao informada ou invalida";
const std::string D2 = " Competencia do atendimento/internacao maior que a competencia atual";
const std::string D3 = " Competencia de nascimento maior que a competencia atual";
const std::string D4 = " Nascimento do paciente maior que a data de internacao";
const std::string D5 = " Data de alta do paciente nao informada ou invalida";
const std::string D6 = " Data da alta superior a data do sistema";
const std::string D7 = " Alta do paciente diferente da data da competencia da remessa";
const std::string D8 = " Internacao do paciente maior que a data de alta";
const std::string D9 = " Data do atendimento incompativel com a modalidade informada";
const std::string E1 = " Motivo da alta nao informado ou invalido para a competencia";
const std::string E2 = " Documento de Obito nao informado ou inválido";
const std::string E3 = " Obito nao compativel com motivo da alta";
const std::string E4 = " Alta nao compativel com o procedimento realizado";
const std::string E5 = " Alta nao compativel com o procedimento de parto realizado";
const std::string F1 = " Fonte de remuneracao nao informada ou invalida";
// Unlike the other texts, F2 and F3 start with no blank and carry accented letters. These compare
// equal because `linhas` converts each Cp1252 line to UTF-8 before the test sees it.
const std::string F2 =
    "Fonte de remuneração 10 inválida - Estabelecimento não possui cadastro no programa PRONON";
const std::string F3 =
    "Fonte de remuneração 11 inválida - Estabelecimento não possui cadastro no programa PRONAS/PCD";
const std::string G1 = " Numero da Guia TISS inválido";
const std::string H1 = " CNPJ nao informado ou invalido para fonte 6 ou 9";
const std::string H2 = " CNPJ nao informado ou invalido para fonte 1";
const std::string H3 = " CNPJ da operadora nao informado ou invalido para fonte 1";
const std::string H4 = " Registro da operadora nao informado ou invalido para fonte 1";
const std::string H5 = " Identificacao do Beneficiario nao informada ou invalida";
const std::string I2 = " Numero de Dias de UTI invalido";
// Ends in a blank because the row in I_DiasDeUti appends the establishment's CNES right after it.
const std::string I4 = " Hospital não possui leito de UTI cadastrado ";
const std::string I5 = " Data da internacao maior que data da alta";
const std::string I6 = " Numero de Dias de UTI maior que o período de internacao";
const std::string J1 = " Competencia nao informada ou invalida";
const std::string J2 = " Competencia da internacao incorreta ";
const std::string J3 = " Competencia maior do que a data atual";
const std::string J4 = " Competencia da alta maior que a competencia atual";
const std::string K2 = " Quantidade de procedimentos realizados menor que 1";
const std::string K3 = " Quantidade informada para este procedimento deve ser igual a 1";
const std::string L1 = " Modalidade Invalida ";
const std::string L2 = " Modalidade Incompativel com o tipo de registro ambulatorial ";
const std::string L3 = " Modalidade Incompativel com o tipo de registro internacao";
const std::string L4 = " Procedimento incompativel com a modalidade ambulatorial ";
const std::string L5 = " Procedimento incompativel com a modalidade internacao ";
const std::string M1 = " Procedimento nao é de atendimento consolidado";
const std::string M2 = " Este procedimento nao pode figurar como principal na internacao";
const std::string M3 = " Este procedimento nao pode figurar como principal no atendimento ambulatorial";

// A childbirth hospitalisation with one live birth and its birth document.
Muda parto(const std::string& alta) {
    // The discharge reason is written raw, so `parto("XX")` also covers a reason that is not a
    // number. Rows that need another birth count or document change QtNascidos or Nasc1–Nasc3
    // after calling this.
    return campos({{C::Procedimento, "0310010039"},
                   {C::TipoAlta, alta},
                   {C::QtNascidos, "1"},
                   {C::Nasc1, "12345678901"}});
}

// Source 1 with the known operator.
Muda fonte1(std::vector<std::pair<C, std::string>> mais = {}) {
    // The operator CNPJ is blanked, so only the registry kRegistroAns identifies the operator. The
    // beneficiary is filled so that H5 stays silent unless a row changes it.
    std::vector<std::pair<C, std::string>> v = {{C::FonteRemuneracao, "1"},
                                                {C::Operadora, kRegistroAns},
                                                {C::CnpjOperadora, ""},
                                                {C::Beneficiario, "BEN0001"}};
    // Extra pairs go after the defaults and campos applies them in order, so they override. For
    // example, `fonte1({{C::Operadora, ""}})` leaves source 1 with no registry.
    v.insert(v.end(), mais.begin(), mais.end());
    // Each call returns a fresh Muda holding its own copy of the pairs.
    return campos(v);
}

// Adds only the table driver; the database, cache, clock and run directory come from CriticaTeste.
class CriticaGrupos : public CriticaTeste {
protected:
    // Each row is run as its own batch holding a single record, built by `mensagens` and `roda` in
    // this test's directory, with the clock set from the row's competência.
    void confere(const std::vector<Caso>& casos) {
        for (const auto& c : casos) {
            // Labels every failure below with the row's name. The checks are EXPECT, not ASSERT,
            // so one failing row does not hide the rows after it.
            SCOPED_TRACE(c.nome);
            // A fresh base record for every row, so no edit from an earlier row carries into the
            // next.
            auto reg = base(c.tipo, c.competencia);
            if (c.muda) c.muda(reg);
            EXPECT_EQ(mensagens(reg, c.competencia, c.cnes), c.esperadas);
        }
    }
};

// The generator's records must get no message for each of the three kinds and for several
// competências. Every other row relies on this, since its expected lines then come only from the
// fields it changes.
TEST_F(CriticaGrupos, RegistrosDoGeradorPassam) {
    confere({
        {"hospitalisation", '2', {}, {}},
        {"ambulatory", '4', {}, {}},
        {"consolidated", '5', {}, {}},
        {"hospitalisation 201208", '2', {}, {}, "201208"},
        {"ambulatory 201208", '4', {}, {}, "201208"},
        {"consolidated 201208", '5', {}, {}, "201208"},
        {"hospitalisation 201008", '2', {}, {}, "201008"},
    });
}

// Messages come out grouped by letter. An individual record runs A through M in order, while a
// consolidated one lists B, M, K and J before F and H, as the expected lists here fix.
TEST_F(CriticaGrupos, OrdemDosGrupos) {
    // The first row breaks one field of each group at once, so the expected list pins down the
    // order across groups, not only within one.
    confere({
        {"individual: A to M",
         '2',
         campos({{C::NomePaciente, ""},
                 {C::Sexo, "X"},
                 {C::DiagSecundario, "ZZZ"},
                 {C::TipoAlta, "99"},
                 {C::FonteRemuneracao, "7"},
                 {C::DiasUti, "AB"},
                 {C::Competencia, "022012"},
                 {C::Quantidade, "000000"},
                 {C::Modalidade, "03"}}),
         {A1, A8, C4, E1, F1, I2, J2, K2, L1}},
        {"consolidated: B, M, K, J, then F and H",
         '5',
         campos({{C::Procedimento, "0211020036"},
                 {C::Quantidade, "000000"},
                 {C::Competencia, "072012"},
                 {C::FonteRemuneracao, "1"}}),
         {M1, K2, J2, H4},
         "201208"},
        {"consolidated: B before M",
         '5',
         campos({{C::Procedimento, "9999999999"}, {C::FonteRemuneracao, "7"}}),
         {B1, M1, F1},
         "201208"},
    });
}

// Patient fields. Leading blanks are trimmed before the street, CNS-free and record-number checks,
// but not before the complement digits test. A CNS that is blank or all zeros passes, and a wrong
// check of the CNS only reports from competência 201207.
TEST_F(CriticaGrupos, A_Paciente) {
    // The base hospitalisation's patient fields all pass, so each row below names exactly the one
    // message its edit causes.
    confere({
        {"A1 name blank", '2', campos({{C::NomePaciente, ""}}), {A1}},
        {"A2 street blank", '2', campos({{C::Logradouro, ""}}), {A2}},
        {"A2 street after blanks passes", '2', campos({{C::Logradouro, "   RUA X"}}), {}},
        {"A3 fifteen digits", '2', campos({{C::Complemento, "123456789012345"}}), {A3}},
        {"A3 digits after blanks", '2', campos({{C::Complemento, "   123456789012"}}), {A3}},
        {"A3 zeros", '2', campos({{C::Complemento, "000000000000000"}}), {A3}},
        {"A3 digits followed by blanks pass", '2', campos({{C::Complemento, "12"}}), {}},
        {"A3 blank passes", '2', campos({{C::Complemento, ""}}), {}},
        {"A4 unknown", '2', campos({{C::Municipio, "999999"}}), {A4}},
        {"A4 blank", '2', campos({{C::Municipio, ""}}), {A4}},
        {"A4 not a number", '2', campos({{C::Municipio, "35503A"}}), {A4}},
        {"A5 unknown", '2', campos({{C::UF, "XX"}}), {A5}},
        {"A5 blank", '2', campos({{C::UF, ""}}), {A5}},
        {"A5 digits", '2', campos({{C::UF, "35"}}), {A5}},
        {"A5 small letters read as capitals", '2', campos({{C::UF, "sp"}}), {}},
        {"A6 blank", '2', campos({{C::CEP, ""}}), {A6}},
        {"A6 letters", '2', campos({{C::CEP, "0131010A"}}), {A6}},
        {"A7 30 February", '2', campos({{C::DataNascimento, "30021980"}}), {A7}},
        {"A7 blank", '2', campos({{C::DataNascimento, ""}}), {A7}},
        {"A7 year before 1800", '2', campos({{C::DataNascimento, "01011799"}}), {A7}},
        {"A8 unknown sex", '2', campos({{C::Sexo, "X"}}), {A8}},
        {"A8 blank", '2', campos({{C::Sexo, ""}}), {A8}},
        {"A8 small letter", '2', campos({{C::Sexo, "i"}}), {}},
        {"A9 fifteen zeros", '2', campos({{C::CNS, "000000000000000"}}), {}},
        {"A9 blank", '2', campos({{C::CNS, ""}}), {}},
        {"A9 blank inside", '2', campos({{C::CNS, "7000000 0000005"}}), {A9 + "7000000 0000005"}},
        {"A9 leading blanks", '2', campos({{C::CNS, "  7000000000005"}}), {A9 + "  7000000000005"}},
        {"A9 wrong CNS before 201207", '2', campos({{C::CNS, "123456789012345"}}), {}},
        {"A9 wrong CNS from 201207",
         '2',
         campos({{C::CNS, "123456789012345"}}),
         {A9 + "123456789012345"},
         "201208"},
        {"A9 definitive CNS from 201207", '2', campos({{C::CNS, "123456789010000"}}), {}, "201208"},
        {"A10 blank", '2', campos({{C::Prontuario, ""}}), {A10}},
        {"A10 zeros", '2', campos({{C::Prontuario, "000000"}}), {A10}},
        {"A10 digits after blanks pass", '2', campos({{C::Prontuario, "      000123"}}), {}},
        {"A all at once",
         '4',
         campos({{C::NomePaciente, ""},
                 {C::Logradouro, ""},
                 {C::Complemento, "123456789012345"},
                 {C::Municipio, ""},
                 {C::UF, ""},
                 {C::CEP, ""},
                 {C::DataNascimento, ""},
                 {C::Sexo, ""},
                 {C::CNS, "X"},
                 {C::Prontuario, ""}}),
         {A1, A2, A3, A4, A5, A6, A7, A8, A9 + "X              ", A10}},
    });
}

// Procedure rules. An unknown code also fails the modality and kind lookups, so B1 comes with L5
// and M2 for a hospitalisation, L4 and M3 for an ambulatory record, and M1 for a consolidated one.
TEST_F(CriticaGrupos, B_Procedimento) {
    // The 0301000001 rows show this procedure needs a description other than blanks or zeros, and
    // then skips every table check.
    confere({
        {"B1 unknown procedure, then modality and kind",
         '2',
         campos({{C::Procedimento, "9999999999"}}),
         {B1, L5, M2}},
        {"B1 blank", '4', campos({{C::Procedimento, ""}}), {B1, L4, M3}},
        {"B1 consolidated unknown", '5', campos({{C::Procedimento, "9999999999"}}), {B1, M1}},
        {"B2 non-SUS procedure without description",
         '2',
         campos({{C::Procedimento, "0301000001"}, {C::DescricaoProcedimento, ""}}),
         {B2}},
        {"B2 non-SUS procedure described by zeros",
         '5',
         campos({{C::Procedimento, "0301000001"}, {C::DescricaoProcedimento, std::string(40, '0')}}),
         {B2}},
        {"B2 digits followed by blanks are a description",
         '5',
         campos({{C::Procedimento, "0301000001"}, {C::DescricaoProcedimento, "12345"}}),
         {}},
        {"B2 non-SUS procedure described passes every table check",
         '4',
         campos({{C::Procedimento, "0301000001"}, {C::DescricaoProcedimento, "CONSULTA PARTICULAR"}}),
         {}},
        {"B3 male procedure for a woman", '4', campos({{C::Procedimento, "0201010070"}}), {B3}},
        {"B3 male procedure for a man", '4', campos({{C::Procedimento, "0201010070"}, {C::Sexo, "M"}}), {}},
        {"B3 female procedure for sex I",
         '2',
         [](RegistroGerado& r) {
             // parto runs first and the sex is changed afterwards; in the other order, parto would
             // not undo it, but here it keeps the row a childbirth record with sex I.
             parto("61")(r);
             r.com(C::Sexo, "I");
         },
         {}},
        {"B4 childbirth with one live birth", '2', parto("61"), {}},
        {"B4 live births blank",
         '2',
         [](RegistroGerado& r) {
             // Blanking the births after parto leaves a childbirth with no count, which must give
             // B4.
             parto("61")(r);
             r.com(C::QtNascidos, "");
         },
         {B4}},
        {"B4 live births zero",
         '2',
         [](RegistroGerado& r) {
             parto("61")(r);
             r.com(C::QtNascidos, "0");
         },
         {B4}},
        {"B5 two births, only document 1",
         '2',
         [](RegistroGerado& r) {
             // Two births with only the first document still pass: one filled document among the
             // first two is enough.
             parto("61")(r);
             r.com(C::QtNascidos, "2");
         },
         {}},
        {"B5 two births, only document 2",
         '2',
         [](RegistroGerado& r) {
             parto("61")(r);
             // `com` chains, so the count, the blanked first document and the second document are
             // set in one statement.
             r.com(C::QtNascidos, "2").com(C::Nasc1, "").com(C::Nasc2, "12345678901");
         },
         {}},
        {"B5 no document",
         '2',
         [](RegistroGerado& r) {
             parto("61")(r);
             // A childbirth with its only document blanked must give B5 for one birth.
             r.com(C::Nasc1, "");
         },
         {B5}},
        {"B5 document after blanks",
         '2',
         [](RegistroGerado& r) {
             parto("61")(r);
             // A document written after blanks still gets B5, so it is not trimmed like the
             // numbers in other groups.
             r.com(C::Nasc1, "   45678901");
         },
         {B5}},
        {"B5 document 3 beyond the births",
         '2',
         [](RegistroGerado& r) {
             parto("61")(r);
             // With two births, a document in the third slot does not count.
             r.com(C::QtNascidos, "2").com(C::Nasc1, "").com(C::Nasc3, "12345678901");
         },
         {B5}},
        {"B5 six births have no document rule",
         '2',
         [](RegistroGerado& r) {
             parto("61")(r);
             // With six births the document rule does not apply at all, so the missing first
             // document passes.
             r.com(C::QtNascidos, "6").com(C::Nasc1, "");
         },
         {}},
        {"B5 not for reason 63",
         '2',
         [](RegistroGerado& r) {
             // Reason 63 exempts the missing document at 201208, while the next row gives B5 for
             // reason 61 in the same month.
             parto("63")(r);
             r.com(C::Nasc1, "");
         },
         {},
         "201208"},
        {"B5 for reason 61",
         '2',
         [](RegistroGerado& r) {
             parto("61")(r);
             r.com(C::Nasc1, "");
         },
         {B5},
         "201208"},
    });
}

// Diagnoses: the principal one is required for a hospitalisation but not for the ambulatory 0301
// base procedure nor for an 02 procedure. When given, it is always looked up. A trailing blank is
// tolerated and a leading blank makes the code unknown.
TEST_F(CriticaGrupos, C_Diagnosticos) {
    // A blank principal diagnosis on a hospitalisation gives C1 alone.
    confere({
        {"C1 required and blank", '2', campos({{C::DiagPrincipal, ""}}), {C1}},
        {"C1 required and unknown", '2', campos({{C::DiagPrincipal, "ZZZZ"}}), {C1}},
        {"C1 not required for 0301 procedures", '4', campos({{C::DiagPrincipal, ""}}), {}},
        {"C1 examined when given", '4', campos({{C::DiagPrincipal, "ZZZZ"}}), {C1}},
        {"C1 not required for 02 procedures",
         '4',
         campos({{C::Procedimento, "0201010070"}, {C::Sexo, "M"}, {C::DiagPrincipal, ""}}),
         {}},
        {"C1 code with a trailing blank found", '2', campos({{C::DiagPrincipal, "A90"}}), {}},
        {"C1 code after a blank not found", '2', campos({{C::DiagPrincipal, " A90"}}), {C1}},
        {"C2 male diagnosis for a woman", '2', campos({{C::DiagPrincipal, "N40"}}), {C2}},
        {"C2 female diagnosis for a man", '2', campos({{C::DiagPrincipal, "O800"}, {C::Sexo, "M"}}), {C2}},
        {"C4 secondary unknown", '2', campos({{C::DiagSecundario, "ZZZ"}}), {C4}},
        {"C4 secondary known", '2', campos({{C::DiagSecundario, "A90"}}), {}},
        {"C5 secondary of the other sex", '2', campos({{C::DiagSecundario, "C61"}}), {C5}},
        {"C principal and secondary",
         '2',
         campos({{C::DiagPrincipal, "N40"}, {C::DiagSecundario, "C61"}}),
         {C2, C5}},
    });
}

// Dates are DDMMYYYY and the clock is 15 April 2012. For example, discharge 20042012 is after
// today, outside March and after the record's month, so it gets D6, D7 and J4 together.
TEST_F(CriticaGrupos, D_Datas) {
    // A blank admission date gives D1 and nothing else.
    confere({
        {"D1 admission blank", '2', campos({{C::DataInternacao, ""}}), {D1}},
        {"D2 admission after the current month", '2', campos({{C::DataInternacao, "01052012"}}), {D2, D8}},
        {"D3 and D4 birth after the current month", '2', campos({{C::DataNascimento, "15052012"}}), {D3, D4}},
        {"D4 birth after admission", '2', campos({{C::DataNascimento, "02032012"}}), {D4}},
        {"D4 birth on admission day passes", '2', campos({{C::DataNascimento, "01032012"}}), {}},
        {"D5 discharge blank", '2', campos({{C::DataSaida, ""}}), {D5}},
        {"D5 discharge 30 February", '2', campos({{C::DataSaida, "30022012"}}), {D5}},
        {"D6 D7 J4 discharge after today", '2', campos({{C::DataSaida, "20042012"}}), {D6, D7, J4}},
        {"D7 discharge in another month",
         '2',
         campos({{C::DataInternacao, "01022012"}, {C::DataSaida, "05022012"}}),
         {D7}},
        {"D8 admission after discharge", '2', campos({{C::DataInternacao, "06032012"}}), {D8}},
        {"D9 ambulatory over two days",
         '4',
         campos({{C::DataInternacao, "05032012"}, {C::DataSaida, "06032012"}}),
         {D9}},
        {"D9 not for hospitalisation",
         '2',
         campos({{C::DataInternacao, "05032012"}, {C::DataSaida, "06032012"}}),
         {}},
        {"D9 skipped when the admission is invalid",
         '4',
         campos({{C::DataInternacao, "AB032012"}, {C::DataSaida, "06032012"}}),
         {D1, D8}},
        {"ambulatory blank discharge takes the admission date",
         '4',
         campos({{C::DataSaida, ""}, {C::TipoAlta, ""}}),
         {}},
    });
}

// Discharge reasons are valid per competência: reason 13 passes in 201008 but not in 201203, and
// reasons 19, 32 and 61 are refused before 201010. A reason that is not a number still lets the
// childbirth rule report E5.
TEST_F(CriticaGrupos, E_MotivoDaAlta) {
    // An unknown reason such as 99 gives E1 alone.
    confere({
        {"E1 unknown reason", '2', campos({{C::TipoAlta, "99"}}), {E1}},
        {"E1 blank reason of a hospitalisation", '2', campos({{C::TipoAlta, ""}}), {E1}},
        {"E1 reason retired before the competência", '2', campos({{C::TipoAlta, "13"}}), {E1}},
        {"E1 reason still valid in 201008", '2', campos({{C::TipoAlta, "13"}}), {E5}, "201008"},
        {"E1 not a number", '2', campos({{C::TipoAlta, "XX"}}), {E1}, "201208"},
        {"E1 and E5 not a number with childbirth", '2', parto("XX"), {E1, E5}, "201208"},
        {"E2 death without document", '2', campos({{C::TipoAlta, "41"}}), {E2}},
        {"E2 death with document", '2', campos({{C::TipoAlta, "41"}, {C::Obito, "12345678901"}}), {}},
        {"E2 death document after blanks is trimmed",
         '2',
         campos({{C::TipoAlta, "41"}, {C::Obito, "   45678901"}}),
         {}},
        {"E3 death document without death", '2', campos({{C::Obito, "12345678901"}}), {E3}},
        {"E3 zeros are no document", '2', campos({{C::Obito, "00000000000"}}), {}},
        {"E3 reason 42 may carry a document",
         '2',
         campos({{C::TipoAlta, "42"}, {C::Obito, "12345678901"}}),
         {}},
        {"E4 reason 19 with another procedure", '2', campos({{C::TipoAlta, "19"}}), {E4}, "201208"},
        {"E4 reason 19 with psychiatry",
         '2',
         campos({{C::TipoAlta, "19"}, {C::Procedimento, "0303170093"}}),
         {},
         "201208"},
        {"E5 childbirth with reason 11", '2', parto("11"), {E5}, "201208"},
        {"E5 childbirth with reason 64", '2', parto("64"), {}, "201208"},
        {"E5 reason 61 without childbirth", '2', campos({{C::TipoAlta, "61"}}), {E5}, "201208"},
        {"E6 reason 17 without childbirth", '2', campos({{C::TipoAlta, "17"}}), {E5}, "201008"},
        {"E6 reason 13 with childbirth", '2', parto("13"), {}, "201008"},
        {"E7 reason 19 before 201010", '2', campos({{C::TipoAlta, "19"}}), {E1}, "201008"},
        {"E7 reason 32 before 201010", '2', campos({{C::TipoAlta, "32"}}), {E1}, "201008"},
        {"E7 reason 61 before 201010", '2', parto("61"), {E1}, "201008"},
    });
}

// The source is trimmed of leading blanks, so " 2" passes, but it is then compared as written, so
// "01" is not source 1. A TISS guide is required only for source 1 after 201212, and consolidated
// records before 201207 may leave the source blank.
TEST_F(CriticaGrupos, F_G_FonteEGuiaTiss) {
    // Source 7 is unknown and gives F1 alone.
    confere({
        {"F1 unknown source", '2', campos({{C::FonteRemuneracao, "7"}}), {F1}},
        {"F1 blank source", '2', campos({{C::FonteRemuneracao, ""}}), {F1}},
        {"F1 letters", '4', campos({{C::FonteRemuneracao, "A"}}), {F1}},
        {"F1 source after a blank is trimmed", '2', campos({{C::FonteRemuneracao, " 2"}}), {}},
        {"F1 source 01 is not source 1", '2', campos({{C::FonteRemuneracao, "01"}}), {F1}},
        {"F2 PRONON member", '2', campos({{C::FonteRemuneracao, "10"}}), {}},
        {"F2 not a PRONON member", '2', campos({{C::FonteRemuneracao, "10"}}), {F2}, "201203", kCnesSemUti},
        {"F3 not a PRONAS/PCD member", '2', campos({{C::FonteRemuneracao, "11"}}), {F3}},
        {"G1 source 1 after 201212 without guide", '2', fonte1(), {G1}, "201301"},
        {"G1 source 1 after 201212 with guide", '2', fonte1({{C::Tiss, "  123"}}), {}, "201301"},
        {"G1 source 1 in 201212 without guide", '2', fonte1(), {}, "201212"},
        {"G1 other source without guide", '4', {}, {}, "201301"},
        {"consolidated before 201207 with blank source skips F and H",
         '5',
         campos({{C::FonteRemuneracao, ""}, {C::Operadora, "ABC"}}),
         {},
         "201206"},
        {"consolidated before 201207 with a source",
         '5',
         campos({{C::FonteRemuneracao, "7"}}),
         {F1},
         "201206"},
        {"consolidated from 201207 with blank source",
         '5',
         campos({{C::FonteRemuneracao, ""}}),
         {F1},
         "201208"},
    });
}

// Sources 6 and 9 need a CNPJ that passes its check; "191" passes, read as short of its leading
// zeros, and all zeros fail. For source 1, a known CNPJ makes up for a blank or unknown registry,
// while a consolidated record is judged by the registry alone.
TEST_F(CriticaGrupos, H_Operadora) {
    // Source 6 with no CNPJ gives H1 alone.
    confere({
        {"H1 source 6 without CNPJ", '2', campos({{C::FonteRemuneracao, "6"}}), {H1}},
        {"H1 source 9 wrong CNPJ",
         '2',
         campos({{C::FonteRemuneracao, "9"}, {C::CnpjOperadora, "11222333000182"}}),
         {H1}},
        {"H1 source 6 valid CNPJ of no operator",
         '2',
         campos({{C::FonteRemuneracao, "6"}, {C::CnpjOperadora, "11444777000161"}}),
         {}},
        {"H1 CNPJ short of its zeros",
         '2',
         campos({{C::FonteRemuneracao, "6"}, {C::CnpjOperadora, "191"}}),
         {}},
        {"H1 zeros", '2', campos({{C::FonteRemuneracao, "6"}, {C::CnpjOperadora, "00000000000000"}}), {H1}},
        {"H2 source 1 without registry nor CNPJ", '2', fonte1({{C::Operadora, ""}}), {H2}},
        {"H2 registry zeros and CNPJ wrong",
         '2',
         fonte1({{C::Operadora, "000000"}, {C::CnpjOperadora, "123"}}),
         {H2}},
        {"H3 valid CNPJ of no operator",
         '2',
         fonte1({{C::Operadora, ""}, {C::CnpjOperadora, "11444777000161"}}),
         {H3}},
        {"H3 known CNPJ without registry",
         '2',
         fonte1({{C::Operadora, ""}, {C::CnpjOperadora, kCnpjOperadora}}),
         {}},
        {"H4 unknown registry", '2', fonte1({{C::Operadora, "999999"}}), {H4}},
        {"H4 unknown registry and unknown CNPJ",
         '2',
         fonte1({{C::Operadora, "999999"}, {C::CnpjOperadora, "11444777000161"}}),
         {H4}},
        {"H4 unknown registry, known CNPJ",
         '2',
         fonte1({{C::Operadora, "999999"}, {C::CnpjOperadora, kCnpjOperadora}}),
         {}},
        {"H5 beneficiary blank", '2', fonte1({{C::Beneficiario, ""}}), {H5}},
        {"H5 beneficiary zeros", '2', fonte1({{C::Beneficiario, "000"}}), {H5}},
        {"H5 beneficiary digits after blanks are trimmed", '2', fonte1({{C::Beneficiario, "   123"}}), {}},
        {"H2 and H5", '4', fonte1({{C::Operadora, ""}, {C::Beneficiario, ""}}), {H2, H5}},
        {"H6 other sources ignore the operator",
         '2',
         campos({{C::Operadora, "999999"}, {C::CnpjOperadora, "1"}, {C::Beneficiario, ""}}),
         {}},
        {"consolidated source 1 without registry", '5', campos({{C::FonteRemuneracao, "1"}}), {H4}},
        {"consolidated source 1 unknown registry",
         '5',
         campos({{C::FonteRemuneracao, "1"}, {C::Operadora, "654321"}}),
         {H4}},
        {"consolidated source 1 known registry",
         '5',
         campos({{C::FonteRemuneracao, "1"}, {C::Operadora, kRegistroAns}}),
         {}},
    });
}

// ICU days: blank and "000" pass, and anything with letters, a blank after a digit, or zeros after
// blanks gives I2. The stay-length rules I5 and I6 need a valid discharge date.
TEST_F(CriticaGrupos, I_DiasDeUti) {
    // Admission is fixed on 1 March, so `sai` sets the stay's length. With "02032012" the stay is
    // 1→2 March: "002" still passes and "003" gives I6.
    const auto estadia = [](std::string uti, std::string sai) {
        return campos({{C::DiasUti, uti}, {C::DataInternacao, "01032012"}, {C::DataSaida, sai}});
    };
    // Every row but the I5 one takes its stay from `estadia`; the I5 row keeps the base discharge
    // date and moves the admission after it.
    confere({
        {"I1 blank", '2', estadia("", "02032012"), {}},
        {"I2 letters", '2', estadia("AB", "02032012"), {I2}},
        {"I2 digit between blanks", '2', estadia(" 2 ", "02032012"), {I2}},
        {"I2 zero after blanks", '2', estadia(" 00", "02032012"), {I2}},
        {"I3 zero", '2', estadia("000", "02032012"), {}},
        {"I6 two days in a stay of one day", '2', estadia("002", "02032012"), {}},
        {"I6 three days in a stay of one day", '2', estadia("003", "02032012"), {I6}},
        {"I6 blanks before the days", '2', estadia("  3", "02032012"), {I6}},
        {"I4 establishment without ICU beds",
         '2',
         estadia("001", "02032012"),
         {I4 + kCnesSemUti},
         "201203",
         kCnesSemUti},
        {"I5 admission after discharge",
         '2',
         campos({{C::DiasUti, "001"}, {C::DataInternacao, "06032012"}}),
         {D8, I5}},
        {"I5 and I6 skipped without a valid discharge", '2', estadia("009", ""), {D5}},
    });
}

// Competência as MMYYYY and quantity. A blank quantity counts as zero. A quantity above 1 is
// refused only for a hospitalisation procedure, and ambulatory records may carry more.
TEST_F(CriticaGrupos, J_K_Competencia_E_Quantidade) {
    // A blank competência gives J1 alone.
    confere({
        {"J1 blank", '2', campos({{C::Competencia, ""}}), {J1}},
        {"J1 month 13", '5', campos({{C::Competencia, "132012"}}), {J1}},
        {"J1 letters", '4', campos({{C::Competencia, "03201A"}}), {J1}},
        {"J2 another month", '2', campos({{C::Competencia, "022012"}}), {J2}},
        {"J2 another month, consolidated", '5', campos({{C::Competencia, "042012"}}), {J2}},
        {"J4 discharge after the record's month", '2', campos({{C::DataSaida, "05042012"}}), {D7, J4}},
        {"K1 blank quantity counts as zero", '4', campos({{C::Quantidade, ""}}), {K2}},
        {"K2 zero", '5', campos({{C::Quantidade, "000000"}}), {K2}},
        {"K2 not a number", '2', campos({{C::Quantidade, "ABC"}}), {K2}},
        {"K2 negative", '4', campos({{C::Quantidade, "-1"}}), {K2}},
        {"K3 two of a procedure of hospitalisation", '2', campos({{C::Quantidade, "000002"}}), {K3}},
        {"K3 not for ambulatory", '4', campos({{C::Quantidade, "000002"}}), {}},
        {"G1 J1 K2 competência and quantity not numbers",
         '2',
         fonte1({{C::Competencia, "AB2013"}, {C::Quantidade, "X"}}),
         {J1, K2},
         "201301"},
    });
}

// J3 only shows when the record's competência is after today's month, which the usual clock never
// allows, because it is always set after the competência.
TEST_F(CriticaGrupos, J3_CompetenciaAlemDoMesAtual) {
    // `relogioApos` uses this date instead of the month after the competência. The member lives in
    // the fixture object, so it does not carry into other tests.
    hojeFixo_ = DataHora{2012, 4, 15, 10, 0, 0, 0};
    // Today is 15 April 2012: 201205 is after it and gets J3, while 201204 is the current month
    // and passes.
    confere({
        {"J3 consolidated of a later month", '5', {}, {J3}, "201205"},
        {"J3 hospitalisation of a later month", '2', {}, {D2, D6, J3}, "201205"},
        {"J3 current month passes", '5', {}, {}, "201204"},
    });
}

// Modality must be 01 or 02 and match the record kind: 01 fits ambulatory and 02 fits
// hospitalisation. The procedure must also suit the modality and the record kind, and non-SUS
// procedures skip these table rules.
TEST_F(CriticaGrupos, L_M_ModalidadeETipoDoProcedimento) {
    // Modality 03 gives L1 alone.
    confere({
        {"L1 modality 03", '2', campos({{C::Modalidade, "03"}}), {L1}},
        {"L1 blank", '4', campos({{C::Modalidade, ""}}), {L1}},
        {"L2 modality 01 for a hospitalisation", '2', campos({{C::Modalidade, "01"}}), {L2, L4}},
        {"L3 modality 02 for an ambulatory record", '4', campos({{C::Modalidade, "02"}}), {L3, L5}},
        {"L4 and M3 hospital procedure in ambulatory",
         '4',
         campos({{C::Procedimento, "0303140151"}, {C::DiagPrincipal, "J189"}}),
         {L4, M3}},
        {"M1 procedure not consolidated", '5', campos({{C::Procedimento, "0211020036"}}), {M1}},
        {"M2 ambulatory procedure as hospitalisation",
         '2',
         campos({{C::Procedimento, "0301010072"}}),
         {L5, M2}},
        {"M3 passes on record kind 06", '4', campos({{C::Procedimento, "0211020036"}}), {}},
        {"M3 psychiatry in ambulatory", '4', campos({{C::Procedimento, "0303170093"}}), {L4, M3}},
        {"M skipped for non-SUS procedures",
         '5',
         campos({{C::Procedimento, "0301000001"}, {C::DescricaoProcedimento, "PARTICULAR"}}),
         {}},
    });
}

// However a batch's lines end, its records are read and checked; a file whose first line runs past
// the header layout (line ends the reader does not know make the whole file one line) is refused
// as a whole, never taken for a batch without records.
TEST_F(CriticaGrupos, FinsDeLinhaECabecalhoForaDoLayout) {
    // A single competência for every file here, so the clock is 15 April 2012 throughout.
    const std::string cmpt = "201203";
    // `lido` says whether the file is still read as a batch. With form feeds the whole file
    // becomes one line longer than the header layout.
    struct FimDeLinha {
        const char* nome;
        std::string fim;
        bool lido;
    } casos[] = {
        {"CR LF", "\r\n", true},     {"LF alone", "\n", true},
        {"CR alone", "\r", true},    {"CR alone without a last line end", "\r", true},
        {"form feeds", "\f", false},
    };
    // Every case writes a fresh batch with the same file name into this test's directory,
    // replacing the one before.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        GeradorRemessa g(kCnesGerador, cmpt);
        // Three records are written, one of them the ambulatory record with no name, so A1 is the
        // only expected message. The consolidated record gets kTamanhoRegistro - 1 as its second
        // argument and still gets no message.
        g.fimDeLinha(c.fim)
            .registro(InternacaoValida(cmpt))
            .registro(AmbulatorialValido(cmpt).com(C::NomePaciente, ""))
            .registro(ConsolidadoValido(cmpt), kTamanhoRegistro - 1);
        // Only the row whose name says "without" takes this path. It drops the content's last
        // character, the single CR that ends the last line, so the final record has no line end at
        // all.
        if (std::string(c.nome).find("without") != std::string::npos) {
            const std::string tudo = g.conteudo();
            escreveArquivo(dir_.path() / g.nomeArquivo(), tudo.substr(0, tudo.size() - 1));
        } else {
            g.escreve(dir_.path());
        }
        // Set before the check runs; the file itself was written without needing the clock.
        relogioApos(cmpt);
        CriticaRemessa critica(db(), cache(), driver_);
        // Called directly instead of through `roda`, because `roda` would write the batch again
        // and undo the cut file.
        const auto r = critica.critica(dir_.path() / g.nomeArquivo(), parametros(g, cmpt));
        EXPECT_TRUE(r.erro);
        ASSERT_TRUE(r.gravouErros());
        const auto erros = linhas(r.arquivoErros);
        // For a file read as a batch, `erro` is set by the nameless record alone. For a refused
        // file, `erro` comes from the refusal, and no record is counted.
        if (c.lido) {
            EXPECT_FALSE(r.cabecalhoRecusado);
            EXPECT_EQ(r.registros, 3);
            // Five lines read against three records, so lines that are not records are counted as
            // well.
            EXPECT_EQ(r.linhasLidas, 5);
            // Only the record without a name has a message, under its own line number.
            ASSERT_EQ(erros.size(), 2u);
            // The nameless record is the batch's second record but its third line, after the
            // header, so its heading and its message both carry line number 3.
            EXPECT_EQ(erros[0].substr(0, 10), NumeroLinha(3));
            EXPECT_EQ(erros[1], NumeroLinha(3) + A1);
        } else {
            EXPECT_TRUE(r.cabecalhoRecusado);
            EXPECT_EQ(r.registros, 0);
            // A refused file gets a single line with ten blanks in place of a line number,
            // followed by the text.
            EXPECT_EQ(erros, std::vector<std::string>{"          Arquivo incorreto "});
        }
    }

    // A header longer than its layout, records after it in good order.
    GeradorRemessa g(kCnesGerador, cmpt);
    // One blank added after a header that is otherwise valid is enough to make it run past the
    // layout.
    g.cabecalho(LinhaCabecalho(kCnesGerador, "1.0.4.0", MarcadorOrigem(cmpt)) + " ")
        .registro(InternacaoValida(cmpt));
    const auto r = roda(g, cmpt);
    EXPECT_TRUE(r.erro);
    EXPECT_TRUE(r.cabecalhoRecusado);
    // The refusal is for the header's layout, not for its CNES.
    EXPECT_FALSE(r.cnesRecusado);
    // The valid hospitalisation after the refused header is never counted.
    EXPECT_EQ(r.registros, 0);
    ASSERT_TRUE(r.gravouErros());
    EXPECT_EQ(linhas(r.arquivoErros), std::vector<std::string>{"          Arquivo incorreto "});
}

}  // namespace
}  // namespace velt::test
