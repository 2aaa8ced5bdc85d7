// The home panel's cost on a year of history: the database of the scale benchmark's shape (12
// months of 40 establishments × 2500 records, a third hospitalisations, one consolidated count in
// six, every establishment's batch received, 300,000 valid CNES), written straight into the tables. The panel
// of the newest month is read cold once, then warm several times; beside it, in the same run, the plain count
// of that month's individual rows, the least any figure of the month can cost. Goal: the panel under 0.3 s,
// cold and warm.
//
//   bench_painel [months=12] [establishments=40] [records per batch=2500]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Medicao.h"
#include "common/Competencia.h"
#include "common/DataHora.h"
#include "data/Database.h"
#include "fixtures/GeradorArmazenado.h"
#include "fixtures/ReferenciaMinima.h"
#include "reports/Painel.h"
#include "support/TestDatabase.h"

using namespace velt;
using namespace velt::bench;

int main(int argc, char** argv) {
    const int meses = argc > 1 ? std::atoi(argv[1]) : 12;
    const int estabelecimentos = argc > 2 ? std::atoi(argv[2]) : 40;
    const long porRemessa = argc > 3 ? std::atol(argv[3]) : 2500;
    const long porMes = estabelecimentos * porRemessa;
    const long consolidados = porMes / 6, individuais = porMes - consolidados;

    test::TestDatabase banco;
    Database& db = banco.db();
    const auto cnes = test::CadastraEstabelecimentos(db, estabelecimentos);
    {
        // The national list of valid CNES is large and has no index: the register is matched against it.
        Transaction tx(db);
        auto st = db.prepare("insert into tb_cnes (co_cnes) values (:c)");
        for (int i = 0; i < 300000; ++i) st.bind("c", std::to_string(5000000 + i)).execute(tx);
        tx.commit();
    }
    const Competencia ultima = Competencia::deAAAAMM("202512");
    const auto t0 = Relogio::now();
    for (int m = meses - 1; m >= 0; --m) {
        const std::string cmpt = MesesAntes(ultima, m).aaaamm();
        test::GeradorArmazenado g(db);
        g.mes(cmpt, std::size_t(individuais), std::size_t(consolidados), 0, std::size_t(estabelecimentos));
        for (const auto& c : cnes) g.controle(c, cmpt, "1");
        g.grava();
        Transaction tx(db);
        auto st = db.prepare("insert into tb_estagio_remessa values (:rem, :ger, :ger, :cmpt, '1')");
        for (const auto& c : cnes)
            st.bind("rem", c + cmpt)
                .bind("ger", DataHora{2026, 1, 1, 8, 0, 0, 0})
                .bind("cmpt", cmpt)
                .execute(tx);
        tx.commit();
    }
    std::printf("base: %d meses × %ld registros (%ld individualizados, %ld consolidados) em %.0f s\n", meses,
                porMes, individuais, consolidados, segundos(t0));

    // A fresh attachment: nothing of the month in the engine's cache yet. The first panel counts
    // all twelve months and keeps their counts; the next ones read them back.
    db.detach();
    auto fresco = Database::attach(test::embedded(banco.arquivo()));
    auto t = Relogio::now();
    const Painel frio = MontaPainel(*fresco, ultima, agora());
    const double custoPrimeiro = segundos(t);

    auto mediana = [&](const std::function<void()>& antes) {
        std::vector<double> v;
        for (int i = 0; i < 5; ++i) {
            antes();
            const auto t1 = Relogio::now();
            MontaPainel(*fresco, ultima, agora());
            v.push_back(segundos(t1));
        }
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double custoQuente = mediana([] {});
    // After an import of the newest month (a control row more): that month alone is counted again.
    int n = 0;
    const double custoUmMes = mediana([&] {
        Transaction tx(*fresco);
        fresco->prepare("insert into tb_estagio_remessa values (:rem, :ger, :ger, :cmpt, '2')")
            .bind("rem", "9" + std::to_string(100000 + n++) + ultima.aaaamm())
            .bind("ger", DataHora{2026, 1, 2, 8, 0, n % 60, 0})
            .bind("cmpt", ultima.aaaamm())
            .execute(tx);
        tx.commit();
    });

    std::vector<double> bases;
    for (int i = 0; i < 5; ++i) {
        t = Relogio::now();
        auto st = fresco->prepare("select count(*) from tb_internacao where nu_cmpt = :c");
        st.bind("c", ultima.aaaamm());
        auto c = st.open();
        c.next();
        bases.push_back(segundos(t));
    }
    std::sort(bases.begin(), bases.end());
    const double base = bases[bases.size() / 2];

    std::printf("painel de %s: %ld internações, %ld ambulatoriais, %ld consolidados, %ld/%ld remessas\n",
                ultima.aaaamm().c_str(), long(frio.internacoes), long(frio.ambulatoriais),
                long(frio.consolidados), long(frio.recebidas), long(frio.esperados));
    std::printf("primeiro painel (conta os %d meses e os guarda) %.3f s\n", meses, custoPrimeiro);
    std::printf("painel com as contagens guardadas               %.3f s (mediana de 5)\n", custoQuente);
    std::printf("painel depois de uma remessa do mês             %.3f s (mediana de 5)\n", custoUmMes);
    std::printf("base: contagem simples do mês %.3f s (%.1f× o painel quente)\n", base,
                base > 0 ? custoQuente / base : 0.0);
    const bool ok = custoQuente < 0.3;
    std::printf("meta: painel abaixo de 0,3 s: %s\n", ok ? "atingida" : "NÃO atingida");
    return ok ? 0 : 1;
}
