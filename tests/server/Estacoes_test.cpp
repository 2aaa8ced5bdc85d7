#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "common/SenhaZip.h"
#include "data/Database.h"
#include "fixtures/GeradorRemessa.h"
#include "fixtures/ReferenciaMinima.h"
#include "server/ServidorFixture.h"
#include "support/Processo.h"
#include "support/TestDatabase.h"

// Several workstations on one database through the server, each a velt02-cli process of its own,
// sharing the manager's work folder as workstations on a network share do. Races are run round
// after round with random delays between the two starts (0 to 2 s, half of them under 0.3 s,
// where the two runs overlap most); the seed is printed so that a failing round can be replayed.
namespace velt::test {

namespace {

// Two velt02-cli processes, the second started `atraso` after the first, each in its own folder.
struct Corrida {
    SaidaProcesso a, b;
};

SaidaProcesso saidaDe(pid_t pid, const fs::path& pasta) {
    SaidaProcesso s;
    s.status = espera(pid);
    s.out = leArquivo(pasta / "saida.txt");
    s.err = leArquivo(pasta / "erros.txt");
    return s;
}

Corrida corre(const std::vector<std::string>& argsA, const fs::path& pastaA,
              const std::vector<std::string>& argsB, const fs::path& pastaB,
              std::chrono::milliseconds atraso) {
    const pid_t pa = iniciaCli(argsA, pastaA);
    std::this_thread::sleep_for(atraso);
    const pid_t pb = iniciaCli(argsB, pastaB);
    Corrida c;
    c.a = saidaDe(pa, pastaA);
    c.b = saidaDe(pb, pastaB);
    return c;
}

// The count of a summary line ("   1 arquivo(s) importado(s)"), -1 when the line is missing.
int contagem(const std::string& saida, const std::string& texto) {
    std::istringstream in(saida);
    std::string l;
    while (std::getline(in, l)) {
        const auto p = l.find(texto);
        if (p != std::string::npos && p + texto.size() == l.size()) return std::stoi(l.substr(0, p));
    }
    return -1;
}

std::string descreve(const Corrida& c) {
    return "A (status " + std::to_string(c.a.status) + "):\n" + c.a.out + c.a.err + "\nB (status " +
           std::to_string(c.b.status) + "):\n" + c.b.out + c.b.err;
}

}  // namespace

class EstacoesTeste : public ServidorTeste {
protected:
    // A database through the server whose manager's work folder is `trab` for every workstation,
    // `n` establishments, and two workstation folders with velt.ini naming it.
    void prepara(int n) {
        banco_ = criaBanco("estA", true);
        estA_ = dir_ / "estA";
        estB_ = dir_ / "estB";
        fs::create_directories(estB_);
        fs::copy_file(estA_ / "velt.ini", estB_ / "velt.ini");
        auto db = Database::attach(pelaRede(banco_));
        PreparaBancoImportacao(*db, trab());
        cnes_ = CadastraEstabelecimentos(*db, n);
        semente_ = std::random_device{}();
        std::cout << "semente das esperas: " << semente_ << std::endl;
        gerador_.seed(semente_);
    }
    fs::path trab() const { return dir_ / "trab"; }
    fs::path pastaRun() const { return trab() / "VELT02" / kCmpt; }

    // The archive of a batch of `registros` records of `cnes`, generated at `geracao`.
    fs::path zip(const std::string& cnes, std::size_t registros, std::time_t geracao,
                 const std::string& tag) {
        const auto g = RemessaSintetica(cnes, kCmpt, registros);
        const fs::path z = dir_ / "origem" / tag / (g.remessa() + ".ZIP");
        fs::create_directories(z.parent_path());
        ZipaComLibzip(z, {{g.nomeArquivo(), g.conteudo(), {}}}, kSenhaRemessa, geracao);
        return z;
    }

    std::chrono::milliseconds atraso() {
        const int teto = std::uniform_int_distribution<int>(0, 1)(gerador_) ? 2000 : 300;
        return std::chrono::milliseconds(std::uniform_int_distribution<int>(0, teto)(gerador_));
    }

    static std::vector<std::string> importar(const std::vector<fs::path>& zips, bool substituir) {
        std::vector<std::string> a = {"importar", "--competencia", kTexto};
        if (substituir) a.push_back("--substituir");
        for (const auto& z : zips) a.push_back(z.string());
        return a;
    }

    // What the batch-control and stored rows of a batch number hold now.
    struct Estado {
        std::vector<std::pair<std::string, std::string>> linhas;  // generation date, status
        long long internacoes = 0;
        std::set<std::string> geracoesArmazenadas;  // generation dates of its stored rows
        long long linhasHosp = 0;
    };
    Estado estado(Database& db, const std::string& remessa) {
        Estado e;
        auto st = db.prepare(
            "select dt_geracao_remessa, nu_status from tb_estagio_remessa where nu_remessa = :r "
            "order by dt_geracao_remessa, nu_status");
        st.bind("r", remessa);
        for (auto c = st.open(); c.next();)
            e.linhas.emplace_back(c.text(std::size_t{0}), c.text(std::size_t{1}));
        auto in = db.prepare("select dt_geracao_remessa from tb_internacao where nu_remessa = :r");
        in.bind("r", remessa);
        for (auto c = in.open(); c.next();) {
            ++e.internacoes;
            e.geracoesArmazenadas.insert(c.text(std::size_t{0}));
        }
        auto h = db.prepare(
            "select count(*) from tb_estagio_remessa_hosp where co_cnes = :c and dt_competencia = :k");
        h.bind("c", remessa.substr(0, 7)).bind("k", kCmpt);
        auto c = h.open();
        if (c.next()) e.linhasHosp = std::stoll(c.text(std::size_t{0}));
        return e;
    }
    static int emVigor(const Estado& e) {
        return int(
            std::count_if(e.linhas.begin(), e.linhas.end(), [](const auto& l) { return l.second == "1"; }));
    }
    static bool recebida(const Estado& e, const std::string& geracao,
                         std::initializer_list<const char*> status) {
        for (const auto& l : e.linhas)
            for (const char* s : status)
                if (l.first == geracao && l.second == s) return true;
        return false;
    }

    fs::path banco_, estA_, estB_;
    std::vector<std::string> cnes_;
    unsigned semente_ = 0;
    std::mt19937 gerador_;
};

// A correction (same batch, later generation, fewer records) imported with --substituir on one
// workstation while the older generation is imported with --substituir on another: whichever
// starts first, the correction is the one in force and its records the ones stored; the older
// generation is refused, or was imported first and then replaced; each run says what it stored.
TEST_F(EstacoesTeste, CorrecaoNuncaSePerdeEntreDuasEstacoes) {
    constexpr int kRodadas = 20;
    prepara(kRodadas);
    const std::string antiga = "02/04/2012 08:30:00", nova = "05/04/2012 10:00:00";
    auto db = Database::attach(pelaRede(banco_));
    for (int i = 0; i < kRodadas; ++i) {
        const std::string cnes = cnes_[std::size_t(i)], remessa = cnes + kCmpt;
        const fs::path velha = zip(cnes, 300, DataLocal(2012, 4, 2, 8, 30, 0), "antiga");
        const fs::path correcao = zip(cnes, 200, DataLocal(2012, 4, 5, 10, 0, 0), "nova");
        const bool novaPrimeiro = i % 2 == 0;
        const auto espera = atraso();
        SCOPED_TRACE("rodada " + std::to_string(i) +
                     (novaPrimeiro ? ", correção primeiro" : ", antiga primeiro") + ", atraso " +
                     std::to_string(espera.count()) + " ms");
        const Corrida c =
            novaPrimeiro ? corre(importar({correcao}, true), estA_, importar({velha}, true), estB_, espera)
                         : corre(importar({velha}, true), estA_, importar({correcao}, true), estB_, espera);
        const SaidaProcesso& daNova = novaPrimeiro ? c.a : c.b;
        const SaidaProcesso& daVelha = novaPrimeiro ? c.b : c.a;
        ASSERT_EQ(daNova.status, 0) << descreve(c);
        ASSERT_EQ(daVelha.status, 0) << descreve(c);

        const Estado e = estado(*db, remessa);
        EXPECT_EQ(emVigor(e), 1) << descreve(c);
        EXPECT_TRUE(recebida(e, nova, {"1"})) << descreve(c);
        EXPECT_EQ(e.internacoes, 200 - 200 / 20) << descreve(c);
        EXPECT_EQ(e.geracoesArmazenadas, std::set<std::string>{nova}) << descreve(c);
        EXPECT_EQ(e.linhasHosp, 1);
        // Each run's summary says what it stored.
        EXPECT_EQ(contagem(daNova.out, " arquivo(s) importado(s)"), 1) << descreve(c);
        const bool velhaImportada = recebida(e, antiga, {"3"});
        EXPECT_EQ(contagem(daVelha.out, " arquivo(s) importado(s)"), velhaImportada ? 1 : 0) << descreve(c);
        if (!velhaImportada) {
            EXPECT_NE(
                daVelha.err.find("Esta remessa já foi importada ou é anterior a última existente na base '" +
                                 remessa + "'"),
                std::string::npos)
                << descreve(c);
            EXPECT_FALSE(recebida(e, antiga, {"1", "2"})) << descreve(c);
        }
    }
}

// The same archive imported on two workstations at about the same moment: recorded once, its
// records stored once, one run counting it imported and the other saying it was imported already.
TEST_F(EstacoesTeste, MesmaRemessaAoMesmoTempoUmaVez) {
    constexpr int kRodadas = 20;
    prepara(kRodadas);
    auto db = Database::attach(pelaRede(banco_));
    for (int i = 0; i < kRodadas; ++i) {
        const std::string cnes = cnes_[std::size_t(i)], remessa = cnes + kCmpt;
        const fs::path z = zip(cnes, 300, DataLocal(2012, 4, 2, 8, 30, 0), "mesma");
        const auto espera = atraso();
        SCOPED_TRACE("rodada " + std::to_string(i) + ", atraso " + std::to_string(espera.count()) + " ms");
        const Corrida c = corre(importar({z}, i % 2 == 0), estA_, importar({z}, true), estB_, espera);
        ASSERT_EQ(c.a.status, 0) << descreve(c);
        ASSERT_EQ(c.b.status, 0) << descreve(c);
        const Estado e = estado(*db, remessa);
        ASSERT_EQ(e.linhas.size(), 1u) << descreve(c);
        EXPECT_EQ(e.linhas[0], std::make_pair(std::string("02/04/2012 08:30:00"), std::string("1")));
        EXPECT_EQ(e.internacoes, 300 - 300 / 20);
        EXPECT_EQ(e.linhasHosp, 1);
        const int ia = contagem(c.a.out, " arquivo(s) importado(s)"),
                  ib = contagem(c.b.out, " arquivo(s) importado(s)");
        EXPECT_EQ(ia + ib, 1) << descreve(c);
        const std::string recusa =
            "Esta remessa já foi importada ou é anterior a última existente na base '" + remessa + "'";
        EXPECT_NE((ia ? c.b.err : c.a.err).find(recusa), std::string::npos) << descreve(c);
    }
}

// Two workstations extracting into one shared competência folder at the same moment: each imports
// exactly the archives it was given, never the other's files, nor a batch file left in the folder
// (which each names), nor the files of a run that died (whose folder goes).
TEST_F(EstacoesTeste, PastaCompartilhadaCadaEstacaoImportaOQueExtraiu) {
    constexpr int kRodadas = 20;
    prepara(4 * kRodadas + 2);
    auto db = Database::attach(pelaRede(banco_));
    fs::create_directories(pastaRun());
    // A batch file left in the folder by hand or by an older version, and the folder of a dead run.
    const std::string sobra = cnes_[4 * kRodadas] + kCmpt, morta = cnes_[4 * kRodadas + 1] + kCmpt;
    RemessaSintetica(cnes_[4 * kRodadas], kCmpt, 20).escreve(pastaRun());
    const fs::path pastaMorta = pastaRun() / ".execucao-morta0000001";
    RemessaSintetica(cnes_[4 * kRodadas + 1], kCmpt, 20).escreve(pastaMorta);
    escreveArquivo(pastaMorta / ".trava", "");
    for (int i = 0; i < kRodadas; ++i) {
        std::vector<fs::path> deA, deB;
        for (int k = 0; k < 4; ++k)
            (k < 2 ? deA : deB)
                .push_back(zip(cnes_[std::size_t(4 * i + k)], 60, DataLocal(2012, 4, 2, 8, 30, 0),
                               "r" + std::to_string(i)));
        const auto espera = atraso();
        SCOPED_TRACE("rodada " + std::to_string(i) + ", atraso " + std::to_string(espera.count()) + " ms");
        const Corrida c = corre(importar(deA, false), estA_, importar(deB, false), estB_, espera);
        ASSERT_EQ(c.a.status, 0) << descreve(c);
        ASSERT_EQ(c.b.status, 0) << descreve(c);
        for (const SaidaProcesso* s : {&c.a, &c.b}) {
            EXPECT_EQ(contagem(s->out, " arquivo(s) selecionado(s)"), 2) << descreve(c);
            EXPECT_EQ(contagem(s->out, " arquivo(s) importado(s)"), 2) << descreve(c);
            EXPECT_NE(s->err.find("Arquivo " + sobra + ".VLT encontrado em " + pastaRun().string() +
                                  " não foi importado"),
                      std::string::npos)
                << s->err;
        }
        for (int k = 0; k < 4; ++k) {
            const Estado e = estado(*db, cnes_[std::size_t(4 * i + k)] + kCmpt);
            EXPECT_EQ(e.linhas.size(), 1u) << k << "\n" << descreve(c);
            EXPECT_EQ(e.internacoes, 60 - 3) << k;
        }
    }
    EXPECT_TRUE(estado(*db, sobra).linhas.empty());
    EXPECT_TRUE(estado(*db, morta).linhas.empty());
    EXPECT_TRUE(fs::exists(pastaRun() / (sobra + ".VLT")));
    EXPECT_FALSE(fs::exists(pastaMorta));
    // Every run's own folder went with it.
    for (const auto& e : fs::directory_iterator(pastaRun()))
        EXPECT_NE(e.path().filename().string().rfind(".execucao-", 0), 0u) << e.path();
}

// A removal of a batch beside an import of it: the removal waits for the import and removes what
// it committed, or finds nothing yet and says so; never a batch half removed or half stored.
TEST_F(EstacoesTeste, RemocaoAoLadoDaImportacaoNadaPelaMetade) {
    constexpr int kRodadas = 20;
    prepara(kRodadas);
    auto db = Database::attach(pelaRede(banco_));
    const std::string geracao = "02/04/2012 08:30:00";
    for (int i = 0; i < kRodadas; ++i) {
        const std::string cnes = cnes_[std::size_t(i)], remessa = cnes + kCmpt;
        const fs::path z = zip(cnes, 300, DataLocal(2012, 4, 2, 8, 30, 0), "remocao");
        const auto espera = atraso();
        SCOPED_TRACE("rodada " + std::to_string(i) + ", atraso " + std::to_string(espera.count()) + " ms");
        const Corrida c =
            corre(importar({z}, false), estA_,
                  {"remover-remessa", "--remessa", remessa, "--geracao", geracao}, estB_, espera);
        ASSERT_EQ(c.a.status, 0) << descreve(c);
        EXPECT_EQ(contagem(c.a.out, " arquivo(s) importado(s)"), 1) << descreve(c);
        const Estado e = estado(*db, remessa);
        if (c.b.status == 0) {
            EXPECT_NE(c.b.err.find("REMESSA EXCLUÍDA COM SUCESSO!"), std::string::npos) << descreve(c);
            EXPECT_TRUE(e.linhas.empty()) << descreve(c);
            EXPECT_EQ(e.internacoes, 0) << descreve(c);
            EXPECT_EQ(e.linhasHosp, 0) << descreve(c);
        } else {
            EXPECT_NE(c.b.err.find("REMESSA INFORMADA INEXISTENTE!"), std::string::npos) << descreve(c);
            ASSERT_EQ(e.linhas.size(), 1u) << descreve(c);
            EXPECT_EQ(e.internacoes, 300 - 300 / 20) << descreve(c);
            EXPECT_EQ(e.linhasHosp, 1) << descreve(c);
        }
    }
}

// Two compactions of one competência at the same moment: each finishes or says why it did not,
// and the transmission file left is whole, the same as one compaction alone writes.
TEST_F(EstacoesTeste, DuasCompactacoesAoMesmoTempoUmArquivoInteiro) {
    prepara(6);
    std::vector<fs::path> zips;
    for (const auto& c : cnes_) zips.push_back(zip(c, 200, DataLocal(2012, 4, 2, 8, 30, 0), "compactar"));
    const auto imp = executaCli(importar(zips, false), estA_);
    ASSERT_EQ(imp.status, 0) << imp.err;
    const std::vector<std::string> compactar = {"compactar", "--competencia", kTexto, "--sobrepor"};
    const auto sozinha = executaCli(compactar, estA_);
    ASSERT_EQ(sozinha.status, 0) << sozinha.err;
    const fs::path vlt = fs::path(sozinha.out.substr(0, sozinha.out.find('\n')));
    ASSERT_TRUE(fs::exists(vlt)) << sozinha.out;
    const std::string esperado = leArquivo(vlt);
    ASSERT_GT(esperado.size(), 6u * 150 * 416);
    for (int i = 0; i < 3; ++i) {
        const auto espera = atraso();
        SCOPED_TRACE("rodada " + std::to_string(i) + ", atraso " + std::to_string(espera.count()) + " ms");
        const Corrida c = corre(compactar, estA_, compactar, estB_, espera);
        EXPECT_TRUE(c.a.status == 0 || c.b.status == 0) << descreve(c);
        for (const SaidaProcesso* s : {&c.a, &c.b})
            if (s->status != 0) EXPECT_FALSE(s->err.empty()) << descreve(c);
        EXPECT_EQ(leArquivo(vlt), esperado) << descreve(c);
        for (const auto& e : fs::directory_iterator(vlt.parent_path()))
            EXPECT_EQ(e.path().string().find(".parcial"), std::string::npos) << e.path();
    }
}

// A reload of the CID table beside an import: the import checks every record against the whole
// table as it was or the whole table as reloaded, never a part of either.
TEST_F(EstacoesTeste, RecargaAoLadoDaImportacaoVeUmaTabelaInteira) {
    constexpr int kRodadas = 6;
    prepara(kRodadas + 2);
    // The real table, and the same without the diagnosis every hospitalisation of the batches names.
    const fs::path com = dir_ / "cid-com", sem = dir_ / "cid-sem";
    fs::create_directories(com);
    fs::create_directories(sem);
    fs::copy_file(dadoReferencia("tb_cid.txt"), com / "tb_cid.txt");
    {
        std::istringstream in(leArquivo(com / "tb_cid.txt"));
        std::string l, saida;
        while (std::getline(in, l))
            if (l.rfind("J189", 0) != 0) saida += l + "\n";
        escreveArquivo(sem / "tb_cid.txt", saida);
    }
    auto recarga = [&](const fs::path& pasta) {
        return std::vector<std::string>{"carregar", "cid", "--pasta", pasta.string()};
    };
    // The error lines each table gives, found one run after the other.
    auto erros = [&](const std::string& remessa) {
        const std::string t = leArquivo(pastaRun() / ("E" + remessa + ".txt"));
        return std::count(t.begin(), t.end(), '\n');
    };
    std::map<bool, long> linhasDeErro;
    for (const bool semJ189 : {false, true}) {
        ASSERT_EQ(executaCli(recarga(semJ189 ? sem : com), estB_).status, 0);
        const std::string cnes = cnes_[kRodadas + (semJ189 ? 1 : 0)];
        ASSERT_EQ(executaCli(importar({zip(cnes, 200, DataLocal(2012, 4, 2, 8, 30, 0), "ref")}, false), estA_)
                      .status,
                  0);
        linhasDeErro[semJ189] = erros(cnes + kCmpt);
    }
    ASSERT_EQ(linhasDeErro[false], 0);
    ASSERT_GT(linhasDeErro[true], 50);
    bool semJ189 = true;  // the table as the last reload left it
    for (int i = 0; i < kRodadas; ++i) {
        const std::string cnes = cnes_[std::size_t(i)];
        const auto espera = atraso();
        SCOPED_TRACE("rodada " + std::to_string(i) + ", atraso " + std::to_string(espera.count()) + " ms");
        const fs::path z = zip(cnes, 200, DataLocal(2012, 4, 2, 8, 30, 0), "recarga");
        const Corrida c = corre(importar({z}, false), estA_, recarga(semJ189 ? com : sem), estB_, espera);
        ASSERT_EQ(c.a.status, 0) << descreve(c);
        ASSERT_EQ(c.b.status, 0) << descreve(c);
        const long n = erros(cnes + kCmpt);
        EXPECT_TRUE(n == linhasDeErro[false] || n == linhasDeErro[true]) << n << " error lines\n"
                                                                         << descreve(c);
        EXPECT_EQ(contagem(c.a.out, " arquivo(s) importado(s)"), n == 0 ? 1 : 0) << descreve(c);
        semJ189 = !semJ189;
    }
}

}  // namespace velt::test
