#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/Blocos.h"
#include "data/Database.h"
#include "support/TestDatabase.h"

namespace velt::test {

namespace {

void criaTabela(Database& db) {
    db.execute(
        "create table velt_lote (id integer not null primary key, nome varchar(13), n integer check (n < "
        "100), "
        "quando timestamp, dia date, valor numeric(9,2))");
}

struct Linha {
    int id;
    std::string nome;  // "~" binds NULL
    int n;
};

// Binds one row's values to the insert.
void liga(Statement& ins, const Linha& l) {
    ins.bind("id", l.id).bind("n", l.n).bind("quando", DataHora{2012, 4, 15, 14, 30, 5, 0});
    ins.bind("dia", DataHora{2012, 4, l.id % 28 + 1, 0, 0, 0, 0}).bind("valor", "12.5");
    if (l.nome == "~")
        ins.bindNull("nome");
    else
        ins.bind("nome", l.nome);
}

constexpr const char* kInsere =
    "insert into velt_lote (id, nome, n, quando, dia, valor) values (:id, :nome, :n, :quando, :dia, :valor)";

// What the table holds, one text per row in id order.
std::vector<std::string> conteudo(Database& db) {
    std::vector<std::string> r;
    auto c = db.prepare("select id, nome, n, quando, dia, valor from velt_lote order by id").open();
    while (c.next())
        r.push_back(c.text("id") + "|" + (c.isNull("nome") ? "~" : c.text("nome")) + "|" + c.text("n") + "|" +
                    c.text("quando") + "|" + c.text("dia") + "|" + c.text("valor"));
    return r;
}

// Runs the rows through a batch of the given size; returns the refusals in the order said.
std::vector<std::string> grava(Database& db, const std::vector<Linha>& linhas, std::size_t porBloco,
                               std::uint64_t* afetadas = nullptr) {
    std::vector<std::string> recusas;
    auto ins = db.prepare(kInsere);
    LoteDeLinhas lote(ins, porBloco);
    Transaction tx(db);
    for (const auto& l : linhas) {
        liga(ins, l);
        try {
            lote.adiciona(tx, [&, id = l.id](const DatabaseError& e) {
                recusas.push_back(std::to_string(id) + ": " + e.what());
            });
        } catch (const DatabaseError& e) {
            // Not about the row alone (the engine reports a value longer than its column as a
            // statement error): the work stops, nothing of it kept.
            recusas.push_back(std::string("interrompido: ") + e.what());
            return recusas;
        }
    }
    try {
        const std::uint64_t n = lote.envia(tx);
        if (afetadas) *afetadas = n;
        tx.commit();
    } catch (const DatabaseError& e) {
        recusas.push_back(std::string("interrompido: ") + e.what());
    }
    return recusas;
}

}  // namespace

// Rows written in blocks are stored and refused exactly as one statement per row stores and
// refuses them: the same rows, values (accents, NULLs, dates, numbers) and errors, said in the
// order of the rows, whatever the block size and wherever a refused row falls (first, last,
// two in one block, a value longer than the column, a value the client itself refuses).
TEST(LoteDeLinhas, BlocosGravamERecusamComoLinhaALinha) {
    std::vector<Linha> linhas;
    for (int i = 1; i <= 60; ++i) linhas.push_back({i, "Jos\xe9 " + std::to_string(i), i % 50});
    linhas[6].nome = "~";
    const struct {
        const char* caso;
        std::vector<std::pair<std::size_t, Linha>> trocas;  // position -> row put there
    } casos[] = {
        {"sem recusas", {}},
        {"chave repetida no meio", {{30, {5, "dup", 1}}}},
        {"primeira e ultima recusadas", {{0, {1000, "x", 100}}, {59, {1001, "y", 200}}}},
        {"duas no mesmo bloco", {{10, {2000, "a", 150}}, {12, {2001, "b", 160}}}},
        {"texto maior que a coluna", {{20, {3000, "nome comprido demais", 1}}}},
        {"texto que o cliente recusa", {{40, {4000, std::string(300, 'z'), 1}}}},
    };
    TestDatabase banco;
    Database& db = banco.db();
    criaTabela(db);
    // Emptied, not created again: the engine's constraint names in the texts stay the same.
    auto recria = [&] { db.execute("delete from velt_lote"); };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        std::vector<Linha> estas = linhas;
        for (const auto& [pos, l] : c.trocas) estas[pos] = l;
        recria();
        std::uint64_t esperadas = 0;
        const std::vector<std::string> esperadoRecusas = grava(db, estas, 1, &esperadas);
        const std::vector<std::string> esperado = conteudo(db);
        EXPECT_LE(esperadoRecusas.size(), c.trocas.size());
        EXPECT_EQ(esperadoRecusas.empty(), c.trocas.empty());
        for (std::size_t porBloco : {7u, 25u}) {
            SCOPED_TRACE(porBloco);
            recria();
            std::uint64_t afetadas = 0;
            const auto antes = db.viagens();
            EXPECT_EQ(grava(db, estas, porBloco, &afetadas), esperadoRecusas);
            const auto depois = db.viagens();
            EXPECT_EQ(afetadas, esperadas);
            EXPECT_EQ(conteudo(db), esperado);
            // The blocks, their prepares, and once the database's character set.
            if (c.trocas.empty()) EXPECT_LT(depois.instrucoes - antes.instrucoes, 60u / porBloco + 8);
        }
    }
}

// Statements other than a plain insert: a named parameter used twice, a literal holding "?" and
// ":x" left alone, updates and deletes counted by the rows they touch; a failure that is not about
// the values (a row another attachment holds) is thrown, not handed to the row.
TEST(LoteDeLinhas, AtualizacoesExclusoesEFalhasQueNaoSaoDosValores) {
    TestDatabase banco;
    Database& db = banco.db();
    criaTabela(db);
    std::vector<Linha> linhas;
    for (int i = 1; i <= 30; ++i) linhas.push_back({i, "n", i % 10});
    ASSERT_TRUE(grava(db, linhas, 1).empty());

    auto atualiza = db.prepare("update velt_lote set nome = '?:x' || :v, n = :v2 where n = :v2 or id = :v2");
    {
        LoteDeLinhas lote(atualiza, 4);
        Transaction tx(db);
        for (int v = 0; v < 10; ++v) {
            atualiza.bind("v", std::to_string(v)).bind("v2", v);
            lote.adiciona(tx);
        }
        // n = v matches three rows each (v, v+10, v+20; id = v is one of them).
        EXPECT_EQ(lote.envia(tx), 30u);
        tx.commit();
    }
    EXPECT_EQ(banco.valor("select nome from velt_lote where id = 13"), "?:x3");
    auto apaga = db.prepare("delete from velt_lote where id = :id");
    {
        LoteDeLinhas lote(apaga, 8);
        Transaction tx(db);
        for (int id = 1; id <= 12; ++id) {
            apaga.bind("id", id);
            lote.adiciona(tx);
        }
        EXPECT_EQ(lote.envia(tx), 12u);
        tx.commit();
    }
    EXPECT_EQ(banco.conta("velt_lote"), 18);

    Transaction::defineEsperaPorTrava(1);
    auto outra = Database::attach(db.params());
    Transaction segura(*outra);
    segura.execute("update velt_lote set n = n where id = 20");
    {
        LoteDeLinhas lote(apaga, 8);
        Transaction tx(db);
        bool entregue = false;
        auto entrega = [&](const DatabaseError&) { entregue = true; };
        for (int id = 13; id < 20; ++id) {
            apaga.bind("id", id);
            lote.adiciona(tx, entrega);  // gathered: nothing sent yet
        }
        apaga.bind("id", 20);
        EXPECT_THROW(lote.adiciona(tx, entrega), DatabaseError);  // the eighth row sends the block
        EXPECT_FALSE(entregue);
    }
    Transaction::defineEsperaPorTrava(10);
}

// Many runs of one query through blocks give the rows one run per query gives, run after run,
// under the query's column names and types: NULLs, accents, timestamps, dates and numerics; runs
// with no row; a last block with fewer runs than its size; and the query's values as bound after.
TEST(ConsultaEmLote, BlocosLeemComoUmaConsultaPorVez) {
    TestDatabase banco;
    Database& db = banco.db();
    criaTabela(db);
    {
        std::vector<Linha> linhas;
        for (int i = 1; i <= 40; ++i)
            linhas.push_back(
                {i, i % 7 == 0 ? "~" : (i % 3 ? "JOSÉ " : "MARIA ") + std::to_string(i), i % 50});
        ASSERT_TRUE(grava(db, linhas, 1).empty());
    }
    auto consulta = db.prepare(
        "select id, nome as \"Nome Dado\", quando, dia, valor, n * 2 as dobro from velt_lote where n between "
        ":de and "
        ":ate order by id desc");
    // Each run's interval; 90..99 has no row.
    const std::vector<std::pair<int, int>> intervalos = {{1, 4},   {30, 35}, {10, 12}, {5, 9}, {90, 99},
                                                         {20, 29}, {13, 13}, {36, 49}, {2, 3}, {14, 19}};
    auto le = [&](std::size_t porBloco) {
        std::vector<std::string> r;
        ConsultaEmLote lote(consulta, porBloco);
        for (const auto& [de, ate] : intervalos) {
            consulta.bind("de", de).bind("ate", ate);
            lote.adiciona();
        }
        consulta.bind("de", 7).bind("ate", 8);
        Transaction tx(db, Transaction::Modo::SomenteLeitura);
        lote.percorre(tx, [&](const Cursor& c) {
            r.push_back(c.text("id") + "|" + (c.isNull("nome dado") ? "~" : c.text("Nome Dado")) + "|" +
                        c.text("quando") + "|" + c.text("dia") + "|" + c.text("valor") + "|" +
                        std::to_string(c.integer("dobro")) + "|" + c.columnName(1));
        });
        // The values bound before reading are bound still.
        std::vector<std::string> depois;
        auto c = consulta.open(tx);
        while (c.next()) depois.push_back(c.text("id"));
        EXPECT_EQ(depois, (std::vector<std::string>{"8", "7"}));
        return r;
    };
    const std::vector<std::string> umaPorVez = le(1);
    ASSERT_EQ(umaPorVez.size(), 42u);  // rows of 36..40 and of 2..3 read twice
    EXPECT_EQ(umaPorVez.front().substr(0, 3), "4|J");
    for (std::size_t porBloco : {3u, 4u, 10u, 32u}) {
        SCOPED_TRACE(porBloco);
        std::vector<std::string> sql;
        db.setTrace(&sql);
        EXPECT_EQ(le(porBloco), umaPorVez);
        db.setTrace(nullptr);
        // Blocks; the query alone only for a last single run and for the values bound after.
        std::size_t blocos = 0, sozinha = 0;
        for (const auto& s : sql) {
            blocos += s.rfind("EXECUTE BLOCK", 0) == 0;
            sozinha += s.rfind("select id", 0) == 0;
        }
        EXPECT_GE(blocos, intervalos.size() / porBloco);
        EXPECT_EQ(sozinha, intervalos.size() % porBloco == 1 ? 2u : 1u);
    }
}

}  // namespace velt::test
