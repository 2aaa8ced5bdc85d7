// The DBF of a generated month of stored records, timed beside the engine reading the same rows
// alone (the same queries, every row fetched and dropped) in the same run. Goal: the whole export
// (counts, rows, file written and put in place) within 2 times the reading alone, memory flat in
// the number of records.
//
// usage: bench_dbf [records]   (default 200000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/DataHora.h"
#include "data/DataModule.h"
#include "export/ExportaDbf.h"
#include "fixtures/GeradorArmazenado.h"
#include "gestor/Gestor.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

using namespace velt;
using Relogio = std::chrono::steady_clock;

namespace {

// Peak and current resident memory of this process, in kB.
long memoria(const char* campo) {
    std::ifstream f("/proc/self/status");
    std::string l;
    while (std::getline(f, l))
        if (l.rfind(campo, 0) == 0) return std::atol(l.c_str() + std::string(campo).size());
    return -1;
}

void zeraPico() {
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
}

double segundos(Relogio::time_point a, Relogio::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The rows of both record sets read and dropped; returns the time taken.
double soLeitura(Database& db, std::size_t& linhas) {
    linhas = 0;
    auto a = Relogio::now();
    PercorreIndividualizadosDbf(db, Competencia::deAAAAMM("201104"), [&](RegistroDbf&) { ++linhas; });
    PercorreConsolidadosDbf(db, Competencia::deAAAAMM("201104"), [&](RegistroDbf&) { ++linhas; });
    return segundos(a, Relogio::now());
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t total = argc > 1 ? std::stoul(argv[1]) : 200000;
    const std::size_t consolidados = total / 4, individuais = total - consolidados;

    test::TempDir dir, trab;
    auto db = CriaBanco(test::embedded(dir / "VELT02.FDB"));
    defineRelogio([] { return DataHora{2011, 5, 10, 14, 3, 9}; });

    auto t0 = Relogio::now();
    {
        test::GeradorArmazenado g(*db);
        g.gestor("2", "31", "310620", trab.path().string());
        g.mes("201104", individuais, consolidados, 0);
    }
    std::printf("mês gerado: %zu individualizados, %zu consolidados (%.1f s)\n", individuais, consolidados,
                segundos(t0, Relogio::now()));

    std::size_t lidas = 0;
    soLeitura(*db, lidas);  // warms the engine's cache for both runs alike
    const double leitura1 = soLeitura(*db, lidas);

    test::ScriptedDriver driver;
    const Gestor gestor = *LeGestor(*db);
    zeraPico();
    const long rssAntes = memoria("VmRSS:");
    auto g0 = Relogio::now();
    ResultadoDbf r = GeraDbf(*db, gestor, Competencia::deAAAAMM("201104"), driver);
    const double geracao = segundos(g0, Relogio::now());
    const long pico = memoria("VmHWM:");
    if (r.fim != ResultadoDbf::Fim::Gerado) {
        std::fprintf(stderr, "o arquivo não foi gravado\n");
        return 1;
    }
    zeraPico();
    const long rssLeitura = memoria("VmRSS:");
    const double leitura2 = soLeitura(*db, lidas);
    const long picoLeitura = memoria("VmHWM:");
    const double leitura = std::min(leitura1, leitura2);

    std::printf("arquivo: %zu registros (%zu lidos sozinhos), %.1f MB\n", r.individualizados + r.consolidados,
                lidas, double(std::filesystem::file_size(r.arquivo)) / 1e6);
    std::printf("geração do DBF inteira:          %.2f s\n", geracao);
    std::printf("só a leitura das mesmas linhas:  %.2f s (%.2f s e %.2f s)\n", leitura, leitura1, leitura2);
    std::printf("razão: %.2f (meta: até 2.00)\n", geracao / leitura);
    std::printf("memória: residente antes %ld kB, pico durante a geração %ld kB (+%ld kB)\n", rssAntes, pico,
                pico - rssAntes);
    // The engine's own sort of the distinct rows lives in this process too: the reading alone shows it.
    std::printf("memória só da leitura: residente antes %ld kB, pico %ld kB (+%ld kB)\n", rssLeitura,
                picoLeitura, picoLeitura - rssLeitura);
    return 0;
}
