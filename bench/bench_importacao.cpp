// Establishment import end to end: a generated month of establishments' batches (individual and
// consolidated records mixed) imported into a fresh database with the real reference tables,
// beside two rates measured in the same run: the storage ceiling (the rows of every record
// stored alone, one TB_PACIENTE and one TB_INTERNACAO insert each, with the schema's indexes,
// one attachment, one commit per batch file) and the engine's own rate for plain inserts of as
// many wide rows in one transaction.
// Goals: records per second at least 0.95 times the storage ceiling (everything but the engine's
// own inserts hidden behind them), and peak memory that does not grow with the number of batches
// or the size of a batch (compare 50 with 100 establishments, and 2,000 with 16,000 records per
// batch).
//
//   bench_importacao [establishments=100] [records per batch=2000]
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Medicao.h"
#include "common/DataHora.h"
#include "data/Database.h"
#include "fixtures/GeradorRemessa.h"
#include "fixtures/ReferenciaMinima.h"
#include "fixtures/ReferenciaReal.h"
#include "import/Extracao.h"
#include "import/ImportaRemessa.h"
#include "import/LeitorRemessa.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

using namespace velt;
using namespace velt::test;
namespace fs = std::filesystem;
using namespace velt::bench;

namespace {

// Counts what the run reports instead of printing it.
class Silencioso : public Driver {
public:
    void mensagem(std::string_view, std::string_view texto, Icone) override {
        if (mensagens++ < 3) std::fprintf(stderr, "  mensagem: %.*s\n", int(texto.size()), texto.data());
    }
    bool pergunta(std::string_view, std::string_view) override { return false; }
    // The moment half of the batch files were done: a rate that falls in the second half would
    // show a cost growing with the number of batches already stored.
    void progresso(std::int64_t posicao, std::int64_t maximo) override {
        if (posicao >= maximo / 2 && metade == Relogio::time_point{}) metade = Relogio::now();
    }
    long mensagens = 0;
    Relogio::time_point metade{};
};

// The storage ceiling: the rows of each record of the batches stored alone, one TB_PACIENTE and
// one TB_INTERNACAO insert per record (the statements the import uses), into a fresh database with
// the schema's indexes, one attachment, one commit per batch file. Records per second of inserting
// (the batches are split into records before their clock starts).
double tetoArmazenamento(const std::vector<std::string>& cnes, const std::string& cmpt,
                         std::size_t registros) {
    TestDatabase banco;
    Database& db = banco.db();
    bench::RegistroSozinho registro(db);
    const DataHora geracao{2012, 4, 2, 8, 30, 0, 0};
    using C = CampoRemessa;
    std::int64_t seq = 0;
    double tempo = 0;
    long total = 0;
    for (const auto& c : cnes) {
        const GeradorRemessa g = RemessaSintetica(c, cmpt, registros);
        const std::string conteudo = g.conteudo();
        std::vector<std::string> linhas;
        for (std::size_t i = 0, fim; i < conteudo.size(); i = fim + 2) {
            fim = conteudo.find("\r\n", i);
            if (fim == std::string::npos) fim = conteudo.size();
            if (fim - i >= kTamanhoRegistro - 1) linhas.push_back(conteudo.substr(i, fim - i));
        }
        const std::string remessa = g.remessa();
        auto t0 = Relogio::now();
        Transaction tx(db, Transaction::Modo::Carga);
        RegistroRemessa r;
        for (const auto& linha : linhas) {
            r.carrega(linha);
            ++seq;
            registro.grava(tx, r, c, remessa, geracao, cmpt, seq);
        }
        tx.commit();
        tempo += segundos(t0);
        total += long(linhas.size());
    }
    return double(total) / tempo;
}

}  // namespace

int main(int argc, char** argv) {
    const int estabelecimentos = argc > 1 ? std::atoi(argv[1]) : 100;
    const std::size_t registros = argc > 2 ? std::size_t(std::atol(argv[2])) : 2000;
    const std::string cmpt = "201203";

    TempDir trab;
    TestDatabase banco;
    std::printf("carregando tabelas de referência reais...\n");
    long ref = CarregaReferenciaReal(banco.db());
    CarregaReferenciaRemessa(banco.db(), false);
    GravaGestorTeste(banco.db(), trab / "trab");
    auto cnes = CadastraEstabelecimentos(banco.db(), estabelecimentos);
    std::printf("  %ld linhas de referência\n", ref);

    std::printf("gerando %d remessas de %zu registros...\n", estabelecimentos, registros);
    std::vector<fs::path> zips;
    const std::time_t geracao = DataLocal(2012, 4, 2, 8, 30, 0);
    for (const auto& c : cnes) {
        GeradorRemessa g = RemessaSintetica(c, cmpt, registros);
        fs::path vlt = g.escreve(trab / "gerados");
        zips.push_back(trab / "gerados" / (g.remessa() + ".ZIP"));
        ZipaComLibzip(zips.back(), {{g.nomeArquivo(), {}, vlt}}, kSenhaRemessa, geracao);
        fs::remove(vlt);
    }
    recomecaPico();
    const long memoriaAntes = memoriaKb("VmRSS");

    defineRelogio([] { return DataHora{2012, 4, 15, 10, 0, 0, 0}; });
    Silencioso driver;
    OpcoesImportacao op;
    op.competencia = Competencia::deMMBarraAAAA("03/2012");
    op.localizada = Competencia::deAAAAMM(cmpt);
    op.arquivos = zips;
    std::printf("importando...\n");
    std::fflush(stdout);
    const double cpu0 = segundosCpu();
    auto t0 = Relogio::now();
    ResultadoImportacao r = ImportaRemessas(banco.db(), driver, op);
    const double tempo = segundos(t0);
    const double cpu = segundosCpu() - cpu0;
    const long memoriaPico = memoriaKb("VmHWM");
    defineRelogio({});

    const long total = long(estabelecimentos) * long(registros);
    const double taxa = double(total) / tempo;
    std::printf("importação: %d importadas, %d com erros, %ld mensagens; %ld registros em %.2f s\n",
                r.contadores.importados, r.contadores.comErros, driver.mensagens, total, tempo);
    std::printf("  linhas armazenadas: %s internações, %s consolidados, %s pacientes\n",
                banco.valor("select count(*) from tb_internacao").c_str(),
                banco.valor("select count(*) from tb_a_consolidado").c_str(),
                banco.valor("select count(*) from tb_paciente").c_str());

    const double primeira = std::chrono::duration<double>(driver.metade - t0).count();
    std::printf("  processador: %.2f s em %.2f s (%.2f núcleos em média)\n", cpu, tempo, cpu / tempo);
    std::printf("  primeira metade dos arquivos: %.0f registros/s; segunda metade: %.0f registros/s\n",
                double(total / 2) / primeira, double(total - total / 2) / (tempo - primeira));

    const double teto = tetoArmazenamento(cnes, cmpt, registros);

    // The engine's rate swings with the disk of the moment: the median of three fresh databases.
    std::vector<double> bases;
    for (int i = 0; i < 3; ++i) bases.push_back(insercoesPuras(total));
    std::sort(bases.begin(), bases.end());
    const double base = bases[1];
    std::printf("\n%-48s %12.0f registros/s\n", "importação de ponta a ponta:", taxa);
    std::printf("%-48s %12.0f linhas/s (mediana de %.0f, %.0f, %.0f)\n",
                "inserções puras (35 colunas texto, 1 transação):", base, bases[0], bases[1], bases[2]);
    std::printf("%-48s %12.0f registros/s\n", "teto de armazenamento (paciente + internação):", teto);
    std::printf("%-48s %12.2f (meta >= 0.95)\n", "razão ao teto de armazenamento:", taxa / teto);
    std::printf("%-48s %12.2f\n", "razão às inserções puras:", taxa / base);
    std::printf("%-48s %12ld kB em uso antes da importação, pico de %ld kB durante ela (+%ld kB)\n",
                "memória:", memoriaAntes, memoriaPico, memoriaPico - memoriaAntes);
    return r.concluida ? 0 : 1;
}
