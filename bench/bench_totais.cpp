// The totals, attendance and source-of-payment reports (the rows each command prints) over a
// generated year of 12 months x 100 establishments x 2,000 records, each beside one plain
// aggregate query over the same rows run alone in the same run. Goal: every report within 1.5
// times its query; peak memory flat in the number of stored rows. Arguments: records per
// establishment and month (2000), rounds (3).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "common/Catalogo.h"
#include "data/Database.h"
#include "fixtures/GeradorArmazenado.h"
#include "fixtures/ReferenciaMinima.h"
#include "reports/FonteRemuneracao.h"
#include "reports/TotaisCnes.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

using namespace velt;
using Clock = std::chrono::steady_clock;

// Milliseconds as a double, so times under a millisecond keep their fraction in the printed table.
static double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Reads one field of /proc/self/status in kB. It takes the first line that begins with campo
// (rfind at position 0 is a prefix test) and parses it with stol, which skips the blanks and stops
// at the unit: a line of VmHWM: followed by 51200 kB gives 51200. No matching line, or a file that
// cannot be opened, gives -1.
static long kb(const char* campo) {
    std::ifstream in("/proc/self/status");
    for (std::string l; std::getline(in, l);)
        if (l.rfind(campo, 0) == 0) return std::stol(l.substr(std::strlen(campo)));
    return -1;
}

// Called right before each VmRSS baseline is read, so that the VmHWM read afterwards reflects the
// peak of the work in between rather than of earlier work.
static void zeraPico() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// One grouped pass over both tables with the report's restriction, every row read: the plain
// query a report is held against.
static std::size_t consultaSimples(Database& db, const std::string& ondeInt, const std::string& ondeCons,
                                   const std::string& cnes, const std::string& cmpt) {
    std::size_t n = 0;
    // Each restriction is placed between the table and the group by; the empty one leaves every
    // row in.
    for (const std::string& sql :
         {"select co_cnes, nu_cmpt, count(*), sum(cast(nu_quantidade as integer)) from tb_internacao" +
              ondeInt + " group by co_cnes, nu_cmpt",
          "select co_cnes, dt_competencia, count(*), sum(cast(nu_quantidade as integer)) from "
          "tb_a_consolidado" +
              ondeCons + " group by co_cnes, dt_competencia"}) {
        auto st = db.prepare(sql);
        // Only parameters the statement names are bound, so the same cnes and cmpt can be passed
        // with every restriction; without a where clause neither is bound.
        if (st.hasParameter("cnes")) st.bind("cnes", cnes);
        if (st.hasParameter("cmpt")) st.bind("cmpt", cmpt);
        auto c = st.open();
        while (c.next()) ++n;
    }
    return n;
}

// A report and the plain query it is held against. Both return a row count, and nome labels the
// printed line.
struct Caso {
    const char* nome;
    std::function<std::size_t()> relatorio;
    std::function<std::size_t()> consulta;
};

int main(int argc, char** argv) {
    const std::size_t porEstabelecimento = argc > 1 ? std::stoul(argv[1]) : 2000;
    const int kRodadas = argc > 2 ? std::atoi(argv[2]) : 3;
    test::TestDatabase banco;
    Database& db = banco.db();
    const auto cnes = test::CadastraEstabelecimentos(db, 100);
    test::GravaGestorTeste(db, banco.dir().path());

    // 9 in 10 records are individual and 1 in 10 consolidated, over 100 establishments.
    // Multiplying before dividing keeps the counts exact: 2000 gives 180,000 and 20,000 per month.
    const std::size_t individuais = porEstabelecimento * 100 * 9 / 10,
                      consolidados = porEstabelecimento * 100 / 10;
    // The quantity report takes only a CNES whose check digit is right.
    std::string um = cnes[37];
    // Keeps the last code that passes ConfereCNES. cnes[37] stays only if none passes, so the list
    // must hold at least 38 codes.
    for (const auto& c : cnes)
        if (ConfereCNES(c)) um = c;
    const std::string cmpt = "201106";
    test::ScriptedDriver d;
    auto totais = [&] { return TotaisPorCnes(db, FiltroCnes{}).size(); };
    double picoMeioAno = 0;
    auto t0 = Clock::now();
    std::size_t gravados = 0;
    for (int m = 1; m <= 12; ++m) {
        char c[8];
        std::snprintf(c, sizeof c, "2011%02d", m);
        test::GeradorArmazenado g(db);
        gravados += g.mes(c, individuais, consolidados, 0, 100);
        // With half the year stored, this measures the peak growth of totals and fonte-alta, to
        // set beside the full-year peak printed at the end; growth that stays flat shows memory
        // not following the number of stored rows.
        if (m == 6) {
            zeraPico();
            const long antes = kb("VmRSS:");
            totais();
            FontePorAlta(db, FiltroCnes{});
            picoMeioAno = double(kb("VmHWM:") - antes);
        }
    }
    std::printf("generated %zu rows in %.1f s\n", gravados, ms(Clock::now() - t0) / 1000);

    const std::string todos, porCmptInt = " where nu_cmpt = :cmpt",
                             porCmptCons = " where dt_competencia = :cmpt",
                             porCnes = " where co_cnes = :cnes";
    const Caso casos[] = {
        {"totais (every row)", totais, [&] { return consultaSimples(db, todos, todos, um, cmpt); }},
        {"totais --competencia 06/2011",
         [&] {
             return TotaisPorCnes(db, FiltroCnes{"", Competencia::deAAAAMM(cmpt)}).size();
         },
         [&] { return consultaSimples(db, porCmptInt, porCmptCons, um, cmpt); }},
        {"atendimentos --competencia 06/2011",
         [&] {
             return AtendimentosPorCnes(db, d, FiltroCnes{"", Competencia::deAAAAMM(cmpt)}).size();
         },
         [&] { return consultaSimples(db, porCmptInt, porCmptCons, um, cmpt); }},
        {"atendimentos --cnes",
         [&] {
             return AtendimentosPorCnes(db, d, FiltroCnes{um, std::nullopt}).size();
         },
         [&] { return consultaSimples(db, porCnes, porCnes, um, cmpt); }},
        {"fonte-alta (every row)", [&] { return FontePorAlta(db, FiltroCnes{}).size(); },
         [&] { return consultaSimples(db, todos, todos, um, cmpt); }},
        {"fonte-quantidade --cnes", [&] { return QuantidadePorFonte(db, d, um, 0, "").linhas.size(); },
         [&] { return consultaSimples(db, porCnes, porCnes, um, cmpt); }},
        {"fonte-movimento --competencia 06/2011",
         [&] { return MovimentoPorFonte(db, d, Competencia::daMascara("06/2011")).linhas.size(); },
         [&] { return consultaSimples(db, porCmptInt, porCmptCons, um, cmpt); }},
    };
    std::printf("%-40s %10s %10s %7s %8s\n", "report (best of rounds)", "query ms", "report ms", "ratio",
                "rows");
    long pico = 0;
    for (const Caso& c : casos) {
        // Both start far above any time, so the first round sets each minimum; the table shows the
        // best of the rounds.
        double q = 1e300, r = 1e300;
        std::size_t linhas = 0;
        for (int i = 0; i < kRodadas; ++i) {
            auto a = Clock::now();
            c.consulta();
            auto b = Clock::now();
            // Memory is measured around the report alone: the query has already run, and its peak
            // is cleared here.
            zeraPico();
            const long antes = kb("VmRSS:");
            linhas = c.relatorio();
            auto e = Clock::now();
            pico = std::max(pico, kb("VmHWM:") - antes);
            q = std::min(q, ms(b - a));
            r = std::min(r, ms(e - b));
        }
        // ratio is report time over query time: 260 ms against 200 ms prints 1.30, inside the 1.5
        // goal. The row count comes from the last round.
        std::printf("%-40s %10.1f %10.1f %7.2f %8zu\n", c.nome, q, r, r / q, linhas);
    }
    std::printf(
        "peak memory growth of a report, full year: %ld kB; totals and fonte-alta at half year: %.0f kB\n",
        pico, picoMeioAno);
    return 0;
}
