// The same work on the embedded engine and through a Firebird server started on this machine: the
// CID and procedure reloads of the real reference files, a generated month of establishments'
// batches imported, and the same month as one regional file. For each, both times, their ratio
// and the server's round trips (statements and transactions) per stored row; each the median of
// three runs.
// Goals: through the local server at most 2 times the embedded time, and at most one round trip
// per 20 stored rows.
//
//   bench_servidor [establishments=20] [records per batch=2500]
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/DataHora.h"
#include "common/SenhaZip.h"
#include "data/DataModule.h"
#include "data/Database.h"
#include "export/ZipTransmissao.h"
#include "fixtures/GeradorReferencia.h"
#include "fixtures/GeradorRemessa.h"
#include "fixtures/ReferenciaMinima.h"
#include "fixtures/ReferenciaReal.h"
#include "import/ImportaRegional.h"
#include "import/ImportaRemessa.h"
#include "import/RegionalFixture.h"
#include "reference/ImportaArquivoUnico.h"
#include "reference/ImportaProcedimento.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"
#include "transmissao/RegistroTransmissao.h"

using namespace velt;
using namespace velt::test;
namespace fs = std::filesystem;
using Relogio = std::chrono::steady_clock;

namespace {

double segundos(Relogio::time_point t0) {
    return std::chrono::duration<double>(Relogio::now() - t0).count();
}

// The tests' private server: started by its script, stopped at the end.
struct Servidor {
    fs::path pasta;
    int porta = 0;
    explicit Servidor(fs::path p) : pasta(std::move(p)) {
        const std::string script = std::string(VELT_SOURCE_DIR) + "/tests/server/inicia-servidor.sh";
        if (std::system(("bash '" + script + "' '" + pasta.string() + "'").c_str()) != 0) return;
        std::ifstream env(pasta / "servidor.env");
        std::string linha;
        while (std::getline(env, linha))
            if (linha.rfind("PORTA=", 0) == 0) porta = std::atoi(linha.c_str() + 6);
    }
    ~Servidor() {
        const std::string script = std::string(VELT_SOURCE_DIR) + "/tests/server/para-servidor.sh";
        [[maybe_unused]] int r = std::system(("bash '" + script + "' '" + pasta.string() + "'").c_str());
    }
};

struct Medida {
    double segundos = 0;
    std::uint64_t viagens = 0;
    long long linhas = 0;
};

// One piece of work on a fresh database (created here, then reached through `params`); `prepara`
// runs before the clock.
Medida mede(const fs::path& arquivo, const ConnectionParams& params,
            const std::function<void(Database&)>& prepara,
            const std::function<long long(Database&)>& trabalho) {
    CriaBanco(embedded(arquivo))->detach();
    auto db = Database::attach(params);
    prepara(*db);
    // Every attachment of the work counts (the import stores through two).
    const auto antes = Database::viagensDoProcesso();
    auto t0 = Relogio::now();
    Medida m;
    m.linhas = trabalho(*db);
    m.segundos = segundos(t0);
    m.viagens = Database::viagensDoProcesso().total() - antes.total();
    db->detach();
    fs::remove(arquivo);
    return m;
}

long long conta(Database& db, const char* tabela) {
    auto c = db.prepare(std::string("select count(*) from ") + tabela).open();
    return c.next() ? c.integer("COUNT") : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int estabelecimentos = argc > 1 ? std::atoi(argv[1]) : 20;
    const std::size_t registros = argc > 2 ? std::size_t(std::atol(argv[2])) : 2500;
    const std::string cmpt = "201203";

    TempDir dir;
    Servidor servidor(dir / "servidor");
    if (!servidor.porta) {
        std::fprintf(stderr, "servidor Firebird não iniciado (veja %s)\n", (dir / "servidor").c_str());
        return 1;
    }
    int n = 0;
    auto arquivo = [&] { return dir / ("banco" + std::to_string(++n) + ".fdb"); };
    auto rede = [&](const fs::path& a) {
        return ConnectionParams{"SYSDBA", "masterkey",
                                "localhost/" + std::to_string(servidor.porta) + ":" + a.string()};
    };

    TempDir pastaProc;
    preparaPastaProcedimentos(pastaProc.path());

    // The month's batches, generated once.
    std::vector<fs::path> zips;
    std::vector<std::string> cnes;
    {
        TestDatabase molde;
        cnes = CadastraEstabelecimentos(molde.db(), estabelecimentos);
    }
    const std::time_t geracao = DataLocal(2012, 4, 2, 8, 30, 0);
    for (const auto& c : cnes) {
        GeradorRemessa g = RemessaSintetica(c, cmpt, registros);
        fs::path vlt = g.escreve(dir / "gerados");
        zips.push_back(dir / "gerados" / (g.remessa() + ".ZIP"));
        ZipaComLibzip(zips.back(), {{g.nomeArquivo(), {}, vlt}}, kSenhaRemessa, geracao);
        fs::remove(vlt);
    }

    // The same month as one regional file, as a sender's compaction writes it.
    fs::path regional;
    {
        const std::string entrada = std::string(GeradorRegional::kUf) + "0000" + cmpt + ".VLT";
        {
            GravacaoTransmissao g(dir / "gerados" / entrada);
            for (const auto& c : cnes)
                for (const auto& l : GeradorRegional::sinteticas(c, cmpt, registros)) g.linha(l);
            g.conclui();
        }
        // Generated when the establishments' batches were: a date after the run's tomorrow is refused.
        fs::last_write_time(dir / "gerados" / entrada, fs::file_time_type::clock::now() +
                                                           (std::chrono::system_clock::from_time_t(geracao) -
                                                            std::chrono::system_clock::now()));
        regional = dir / "gerados" / ("35BENCH" + cmpt + ".ZIP");
        if (const std::string f =
                CompactaArquivoTransmissao(regional, dir / "gerados" / entrada, entrada, kSenhaRemessa);
            !f.empty()) {
            std::fprintf(stderr, "%s\n", f.c_str());
            return 1;
        }
        ScriptedDriver d;
        DeslocaBytesZip(regional, d);
        fs::remove(dir / "gerados" / entrada);
    }
    // A database ready for a month's import: the real reference tables, the manager, the
    // establishments.
    const auto preparaImportacao = [&](Database& db) {
        CarregaReferenciaReal(db);
        CarregaReferenciaRemessa(db, false);
        GravaGestorTeste(db, dir / ("trab-" + std::to_string(db.params().remoto())));
        CadastraEstabelecimentos(db, estabelecimentos);
    };
    const auto armazenadas = [](Database& db) {
        long long linhas = 0;
        for (const char* t : {"tb_paciente", "tb_internacao", "tb_a_consolidado"}) linhas += conta(db, t);
        return linhas;
    };

    struct Trabalho {
        const char* nome;
        std::function<void(Database&)> prepara;
        std::function<long long(Database&)> faz;
    };
    const std::vector<Trabalho> trabalhos = {
        {"recarga do CID", [](Database&) {},
         [](Database& db) {
             ScriptedDriver d;
             return ImportaArquivoUnico(db, d, membroCid()).executa(dadoReferencia("")).inseridas;
         }},
        {"recarga de procedimentos", [](Database&) {},
         [&](Database& db) {
             ScriptedDriver d;
             auto r = ImportaProcedimento(db, d).executa(pastaProc.path());
             long long inseridas = 0;
             for (const auto& e : r.etapas) inseridas += e.inseridas;
             return inseridas;
         }},
        {"importação do mês", preparaImportacao,
         [&](Database& db) {
             ScriptedDriver d;
             OpcoesImportacao op;
             op.competencia = Competencia::deMMBarraAAAA("03/2012");
             op.localizada = Competencia::deAAAAMM(cmpt);
             op.arquivos = zips;
             ImportaRemessas(db, d, op);
             return armazenadas(db);
         }},
        {"importação regional", preparaImportacao,
         [&](Database& db) {
             ScriptedDriver d;
             OpcoesRegional op;
             op.competencia = Competencia::deMMBarraAAAA("03/2012");
             op.arquivos = {regional};
             ImportaRegionais(db, d, op);
             return armazenadas(db);
         }},
    };

    defineRelogio([] { return DataHora{2012, 4, 15, 10, 0, 0, 0}; });
    std::printf("%-26s %10s %10s %8s %14s %10s\n", "trabalho", "embutido", "servidor", "razão",
                "viagens/linha", "linhas");
    int falhas = 0;
    // Each work three times on each engine, in turn, the median kept: one run of a short work
    // moves with whatever else the machine does.
    auto mediana = [](std::vector<Medida> v) {
        std::sort(v.begin(), v.end(),
                  [](const Medida& x, const Medida& y) { return x.segundos < y.segundos; });
        return v[v.size() / 2];
    };
    for (const auto& t : trabalhos) {
        std::vector<Medida> embutido, servidor;
        for (int vez = 0; vez < 3; ++vez) {
            const fs::path a = arquivo(), b = arquivo();
            embutido.push_back(mede(a, embedded(a), t.prepara, t.faz));
            servidor.push_back(mede(b, rede(b), t.prepara, t.faz));
        }
        const Medida e = mediana(embutido), s = mediana(servidor);
        const double razao = s.segundos / e.segundos;
        const double porLinha = s.linhas ? double(s.viagens) / double(s.linhas) : 0;
        std::printf("%-26s %9.2fs %9.2fs %8.2f %14.3f %10lld%s\n", t.nome, e.segundos, s.segundos, razao,
                    porLinha, s.linhas, s.linhas == e.linhas ? "" : "  (linhas diferentes do embutido!)");
        if (razao > 2.0 || porLinha > 1.0 / 20 || s.linhas != e.linhas) ++falhas;
    }
    defineRelogio({});
    std::printf("\nmetas: razão <= 2.00 e viagens/linha <= 0.050; %d trabalho(s) fora da meta\n", falhas);
    return 0;
}
