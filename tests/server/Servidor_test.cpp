#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "data/Blocos.h"
#include "data/Database.h"
#include "fixtures/GeradorReferencia.h"
#include "fixtures/GeradorRemessa.h"
#include "fixtures/ReferenciaMinima.h"
#include "import/Extracao.h"
#include "import/ImportaRemessa.h"
#include "reference/ImportaArquivoUnico.h"
#include "server/ServidorFixture.h"
#include "support/Processo.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

// The same work through a Firebird server ("localhost/PORT:path" in velt.ini) as on the embedded
// database. The server is the tests' own, started by inicia-servidor.sh as a ctest fixture, which
// names it in VELT_SERVIDOR_TESTE.

namespace velt::test {

namespace fs = std::filesystem;

// Reloads, manager and the printout of the manager's record: the same through the server as on
// the embedded database.
TEST_F(ServidorTeste, GestorERecargasIguaisAoEmbutido) {
    const fs::path rede = criaBanco("rede", true), local = criaBanco("local", false);
    const fs::path ops = dir_ / "operadoras";
    escreveArquivo(ops / "operadoras.txt", [] {
        std::vector<std::string> v;
        for (const auto& o : geraOperadoras(40)) v.push_back(linhaOperadora(o));
        return linhasCrLf(v);
    }());
    const std::string ref = dadoReferencia("").string();
    const std::vector<std::vector<std::string>> passos = {
        {"carregar", "alta", "--pasta", ref},
        {"carregar", "municipios", "--arquivo", dadoReferencia("municipios.csv").string()},
        {"carregar", "cid", "--pasta", ref},
        {"carregar", "operadoras", "--pasta", ops.string()},
        {"gestor", "--nome", "SECRETARIA MUNICIPAL DE SAUDE", "--uf", "35", "--municipio", "355030",
         "--diretorio", (dir_ / "trab").string()},
        {"gestor"},
    };
    for (const auto& p : passos) {
        SCOPED_TRACE(p[0] + (p.size() > 1 ? " " + p[1] : ""));
        const auto r = cli("rede", p), l = cli("local", p);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.status, l.status);
        EXPECT_EQ(r.err, l.err);
        EXPECT_EQ(r.out, l.out);
    }
    auto dbRede = Database::attach(pelaRede(rede));
    auto dbLocal = Database::attach(embedded(local));
    EXPECT_EQ(valor(*dbRede, "select count(*) from tb_municipio"),
              valor(*dbLocal, "select count(*) from tb_municipio"));
    EXPECT_GT(std::stoi(valor(*dbRede, "select count(*) from tb_cid")), 10000);
    EXPECT_EQ(valor(*dbRede, "select count(*) from tb_operadora"), "40");
    for (const char* t : {"tb_gestor", "tb_tipo_alta", "tb_municipio", "tb_cid", "tb_operadora"})
        comparaTabela(*dbRede, *dbLocal, t);
}

// Through the server the CID reload sends its lines in blocks: at most one round trip per 20
// stored rows, the same rows as on the embedded engine; and a block holding a refused row says
// it for that row alone, as the single statement does, the rest stored.
TEST_F(ServidorTeste, RecargaEmBlocosPoucasViagensERecusaDaLinha) {
    const fs::path rede = criaBanco("rede", true);
    auto db = Database::attach(pelaRede(rede));
    ScriptedDriver driver;
    const auto antes = db->viagens();
    const ResultadoArquivoUnico r = ImportaArquivoUnico(*db, driver, membroCid()).executa(dadoReferencia(""));
    const auto depois = db->viagens();
    ASSERT_EQ(r.situacao, ResultadoArquivoUnico::Situacao::Concluida);
    EXPECT_EQ(r.rejeitadas, 0);
    ASSERT_GT(r.inseridas, 10000);
    EXPECT_EQ(valor(*db, "select count(*) from tb_cid"), std::to_string(r.inseridas));
    const double porLinha = double(depois.total() - antes.total()) / double(r.inseridas);
    EXPECT_LE(porLinha, 1.0 / 20) << depois.total() - antes.total() << " round trips";

    db->execute("create table velt_lote (id integer not null primary key, n integer check (n < 100))");
    auto ins = db->prepare("insert into velt_lote (id, n) values (:id, :n)");
    LoteDeLinhas lote(ins);
    EXPECT_EQ(lote.porBloco(), 64u);
    std::vector<std::string> recusas;
    Transaction tx(*db);
    for (int i = 1; i <= 60; ++i) {
        ins.bind("id", i).bind("n", i == 33 ? 500 : i % 50);
        lote.adiciona(
            tx, [&, i](const DatabaseError& e) { recusas.push_back(std::to_string(i) + " " + e.what()); });
    }
    EXPECT_EQ(lote.envia(tx), 59u);
    tx.commit();
    ASSERT_EQ(recusas.size(), 1u);
    EXPECT_EQ(recusas[0].rfind("33 Operation violates CHECK constraint", 0), 0u) << recusas[0];
    EXPECT_EQ(valor(*db, "select count(*) from velt_lote"), "59");
}

// Through the server the import stores its rows in blocks and reads the stored rows it meets in
// blocks: each stored row costs at most a twentieth of a round trip (what a run costs whatever its
// size, preparing its statements, left aside), and the rows, numbers and messages are the embedded
// engine's; with an attendance and a patient refused in mid-batch, the batch stored again row by
// row says and stores what the embedded engine does.
TEST_F(ServidorTeste, ImportacaoEmBlocosPoucasViagensERecusasComoNoEmbutido) {
    std::vector<std::string> cnes;
    {
        TestDatabase molde;
        cnes = CadastraEstabelecimentos(molde.db(), 2);
    }
    auto remessas = [&](std::size_t registros) {
        const fs::path arquivos = dir_ / ("origem" + std::to_string(registros));
        fs::create_directories(arquivos);
        std::vector<fs::path> zips;
        for (const auto& c : cnes) {
            const auto g = RemessaSintetica(c, kCmpt, registros);
            zips.push_back(arquivos / (g.remessa() + ".ZIP"));
            ZipaComLibzip(zips.back(), {{g.nomeArquivo(), g.conteudo(), {}}}, kSenhaRemessa,
                          DataLocal(2012, 4, 2, 8, 30, 0));
        }
        return zips;
    };
    const std::vector<fs::path> pequenas = remessas(500), grandes = remessas(1500);
    struct Resultado {
        std::map<std::string, std::vector<std::string>> tabelas;
        std::vector<std::string> textos;
        std::uint64_t viagens = 0;
        long long linhas = 0;  // stored patients, attendances and consolidated counts
    };
    const std::vector<std::string> tabelas = {"tb_paciente", "tb_internacao", "tb_a_consolidado",
                                              "tb_controle", "tb_remessa_estatistica"};
    auto importa = [&](const std::string& nome, bool pelaRede, const std::vector<fs::path>& zips,
                       const std::vector<std::string>& recusas) {
        const fs::path arquivo = criaBanco(nome, pelaRede);
        auto db = Database::attach(pelaRede ? ConnectionParams{"SYSDBA", "masterkey", remoto(arquivo)}
                                            : embedded(arquivo));
        PreparaBancoImportacao(*db, dir_ / ("trab-" + nome));
        CadastraEstabelecimentos(*db, 2);
        for (const auto& r : recusas) db->execute(r);
        ScriptedDriver d;
        OpcoesImportacao op;
        op.competencia = Competencia::deMMBarraAAAA(kTexto);
        op.localizada = Competencia::deAAAAMM(kCmpt);
        op.arquivos = zips;
        const auto antes = Database::viagensDoProcesso();
        const ResultadoImportacao r = ImportaRemessas(*db, d, op);
        const auto depois = Database::viagensDoProcesso();
        EXPECT_EQ(r.contadores.importados, 2) << nome;
        Resultado x;
        for (const auto& t : tabelas) {
            x.tabelas[t] = LinhasDaTabela(*db, t, {"DT_CHEGADA_REMESSA"});
            if (t != "tb_controle" && t != "tb_remessa_estatistica")
                x.linhas += (long long)x.tabelas[t].size();
        }
        x.viagens = depois.total() - antes.total();
        for (const auto& t : d.textos())
            if (t.rfind("O relatório foi salvo", 0) != 0) x.textos.push_back(t);
        return x;
    };
    auto compara = [&](const Resultado& rede, const Resultado& local) {
        EXPECT_EQ(rede.textos, local.textos);
        for (const auto& t : tabelas) EXPECT_EQ(rede.tabelas.at(t), local.tabelas.at(t)) << t;
    };
    {
        const Resultado pouco = importa("rede-pouco", true, pequenas, {});
        const Resultado rede = importa("rede", true, grandes, {}),
                        local = importa("local", false, grandes, {});
        compara(rede, local);
        EXPECT_GT(rede.linhas, pouco.linhas + 3000);
        const double porLinha = double(rede.viagens - pouco.viagens) / double(rede.linhas - pouco.linhas);
        EXPECT_LE(porLinha, 1.0 / 20) << rede.viagens << " and " << pouco.viagens << " round trips";
    }
    const std::vector<std::string> recusas = {
        "alter table tb_internacao add constraint velt_recusa1 check (nu_prontuario <> 'P100300')",
        "alter table tb_paciente add constraint velt_recusa2 check (nu_prontuario <> 'P100400')"};
    const Resultado rede = importa("rede-recusa", true, pequenas, recusas),
                    local = importa("local-recusa", false, pequenas, recusas);
    compara(rede, local);
    EXPECT_NE(std::find(local.textos.begin(), local.textos.end(), "Erro no insert da tb_internacao"),
              local.textos.end());
    EXPECT_NE(std::find(local.textos.begin(), local.textos.end(), "Erro no insert da TB_PACIENTE "),
              local.textos.end());
}

// Import, compaction (with its backup), backup and restore through the server's service manager:
// rows, numbers, control rows and the transmission file the same as on the embedded database.
TEST_F(ServidorTeste, ImportacaoCompactacaoBackupERestauracaoIguaisAoEmbutido) {
    const fs::path rede = criaBanco("rede", true), local = criaBanco("local", false);
    std::vector<std::string> zips;
    {
        auto dbRede = Database::attach(pelaRede(rede));
        auto dbLocal = Database::attach(embedded(local));
        PreparaBancoImportacao(*dbRede, dir_ / "trabRede");
        PreparaBancoImportacao(*dbLocal, dir_ / "trabLocal");
        const auto cnes = CadastraEstabelecimentos(*dbRede, 3);
        CadastraEstabelecimentos(*dbLocal, 3);
        for (const auto& c : cnes) {
            const auto g = RemessaSintetica(c, kCmpt, 300);
            const fs::path zip = dir_ / "origem" / (g.remessa() + ".ZIP");
            fs::create_directories(zip.parent_path());
            ZipaComLibzip(zip, {{g.nomeArquivo(), g.conteudo(), {}}}, kSenhaRemessa,
                          DataLocal(2012, 4, 2, 8, 30, 0));
            zips.push_back(zip.string());
        }
    }
    std::vector<std::string> importar = {"importar", "--competencia", kTexto};
    importar.insert(importar.end(), zips.begin(), zips.end());
    for (const auto& nome : {"rede", "local"}) {
        const auto r = cli(nome, importar);
        ASSERT_EQ(r.status, 0) << nome << "\n" << r.err;
        EXPECT_NE(r.out.find("3 arquivo(s) importado(s)"), std::string::npos) << r.out;
    }
    const auto cr = cli("rede", {"compactar", "--competencia", kTexto});
    const auto cl = cli("local", {"compactar", "--competencia", kTexto});
    ASSERT_EQ(cr.status, 0) << cr.err;
    ASSERT_EQ(cl.status, 0) << cl.err;
    EXPECT_NE(cr.err.find("Compactação concluída"), std::string::npos) << cr.err;
    auto vlt = [](const SaidaProcesso& s) {
        std::istringstream in(s.out);
        std::string l;
        while (std::getline(in, l))
            if (l.size() > 4 && l.compare(l.size() - 4, 4, ".VLT") == 0) return fs::path(l);
        return fs::path();
    };
    ASSERT_FALSE(vlt(cr).empty()) << cr.out;
    EXPECT_EQ(leArquivo(vlt(cr)), leArquivo(vlt(cl)));
    EXPECT_GT(leArquivo(vlt(cr)).size(), 100u * 416);
    // The compaction's own backup, made by the server.
    EXPECT_FALSE(fs::is_empty(dir_ / "trabRede" / "Backups"));

    const std::map<std::string, std::set<std::string>> tabelas = {
        {"tb_internacao", {}},           {"tb_paciente", {}},
        {"tb_a_consolidado", {}},        {"tb_estagio_remessa", {}},
        {"tb_estagio_remessa_hosp", {}}, {"tb_controle", {}},
        {"tb_remessa_estatistica", {}}};
    {
        auto dbRede = Database::attach(pelaRede(rede));
        auto dbLocal = Database::attach(embedded(local));
        EXPECT_EQ(valor(*dbRede, "select count(*) from tb_internacao"), std::to_string(3 * (300 - 300 / 20)));
        for (const auto& [t, sem] : tabelas) comparaTabela(*dbRede, *dbLocal, t, sem);
    }

    // Backup by the server's service manager, restored by it into a new database, which holds the same rows.
    const fs::path copias = dir_ / "copias";
    fs::create_directories(copias);
    const auto b = cli("rede", {"backup", "--pasta", copias.string()});
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_NE(b.err.find("Backup Efetuado com Sucesso"), std::string::npos) << b.err;
    ASSERT_TRUE(fs::exists(copias / "Backup.gbk"));
    const fs::path novo = copias / "NOVO.FDB";
    const auto rs =
        cli("rede", {"restaurar", "--backup", (copias / "Backup.gbk").string(), "--banco", remoto(novo)});
    ASSERT_EQ(rs.status, 0) << rs.err;
    EXPECT_NE(rs.err.find("Restauração Efetuada com Sucesso"), std::string::npos) << rs.err;
    auto dbNovo = Database::attach(pelaRede(novo));
    auto dbRede = Database::attach(pelaRede(rede));
    for (const auto& [t, sem] : tabelas) comparaTabela(*dbNovo, *dbRede, t, sem);
}

// Two workstations importing different establishments' batches at the same moment into one server
// database store what the same batches imported one after the other store: the same rows, the
// numbers 1..N each once, and the same control rows.
TEST_F(ServidorTeste, ImportacoesSimultaneasIguaisAsSucessivas) {
    const fs::path juntos = criaBanco("juntos", true), seguidos = criaBanco("seguidos", true);
    std::vector<std::string> zipsA, zipsB;
    {
        auto dbJ = Database::attach(pelaRede(juntos));
        auto dbS = Database::attach(pelaRede(seguidos));
        // Each workstation works in a folder of its own disk: a relative work directory puts each
        // process's run folder under its own current folder.
        PreparaBancoImportacao(*dbJ, "trab");
        PreparaBancoImportacao(*dbS, "trab");
        const auto cnes = CadastraEstabelecimentos(*dbJ, 6);
        CadastraEstabelecimentos(*dbS, 6);
        for (std::size_t i = 0; i < cnes.size(); ++i) {
            const auto g = RemessaSintetica(cnes[i], kCmpt, 400);
            const fs::path zip = dir_ / "origem" / (g.remessa() + ".ZIP");
            fs::create_directories(zip.parent_path());
            ZipaComLibzip(zip, {{g.nomeArquivo(), g.conteudo(), {}}}, kSenhaRemessa,
                          DataLocal(2012, 4, 2, 8, 30, 0));
            (i % 2 ? zipsB : zipsA).push_back(zip.string());
        }
    }
    // Each workstation has its own folder with velt.ini; both name the same database.
    const fs::path estA = dir_ / "juntos", estB = dir_ / "juntosB";
    fs::create_directories(estB);
    fs::copy_file(estA / "velt.ini", estB / "velt.ini");
    auto args = [](const std::vector<std::string>& zips) {
        std::vector<std::string> a = {"importar", "--competencia", kTexto};
        a.insert(a.end(), zips.begin(), zips.end());
        return a;
    };
    const pid_t pa = iniciaCli(args(zipsA), estA), pb = iniciaCli(args(zipsB), estB);
    ASSERT_GT(pa, 0);
    ASSERT_GT(pb, 0);
    const int sa = espera(pa), sb = espera(pb);
    EXPECT_EQ(sa, 0) << leArquivo(estA / "erros.txt");
    EXPECT_EQ(sb, 0) << leArquivo(estB / "erros.txt");

    ASSERT_EQ(cli("seguidos", args(zipsA)).status, 0);
    ASSERT_EQ(cli("seguidos", args(zipsB)).status, 0);

    auto dbJ = Database::attach(pelaRede(juntos));
    auto dbS = Database::attach(pelaRede(seguidos));
    // Numbers are handed out in whatever order the batches come, so rows are compared without
    // them, and the numbers as sets.
    const std::set<std::string> numeros = {"NU_SEQ_ID_INTERNACAO", "NU_SEQ_ID_PACIENTE",
                                           "NU_SEQ_ID_CONSOLIDADO"};
    for (const char* t : {"tb_internacao", "tb_paciente", "tb_a_consolidado", "tb_estagio_remessa",
                          "tb_estagio_remessa_hosp", "tb_remessa_estatistica"})
        comparaTabela(*dbJ, *dbS, t, numeros);
    comparaTabela(*dbJ, *dbS, "tb_controle");
    for (const char* q : {"select count(*) || '/' || count(distinct nu_seq_id_internacao) || '/' || "
                          "max(nu_seq_id_internacao) from tb_internacao",
                          "select count(*) || '/' || count(distinct nu_seq_id_paciente) || '/' || "
                          "max(nu_seq_id_paciente) from tb_paciente",
                          "select count(*) from tb_internacao i join tb_paciente p on p.nu_seq_id_paciente = "
                          "i.nu_seq_id_paciente and p.nu_prontuario = i.nu_prontuario"})
        EXPECT_EQ(valor(*dbJ, q), valor(*dbS, q)) << q;
}

}  // namespace velt::test
