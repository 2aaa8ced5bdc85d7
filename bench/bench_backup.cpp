// Backup and restore through the server's service manager (what the backup and restore screens,
// the command line and the end of a compaction use) beside the engine's own command-line tool
// `gbak -b` / `gbak -c` on the same database (about 80 MB by default), in the same run, embedded.
// Goal: each within 1.3 times gbak. Arguments: patients (and as many stays) to store, default 110000;
// optionally a database file to build once and reuse.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/DataModule.h"
#include "data/Database.h"
#include "data/ServicoBanco.h"
#include "support/Processo.h"
#include "support/TestDatabase.h"

using namespace velt;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

static double s(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

static double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Patients and their stays as the import stores them, one transaction.
static void preenche(Database& db, int pacientes) {
    Transaction tx(db);
    auto pac = db.prepare(
        "insert into tb_paciente (co_cnes, nu_prontuario, nu_cns, no_paciente, dt_nasc_paciente, co_sexo, "
        "ds_logradouro, nu_logradouro, ds_complemento, co_cep, co_municipio, co_uf, nu_seq_id_paciente) "
        "values "
        "(:cnes, :pront, :cns, :nome, '19800101', :sexo, :rua, :num, :compl, '30110000', '310620', '31', "
        ":seq)");
    auto internacao = db.prepare(
        "insert into tb_internacao (nu_remessa, dt_geracao_remessa, co_cnes, nu_prontuario, dt_internacao, "
        "dt_saida, co_tipo_alta, co_proced_realizado, co_diag_prin, co_diag_sec, ds_proced, "
        "co_fonte_remunera, "
        "co_sexo, dt_nasc_paciente, qt_nasc, qt_uti, co_municipio, nu_quantidade, co_modalidade, "
        "nu_seq_id_internacao, nu_seq_id_paciente, nu_cmpt) values ('2000016202611', current_timestamp, "
        ":cnes, "
        ":pront, '20261101', '20261110', '01', :proc, 'J18', 'I10', :ds, '01', :sexo, '19800101', '0', "
        "'000', "
        "'310620', '1', '02', :seq, :seq, '202611')");
    for (int i = 0; i < pacientes; ++i) {
        const std::string cnes = std::to_string(2000000 + i % 900), pront = std::to_string(100000000 + i);
        const char* sexo = i % 2 ? "M" : "F";
        pac.bind("cnes", cnes)
            .bind("pront", pront)
            .bind("cns", std::to_string(700000000000000LL + i * 7919LL))
            .bind("nome", "PACIENTE DE TESTE NUMERO " + std::to_string(i))
            .bind("sexo", sexo)
            .bind("rua", "RUA DAS FLORES " + std::to_string(i % 977))
            .bind("num", std::to_string(i % 9999))
            .bind("compl", "APTO " + std::to_string(i % 300))
            .bind("seq", i + 1)
            .execute(tx);
        internacao.bind("cnes", cnes)
            .bind("pront", pront)
            .bind("proc", std::to_string(303010000 + i % 5000))
            .bind("ds", "TRATAMENTO DE PNEUMONIA " + std::to_string(i % 50))
            .bind("sexo", sexo)
            .bind("seq", i + 1)
            .execute(tx);
    }
    tx.commit();
}

int main(int argc, char** argv) {
    const int pacientes = argc > 1 ? std::atoi(argv[1]) : 110000;
    test::TempDir dir;
    // A second argument names a database file to build once and reuse in later runs.
    const fs::path banco = argc > 2 ? fs::path(argv[2]) : dir / "VELT02.FDB";
    auto params = test::embedded(banco);
    if (!fs::exists(banco)) {
        auto db = CriaBanco(params);
        preenche(*db, pacientes);
    }
    std::printf("database: %d patients and %d stays, %.1f MB\n", pacientes, pacientes,
                double(fs::file_size(banco)) / (1 << 20));

    const char* gbak = "/usr/bin/gbak";
    if (!fs::exists(gbak)) {
        std::fprintf(stderr, "gbak not found (Debian package firebird3.0-utils)\n");
        return 1;
    }
    const fs::path doServico = dir / "servico.gbk", doGbak = dir / "gbak.gbk";
    std::vector<double> bServico, bGbak, rServico, rGbak;
    std::size_t linhas = 0;
    constexpr int kRodadas = 3;
    for (int i = 0; i < kRodadas; ++i) {
        // Nothing of this process stays attached: gbak runs as another process on the same file.
        auto t0 = Clock::now();
        auto g = test::executa({gbak, "-b", "-user", "SYSDBA", banco.string(), doGbak.string()}, dir.path());
        auto t1 = Clock::now();
        if (g.status != 0) {
            std::fprintf(stderr, "gbak -b failed: %s\n", g.err.c_str());
            return 1;
        }
        fs::remove(doServico);
        linhas = 0;
        BackupPeloServico(params, doServico.string(), [&](std::string_view) { ++linhas; });
        auto t2 = Clock::now();
        bGbak.push_back(s(t1 - t0));
        bServico.push_back(s(t2 - t1));

        const fs::path novoGbak = dir / ("gbak" + std::to_string(i) + ".fdb");
        const fs::path novoServico = dir / ("servico" + std::to_string(i) + ".fdb");
        // The same options as the service's restore: use all space, 3000 buffers, 4096-byte pages.
        auto t3 = Clock::now();
        g = test::executa({gbak, "-c", "-user", "SYSDBA", "-use_all_space", "-buffers", "3000", "-page_size",
                           "4096", doGbak.string(), novoGbak.string()},
                          dir.path());
        auto t4 = Clock::now();
        if (g.status != 0) {
            std::fprintf(stderr, "gbak -c failed: %s\n", g.err.c_str());
            return 1;
        }
        RestorePeloServico(test::embedded(novoServico), doServico.string(), {}, false);
        auto t5 = Clock::now();
        rGbak.push_back(s(t4 - t3));
        rServico.push_back(s(t5 - t4));
        fs::remove(novoGbak);
        fs::remove(novoServico);
    }
    std::printf("backup file: %.1f MB (service), %.1f MB (gbak); %zu verbose lines from the service\n",
                double(fs::file_size(doServico)) / (1 << 20), double(fs::file_size(doGbak)) / (1 << 20),
                linhas);
    std::printf(
        "median of %d rounds          gbak (baseline)   service   service / gbak (goal: at most 1.3)\n",
        kRodadas);
    std::printf("  backup                    %8.2f s       %8.2f s   %6.2f\n", mediana(bGbak),
                mediana(bServico), mediana(bServico) / mediana(bGbak));
    std::printf("  restore                   %8.2f s       %8.2f s   %6.2f\n", mediana(rGbak),
                mediana(rServico), mediana(rServico) / mediana(rGbak));
    return 0;
}
