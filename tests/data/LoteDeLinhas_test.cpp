#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace velt::test
