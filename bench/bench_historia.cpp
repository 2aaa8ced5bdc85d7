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
//   bench_historia [months=12] [establishments=40] [records per batch=2500]
#include <sys/resource.h>

#include <cstdlib>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Medicao.h"
#include "common/DataHora.h"
#include "common/Driver.h"
#include "data/Database.h"
#include "fixtures/GeradorRemessa.h"
#include "fixtures/ReferenciaMinima.h"
#include "import/Extracao.h"
#include "import/ImportaRemessa.h"
#include "import/LeitorRemessa.h"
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

// One establishment's batch of month `m`: hospitalisations and ambulatory attendances, one
// consolidated count in twenty records. Patients are new each month, except that one in ten
// comes back later in the month and, from the second month on, one in ten is a patient of the
// month before coming back (same medical record number, name, birth date and sex).
GeradorRemessa remessaDoMes(const std::string& cnes, int m, std::size_t n) {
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

}  // namespace

int main(int argc, char** argv) {
    const int meses = argc > 1 ? std::atoi(argv[1]) : 12;
    const int estabelecimentos = argc > 2 ? std::atoi(argv[2]) : 40;
    const std::size_t registros = argc > 3 ? std::size_t(std::atol(argv[3])) : 2500;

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
    std::printf("%-4s %-7s %12s %10s %6s   %12s %10s %6s %9s\n", "", "", "registros/s", "", "", "registros/s",
                "de CPU", "", "");
    std::printf("%-4s %-7s %12s %10s %6s   %12s %10s %6s %9s\n", "mês", "cmpt", "importação", "motor",
                "razão", "importação", "motor", "razão", "banco MB");
    std::fflush(stdout);
    std::vector<double> razoes, razoesCpu;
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
        op.textoCompetencia = cmpt.substr(4, 2) + "/" + cmpt.substr(0, 4);
        op.competencia = cmpt;
        op.arquivos = zips;
        const double cpu0 = segundosCpu();
        auto t0 = Relogio::now();
        const ResultadoImportacao r = ImportaRemessas(banco.db(), driver, op);
        const Taxa importacao{double(porMes) / segundos(t0), double(porMes) / (segundosCpu() - cpu0)};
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
        std::printf("%-4d %-7s %12.0f %10.0f %6.2f   %12.0f %10.0f %6.2f %9.0f\n", m + 1, cmpt.c_str(),
                    importacao.relogio, motor.relogio, razoes.back(), importacao.cpu, motor.cpu,
                    razoesCpu.back(), double(fs::file_size(banco.arquivo())) / (1024.0 * 1024.0));
        std::fflush(stdout);
    }
    defineRelogio({});
    std::printf("\nlinhas armazenadas: %s internações, %s consolidados, %s pacientes\n",
                banco.valor("select count(*) from tb_internacao").c_str(),
                banco.valor("select count(*) from tb_a_consolidado").c_str(),
                banco.valor("select count(*) from tb_paciente").c_str());
    if (razoes.empty()) return 0;
    std::printf("razão do último mês: %.2f (meta >= 0.85); em relação à do primeiro: %.2f (meta >= 0.90)\n",
                razoes.back(), razoes.back() / razoes.front());
    std::printf("o mesmo em tempo de CPU: %.2f; em relação à do primeiro: %.2f\n", razoesCpu.back(),
                razoesCpu.back() / razoesCpu.front());
    return 0;
}
