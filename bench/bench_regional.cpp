// Regional import end to end: one generated regional file (establishments × records, as the
// sender's compaction writes it, zipped with the password and shifted) imported into a fresh
// database with the real reference tables, beside the engine's own rate for plain inserts of as
// many wide rows in one transaction, measured in the same run.
// Goals: a ratio to the plain inserts of at least 0.33 (as the establishment import reaches), and
// peak memory that does not grow with the size of the file (compare 50 with 100 establishments).
//
//   bench_regional [establishments=100] [records per establishment=2000]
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
#include "export/ZipTransmissao.h"
#include "fixtures/ReferenciaMinima.h"
#include "fixtures/ReferenciaReal.h"
#include "import/ImportaRegional.h"
#include "import/RegionalFixture.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"
#include "transmissao/RegistroTransmissao.h"

using namespace velt;
using namespace velt::test;
namespace fs = std::filesystem;
using namespace velt::bench;

namespace {

class Silencioso : public Driver {
public:
    void mensagem(std::string_view, std::string_view texto, Icone) override {
        if (mensagens++ < 3) std::fprintf(stderr, "  mensagem: %.*s\n", int(texto.size()), texto.data());
    }
    bool pergunta(std::string_view, std::string_view) override { return false; }
    long mensagens = 0;
};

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

    std::printf("gerando um arquivo regional de %d estabelecimentos de %zu registros...\n", estabelecimentos,
                registros);
    const fs::path gerados = trab / "gerados";
    fs::create_directories(gerados);
    const std::string entrada = std::string(GeradorRegional::kUf) + "0000" + cmpt + ".VLT";
    {
        GravacaoTransmissao g(gerados / entrada);
        for (const auto& c : cnes)
            for (const auto& l : GeradorRegional::sinteticas(c, cmpt, registros)) g.linha(l);
        g.conclui();
    }
    const fs::path zip = gerados / ("35BENCH" + cmpt + ".ZIP");
    if (const std::string f = CompactaArquivoTransmissao(zip, gerados / entrada, entrada, kSenhaRemessa);
        !f.empty()) {
        std::fprintf(stderr, "%s\n", f.c_str());
        return 1;
    }
    {
        ScriptedDriver d;
        DeslocaBytesZip(zip, d);
    }
    fs::remove(gerados / entrada);
    recomecaPico();
    const long memoriaAntes = memoriaKb("VmRSS");

    defineRelogio([] { return DataHora{2012, 4, 15, 10, 0, 0, 0}; });
    Silencioso driver;
    OpcoesRegional op;
    op.competencia = Competencia::deMMBarraAAAA("03/2012");
    op.arquivos = {zip};
    std::printf("importando...\n");
    std::fflush(stdout);
    auto t0 = Relogio::now();
    ResultadoRegional r = ImportaRegionais(banco.db(), driver, op);
    const double tempo = segundos(t0);
    const long memoriaPico = memoriaKb("VmHWM");
    defineRelogio({});

    const long total = long(estabelecimentos) * long(registros);
    const double taxa = double(total) / tempo;
    std::printf("importação: %d importados, %d em parte, %ld mensagens; %ld registros em %.2f s\n",
                r.contadores.importados, r.contadores.comErros, driver.mensagens, total, tempo);
    std::printf("  linhas armazenadas: %s internações, %s consolidados, %s pacientes\n",
                banco.valor("select count(*) from tb_internacao").c_str(),
                banco.valor("select count(*) from tb_a_consolidado").c_str(),
                banco.valor("select count(*) from tb_paciente").c_str());

    std::vector<double> bases;
    for (int i = 0; i < 3; ++i) bases.push_back(insercoesPuras(total));
    std::sort(bases.begin(), bases.end());
    const double base = bases[1];
    std::printf("\n%-48s %12.0f registros/s\n", "importação regional de ponta a ponta:", taxa);
    std::printf("%-48s %12.0f linhas/s (mediana de %.0f, %.0f, %.0f)\n",
                "inserções puras (35 colunas texto, 1 transação):", base, bases[0], bases[1], bases[2]);
    std::printf("%-48s %12.2f (meta >= 0.33)\n", "razão às inserções puras:", taxa / base);
    std::printf("%-48s %12ld kB em uso antes da importação, pico de %ld kB durante ela (+%ld kB)\n",
                "memória:", memoriaAntes, memoriaPico, memoriaPico - memoriaAntes);
    return r.concluida ? 0 : 1;
}
