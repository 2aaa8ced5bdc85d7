// A whole month through the command line with the work folder named as secretariats name theirs
// (accents, blanks): every output is written whole, readable by an independent reader, and is the
// owner's and the group's only, whatever the umask.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/Database.h"
#include "fixtures/GeradorRemessa.h"
#include "fixtures/ReferenciaMinima.h"
#include "import/RegionalFixture.h"
#include "maintenance/BancoAntigo.h"
#include "support/Arquivos.h"
#include "support/Processo.h"
#include "support/TestDatabase.h"

namespace velt::test {
namespace {

namespace fs = std::filesystem;
using C = CampoRemessa;

// The same month in two forms: kCmpt as year then month for batch contents and names, kTexto as
// the command line's --competencia takes it.
constexpr const char* kCmpt = "201203";
constexpr const char* kTexto = "03/2012";

// An independent reader of each kind of output: exit status 0 and a line saying what it read.
const char* const kLeitor = R"(
import sys
tipo, arquivo = sys.argv[1], sys.argv[2]
if tipo == 'xlsx':
    import openpyxl
    wb = openpyxl.load_workbook(arquivo)
    print('celulas', sum(1 for ws in wb.worksheets for r in ws.iter_rows() for c in r if c.value is not None))
else:
    import dbfread
    print('registros', len(list(dbfread.DBF(arquivo, char_decode_errors='strict'))))
)";

// The first line of the command's standard output that names a file ending as given.
fs::path arquivoNaSaida(const std::string& out, const std::string& fim) {
    // Scans the output one line at a time, from ini to the next newline or to the end, so a last
    // line without a newline is still checked; for out "a.pdf\nb.ZIP" and fim ".ZIP" it returns
    // "b.ZIP".
    std::size_t ini = 0;
    while (ini < out.size()) {
        std::size_t p = out.find('\n', ini);
        if (p == std::string::npos) p = out.size();
        const std::string l = out.substr(ini, p - ini);
        // A line shorter than the ending is skipped before the compare; a match returns the whole
        // line, which callers use as a path.
        if (l.size() >= fim.size() && l.compare(l.size() - fim.size(), fim.size(), fim) == 0) return l;
        ini = p + 1;
    }
    // No line matched: an empty path, which the later ASSERT_FALSE(f.empty()) and fs::exists
    // checks report.
    return {};
}

// Every file under `pasta` whose name starts with `prefixo` and ends with `fim`.
std::vector<fs::path> procura(const fs::path& pasta, const std::string& prefixo, const std::string& fim) {
    std::vector<fs::path> v;
    // Without an error_code this iterator throws if pasta is missing; it also descends into
    // subfolders, so outputs in any folder under the work folder are found.
    for (const auto& e : fs::recursive_directory_iterator(pasta)) {
        const std::string n = e.path().filename().string();
        // rfind(prefixo, 0) == 0 is a prefix test; only regular files count, so a folder named
        // like an output is never returned.
        if (e.is_regular_file() && n.rfind(prefixo, 0) == 0 && n.size() >= fim.size() &&
            n.compare(n.size() - fim.size(), fim.size(), fim) == 0)
            v.push_back(e.path());
    }
    return v;
}

// A temporary folder of a short name: the manager's work directory holds at most 70 characters,
// and the folder names under test take half of them.
class PastaCurta {
public:
    PastaCurta() {
        // mkdtemp fills the six X in place, giving a 14-character path that leaves room for the
        // long folder names below.
        char modelo[] = "/tmp/vm-XXXXXX";
        path_ = ::mkdtemp(modelo);
    }
    ~PastaCurta() {
        std::error_code ec;
        // The error_code form keeps the destructor from throwing when removal fails.
        fs::remove_all(path_, ec);
    }
    // Copying is deleted so only one object ever removes the folder.
    PastaCurta(const PastaCurta&) = delete;
    PastaCurta& operator=(const PastaCurta&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& nome) const { return path_ / nome; }

private:
    fs::path path_;
};

std::string textoPdf(const fs::path& pdf) {
    // pdftotext writes the layout-preserving text to standard output ("-"); a failed run is
    // recorded as a test failure but its output is still returned.
    const SaidaProcesso s = executa({"/usr/bin/pdftotext", "-layout", pdf.string(), "-"}, pdf.parent_path());
    EXPECT_EQ(s.status, 0) << pdf << ": " << s.err;
    return s.out;
}

TEST(MesInteiro, PastaDeTrabalhoComAcentosEBrancos) {
    // Both names hold a slash, so each makes two nested folders; the first has accented letters,
    // the second has plain letters and a double blank.
    for (const char* nome : {"Secretaria de Saúde/Ação Regional", "Secretaria de Saude/Acao  Regional"}) {
        SCOPED_TRACE(nome);
        PastaCurta raiz;
        // trab is the work folder under test, pasta the command line's run folder holding its ini
        // and the reader script, and origem sits inside trab where the received batches go.
        const fs::path trab = raiz / nome, pasta = raiz / "cli", origem = trab / "Remessas Recebidas";
        fs::create_directories(pasta);
        fs::create_directories(origem);
        fs::permissions(trab, fs::perms(0750));
        TestDatabase t;
        PreparaBancoImportacao(t.db(), trab);
        const auto cnes = CadastraEstabelecimentos(t.db(), 1);
        t.escreveVeltIni(pasta);
        // The test's attachment is released so the command line runs against the database while
        // this process holds none; the same detach follows every query below.
        t.db().detach();
        // Set after the fixture work, so a zero umask covers only what follows; under it, 0640 and
        // 0750 at the end can only come from the modes the program sets itself.
        Umask umask(0);
        test::escreveArquivo(pasta / "le.py", kLeitor);
        // Runs the reader script on one output; a non-zero status fails the test, and its stdout,
        // such as "registros 64\n", is returned.
        auto le = [&](const char* tipo, const fs::path& arquivo) {
            const SaidaProcesso s =
                executa({"/usr/bin/python3", (pasta / "le.py").string(), tipo, arquivo.string()}, pasta);
            EXPECT_EQ(s.status, 0) << arquivo << ": " << s.err;
            return s.out;
        };
        std::vector<fs::path> saidas;  // every file the program wrote, checked for its mode at the end

        // A month of batches: one refused for a wrong record, with a notifiable disease; one of many
        // records, stored.
        GeradorRemessa g(kCnesGerador, kCmpt);
        // PR0002 carries the diagnosis A90 that the agravo report is later searched for; PR0003
        // carries Sexo "X".
        g.registro(InternacaoValida(kCmpt))
            .registro(InternacaoValida(kCmpt)
                          .com(C::Prontuario, "PR0002")
                          .com(C::CNS, "")
                          .com(C::NomePaciente, "JOAO PEREIRA")
                          .com(C::Sexo, "M")
                          .com(C::DiagPrincipal, "A90"))
            .registro(InternacaoValida(kCmpt).com(C::Prontuario, "PR0003").com(C::CNS, "").com(C::Sexo, "X"))
            .registro(ConsolidadoValido(kCmpt))
            .ultimaLinha("\x1a");
        // Sixty synthetic records for the one registered establishment.
        const GeradorRemessa grande = RemessaSintetica(cnes[0], kCmpt, 60);
        std::vector<std::string> zips;
        for (const GeradorRemessa* r : std::vector<const GeradorRemessa*>{&g, &grande}) {
            // Each archive is named after its batch plus ".ZIP" and is put in origem, so both
            // inputs lie in the accented work folder.
            const fs::path zip = origem / (r->remessa() + ".ZIP");
            ZipaComLibzip(zip, {{r->nomeArquivo(), r->conteudo(), {}}}, kSenhaRemessa, DataLocal(2012, 4, 2));
            zips.push_back(zip.string());
        }
        std::vector<std::string> args = {"importar", "--competencia", kTexto};
        args.insert(args.end(), zips.begin(), zips.end());
        SaidaProcesso s = executaCli(args, pasta);
        EXPECT_EQ(s.status, 0) << s.err << s.out;
        // Exactly one protocol PDF anywhere under the work folder for the whole run.
        const auto protocolos = procura(trab, "PT", ".pdf");
        ASSERT_EQ(protocolos.size(), 1u) << s.err << s.out;
        for (const auto& p : protocolos) {
            EXPECT_NE(textoPdf(p).find("Protocolo de Atendimentos Importados"), std::string::npos) << p;
            saidas.push_back(p);
        }
        // The error and agravo texts are named after the refused batch g, not the stored one.
        const auto erros = procura(trab, "E" + g.remessa(), ".txt");
        const auto agravos = procura(trab, "Agr" + g.remessa(), ".txt");
        ASSERT_EQ(erros.size(), 1u) << s.err;
        ASSERT_EQ(agravos.size(), 1u) << s.err;
        saidas.insert(saidas.end(), {erros[0], agravos[0]});

        // The reports, each into the work folder.
        const fs::path relatorios = trab / "Relatórios do Mês";
        fs::create_directories(relatorios);
        struct Relatorio {
            std::vector<std::string> args;
            std::string pdf, texto;
        } rels[] = {
            {{"relatorio", "erros", "--arquivo", erros[0].string()}, "erros ção.pdf", "MARIA"},
            {{"relatorio", "agravo", "--arquivo", agravos[0].string()}, "agravo ção.pdf", "A90"},
            {{"relatorio", "totais", "--competencia", kTexto}, "totais ção.pdf", cnes[0]},
            {{"relatorio", "paciente-dia", "--competencia", kTexto}, "paciente-dia ção.pdf", cnes[0]},
        };
        for (auto& r : rels) {
            SCOPED_TRACE(r.args[1]);
            const fs::path pdf = relatorios / r.pdf;
            // --pdf is appended here so each report writes into the accented reports folder.
            r.args.insert(r.args.end(), {"--pdf", pdf.string()});
            s = executaCli(r.args, pasta);
            EXPECT_EQ(s.status, 0) << s.err;
            ASSERT_TRUE(fs::exists(pdf)) << s.err;
            EXPECT_NE(textoPdf(pdf).find(r.texto), std::string::npos) << textoPdf(pdf);
            saidas.push_back(pdf);
        }

        // The protocol of a stored batch, again.
        s = executaCli({"protocolo", "--remessa", grande.remessa()}, pasta);
        EXPECT_EQ(s.status, 0) << s.err;
        // The reprinted protocol's path is known only from what the command prints on stdout.
        const fs::path outroProtocolo = arquivoNaSaida(s.out, ".pdf");
        ASSERT_TRUE(fs::exists(outroProtocolo)) << s.out << s.err;
        EXPECT_NE(textoPdf(outroProtocolo).find(grande.remessa()), std::string::npos);
        saidas.push_back(outroProtocolo);

        // Compaction with its workbook and backup; the DBF.
        s = executaCli({"compactar", "--competencia", kTexto, "--planilha"}, pasta);
        EXPECT_EQ(s.status, 0) << s.err;
        const fs::path vlt = arquivoNaSaida(s.out, ".VLT"), zip = arquivoNaSaida(s.out, ".ZIP"),
                       xlsx = arquivoNaSaida(s.out, ".xlsx"), gbk = arquivoNaSaida(s.out, ".gbk");
        for (const fs::path& f : {vlt, zip, xlsx, gbk}) {
            ASSERT_FALSE(f.empty()) << s.out << s.err;
            // rfind(..., 0) == 0 checks that each path starts with the work folder, so no output
            // escapes it.
            EXPECT_EQ(f.string().rfind(trab.string(), 0), 0u) << f;
            EXPECT_GT(fs::file_size(f), 0u) << f;
            saidas.push_back(f);
        }
        // The backup message must be followed on the next line by the same .gbk path printed on
        // stdout.
        EXPECT_NE(s.err.find("Foi gerado um Backup da base no local e nome abaixo \n" + gbk.string()),
                  std::string::npos)
            << s.err;
        EXPECT_NE(le("xlsx", xlsx).find("celulas "), std::string::npos);
        s = executaCli({"dbf", "--competencia", kTexto}, pasta);
        EXPECT_EQ(s.status, 0) << s.err;
        const fs::path dbf = arquivoNaSaida(s.out, ".dbf");
        ASSERT_TRUE(fs::exists(dbf)) << s.out << s.err;
        EXPECT_NE(le("dbf", dbf).find("registros "), std::string::npos);
        // One record per individualized attendance and per consolidated count of the month.
        EXPECT_EQ(le("dbf", dbf), "registros " +
                                      t.valor("select (select count(*) from tb_internacao) + "
                                              "(select count(*) from tb_a_consolidado) from rdb$database") +
                                      "\n");
        t.db().detach();
        saidas.push_back(dbf);

        // The backups, restored by the engine's own gbak and by the program.
        s = executaCli({"backup", "--pasta", (trab / "Cópias de Segurança").string()}, pasta);
        EXPECT_EQ(s.status, 0) << s.err;
        const fs::path copia = trab / "Cópias de Segurança" / "Backup.gbk";
        ASSERT_TRUE(fs::exists(copia)) << s.err;
        saidas.push_back(copia);
        for (const fs::path& b : {gbk, copia}) {
            // Restored copies go to raiz, outside the work folder, under names with a blank, so
            // they are not among the outputs checked for mode.
            const fs::path porGbak = raiz / ("gbak " + b.stem().string() + ".fdb");
            const SaidaProcesso gb = executa({"/usr/bin/gbak", "-c", "-user", "SYSDBA", "-password",
                                              "masterkey", b.string(), porGbak.string()},
                                             raiz.path());
            ASSERT_EQ(gb.status, 0) << b << gb.err << gb.out;
            auto db = Database::attach(embedded(porGbak));
            auto c = db->prepare("select count(*) from tb_internacao").open();
            ASSERT_TRUE(c.next());
            // A backup is accepted only if its restored database holds as many internacao rows as
            // the live one.
            EXPECT_EQ(c.text(0), t.valor("select count(*) from tb_internacao")) << b;
            t.db().detach();
        }
        const fs::path restaurado = trab / "Banco Restaurado Saúde.fdb";
        s = executaCli({"restaurar", "--backup", gbk.string(), "--banco", restaurado.string()}, pasta);
        EXPECT_EQ(s.status, 0) << s.err;
        EXPECT_NE(s.err.find("Restauração Efetuada com Sucesso"), std::string::npos) << s.err;
        ASSERT_TRUE(fs::exists(restaurado));
        saidas.push_back(restaurado);

        // A regional office's file, from the work folder.
        const fs::path regional = GeradorRegional::arquivo(
            origem, "35ABCDE201203.ZIP", kCmpt,
            {GeradorRegional::linha(InternacaoValida(kCmpt).com(C::Prontuario, "REG001"), kCnesSemUti,
                                    kCmpt)},
            DataLocal(2012, 4, 3));
        // The regional file adds one record for kCnesSemUti, counted below, and its protocol is
        // named PT followed by the file name.
        s = executaCli({"importar-regional", "--competencia", kTexto, regional.string()}, pasta);
        EXPECT_EQ(s.status, 0) << s.err << s.out;
        EXPECT_NE(s.out.find("1 arquivo(s) importado(s) sem erros"), std::string::npos) << s.out << s.err;
        EXPECT_EQ(
            t.valor("select count(*) from tb_internacao where co_cnes = '" + std::string(kCnesSemUti) + "'"),
            "1");
        t.db().detach();
        const auto protocoloRegional = procura(trab, "PT35ABCDE201203", ".pdf");
        ASSERT_EQ(protocoloRegional.size(), 1u) << s.err;
        saidas.push_back(protocoloRegional[0]);

        // The migration from an old database kept in such a folder.
        const fs::path antigo = trab / "Banco Antigo Ação" / "VELT.GDB";
        fs::create_directories(antigo.parent_path());
        {
            BancoAntigo velho(antigo);
            velho.movimento("2000016", "1", "2", DataHora{2011, 5, 2});
            velho.tabelasPequenas();
            velho.fecha();
        }
        s = executaCli({"migrar", "--banco-antigo", antigo.string()}, pasta);
        EXPECT_EQ(s.status, 0) << s.err;
        EXPECT_NE(s.err.find("Fim Importação"), std::string::npos) << s.err;

        for (const fs::path& f : saidas) {
            // Every output must be 0640 whatever the umask.
            EXPECT_EQ(modo(f), 0640u) << f;
            // Climbs from the file's folder up to, but not including, the work folder; the length
            // test ends the climb for a file outside it, such as one written in the run folder,
            // instead of walking up to the root.
            for (fs::path d = f.parent_path(); d != trab && d.string().size() > trab.string().size();
                 d = d.parent_path())
                if (d != relatorios && d != origem) {
                    EXPECT_EQ(modo(d), 0750u) << d;
                }
        }
    }
}

}  // namespace
}  // namespace velt::test
