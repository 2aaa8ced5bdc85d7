// Import speed as the database's history grows: the same month shape (establishments × records,
// the same establishments every month, new patients and some coming back from the month before)
// imported month after month into one database. Before each month the database is copied and the
// engine alone stores that month's rows into the copy (one TB_PACIENTE and one TB_INTERNACAO
// insert per individual record, one TB_A_CONSOLIDADO insert per consolidated one, the schema's
// indexes, one attachment, one commit per batch file): the import's rate is set against the
// engine's on the same rows over the same history, so the engine's own slowing (larger indexes
// outgrow its page cache) is told apart from ours.
// Goals: the last month's ratio at least 0.9 of the first month's (what the import adds to the
// engine does not grow with history) and at least 0.85 itself.
// On a machine shared with other work the rates swing from one minute to the next: the engine is
// timed on two copies of the month's database, one just before the import and one just after,
// and their mean is the month's engine rate. Records per second of processor time (the whole
// process: the engine runs inside it) are printed beside, a figure the other work does not move.
//
// The shape "volta" (the default) is a state's year: the same establishments send the same
// patients every month (same medical record number, name, birth date and sex), three records in
// four with a new CNS; a third of the records are hospitalisations, the rest ambulatory
// attendances and one consolidated count in six. After each month the month reports and the
// batch-control lists run for the newest month and the process's peak memory is read, during the
// import and during the reports. After the last month: the start-up on the database (attach,
// upgrade and detach, each timed), backup and restore through the service beside gbak, and the
// compaction of the last month beside zip -9 -P on the same file, wall-clock and processor time
// (the archive is compressed while the file is generated; beside it, the engine's own reading of
// the month and the zip of the finished file followed by the byte shift). Goals: the import's rate in the
// last month at least 0.8 of the first's and never under half the engine's; each report after the last month
// at most 1.5 times what it cost after the first. The shape "poucos" is the earlier one (new patients each
// month, one in ten coming back).
//
//   bench_historia [months=12] [establishments=40] [records per batch=2500] [volta|poucos]
#include <sys/resource.h>

#include <cstdlib>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Medicao.h"
#include "common/DataHora.h"
#include "common/Driver.h"
#include "common/Texto.h"
#include "common/Validacao.h"
#include "data/DataModule.h"
#include "data/Database.h"
#include "data/ServicoBanco.h"
#include "data/Upgrade.h"
#include "export/Compactacao.h"
#include "export/ZipTransmissao.h"
#include "fixtures/GeradorRemessa.h"
#include "fixtures/ReferenciaMinima.h"
#include "import/ConsultaRemessas.h"
#include "import/Extracao.h"
#include "import/ImportaRemessa.h"
#include "import/LeitorRemessa.h"
#include "reports/FonteRemuneracao.h"
#include "reports/PacienteDia.h"
#include "reports/TotaisCnes.h"
#include "support/Processo.h"
#include "support/TestDatabase.h"

using namespace velt;
using namespace velt::test;
namespace fs = std::filesystem;
using namespace velt::bench;
using C = CampoRemessa;

namespace {

// Records per second of wall-clock time and of processor time.
struct Taxa {
    double relogio = 0, cpu = 0;
};

// Counts what the run reports instead of showing it; the first few are printed.
class Silencioso : public Driver {
public:
    void mensagem(std::string_view, std::string_view texto, Icone) override {
        if (mensagens++ < 3) std::fprintf(stderr, "  mensagem: %.*s\n", int(texto.size()), texto.data());
    }
    bool pergunta(std::string_view, std::string_view) override { return false; }
    long mensagens = 0;
};

// The competência YYYYMM of month `m` (0 is January 2011).
std::string competencia(int m) {
    char b[16];
    std::snprintf(b, sizeof b, "%04d%02d", 2011 + m / 12, 1 + m % 12);
    return b;
}

// Which shape the run imports.
bool formaVolta = true;

// A provisional CNS (starting with 7) that passes the check digit, one for each number.
std::string cnsProvisorio(std::size_t numero) {
    std::string d = "7";
    char b[16];
    std::snprintf(b, sizeof b, "%012zu", numero % 1000000000000ULL);
    d += b;  // 13 digits
    for (char ajuste = '0'; ajuste <= '9'; ++ajuste) {
        std::string c = d + ajuste;
        int soma = 0;
        for (int i = 0; i < 14; ++i) soma += (c[std::size_t(i)] - '0') * (15 - i);
        const int ultimo = (11 - soma % 11) % 11;
        if (ultimo < 10) return c + char('0' + ultimo);
    }
    return d + "00";
}

// One establishment's batch of month `m` in the shape of a state's year: record i is the same
// patient every month; a third are hospitalisations, one in six a consolidated count, the rest
// ambulatory attendances; three records in four bring a new CNS, the fourth the CNS of the month
// before.
GeradorRemessa remessaDeVolta(const std::string& cnes, int m, std::size_t n) {
    const std::string cmpt = competencia(m);
    GeradorRemessa g(cnes, cmpt);
    const std::string mmaaaa = cmpt.substr(4, 2) + cmpt.substr(0, 4);
    const std::size_t estab = std::size_t(std::atol(cnes.c_str())) % 1000;
    g.registros(n, [=](std::size_t i) {
        if (i % 6 == 5) {
            char registro[24];
            std::snprintf(registro, sizeof registro, "%06zu", i);
            return ConsolidadoValido(cmpt)
                .com(C::Operadora, registro)
                .com(C::Quantidade, "0000" + std::to_string(10 + i % 90));
        }
        const std::size_t paciente = 1000000 + i;
        // The month whose CNS the record brings: its own three times in four, else the one before.
        const int mesCns = (i + std::size_t(m)) % 4 == 0 ? m - 1 : m;
        const std::string cns = cnsProvisorio((estab * 100000 + i) * 100 + std::size_t(mesCns + 1));
        const std::size_t d = 1 + i % 20;
        char dia[3], saida[3];
        std::snprintf(dia, sizeof dia, "%02zu", d);
        const bool internacao = i % 3 == 0;
        std::snprintf(saida, sizeof saida, "%02zu", internacao ? d + 3 : d);
        RegistroGerado r = internacao ? InternacaoValida(cmpt) : AmbulatorialValido(cmpt);
        return r.com(C::NomePaciente, "PACIENTE " + std::to_string(paciente))
            .com(C::Prontuario, "P" + std::to_string(paciente))
            .com(C::CNS, cns)
            .com(C::DataInternacao, std::string(dia) + mmaaaa)
            .com(C::DataSaida, std::string(saida) + mmaaaa);
    });
    return g;
}

// One establishment's batch of month `m`: hospitalisations and ambulatory attendances, one
// consolidated count in twenty records. Patients are new each month, except that one in ten
// comes back later in the month and, from the second month on, one in ten is a patient of the
// month before coming back (same medical record number, name, birth date and sex).
GeradorRemessa remessaPoucos(const std::string& cnes, int m, std::size_t n) {
    const std::string cmpt = competencia(m);
    GeradorRemessa g(cnes, cmpt);
    const std::string mmaaaa = cmpt.substr(4, 2) + cmpt.substr(0, 4);
    g.registros(n, [=](std::size_t i) {
        if (i % 20 == 19) {
            char registro[24];
            std::snprintf(registro, sizeof registro, "%06zu", i);
            return ConsolidadoValido(cmpt)
                .com(C::Operadora, registro)
                .com(C::Quantidade, "0000" + std::to_string(10 + i % 90));
        }
        std::size_t paciente = 1000000 + std::size_t(m) * 100000 + i;
        if (i % 10 == 9)
            paciente -= 9;
        else if (i % 10 == 4 && m > 0)
            paciente -= 100000 + 1;  // record i - 1 of the month before: always a new patient there
        const std::size_t d = 1 + i % 10 == 10 ? 20 : 1 + i % 10;
        char dia[3], saida[3];
        std::snprintf(dia, sizeof dia, "%02zu", d);
        std::snprintf(saida, sizeof saida, "%02zu", i % 2 ? d : d + 2);
        RegistroGerado r = i % 2 ? AmbulatorialValido(cmpt) : InternacaoValida(cmpt);
        return r.com(C::NomePaciente, "PACIENTE " + std::to_string(paciente))
            .com(C::Prontuario, "P" + std::to_string(paciente))
            .com(C::CNS, "")
            .com(C::DataInternacao, std::string(dia) + mmaaaa)
            .com(C::DataSaida, std::string(saida) + mmaaaa);
    });
    return g;
}

GeradorRemessa remessaDoMes(const std::string& cnes, int m, std::size_t n) {
    return formaVolta ? remessaDeVolta(cnes, m, n) : remessaPoucos(cnes, m, n);
}

// The data lines of a batch, split before any clock starts.
std::vector<std::string> linhas(const GeradorRemessa& g) {
    const std::string conteudo = g.conteudo();
    std::vector<std::string> r;
    for (std::size_t i = 0, fim; i < conteudo.size(); i = fim + 2) {
        fim = conteudo.find("\r\n", i);
        if (fim == std::string::npos) fim = conteudo.size();
        if (fim - i >= kTamanhoRegistro - 1) r.push_back(conteudo.substr(i, fim - i));
    }
    return r;
}

// The engine alone storing a month's rows into the database at `arquivo`, one transaction per
// batch; records per second of the time spent inside the transactions.
Taxa motorSozinho(const fs::path& arquivo, const std::vector<std::string>& cnes, int m, std::size_t n) {
    auto db = Database::attach(embedded(arquivo));
    bench::RegistroSozinho registro(*db);
    auto insConsolidado =
        db->prepare("insert into tb_a_consolidado values (:rem,:ger,:cnes,:cmpt,:proc,:qtd,:remu,:oper)");
    const DataHora geracao{2012, 4, 2, 8, 30, 0, 0};
    const std::string cmpt = competencia(m);
    // Numbers above any the import gave: the copy's rows keep theirs.
    std::int64_t seq = 100000000;
    double tempo = 0, cpu = 0;
    long total = 0;
    for (const auto& c : cnes) {
        const GeradorRemessa g = remessaDoMes(c, m, n);
        const std::vector<std::string> lidas = linhas(g);
        const std::string remessa = g.remessa();
        const double cpu0 = segundosCpu();
        auto t0 = Relogio::now();
        Transaction tx(*db, Transaction::Modo::Carga);
        RegistroRemessa r;
        for (const auto& linha : lidas) {
            r.carrega(linha);
            ++seq;
            if (r[C::TipoRegistro] == "5") {
                insConsolidado.bind("rem", remessa)
                    .bind("ger", geracao)
                    .bind("cnes", c)
                    .bind("cmpt", cmpt)
                    .bind("proc", r[C::Procedimento])
                    .bind("qtd", r[C::Quantidade])
                    .bind("remu", r[C::FonteRemuneracao])
                    .bind("oper", r[C::Operadora])
                    .execute(tx);
                continue;
            }
            registro.grava(tx, r, c, remessa, geracao, cmpt, seq);
        }
        tx.commit();
        tempo += segundos(t0);
        cpu += segundosCpu() - cpu0;
        total += long(lidas.size());
    }
    db->detach();
    return {double(total) / tempo, double(total) / cpu};
}

// The engine alone on a copy of the database file `modelo`, removed afterwards.
Taxa motorNaCopia(const fs::path& modelo, const fs::path& copia, const std::vector<std::string>& cnes, int m,
                  std::size_t n) {
    fs::copy_file(modelo, copia, fs::copy_options::overwrite_existing);
    const Taxa t = motorSozinho(copia, cnes, m, n);
    fs::remove(copia);
    return t;
}

// A month report or list, timed on its own.
struct Relatorio {
    const char* nome;
    std::function<std::size_t(Database&, Driver&, const std::string& cmpt)> executa;  // rows given
};

// Every row of a batch-control list, the blocks after the first read as a screen scrolling down.
template <class Fonte>
std::size_t todas(const std::unique_ptr<Fonte>& f) {
    if (!f) return 0;
    while (f->temMais() && f->buscaMais() > 0) {
    }
    return f->linhas();
}

const std::vector<Relatorio>& relatorios() {
    static const std::vector<Relatorio> r = {
        {"totais",
         [](Database& db, Driver&, const std::string& c) {
             return TotaisPorCnes(db, FiltroCnes{"", Competencia::deAAAAMM(c)}).size();
         }},
        {"atendim.",
         [](Database& db, Driver& d, const std::string& c) {
             return AtendimentosPorCnes(db, d, FiltroCnes{"", Competencia::deAAAAMM(c)}).size();
         }},
        {"pac-dia",
         [](Database& db, Driver& d, const std::string& c) {
             return GeraPacienteDia(db, d, Competencia::deAAAAMM(c), "").linhas.size();
         }},
        {"fonte",
         [](Database& db, Driver& d, const std::string& c) {
             return MovimentoPorFonte(db, d, Competencia::deAAAAMM(c)).linhas.size();
         }},
        {"importad.",
         [](Database& db, Driver& d, const std::string& c) {
             return todas(BuscaRemessasImportadas(db, Competencia::deAAAAMM(c), LeDataAtual(), d));
         }},
        {"recebid.",
         [](Database& db, Driver& d, const std::string& c) {
             return todas(BuscaRemessasRecebidas(db, Competencia::deAAAAMM(c), LeDataAtual(), d));
         }},
        {"estatíst.",
         [](Database& db, Driver& d, const std::string& c) {
             return todas(BuscaEstatisticas(db, Competencia::deAAAAMM(c), d));
         }},
    };
    return r;
}

// The best of two runs of each report (the first also warms the page cache), in seconds.
std::vector<double> tempoRelatorios(Database& db, const std::string& cmpt, long& picoKb) {
    Silencioso driver;
    std::vector<double> t;
    recomecaPico();
    for (const Relatorio& r : relatorios()) {
        double melhor = 1e9;
        for (int vez = 0; vez < 2; ++vez) {
            auto t0 = Relogio::now();
            if (r.executa(db, driver, cmpt) == 0) std::fprintf(stderr, "  %s: nenhuma linha\n", r.nome);
            melhor = std::min(melhor, segundos(t0));
        }
        t.push_back(melhor);
    }
    picoKb = memoriaKb("VmHWM");
    return t;
}

// The engine's own counters of this attachment: records read through indexes and in sequence,
// and page fetches and reads, for the profile of a month's import.
struct Contadores {
    long long idx = 0, seq = 0, fetches = 0, leituras = 0;
};
Contadores contadores(Database& db) {
    Contadores c;
    Transaction tx(db);
    auto st = db.prepare(
        "select r.mon$record_idx_reads as idx, r.mon$record_seq_reads as seq, i.mon$page_fetches as f, "
        "i.mon$page_reads as l "
        "from mon$attachments a join mon$record_stats r on r.mon$stat_id = a.mon$stat_id "
        "join mon$io_stats i on i.mon$stat_id = a.mon$stat_id where a.mon$attachment_id = "
        "current_connection");
    Cursor k = st.open(tx);
    if (k.next()) c = {k.integer("IDX"), k.integer("SEQ"), k.integer("F"), k.integer("L")};
    tx.commit();
    return c;
}

// What each table's records cost the attachment between two moments (read through an index, read
// in sequence), from the engine's per-table counters.
std::map<std::string, std::pair<long long, long long>> porTabela(Database& db) {
    std::map<std::string, std::pair<long long, long long>> r;
    Transaction tx(db);
    auto st = db.prepare(
        "select t.mon$table_name as tabela, s.mon$record_idx_reads as idx, s.mon$record_seq_reads as seq "
        "from mon$table_stats t "
        "join mon$record_stats s on s.mon$stat_id = t.mon$record_stat_id "
        "join mon$attachments a on a.mon$stat_id = t.mon$stat_id "
        "where t.mon$stat_group = 1 and a.mon$attachment_id = current_connection");
    Cursor k = st.open(tx);
    while (k.next()) r[std::string(aparaDireita(k.text("TABELA")))] = {k.integer("IDX"), k.integer("SEQ")};
    tx.commit();
    return r;
}

// Wall-clock and processor seconds of one piece of work.
struct Tempo {
    double relogio = 0, cpu = 0;
};

// Processor time of the child processes waited for so far.
double segundosCpuFilhos() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

// The engine alone reading every column of the competência's individual and consolidated rows:
// the floor under the transmission file's generation.
Tempo leituraDoMes(Database& db, const std::string& cmpt) {
    const double cpu0 = segundosCpu();
    auto t0 = Relogio::now();
    std::size_t bytes = 0;
    Transaction tx(db);
    for (const char* sql : {"select * from tb_internacao where nu_cmpt = :c",
                            "select * from tb_a_consolidado where dt_competencia = :c"}) {
        auto st = db.prepare(sql);
        Cursor k = st.bind("c", cmpt).open(tx);
        while (k.next())
            for (std::size_t i = 0; i < k.columnCount(); ++i) bytes += k.text(i).size();
    }
    tx.commit();
    if (bytes == 0) std::fprintf(stderr, "  leitura do mês: nenhuma linha\n");
    return {segundos(t0), segundosCpu() - cpu0};
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

// Compaction of a month beside zip -9 -P alone on the same transmission file, with its parts.
bool medeCompactacao(Database& db, const fs::path& trab, const std::string& cmpt) {
    Silencioso d;
    Compactacao c(db, d);
    recomecaPico();
    double cpu0 = segundosCpu();
    auto t0 = Relogio::now();
    auto r = c.executa(Competencia::deAAAAMM(cmpt), false);
    const Tempo compactacao{segundos(t0), segundosCpu() - cpu0};
    const long pico = memoriaKb("VmHWM");
    if (r.backup) r.backup->espera();
    if (!r.zipado) {
        std::fprintf(stderr, "a compactação não chegou ao fim\n");
        return false;
    }
    // Its parts: the program's own zip of the same file (packing and byte shift), and the
    // engine alone reading the month's rows; the file's generation is the rest.
    const fs::path nossoZip = trab / "nosso.zip";
    cpu0 = segundosCpu();
    t0 = Relogio::now();
    CompactaArquivoTransmissao(nossoZip, r.arquivoTransmissao, "MES.VLT", kSenhaRemessa);
    DeslocaBytesZip(nossoZip, d);
    const Tempo zipPrograma{segundos(t0), segundosCpu() - cpu0};
    fs::remove(nossoZip);
    const Tempo leitura = leituraDoMes(db, cmpt);
    const double filhos0 = segundosCpuFilhos();
    t0 = Relogio::now();
    auto z = test::executa({"/usr/bin/zip", "-q", "-j", "-9", "-P", "QZPWR7N5TX3K",
                            (trab / "zip-9.zip").string(), r.arquivoTransmissao.string()},
                           trab);
    const Tempo soZip{segundos(t0), segundosCpuFilhos() - filhos0};
    std::printf(
        "compactação do último mês (%zu linhas): %.2f s (CPU %.2f s), zip -9 -P %.2f s (CPU %.2f s), "
        "razão "
        "%.2f (meta <= 1.30), em CPU %.2f; pico %ld MB\n",
        r.individualizados + r.consolidados + r.semMovimento, compactacao.relogio, compactacao.cpu,
        soZip.relogio, soZip.cpu, compactacao.relogio / soZip.relogio, compactacao.cpu / soZip.cpu,
        pico / 1024);
    // The archive is compressed while the file is generated; beside it, what the engine alone
    // takes to read the month, and the zip of the finished file then its byte shift (what the
    // compaction did after the file before it compressed along).
    std::printf(
        "  ao lado: o motor lendo as linhas do mês %.2f s (CPU %.2f s); zip do arquivo pronto e "
        "deslocamento depois dele %.2f s (CPU %.2f s)\n",
        leitura.relogio, leitura.cpu, zipPrograma.relogio, zipPrograma.cpu);
    return true;
}

int main(int argc, char** argv) {
    const int meses = argc > 1 ? std::atoi(argv[1]) : 12;
    const int estabelecimentos = argc > 2 ? std::atoi(argv[2]) : 40;
    const std::size_t registros = argc > 3 ? std::size_t(std::atol(argv[3])) : 2500;
    formaVolta = !(argc > 4 && std::string(argv[4]) == "poucos");
    const bool perfil = std::getenv("VELT_PERFIL") != nullptr;

    // The month reports alone on a year's database kept by an earlier run (VELT_GUARDA_BANCO),
    // for trying a report's lever without importing the year again.
    if (const char* pronto = std::getenv("VELT_RELATORIOS_EM")) {
        auto db = Database::attach(embedded(pronto));
        {
            Silencioso d;
            AtualizaEsquema(*db, d);
        }
        for (const std::string& cmpt : {competencia(meses - 1), competencia(0)}) {
            long pico = 0;
            const std::vector<double> t = tempoRelatorios(*db, cmpt, pico);
            std::printf("%s:", cmpt.c_str());
            for (std::size_t i = 0; i < t.size(); ++i) std::printf(" %s %.3f s", relatorios()[i].nome, t[i]);
            std::printf("; pico %ld MB\n", pico / 1024);
        }
        if (std::getenv("VELT_COMPACTA")) {
            TempDir trab;
            db->execute("update tb_gestor set dirtrab = '" + trab.path().string() + "'");
            if (!medeCompactacao(*db, trab.path(), competencia(meses - 1))) return 1;
        }
        return 0;
    }

    TempDir trab;
    TestDatabase banco;
    PreparaBancoImportacao(banco.db(), trab / "trab");
    const std::vector<std::string> cnes = CadastraEstabelecimentos(banco.db(), estabelecimentos);
    // Every month of the run lies before today.
    defineRelogio([] { return DataHora{2013, 6, 15, 10, 0, 0, 0}; });
    const std::time_t geracao = DataLocal(2013, 6, 2, 8, 30, 0);
    const long porMes = long(estabelecimentos) * long(registros);

    std::printf("%d meses de %d estabelecimentos x %zu registros (%ld registros por mês) num só banco\n",
                meses, estabelecimentos, registros, porMes);
    std::printf("forma: %s\n", formaVolta ? "volta (os mesmos pacientes todo mês, CNS novo em 3 de 4)"
                                          : "poucos (pacientes novos, 1 em 10 volta)");
    std::printf("%-4s %-7s %12s %10s %6s   %12s %10s %6s %9s %8s %8s |", "", "", "registros/s", "", "",
                "registros/s", "de CPU", "", "", "pico MB", "pico MB");
    for (std::size_t i = 0; i < relatorios().size(); ++i) std::printf(" %9s", i ? "" : "relatórios s");
    std::printf("\n%-4s %-7s %12s %10s %6s   %12s %10s %6s %9s %8s %8s |", "mês", "cmpt", "importação",
                "motor", "razão", "importação", "motor", "razão", "banco MB", "import.", "relat.");
    for (const Relatorio& r : relatorios()) std::printf(" %9s", r.nome);
    std::printf("\n");
    std::fflush(stdout);
    std::vector<double> razoes, razoesCpu, taxas;
    std::vector<std::vector<double>> temposRel;
    for (int m = 0; m < meses; ++m) {
        const std::string cmpt = competencia(m);
        // The month's archives.
        const fs::path gerados = trab / ("gerados" + cmpt);
        std::vector<fs::path> zips;
        for (const auto& c : cnes) {
            const GeradorRemessa g = remessaDoMes(c, m, registros);
            const fs::path vlt = g.escreve(gerados);
            zips.push_back(gerados / (g.remessa() + ".ZIP"));
            ZipaComLibzip(zips.back(), {{g.nomeArquivo(), {}, vlt}}, kSenhaRemessa, geracao);
            fs::remove(vlt);
        }

        // The database as it stands before the month, for the engine alone just before and just
        // after the import.
        banco.db().detach();
        const fs::path antes = trab / "ANTES.FDB", copia = trab / "COPIA.FDB";
        fs::copy_file(banco.arquivo(), antes, fs::copy_options::overwrite_existing);
        const Taxa motor1 = motorNaCopia(antes, copia, cnes, m, registros);
        banco.db().ensureAttached();

        Silencioso driver;
        OpcoesImportacao op;
        op.competencia = Competencia::deMMBarraAAAA(cmpt.substr(4, 2) + "/" + cmpt.substr(0, 4));
        op.localizada = Competencia::deAAAAMM(cmpt);
        op.arquivos = zips;
        const Contadores k0 = perfil ? contadores(banco.db()) : Contadores{};
        const auto tab0 = perfil ? porTabela(banco.db()) : decltype(porTabela(banco.db())){};
        recomecaPico();
        const double cpu0 = segundosCpu();
        auto t0 = Relogio::now();
        const ResultadoImportacao r = ImportaRemessas(banco.db(), driver, op);
        const Taxa importacao{double(porMes) / segundos(t0), double(porMes) / (segundosCpu() - cpu0)};
        const long picoImportacao = memoriaKb("VmHWM");
        if (perfil) {
            const Contadores k1 = contadores(banco.db());
            std::printf(
                "  perfil: %lld registros lidos por índice, %lld em sequência, %lld páginas buscadas, "
                "%lld lidas do arquivo\n",
                k1.idx - k0.idx, k1.seq - k0.seq, k1.fetches - k0.fetches, k1.leituras - k0.leituras);
            for (const auto& [tabela, v] : porTabela(banco.db())) {
                const auto antes = tab0.count(tabela) ? tab0.at(tabela) : std::pair<long long, long long>{};
                if (v.first - antes.first || v.second - antes.second)
                    std::printf("    %-28s %10lld por índice %10lld em sequência\n", tabela.c_str(),
                                v.first - antes.first, v.second - antes.second);
            }
        }
        fs::remove_all(gerados);
        if (!r.concluida || r.contadores.importados != estabelecimentos) {
            std::fprintf(stderr, "a importação do mês %s não terminou: %d importadas, %d com erros\n",
                         cmpt.c_str(), r.contadores.importados, r.contadores.comErros);
            return 1;
        }

        const Taxa motor2 = motorNaCopia(antes, copia, cnes, m, registros);
        fs::remove(antes);
        const Taxa motor{(motor1.relogio + motor2.relogio) / 2, (motor1.cpu + motor2.cpu) / 2};
        razoes.push_back(importacao.relogio / motor.relogio);
        razoesCpu.push_back(importacao.cpu / motor.cpu);
        taxas.push_back(importacao.relogio);
        long picoRelatorios = 0;
        temposRel.push_back(tempoRelatorios(banco.db(), cmpt, picoRelatorios));
        std::printf("%-4d %-7s %12.0f %10.0f %6.2f   %12.0f %10.0f %6.2f %9.0f %8.0f %8.0f |", m + 1,
                    cmpt.c_str(), importacao.relogio, motor.relogio, razoes.back(), importacao.cpu, motor.cpu,
                    razoesCpu.back(), double(fs::file_size(banco.arquivo())) / (1024.0 * 1024.0),
                    double(picoImportacao) / 1024.0, double(picoRelatorios) / 1024.0);
        for (double t : temposRel.back()) std::printf(" %9.3f", t);
        std::printf("\n");
        std::fflush(stdout);
    }
    defineRelogio({});
    std::printf("\nlinhas armazenadas: %s internações, %s consolidados, %s pacientes\n",
                banco.valor("select count(*) from tb_internacao").c_str(),
                banco.valor("select count(*) from tb_a_consolidado").c_str(),
                banco.valor("select count(*) from tb_paciente").c_str());
    if (razoes.empty()) return 0;
    std::printf("importação do último mês / do primeiro: %.2f (meta >= 0.80)\n",
                taxas.back() / taxas.front());
    std::printf("razão ao motor no último mês: %.2f (meta >= 0.50); em relação à do primeiro: %.2f\n",
                razoes.back(), razoes.back() / razoes.front());
    std::printf("o mesmo em tempo de CPU: %.2f; em relação à do primeiro: %.2f\n", razoesCpu.back(),
                razoesCpu.back() / razoesCpu.front());
    std::printf("relatórios, último mês / primeiro (meta <= 1.50):");
    for (std::size_t i = 0; i < relatorios().size(); ++i)
        std::printf(" %s %.2f", relatorios()[i].nome, temposRel.back()[i] / temposRel.front()[i]);
    std::printf("\n");
    std::fflush(stdout);
    // A copy of the year's database, for looking at plans and trying levers without importing again.
    if (const char* guarda = std::getenv("VELT_GUARDA_BANCO")) {
        banco.db().detach();
        fs::copy_file(banco.arquivo(), guarda, fs::copy_options::overwrite_existing);
        banco.db().ensureAttached();
    }
    if (std::getenv("VELT_SEM_FIM")) return 0;

    // Start-up: attaching and upgrading the schema of the database as it stands, each part timed.
    banco.db().detach();
    {
        std::vector<double> partida, conexao, atualizacao, desconexao;
        for (int i = 0; i < 3; ++i) {
            auto t0 = Relogio::now();
            auto db = Database::attach(embedded(banco.arquivo()));
            conexao.push_back(segundos(t0));
            auto t1 = Relogio::now();
            Silencioso d;
            AtualizaEsquema(*db, d);
            atualizacao.push_back(segundos(t1));
            auto t2 = Relogio::now();
            db->detach();
            desconexao.push_back(segundos(t2));
            partida.push_back(segundos(t0));
        }
        std::printf(
            "partida (conexão e atualização do esquema), mediana de 3: %.0f ms (meta <= 300): conexão %.0f "
            "ms, "
            "atualização %.0f ms, desconexão %.0f ms\n",
            mediana(partida) * 1000, mediana(conexao) * 1000, mediana(atualizacao) * 1000,
            mediana(desconexao) * 1000);
    }

    // Backup and restore through the service beside gbak on the same file.
    {
        const char* gbak = "/usr/bin/gbak";
        const fs::path servico = trab / "servico.gbk", doGbak = trab / "gbak.gbk";
        auto t0 = Relogio::now();
        auto g =
            executa({gbak, "-b", "-user", "SYSDBA", banco.arquivo().string(), doGbak.string()}, trab.path());
        const double bGbak = segundos(t0);
        t0 = Relogio::now();
        BackupPeloServico(embedded(banco.arquivo()), servico.string(), [](std::string_view) {});
        const double bServico = segundos(t0);
        t0 = Relogio::now();
        auto g2 = executa({gbak, "-c", "-user", "SYSDBA", "-use_all_space", "-buffers", "3000", "-page_size",
                           "4096", doGbak.string(), (trab / "GBAK.FDB").string()},
                          trab.path());
        const double rGbak = segundos(t0);
        t0 = Relogio::now();
        RestorePeloServico(embedded(trab / "SERVICO.FDB"), servico.string(), {}, false);
        const double rServico = segundos(t0);
        if (g.status != 0 || g2.status != 0)
            std::fprintf(stderr, "gbak falhou: %s%s\n", g.err.c_str(), g2.err.c_str());
        std::printf(
            "backup: serviço %.2f s, gbak %.2f s, razão %.2f; restauração: serviço %.2f s, gbak %.2f s, "
            "razão %.2f (meta <= 1.10)\n",
            bServico, bGbak, bServico / bGbak, rServico, rGbak, rServico / rGbak);
        for (const fs::path& f : {servico, doGbak, trab / "GBAK.FDB", trab / "SERVICO.FDB"}) fs::remove(f);
    }

    // Compaction of the last month beside zip -9 -P alone on the same transmission file.
    banco.db().ensureAttached();
    if (!medeCompactacao(banco.db(), trab.path(), competencia(meses - 1))) return 1;
    return 0;
}
