// Procedure table reload against the real MERIDAL export of 202012 plus a generated non-SUS file.
// Expected contents are worked out here from the files and the reload's rules, independently of
// the engine.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "data/Blocos.h"
#include "data/Database.h"
#include "fixtures/GeradorReferencia.h"
#include "reference/ImportaProcedimento.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

namespace velt {
namespace {

namespace fs = std::filesystem;
using test::linhaNaoSus;
using test::linhaProcedimento;
using test::linhasCrLf;

// Lines of a file up to (not including) its first empty line.
std::vector<std::string> linhasAteVazia(const fs::path& arquivo) {
    // Opened in binary mode so the '\r' of each CRLF line reaches this loop and is cut here. A
    // line holding only '\r' therefore counts as empty and ends the read, just as a blank line
    // ends a step of the reload.
    std::ifstream in(arquivo, std::ios::binary);
    std::vector<std::string> r;
    std::string l;
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (l.empty()) break;
        r.push_back(l);
    }
    return r;
}

// Cuts trailing spaces only and leaves inner ones; for example "03010  " becomes "03010" and
// "0301010072" stays as it is.
std::string semBrancosFinais(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// True when the code, or a whole line (which starts with the code), begins with one of the
// two-character groups or one of the four-character subgroups. For example "0301010072" passes by
// "03". "0102999990" fails both sets, since neither "01" nor "0102" is listed, and so do
// "0699999990" and "0801999990".
bool noGrupo(const std::string& codigo) {
    static const std::set<std::string> grupos2{"02", "03", "04", "05"}, grupos4{"0101", "0701"};
    return grupos2.count(codigo.substr(0, 2)) || grupos4.count(codigo.substr(0, 4));
}

// Expected table contents, worked out from the files. The pair sets drop repeats, matching one row
// per pair in the modality and record tables. procedimentos counts rows and can exceed
// codigosProcedimento.size(), because every non-SUS line is a row, repeats included.
struct Esperado {
    std::map<std::string, std::string> cidPorProcedimento;  // first CID of each procedure
    std::set<std::pair<std::string, std::string>> modalidades, registros;
    long long procedimentos = 0;
    std::set<std::string> codigosProcedimento;
};

// Follows the reload's order. CIDs are taken unfiltered and modalities and records are filtered.
// Non-SUS lines come before SUS lines, so a code already taken from the non-SUS file makes its SUS
// line count for nothing.
Esperado calculaEsperado(const fs::path& pasta) {
    Esperado e;
    for (const auto& l : linhasAteVazia(pasta / "rl_procedimento_cid.txt"))
        e.cidPorProcedimento.emplace(semBrancosFinais(l.substr(0, 10)), l.substr(10, 4));
    for (const auto& l : linhasAteVazia(pasta / "rl_procedimento_modalidade.txt"))
        if (noGrupo(l)) e.modalidades.emplace(l.substr(0, 10), l.substr(10, 2));
    std::set<std::string> comRegistro;
    for (const auto& l : linhasAteVazia(pasta / "rl_procedimento_registro.txt")) {
        // The record kind sits at positions 10-11, right after the 10-character code.
        auto reg = l.substr(10, 2);
        // Only kinds 01, 02, 03 and 06 are accepted; for example 040101001504 is dropped for kind
        // 04. comRegistro keeps the codes that got an accepted kind, since only those may enter
        // the procedure table below.
        if (noGrupo(l) && (reg == "01" || reg == "02" || reg == "03" || reg == "06")) {
            e.registros.emplace(l.substr(0, 10), reg);
            comRegistro.insert(l.substr(0, 10));
        }
    }
    // Non-SUS lines are filtered only by group, and each one inserts its code so the SUS pass
    // below skips that code.
    for (const auto& l : linhasAteVazia(pasta / "tb_procedimento_nsus.txt"))
        if (noGrupo(l)) {
            ++e.procedimentos;  // every line, repeated codes too
            e.codigosProcedimento.insert(l.substr(0, 10));
        }
    // A SUS line counts only if it is in a group, has an accepted record kind and its code was not
    // seen yet. In the small folder, 0301010072 (kind 01) and 0201010010 (kind 02) count, while
    // 0401010015 (kind 04 only) does not. With the non-SUS 0501010010 the total is 3.
    for (const auto& l : linhasAteVazia(pasta / "tb_procedimento.txt")) {
        auto cod = l.substr(0, 10);
        if (noGrupo(l) && comRegistro.count(cod) && e.codigosProcedimento.insert(cod).second)
            ++e.procedimentos;
    }
    return e;
}

// The memo the reload writes: one line per step in step order, each followed by a blank line, then
// the closing line. The argument replaces the modality step's outcome, for example "ERRO!" when
// that step is refused.
std::vector<std::string> memoEsperado(const std::string& modalidade = "OK!") {
    return {"Importando Cid......OK!",
            "",
            "Importando Modalidade......" + modalidade,
            "",
            "Importando Registro......OK!",
            "",
            "Importando Procedimento Não SUS......OK!",
            "",
            "Importando Procedimento......OK!",
            "",
            "FIM DA IMPORTAÇÃO!"};
}

// One reload of the full real set, shared by the checks of its result.
class ProcedimentoReal : public ::testing::Test {
protected:
    // Runs once for the whole suite, so every test here reads the same database and must not
    // change it. The two rows inserted first check that the reload clears what was there.
    // 0301010072 also appears in the files, and a surviving 0999999999 would push TB_RL_CID past
    // the count worked out from the file.
    static void SetUpTestSuite() {
        pasta_ = new test::TempDir;
        test::preparaPastaProcedimentos(pasta_->path());
        banco_ = new test::TestDatabase;
        // Rows of an earlier load must not survive.
        banco_->db().execute("insert into tb_procedimento values ('0301010072','ANTIGO','M','0001','0002')");
        banco_->db().execute("insert into tb_rl_cid values ('0999999999','Z999')");
        // driver_ is static, so the messages it collects during setup stay readable by the tests,
        // and the count test expects none.
        ImportaProcedimento imp(banco_->db(), driver_);
        resultado_ = imp.executa(pasta_->path());
    }
    // The database is deleted before the folder its files were loaded from.
    static void TearDownTestSuite() {
        delete banco_;
        delete pasta_;
    }
    // These are pointers because the objects are created in SetUpTestSuite and must live across
    // all of the suite's tests.
    static inline test::TempDir* pasta_ = nullptr;
    static inline test::TestDatabase* banco_ = nullptr;
    static inline test::ScriptedDriver driver_;
    static inline ResultadoImportaProcedimento resultado_;
};

// Each table's count must equal what calculaEsperado derives, so any rule on which the reload and
// the helpers above differ shows up here. The printed line shows the sizes reached with the real
// files.
TEST_F(ProcedimentoReal, TabelasTemAsLinhasQueOsArquivosEAsRegrasDao) {
    auto e = calculaEsperado(pasta_->path());
    ASSERT_EQ(resultado_.situacao, ResultadoImportaProcedimento::Situacao::Concluida);
    EXPECT_TRUE(driver_.mensagens.empty());
    // cidPorProcedimento has one entry per procedure, so this also asserts that each procedure has
    // a single CID row.
    EXPECT_EQ(banco_->conta("TB_RL_CID"), (long long)e.cidPorProcedimento.size());
    EXPECT_EQ(banco_->conta("TB_MODALIDADE"), (long long)e.modalidades.size());
    EXPECT_EQ(banco_->conta("TB_REGISTRO"), (long long)e.registros.size());
    EXPECT_EQ(banco_->conta("TB_PROCEDIMENTO"), e.procedimentos);
    EXPECT_EQ(resultado_.memo, memoEsperado());
    std::cout << "[ contagens ] TB_RL_CID=" << banco_->conta("TB_RL_CID")
              << " TB_MODALIDADE=" << banco_->conta("TB_MODALIDADE")
              << " TB_REGISTRO=" << banco_->conta("TB_REGISTRO")
              << " TB_PROCEDIMENTO=" << banco_->conta("TB_PROCEDIMENTO") << std::endl;
}

TEST_F(ProcedimentoReal, CadaProcedimentoGuardaOPrimeiroCidDoArquivo) {
    auto e = calculaEsperado(pasta_->path());
    // The real file lists many CIDs for most procedures; make sure the case is there.
    std::map<std::string, int> linhasPorProc;
    for (const auto& l : linhasAteVazia(pasta_->path() / "rl_procedimento_cid.txt"))
        ++linhasPorProc[l.substr(0, 10)];
    // Counts the procedures with three or more CID lines. Requiring over 100 of them means the
    // first-CID rule is exercised widely, not on a single pair of lines.
    int comTresOuMais = 0;
    for (const auto& [p, n] : linhasPorProc) comTresOuMais += n >= 3;
    ASSERT_GT(comTresOuMais, 100);

    auto st = banco_->db().prepare("select co_procedimento, co_cid from tb_rl_cid");
    auto c = st.open();
    std::map<std::string, std::string> guardado;
    while (c.next()) EXPECT_TRUE(guardado.emplace(c.text("co_procedimento"), c.text("co_cid")).second);
    EXPECT_EQ(guardado, e.cidPorProcedimento);
}

TEST_F(ProcedimentoReal, CodigosForaDosGruposFicamForaMasContamNoCid) {
    // This SQL condition mirrors noGrupo, so any stored code outside the groups shows up in the
    // counts.
    const char* foraDoGrupo =
        "substring(co_procedimento from 1 for 2) not in ('02','03','04','05') and "
        "substring(co_procedimento from 1 for 4) not in ('0101','0701')";
    for (const char* t : {"TB_MODALIDADE", "TB_REGISTRO", "TB_PROCEDIMENTO"})
        EXPECT_EQ(banco_->conta(t, foraDoGrupo), 0) << t;
    EXPECT_GT(banco_->conta("TB_RL_CID", foraDoGrupo), 0);  // the CID step has no filter
    // Record kinds other than 01, 02, 03 and 06 must not be stored either.
    EXPECT_EQ(banco_->conta("TB_REGISTRO", "co_registro not in ('01','02','03','06')"), 0);
    // Each of these codes fails noGrupo, by the prefixes 01/0102, 06/0699 and 08/0801, so none of
    // them may be stored.
    EXPECT_EQ(banco_->conta("TB_PROCEDIMENTO", "co_procedimento in ('0102999990','0699999990','0801999990')"),
              0);
    // Procedures without an accepted record kind are not stored.
    EXPECT_EQ(banco_->conta("TB_PROCEDIMENTO p",
                            "p.co_sexo <> 'I' and not exists (select 1 from tb_registro r where "
                            "r.co_procedimento = p.co_procedimento)"),
              0);
}

TEST_F(ProcedimentoReal, CodigoNosDoisArquivosFicaComOsValoresNaoSus) {
    for (const auto& [cod, dscr] : std::vector<std::pair<std::string, std::string>>{
             {"0301010072", "CONSULTA MEDICA EM ATENCAO ESPECIALIZADA (NAO SUS)"},
             {"0401010015", "CURATIVO NAO SUS"}}) {
        EXPECT_EQ(banco_->conta("TB_PROCEDIMENTO", "co_procedimento = '" + cod + "'"), 1) << cod;
        EXPECT_EQ(
            banco_->valor("select ds_procedimento || '|' || co_sexo || '|' || nu_id_min || '|' || nu_id_max "
                          "from tb_procedimento where co_procedimento = '" +
                          cod + "'"),
            dscr + "|I|0000|1331");
    }
    EXPECT_EQ(banco_->conta("TB_PROCEDIMENTO", "co_procedimento = '0399999999'"),
              2);  // repeated line, two rows
    // The 74-character description is read back whole, with no padding and no cut.
    EXPECT_EQ(
        banco_->valor("select ds_procedimento from tb_procedimento where co_procedimento = '0499999998'"),
        std::string(74, 'X'));
    EXPECT_EQ(
        banco_->valor("select ds_procedimento from tb_procedimento where co_procedimento = '0299999991'"),
        "EXAME PARTICULAR");
}

TEST_F(ProcedimentoReal, ProcedimentoSusGuardaDescricaoDe250SexoEIdadesDoArquivo) {
    // The first line of the real file that the reload keeps, read here by position.
    auto e = calculaEsperado(pasta_->path());
    // The codes that have an accepted record kind, taken from the expected pairs.
    std::set<std::string> comRegistro;
    for (const auto& [p, r] : e.registros) comRegistro.insert(p);
    std::string linha;
    // The two codes skipped here are the ones taken from the non-SUS file, whose stored values do
    // not come from this line.
    for (const auto& l : linhasAteVazia(pasta_->path() / "tb_procedimento.txt"))
        if (noGrupo(l) && comRegistro.count(l.substr(0, 10)) && l.substr(0, 10) != "0301010072" &&
            l.substr(0, 10) != "0401010015") {
            linha = l;
            break;
        }
    ASSERT_FALSE(linha.empty());
    auto cod = linha.substr(0, 10);
    auto st = banco_->db().prepare("select * from tb_procedimento where co_procedimento = :p");
    st.bind("p", cod);
    auto c = st.open();
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.text("ds_procedimento").size(), 250u);            // trailing blanks kept
    EXPECT_EQ(c.text("ds_procedimento"), linha.substr(10, 250));  // the real descriptions are upper case
    // Fixed positions in a SUS line: description 10-259, sex at 261, minimum age 274-277, maximum
    // age 278-281.
    EXPECT_EQ(c.text("co_sexo"), linha.substr(261, 1));
    EXPECT_EQ(c.text("nu_id_min"), linha.substr(274, 4));
    EXPECT_EQ(c.text("nu_id_max"), linha.substr(278, 4));
}

// Small folders written here, for the cases the real files do not hold.
struct PastaPequena {
    test::TempDir dir;
    // Maps each file name to its lines, which escreve writes with CRLF; tests edit or erase
    // entries before writing. Loaded as is, the folder gives 2 CID rows (0301010072 keeps A000,
    // and 0601010010 stays because CIDs are not filtered), 2 modalities, 2 records (kinds 01 and
    // 02) and 3 procedures.
    std::map<std::string, std::vector<std::string>> arquivos{
        {"rl_procedimento_cid.txt", {"0301010072A000", "0301010072B001", "0301010072C002", "0601010010A001"}},
        {"rl_procedimento_modalidade.txt", {"030101007201", "030101007202", "030101007201", "060101001001"}},
        {"rl_procedimento_registro.txt", {"030101007201", "040101001504", "020101001002", "020101001002"}},
        {"tb_procedimento_nsus.txt", {linhaNaoSus("0501010010", "transplante")}},
        {"tb_procedimento.txt",
         {linhaProcedimento("0301010072", "consulta", 'm', "0000", "0130"),
          linhaProcedimento("0401010015", "curativo", 'F', "0010", "0099"),
          linhaProcedimento("0201010010", "biopsia", 'I', "0000", "0130")}}};
    // Writes only the files still in the map, so an erased entry leaves that file absent from the
    // folder.
    void escreve() const {
        for (const auto& [nome, linhas] : arquivos) test::escreveArquivo(dir / nome, linhasCrLf(linhas));
    }
};

// With the blank at index 1, the CID step stops after 0301010072A000 (1 row) and the record step
// after 030101007201 (1 row). 0201010010 thus loses its kind 02, while the modality file is still
// read whole.
TEST(Procedimento, LinhaVaziaEncerraAEtapaSemMensagem) {
    test::TestDatabase banco;
    PastaPequena p;
    // A blank line after the first CID line and after the first record kind.
    p.arquivos["rl_procedimento_cid.txt"].insert(p.arquivos["rl_procedimento_cid.txt"].begin() + 1, "");
    p.arquivos["rl_procedimento_registro.txt"].insert(p.arquivos["rl_procedimento_registro.txt"].begin() + 1,
                                                      "");
    p.escreve();
    test::ScriptedDriver d;
    ImportaProcedimento imp(banco.db(), d);
    auto r = imp.executa(p.dir.path());
    EXPECT_TRUE(d.mensagens.empty());
    EXPECT_EQ(r.memo, memoEsperado());
    EXPECT_EQ(banco.conta("TB_RL_CID"), 1);
    EXPECT_EQ(banco.conta("TB_MODALIDADE"), 2);
    EXPECT_EQ(banco.conta("TB_REGISTRO"), 1);
    // Only 0301010072 has a record kind left; 0501010010 comes from the non-SUS file.
    EXPECT_EQ(banco.conta("TB_PROCEDIMENTO"), 2);
    // The lower-case 'm' and 'consulta' from the file are expected back in upper case.
    EXPECT_EQ(
        banco.valor(
            "select co_sexo || ds_procedimento from tb_procedimento where co_procedimento = '0301010072'"),
        "M" + test::largura("CONSULTA", 250));
}

// Two files are renamed to other letter cases, and the counts must match the unrenamed folder: 2
// CID rows and 3 procedures.
TEST(Procedimento, ArquivosEncontradosSemDistinguirMaiusculas) {
    test::TestDatabase banco;
    PastaPequena p;
    p.escreve();
    fs::rename(p.dir / "tb_procedimento.txt", p.dir / "TB_PROCEDIMENTO.TXT");
    fs::rename(p.dir / "rl_procedimento_cid.txt", p.dir / "Rl_Procedimento_Cid.txt");
    test::ScriptedDriver d;
    auto r = ImportaProcedimento(banco.db(), d).executa(p.dir.path());
    EXPECT_EQ(r.situacao, ResultadoImportaProcedimento::Situacao::Concluida);
    EXPECT_EQ(banco.conta("TB_RL_CID"), 2);
    EXPECT_EQ(banco.conta("TB_PROCEDIMENTO"), 3);
}

TEST(Procedimento, ArquivoFaltandoAvisaENaoMexeNasTabelas) {
    // Each required file is left out in turn, on a fresh database holding an old procedure and its
    // record. Both rows must stay, and no memo line may be written.
    for (const char* falta : kArquivosProcedimento) {
        test::TestDatabase banco;
        banco.db().execute("insert into tb_procedimento values ('0301010072','ANTIGO','M','0001','0002')");
        banco.db().execute("insert into tb_registro values ('0301010072','01')");
        PastaPequena p;
        p.arquivos.erase(falta);
        p.escreve();
        test::ScriptedDriver d;
        auto r = ImportaProcedimento(banco.db(), d).executa(p.dir.path());
        EXPECT_EQ(r.situacao, ResultadoImportaProcedimento::Situacao::ArquivosNaoEncontrados) << falta;
        ASSERT_EQ(d.mensagens.size(), 1u) << falta;
        EXPECT_EQ(d.mensagens[0].titulo, "ATENÇÃO");
        EXPECT_EQ(d.mensagens[0].texto, "ARQUIVOS NECESSÁRIO PARA A IMPORTAÇÃO NÃO ENCONTRADOS!");
        EXPECT_EQ(d.mensagens[0].icone, Driver::Icone::Aviso);
        EXPECT_EQ(banco.conta("TB_PROCEDIMENTO"), 1) << falta;
        EXPECT_EQ(banco.conta("TB_REGISTRO"), 1) << falta;
        EXPECT_TRUE(r.memo.empty());
    }
}

TEST(Procedimento, FalhaNaLimpezaDeixaAsTabelasComoEstavam) {
    test::TestDatabase banco;
    banco.db().execute("insert into tb_procedimento values ('0301010072','ANTIGO','M','0001','0002')");
    banco.db().execute("insert into tb_registro values ('0301010072','01')");
    // With this trigger every delete from tb_registro raises e_sem_apagar, so the cleanup fails
    // while the old rows are in place.
    banco.db().execute("create exception e_sem_apagar 'registro protegido'");
    banco.db().execute(
        "create trigger t_sem_apagar for tb_registro before delete as begin exception e_sem_apagar; end");
    PastaPequena p;
    p.escreve();
    test::ScriptedDriver d;
    auto r = ImportaProcedimento(banco.db(), d).executa(p.dir.path());
    EXPECT_EQ(r.situacao, ResultadoImportaProcedimento::Situacao::FalhaNaLimpeza);
    ASSERT_EQ(d.mensagens.size(), 1u);
    EXPECT_EQ(d.mensagens[0].titulo, "ERRO");
    EXPECT_EQ(d.mensagens[0].texto, "ERRO NA LIMPEZA DA TABELA DE PROCEDIMENTOS - REFAZER O PROCESSO");
    // The delete of tb_procedimento ran before the failing one and was undone with it.
    EXPECT_EQ(banco.conta("TB_PROCEDIMENTO"), 1);
    EXPECT_EQ(banco.valor("select ds_procedimento from tb_procedimento"), "ANTIGO");
}

TEST(Procedimento, InsercaoRecusadaEncerraSoAEtapaEORestoEGravado) {
    test::TestDatabase banco;
    // The database refuses modality 02: the modality step ends at that line.
    banco.db().execute("alter table tb_modalidade add constraint ck_sem_02 check (co_modalidade <> '02')");
    PastaPequena p;
    p.escreve();
    test::ScriptedDriver d;
    auto r = ImportaProcedimento(banco.db(), d).executa(p.dir.path());
    EXPECT_EQ(r.situacao, ResultadoImportaProcedimento::Situacao::Concluida);
    ASSERT_EQ(d.mensagens.size(), 1u);
    EXPECT_EQ(d.mensagens[0].titulo, "ERRO");
    EXPECT_EQ(d.mensagens[0].texto, "ERRO NA IMPORTAÇÃO - REFAZER O PROCESSO");
    EXPECT_EQ(r.memo, memoEsperado("ERRO!"));
    // etapas holds the five steps in memo order, so index 1 is the modality step.
    ASSERT_EQ(r.etapas.size(), 5u);
    EXPECT_FALSE(r.etapas[1].ok);
    EXPECT_EQ(banco.conta("TB_MODALIDADE"), 1);  // the row before the refused one stays
    EXPECT_EQ(banco.conta("TB_RL_CID"), 2);
    EXPECT_EQ(banco.conta("TB_REGISTRO"), 2);
    EXPECT_EQ(banco.conta("TB_PROCEDIMENTO"), 3);
    // Status lines went to the driver as they were written.
    EXPECT_NE(std::find(d.statusLinhas.begin(), d.statusLinhas.end(), "Importando Modalidade......ERRO!"),
              d.statusLinhas.end());
}

// The real files loaded in blocks (as through a server) end exactly as loaded line by line, also
// when the database refuses lines in the middle of a step: the same counts per step, texts, memo
// and rows, the lines read past the refused one in its block forgotten (its registers among them,
// which decide which procedures the last step takes).
TEST(Procedimento, EmBlocosComoLinhaALinhaMesmoComRecusas) {
    // Everything compared between the two runs: each step's status, outcome and counts, the
    // driver's texts, the memo, and every row of the four tables.
    struct Resultado {
        std::vector<std::string> etapas, textos, memo, linhas;
    };
    test::TempDir pasta;
    test::preparaPastaProcedimentos(pasta.path());
    // Each call loads the same folder into a new database that refuses modality 02 and record rows
    // whose codes start with 0303, so both of those steps hit refusals.
    auto carrega = [&](std::size_t porBloco) {
        test::TestDatabase banco;
        banco.db().execute(
            "alter table tb_modalidade add constraint ck_sem_02 check (co_modalidade <> '02')");
        banco.db().execute(
            "alter table tb_registro add constraint ck_sem_0303 check (co_procedimento not starting with "
            "'0303')");
        // The block size is set on LoteDeLinhas itself rather than on this run's objects, so it is
        // put back to 0 right after the load.
        LoteDeLinhas::defineLinhasPorBloco(porBloco);
        test::ScriptedDriver d;
        auto r = ImportaProcedimento(banco.db(), d).executa(pasta.path());
        LoteDeLinhas::defineLinhasPorBloco(0);
        Resultado res;
        for (const auto& e : r.etapas)
            res.etapas.push_back(e.status + (e.ok ? " ok " : " ERRO ") + std::to_string(e.lidas) + " " +
                                 std::to_string(e.inseridas));
        res.textos = d.textos();
        res.memo = r.memo;
        // Ordered queries make the row lists independent of insertion order.
        for (const char* sql : {"select co_procedimento || co_cid from tb_rl_cid order by 1",
                                "select co_procedimento || co_modalidade from tb_modalidade order by 1",
                                "select co_procedimento || co_registro from tb_registro order by 1",
                                "select co_procedimento from tb_procedimento order by 1"}) {
            auto c = banco.db().prepare(sql).open();
            while (c.next()) res.linhas.push_back(c.text(std::size_t{0}));
        }
        return res;
    };
    // The one-line-per-block run is the reference that the 25-line blocks must match.
    const Resultado linhaALinha = carrega(1), emBlocos = carrega(25);
    ASSERT_EQ(linhaALinha.etapas.size(), 5u);
    // Both refusals must really happen, or the comparison would not cover them.
    EXPECT_NE(linhaALinha.etapas[1].find(" ERRO "), std::string::npos) << linhaALinha.etapas[1];
    EXPECT_NE(linhaALinha.etapas[2].find(" ERRO "), std::string::npos) << linhaALinha.etapas[2];
    EXPECT_EQ(emBlocos.etapas, linhaALinha.etapas);
    EXPECT_EQ(emBlocos.textos, linhaALinha.textos);
    EXPECT_EQ(emBlocos.memo, linhaALinha.memo);
    EXPECT_EQ(emBlocos.linhas.size(), linhaALinha.linhas.size());
    EXPECT_TRUE(emBlocos.linhas == linhaALinha.linhas);
}

TEST(Procedimento, RepetirACargaNaoDuplica) {
    test::TestDatabase banco;
    PastaPequena p;
    p.escreve();
    // Two loads of the same folder must end with the single-load counts (2, 2, 2, 3), so each
    // reload replaces rows rather than adding to them.
    for (int i = 0; i < 2; ++i) {
        test::ScriptedDriver d;
        ImportaProcedimento(banco.db(), d).executa(p.dir.path());
        EXPECT_TRUE(d.mensagens.empty());
    }
    EXPECT_EQ(banco.conta("TB_RL_CID"), 2);
    EXPECT_EQ(banco.conta("TB_MODALIDADE"), 2);
    EXPECT_EQ(banco.conta("TB_REGISTRO"), 2);
    EXPECT_EQ(banco.conta("TB_PROCEDIMENTO"), 3);
}

}  // namespace
}  // namespace velt
