// Start-up cost of the schema upgrade on a database already in its final shape, beside the
// cost of attaching to it. Goal: the upgrade under 150 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "data/DataModule.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/Upgrade.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

using namespace velt;
using Clock = std::chrono::steady_clock;

static double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Takes a copy, so sorting leaves the caller's vector as it is. For an even count it takes the
// upper middle value, and with 15 rounds it takes index 7, the 8th smallest. The vector must not
// be empty.
static double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int main() {
    test::TempDir dir;
    auto params = test::embedded(dir / "VELT02.FDB");
    // Creates the database in its final shape once and lets go of it, so each round attaches to it
    // afresh.
    CriaBanco(params)->detach();

    constexpr int kRodadas = 15;
    std::vector<double> anexar, atualizar, visao;
    for (int i = 0; i < kRodadas; ++i) {
        auto t0 = Clock::now();
        auto db = Database::attach(params);
        auto t1 = Clock::now();
        test::ScriptedDriver driver;
        // A false result or any message from the driver counts as failure: the first message is
        // printed and the run stops with 1.
        bool ok = AtualizaEsquema(*db, driver);
        auto t2 = Clock::now();
        if (!ok || !driver.mensagens.empty()) {
            std::fprintf(stderr, "upgrade failed: %s\n",
                         driver.mensagens.empty() ? "" : driver.mensagens[0].texto.c_str());
            return 1;
        }
        // The one change every start makes: the view dropped and created, with its synchronous writes.
        auto t3 = Clock::now();
        {
            Transaction tx(*db);
            tx.execute("DROP VIEW VW_TOTAL_MODALIDADE");
            tx.execute(schema::kViewTotalModalidade);
            tx.commit();
        }
        auto t4 = Clock::now();
        anexar.push_back(ms(t1 - t0));
        atualizar.push_back(ms(t2 - t1));
        visao.push_back(ms(t4 - t3));
    }
    std::printf("schema upgrade on a final-shape database (%d starts, median)\n", kRodadas);
    std::printf("  attach (baseline):  %8.2f ms\n", mediana(anexar));
    std::printf("  upgrade:            %8.2f ms   (goal: under 150 ms)\n", mediana(atualizar));
    std::printf("  upgrade / attach:   %8.2f\n", mediana(atualizar) / mediana(anexar));
    std::printf("  of which the view's drop and create alone: %8.2f ms (disk-bound: forced writes)\n",
                mediana(visao));
    return 0;
}
