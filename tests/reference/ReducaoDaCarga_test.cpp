// A reload from an empty, garbled or cut file keeps the table it would empty or halve unless the
// user agrees: the question names both counts; "No" (the command line's answer without
// --aceitar-reducao) leaves every row as it was, and the log holds the reload or its refusal.
#include <gtest/gtest.h>

#include <functional>

#include "data/Database.h"
#include "data/HistoricoOperacoes.h"
#include "fixtures/GeradorCadastro.h"
#include "fixtures/GeradorReferencia.h"
#include "reference/ImportaArquivoUnico.h"
#include "reference/ImportaCnesAdesao.h"
#include "reference/ImportaCnesValidos.h"
#include "reference/ImportaFces.h"
#include "reference/ImportaMunicipio.h"
#include "reference/ImportaProcedimento.h"
#include "support/Processo.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

namespace velt {
namespace {

namespace fs = std::filesystem;
using test::linhasCrLf;

// Builds n CID lines whose codes are 'A' followed by three digits, starting at primeiro; cids(3)
// gives A000, A001 and A002.
std::vector<std::string> cids(int n, int primeiro = 0) {
    std::vector<std::string> l;
    for (int i = primeiro; i < primeiro + n; ++i) {
        char cod[8];
        std::snprintf(cod, sizeof cod, "A%03d", i);
        l.push_back(test::linhaCid(cod, "DOENCA", '0', 'I'));
    }
    return l;
}

// One reload kind: the file a good load writes, the file that replaces it, and how to run it;
// the name it logs under and what it counts for a file of n rows.
struct Tipo {
    // The label shown by SCOPED_TRACE.
    const char* nome;
    // The table counted before and after each reload, and named in both the question and the
    // refusal text.
    const char* tabela;
    std::function<void(const fs::path& pasta, int linhas)> escreve;  // 0: an empty or header-only file
    std::function<bool(test::TestDatabase&, Driver&, const fs::path& pasta)> carrega;  // true: concluded
    // The operation name each log row of this kind must start with.
    const char* operacao;
    int gravadasPorLinha, lidasPorLinha;  // rows stored and lines read for each row of the file
    bool vazioSemPergunta;                // an empty file is refused before the question
};

// The log's rows of reloads, oldest first: operation|outcome|rows stored|lines read|message.
std::vector<std::string> historico(test::TestDatabase& b) {
    // Each row is put at the front, which reverses the order ConsultaHistorico returns; a missing
    // count shows as -1.
    std::vector<std::string> v;
    for (const auto& l : ConsultaHistorico(b.db(), {}))
        v.insert(v.begin(), l.operacao + "|" + l.desfecho + "|" + std::to_string(l.registros.value_or(-1)) +
                                "|" + std::to_string(l.linhas.value_or(-1)) + "|" + l.mensagem);
    return v;
}

std::vector<Tipo> tipos() {
    // Wraps a getter for a single-file member into a carrega that runs ImportaArquivoUnico and
    // reports whether it concluded. The function pointer is captured by value.
    auto unico = [](const MembroArquivoUnico& (*membro)()) {
        return [membro](test::TestDatabase& b, Driver& d, const fs::path& p) {
            return ImportaArquivoUnico(b.db(), d, membro()).executa(p).situacao ==
                   ResultadoArquivoUnico::Situacao::Concluida;
        };
    };
    // One entry per reload kind. Each writer turns n into n rows of its table, so the good load of
    // 10 leaves 10 rows.
    return {
        {"cid", "TB_CID",
         [](const fs::path& p, int n) { test::escreveArquivo(p / "tb_cid.txt", linhasCrLf(cids(n))); },
         unico(membroCid), operacao::kCargaCid, 1, 1, false},
        {"alta", "TB_TIPO_ALTA",
         [](const fs::path& p, int n) {
             std::vector<std::string> l;
             // Codes start at 10, so every code has two digits for n up to 90.
             for (int i = 10; i < 10 + n; ++i)
                 l.push_back(test::linhaAlta(std::to_string(i), "ALTA", "      "));
             test::escreveArquivo(p / "alta.txt", linhasCrLf(l));
         },
         unico(membroAlta), operacao::kCargaAlta, 1, 1, false},
        {"operadoras", "TB_OPERADORA",
         [](const fs::path& p, int n) {
             std::vector<std::string> l;
             for (const auto& o : test::geraOperadoras(n)) l.push_back(test::linhaOperadora(o));
             test::escreveArquivo(p / "operadoras.txt", linhasCrLf(l));
         },
         unico(membroOperadora), operacao::kCargaOperadora, 1, 1, false},
        {"municipios", "TB_MUNICIPIO",
         [](const fs::path& p, int n) {
             // The header line is always written, so n = 0 gives a header-only file.
             std::vector<std::string> l{"CO_MUNICIPIO;DS_MUNICIPIO;CO_SIGLA_ESTADO"};
             for (int i = 0; i < n; ++i) l.push_back(std::to_string(310000 + i) + ";CIDADE;MG");
             test::escreveArquivo(p / "m.csv", linhasCrLf(l));
         },
         [](test::TestDatabase& b, Driver& d, const fs::path& p) {
             return ImportaMunicipio(b.db(), d).executa(p / "m.csv").concluida;
         },
         operacao::kCargaMunicipio, 1, 1, false},
        {"cnes-adesao", "TB_PROJ_SAUDE",
         [](const fs::path& p, int n) {
             std::vector<std::string> l{"CNES   REGRINICIAFINAL"};
             // Each row carries its own 7-digit CNES starting at 2000000, after a single header
             // line.
             for (int i = 0; i < n; ++i) l.push_back(std::to_string(2000000 + i) + "0001201101201112");
             test::escreveArquivo(p / "TERMOSADESAOCNES.txt", linhasCrLf(l));
         },
         [](test::TestDatabase& b, Driver& d, const fs::path& p) {
             return ImportaCnesAdesao(b.db(), d).executa(p / "TERMOSADESAOCNES.txt").concluida;
         },
         operacao::kCargaCnesAdesao, 1, 1, false},
        {"procedimentos", "TB_PROCEDIMENTO",
         [](const fs::path& p, int n) {
             std::vector<std::string> cid, mod, reg, proc;
             for (int i = 0; i < n; ++i) {
                 // The codes 0301010010, 0301010011 and so on stay 10 characters long and in group
                 // 03 for n up to 90. Each code gets a CID, a modality, record kind 01 and a SUS
                 // line, so all four tables take n rows.
                 const std::string c = "03010100" + std::to_string(10 + i);
                 cid.push_back(c + "A000");
                 mod.push_back(c + "01");
                 reg.push_back(c + "01");
                 proc.push_back(test::linhaProcedimento(c, "CONSULTA", 'M', "0000", "0130"));
             }
             test::escreveArquivo(p / "rl_procedimento_cid.txt", linhasCrLf(cid));
             test::escreveArquivo(p / "rl_procedimento_modalidade.txt", linhasCrLf(mod));
             test::escreveArquivo(p / "rl_procedimento_registro.txt", linhasCrLf(reg));
             // The non-SUS file is written empty, so every procedure row comes from
             // tb_procedimento.txt.
             test::escreveArquivo(p / "tb_procedimento_nsus.txt", "");
             test::escreveArquivo(p / "tb_procedimento.txt", linhasCrLf(proc));
         },
         [](test::TestDatabase& b, Driver& d, const fs::path& p) {
             return ImportaProcedimento(b.db(), d).executa(p).situacao ==
                    ResultadoImportaProcedimento::Situacao::Concluida;
         },
         // four files of n lines each, all stored: relations to CID, modality, register, the procedures
         operacao::kCargaProcedimento, 4, 4, false},
        {"cnes-validos", "TB_CNES",
         [](const fs::path& p, int n) {
             std::vector<fixtures::LinhaCnesVal> l;
             // 7-digit CNES codes starting at 3000000, one per row.
             for (int i = 0; i < n; ++i) l.push_back({std::to_string(3000000 + i), "355030", "202012"});
             fixtures::escreveCnesVal(p / "CNESVAL.txt", l);
         },
         [](test::TestDatabase& b, Driver& d, const fs::path& p) {
             // The gestor row is inserted only while tb_gestor is empty, so the second load of a
             // case reuses it.
             if (b.conta("tb_gestor") == 0)
                 b.db().execute(
                     "insert into tb_gestor values ('SECRETARIA DE SAUDE', '1', '35', '000000', '/tmp')");
             return ImportaCnesValidos(b.db(), d)
                        .executa(p, Competencia::deMMBarraAAAA("12/2020"))
                        .situacao == ResultadoCnesValidos::Situacao::Concluida;
         },
         operacao::kCargaCnesValidos, 1, 1, true},
        {"fces", "TB_ESTABELECIMENTO",
         [](const fs::path& p, int n) {
             std::vector<fixtures::UnidadeFces> l;
             for (int i = 0; i < n; ++i) {
                 fixtures::UnidadeFces u;
                 // Ids from 100 and CNES codes from 4000000 keep every unit distinct.
                 u.unidadeId = std::to_string(100 + i);
                 u.cnes = std::to_string(4000000 + i);
                 u.atendimentos = {{"01", "02"}};
                 u.razaoSocial = u.nomeFantasia = "UNIDADE";
                 l.push_back(u);
             }
             fixtures::escreveLfces(p, l);
         },
         [](test::TestDatabase& b, Driver& d, const fs::path& p) {
             return ImportaFces(b.db(), d).executa(p, FiltroFces::Todos).situacao ==
                    ResultadoImportaFces::Situacao::Concluida;
         },
         // the units' file and their attendance rows, one each; no beds
         operacao::kCargaFces, 1, 2, true},
    };
}

TEST(ReducaoDaCarga, ArquivoVazioOuCortadoMantemATabelaSalvoSeOUsuarioAceitar) {
    // One scenario: linhasNovas rows in the replacing file, the driver's answer, whether a
    // question is expected, and the row count the table must end with.
    struct Caso {
        const char* nome;
        int linhasNovas;
        bool resposta;
        bool pergunta;  // the question comes
        int linhasFinais;
    };
    // The good load holds 10 rows.
    const Caso casos[] = {
        {"vazio, recusado", 0, false, true, 10},
        {"menos da metade, recusado", 4, false, true, 10},
        {"menos da metade, aceito", 4, true, true, 4},
        {"vazio, aceito", 0, true, true, 0},
        {"metade exata, sem pergunta", 5, false, false, 5},
    };
    // After a good load of 10 rows, 4 rows is under half and triggers a question; 5 is exactly
    // half and goes through without one.
    for (const Tipo& tipo : tipos()) {
        for (const Caso& c : casos) {
            // Kinds that refuse an empty file before asking skip the empty cases.
            if (c.linhasNovas == 0 && tipo.vazioSemPergunta) continue;
            SCOPED_TRACE(std::string(tipo.nome) + ": " + c.nome);
            test::TestDatabase banco;
            test::TempDir pasta;
            tipo.escreve(pasta.path(), 10);
            test::ScriptedDriver primeira;
            ASSERT_TRUE(tipo.carrega(banco, primeira, pasta.path()));
            ASSERT_TRUE(primeira.perguntas.empty());
            ASSERT_EQ(banco.conta(tipo.tabela), 10);
            // The first log row, written by the good load.
            const std::string carga = historico(banco).at(0);
            // rfind(prefix, 0) == 0 tests that the row starts with prefix; for procedures, 10 rows
            // give 40 stored and 40 read.
            ASSERT_EQ(carga.rfind(std::string(tipo.operacao) + "|concluida|" +
                                      std::to_string(10 * tipo.gravadasPorLinha) + "|" +
                                      std::to_string(10 * tipo.lidasPorLinha) + "|",
                                  0),
                      0u)
                << carga;

            // Rewrites the same files at the new size, replacing the good ones.
            tipo.escreve(pasta.path(), c.linhasNovas);
            test::ScriptedDriver d;
            d.respostaPadrao = c.resposta;
            const bool concluiu = tipo.carrega(banco, d, pasta.path());
            EXPECT_EQ(banco.conta(tipo.tabela), c.linhasFinais);
            // The reload concludes when no question was asked or the user said yes.
            EXPECT_EQ(concluiu, !c.pergunta || c.resposta);
            // A refusal changed nothing and logs so: nothing stored, the lines it read, what was said.
            const std::string esperada =
                std::string(tipo.operacao) + (concluiu ? "|concluida|" : "|recusada|") +
                std::to_string(concluiu ? c.linhasFinais * tipo.gravadasPorLinha : 0) + "|" +
                std::to_string(c.linhasNovas * tipo.lidasPorLinha) + "|";
            const auto h = historico(banco);
            ASSERT_EQ(h.size(), 2u) << ::testing::PrintToString(h);
            EXPECT_EQ(h[1].rfind(esperada, 0), 0u) << h[1];
            if (!concluiu)
                EXPECT_EQ(h[1], esperada + "A tabela " + std::string(tipo.tabela) +
                                    " foi mantida como estava, com 10 linha(s).");
            if (!c.pergunta) {
                EXPECT_TRUE(d.perguntas.empty());
                continue;
            }
            // Exactly one question, naming both the new count and the current count.
            ASSERT_EQ(d.perguntas.size(), 1u);
            EXPECT_EQ(d.perguntas[0], "A nova carga deixaria a tabela " + std::string(tipo.tabela) + " com " +
                                          std::to_string(c.linhasNovas) +
                                          " linha(s); hoje ela tem 10 linha(s). O arquivo pode estar vazio, "
                                          "incompleto ou corrompido. Substituir a tabela mesmo assim?");
            if (!c.resposta) {
                bool disse = false;
                for (const auto& t : d.textos())
                    disse = disse || t == "A tabela " + std::string(tipo.tabela) +
                                              " foi mantida como estava, com 10 linha(s).";
                EXPECT_TRUE(disse) << ::testing::PrintToString(d.textos());
                // After a refusal, no status text may report a step as OK!.
                for (const auto& t : d.textos()) EXPECT_EQ(t.find("OK!"), std::string::npos) << t;
            }
        }
    }
}

// The command line refuses the reload that would empty the table unless told --aceitar-reducao.
TEST(ReducaoDaCarga, LinhaDeComandoSoComAceitarReducao) {
    test::TestDatabase banco;
    test::TempDir cli, dados;
    // The command line reads the ini written to cli. The test's connection is detached before each
    // run of the command line.
    banco.escreveVeltIni(cli.path());
    test::escreveArquivo(dados / "tb_cid.txt", linhasCrLf(cids(10)));
    banco.db().detach();
    auto r = test::executaCli({"carregar", "cid", "--pasta", dados.path().string()}, cli.path());
    ASSERT_EQ(r.status, 0) << r.err;

    test::escreveArquivo(dados / "tb_cid.txt", "lixo\r\n");  // one garbage row
    r = test::executaCli({"carregar", "cid", "--pasta", dados.path().string()}, cli.path());
    // Without --aceitar-reducao the question is answered No. The run exits with status 1, the
    // error text carries both counts, no OK! line appears and the table stays untouched.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("com 1 linha(s); hoje ela tem 10 linha(s)."), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("OK!"), std::string::npos) << r.err;
    EXPECT_EQ(banco.conta("TB_CID"), 10);
    // The refusal is logged with 0 rows stored and the 1 line read.
    EXPECT_EQ(historico(banco).back(),
              "carga-cid|recusada|0|1|A tabela TB_CID foi mantida como estava, com 10 linha(s).");
    banco.db().detach();

    r = test::executaCli({"carregar", "cid", "--pasta", dados.path().string(), "--aceitar-reducao"},
                         cli.path());
    // With the flag the reduction is accepted, and the garbage line becomes the table's only row.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(banco.conta("TB_CID"), 1);
}

}  // namespace
}  // namespace velt
