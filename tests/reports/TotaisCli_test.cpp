// The totals, attendance and source-of-payment reports through the command line: rows on standard
// output, refusals on standard error, the PDFs read back with pdftotext and the workbooks with an
// independent reader (openpyxl).
#include <gtest/gtest.h>

#include "reports/MovimentoFixture.h"
#include "reports/PdfTexto.h"
#include "support/Processo.h"

namespace velt::test {
namespace {

namespace fs = std::filesystem;

// Every filled cell of the workbook's sheets as "A1=value|number format|bold|fill|font size".
const char* const kLePlanilha = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    print("SHEET " + ws.title)
    for row in ws.iter_rows():
        for c in row:
            if c.value is None: continue
            fill = c.fill.fgColor.rgb if c.fill and c.fill.fill_type == "solid" else "-"
            print("%s=%r|%s|%s|%s|%s|%s" % (c.coordinate, c.value, c.number_format, c.font.b, fill,
                                            c.font.name, c.font.sz))
)";

// Runs the report subcommands of the command-line program against a database filled by the
// movement import, and checks each run's exit status, its tab-separated rows on standard output
// and its message on standard error. The PDFs those runs write are turned into compacted text
// lines and searched for titles, headers and rows. The workbooks are dumped cell by cell by a
// Python script using openpyxl and compared with the expected values and styles. lePlanilha and
// textoPdf only turn files into text; the single test fixes the order: import, write the ini,
// detach the database, run the table of cases, then read back the files those cases left in the
// working folder.
std::string lePlanilha(const fs::path& xlsx) {
    // Starts python3 with the script given through -c, the workbook path as its argv[1] and the
    // workbook's folder as the working directory.
    const SaidaProcesso s =
        executa({"/usr/bin/python3", "-c", kLePlanilha, xlsx.string()}, xlsx.parent_path());
    // A failing script is recorded as a test failure, but its output is still returned, so the
    // later searches fail with the dump attached.
    EXPECT_EQ(s.status, 0) << s.err;
    return s.out;
}

// Keeps each page's lines compacted and drops the blank ones, one per text line, so an expected
// string with "\n" inside, such as "INTERNACAO 4\nTotal 7", checks two consecutive lines.
std::string textoPdf(const fs::path& pdf) {
    std::string t;
    for (const auto& p : paginasPdf(pdf))
        for (const auto& l : linhasDe(p))
            if (!compacta(l).empty()) t += compacta(l) + "\n";
    return t;
}

// Uses the movement fixture unchanged; importaMovimento, banco_, trab_ and db() all come from it.
class TotaisCli : public MovimentoTeste {};

TEST_F(TotaisCli, LinhasMensagensPdfEPlanilha) {
    importaMovimento();
    // The command-line runs below start in this working folder, where the ini is written; the
    // test's own handle to the database is detached before them.
    banco_.escreveVeltIni(trab_.path());
    db().detach();
    // Short names for the three establishments keep the expected rows readable.
    const std::string h = kCnesGerador, s = kCnesSemUti, o = outro_;
    const std::string cabTotais = "CNES\tCompetência\tModalidade\tQuantidade\tTotal Registros\n";
    const std::string cabAtend =
        "CNES\tCMPT\tAtendimento Ambulatórial\tInternação\tAtendimento Consolidado\tTotal de Atendimentos\n";
    // status and out are compared exactly; err is a fragment that must appear in standard error,
    // and an empty fragment always matches because find("") returns 0.
    struct Caso {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    };
    // Total Registros is the CNES's sum over the competência, e.g. 1 + 2 + 4 = 7 for the first
    // establishment; this case also writes the PDF and workbook read back further down.
    const Caso casos[] = {
        {{"relatorio", "totais", "--competencia", "03/2012", "--pdf", "totais.pdf", "--planilha",
          "totais.xlsx"},
         0,
         cabTotais + h + "\t201203\tAMB.  IND.\t1\t7\n" + h + "\t201203\tAMB. CONS.\t2\t7\n" + h +
             "\t201203\tINTERNACAO\t4\t7\n" + s + "\t201203\tAMB. CONS.\t1\t1\n" + o +
             "\t201203\tAMB. CONS.\t1\t1\n",
         ""},
        // Both options: the search by CNES and competência.
        {{"relatorio", "totais", "--cnes", h, "--competencia", "02/2012"},
         0,
         cabTotais + h + "\t201202\tINTERNACAO\t1\t1\n",
         ""},
        {{"relatorio", "totais", "--cnes", o},
         0,
         cabTotais + o + "\t201202\tAMB.  IND.\t1\t2\n" + o + "\t201203\tAMB. CONS.\t1\t2\n",
         ""},
        {{"relatorio", "totais", "--competencia", "01/2012", "--pdf", "nada.pdf"},
         1,
         cabTotais,
         "Não existem resultados para impressão."},
        {{"relatorio", "atendimentos", "--competencia", "03/2012", "--pdf", "atend.pdf", "--planilha",
          "atend.xlsx"},
         0,
         cabAtend + h + "\t201203\t1\t5\t15\t21\n" + s + "\t201203\t0\t0\t7\t7\n" + o +
             "\t201203\t0\t0\t3\t3\n",
         ""},
        {{"relatorio", "atendimentos", "--cnes", h, "--competencia", "03/2012"},
         0,
         cabAtend + h + "\t201203\t1\t4\t15\t20\n",
         ""},
        {{"relatorio", "atendimentos", "--cnes", kCnesSoLocal}, 1, "", "NENHUM REGISTRO ENCONTRADO!"},
        {{"relatorio", "fonte-movimento", "--competencia", "03/2012"},
         0,
         "CNES\t1\t2\t3\t4\t5\t6\t8\t9\tTOTAL\n" + h + "\t0\t13\t6\t0\t0\t0\t0\t0\t19\n" + s +
             "\t0\t7\t0\t0\t0\t0\t0\t0\t7\n" + o + "\t0\t0\t0\t0\t0\t0\t0\t0\t0\n",
         ""},
        {{"relatorio", "fonte-movimento", "--competencia", "12/2999"}, 1, "", "Competência Inválida"},
        {{"relatorio", "fonte-movimento", "--competencia", "01/2012"},
         1,
         "",
         "Não existe movimento para esta competência"},
        {{"relatorio", "fonte-quantidade", "--cnes", h, "--mes", "3", "--ano", "2012", "--pdf", "quant.pdf"},
         0,
         "CNES\tCompetência\tQuantidade\tTipo de Fonte\n" + h + "\t201203\t13\tParticular - Pessoa Física\n" +
             h + "\t201203\t6\tGratuito\n" + h + "\t201203\t2\tOUTRA\n",
         ""},
        {{"relatorio", "fonte-quantidade", "--cnes", "2000017"},
         1,
         "",
         "CNES inválido, favor corrigir para realizar a consulta"},
    };
    // Every run uses the same working folder, so the files named in the cases pile up there for
    // the checks after the loop.
    for (const Caso& c : casos) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const SaidaProcesso r = executaCli(c.args, trab_.path());
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        // With an empty expected fragment this check can never fail, so only refusals assert on
        // standard error.
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // The refused run (no result for 01/2012) must not leave the PDF it was asked for.
    EXPECT_FALSE(fs::exists(trab_ / "nada.pdf"));

    // Source and discharge: every source gets a row; nothing typed reads "Todos"/"Todas".
    const SaidaProcesso alta = executaCli({"relatorio", "fonte-alta", "--pdf", "alta.pdf"}, trab_.path());
    ASSERT_EQ(alta.status, 0) << alta.err;
    const auto linhasAlta = linhasDe(alta.out);
    // The header plus at least nine source rows must exist before the first four are indexed.
    ASSERT_GE(linhasAlta.size(), 10u);
    EXPECT_EQ(linhasAlta[0], "FONTE PAGADORA\tALTA\tOBITO\tPARTO\tOUTRAS\tNÃO SE APLICA\tTOTAL");
    // A source with nothing counted is still listed, with zeros.
    EXPECT_EQ(linhasAlta[1], "Convênio - Plano Privado\t0\t0\t0\t0\t0\t0");
    // The total is the sum of the five columns: 2 + 0 + 1 + 0 + 19 = 22.
    EXPECT_EQ(linhasAlta[2], "Particular - Pessoa Física\t2\t0\t1\t0\t19\t22");
    EXPECT_EQ(linhasAlta[3], "Gratuito\t0\t1\t0\t0\t5\t6");

    const std::string tAlta = textoPdf(trab_ / "alta.pdf");
    for (const char* t : {"Total de Atendimentos Por Fonte de Remuneração x Alta", "CNES : Todos",
                          "Competência : Todas", "FONTE PAGADORA ALTA OBITO PARTO OUTRAS NÃO SE APLICA TOTAL",
                          "Particular - Pessoa Física 2 0 1 0 19 22", "Página 1"})
        EXPECT_NE(tAlta.find(t), std::string::npos) << t << "\n" << tAlta;

    const std::string tTotais = textoPdf(trab_ / "totais.pdf");
    // The "Total" line follows straight after the last row of a CNES group, carrying that group's
    // sum.
    for (const char* t : {"Total de Registros", "Competência CNES Tipo de Atendimento Quantidade",
                          "201203 2000016 AMB. IND. 1", "201203 2000016 INTERNACAO 4\nTotal 7",
                          "201203 2000024 AMB. CONS. 1\nTotal 1"})
        EXPECT_NE(tTotais.find(t), std::string::npos) << t << "\n" << tTotais;

    const std::string tAtend = textoPdf(trab_ / "atend.pdf");
    for (const char* t :
         {"Total de Atendimentos", "Competência CNES At. Ambulatórial Internação At. Consolidado Total",
          "201203 2000016 1 5 15 21", "201203 2000024 0 0 7 7"})
        EXPECT_NE(tAtend.find(t), std::string::npos) << t << "\n" << tAtend;

    const std::string tQuant = textoPdf(trab_ / "quant.pdf");
    // The quantity PDF carries the manager heading, the CNES filter, its rows and total (13 + 6 +
    // 2 = 21), signature and date blanks, and a version line.
    for (const char* t :
         {"Quantidade de Atendimentos por Fonte de Remuneração", "VELT - Veltaria -",
          "Gestor: SECRETARIA MUNICIPAL DE SAUDE DE SAO PAULO - UF: 35 - Cod Município: 355030",
          "CNES: 2000016", "201203 Particular - Pessoa Física 13", "Total de Atendimentos 21",
          "Assinatura:_________________________________", "Data: ___/___/______", "1.0.5.0"})
        EXPECT_NE(tQuant.find(t), std::string::npos) << t << "\n" << tQuant;

    // Workbooks: the sheet, the styled headers, one row per result row with the CNES shown with
    // seven digits in bold, then the number of rows and the generation line.
    const std::string pTotais = lePlanilha(trab_ / "totais.xlsx");
    // Style suffix shared by every header cell: General format, bold, solid fill, Verdana 11.
    const std::string cab = "|General|True|FF9CCFFF|Verdana|11.0\n";
    // The CNES is stored as a number shown with the 0000000 format and in bold; the other data
    // cells are plain Calibri 11.
    const std::string esperadoTotais =
        "SHEET Relatórios dos Pacientes\n"
        "A1='CNES'" +
        cab + "B1='COMPETÊNCIA'" + cab + "C1='MODALIDADE'" + cab + "D1='QUANTIDADE'" + cab +
        "A2=2000016|0000000|True|-|Calibri|11.0\nB2=201203|General|False|-|Calibri|11.0\n"
        "C2='AMB.  IND.'|General|False|-|Calibri|11.0\nD2=1|General|False|-|Calibri|11.0\n";
    // Only the start of the dump is compared exactly: sheet name, the four headers and the first
    // data row.
    EXPECT_EQ(pTotais.substr(0, esperadoTotais.size()), esperadoTotais) << pTotais;
    // Five result rows fill rows 2 to 6, so the last establishment lands on row 6.
    EXPECT_NE(pTotais.find("A6=" + o + "|0000000|True"), std::string::npos) << pTotais;
    EXPECT_NE(pTotais.find("A7='Total de Registros: '|General|True"), std::string::npos) << pTotais;
    // B7 holds the number of result rows, not a sum of quantities.
    EXPECT_NE(pTotais.find("B7=5|General|True"), std::string::npos) << pTotais;
    EXPECT_NE(pTotais.find("A8='Gerado em - "), std::string::npos) << pTotais;
    // Nothing may follow the generation line.
    EXPECT_EQ(pTotais.find("A9="), std::string::npos) << pTotais;

    // Three result rows: data on rows 2-4, the total on row 5, the generation line on row 6.
    const std::string pAtend = lePlanilha(trab_ / "atend.xlsx");
    for (const char* t :
         {"A1='CNES'|General|True|FF9CCFFF|Verdana|11.0", "F1='TOTAL DE ATENDIMENTOS'|General|True|FF9CCFFF",
          "E1='ATENDIMENTO CONSOLIDADO'", "D1='INTERNAÇÃO'", "C1='ATENDIMENTO AMBULATORIAL'", "F2=21|",
          "A5='Total de Registros: '|General|True", "B5=3|General|True", "A6='Gerado em - "})
        EXPECT_NE(pAtend.find(t), std::string::npos) << t << "\n" << pAtend;
    // With three result rows the last establishment is on row 4.
    EXPECT_NE(pAtend.find("A4=" + o + "|0000000|True"), std::string::npos) << pAtend;
    EXPECT_EQ(pAtend.find("A7="), std::string::npos) << pAtend;
    // No temporary file is left beside the workbooks.
    int arquivos = 0;
    for (const auto& e : fs::directory_iterator(trab_.path()))
        if (e.path().extension() == ".xlsx") ++arquivos;
    // Exactly the two workbooks asked for: totais.xlsx and atend.xlsx.
    EXPECT_EQ(arquivos, 2);
}

}  // namespace
}  // namespace velt::test
