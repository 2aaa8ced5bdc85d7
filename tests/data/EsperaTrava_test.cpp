#include "data/EsperaTrava.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "data/Database.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

namespace velt::test {

namespace {

// A row held by another attachment, so that a lock on it waits.
struct RowHeld {
    explicit RowHeld(Database& db) : outra(Database::attach(db.params())) {
        segura = std::make_unique<Transaction>(*outra);
        segura->execute("update velt_espera set n = n where id = 1");
    }
    std::unique_ptr<Database> outra;
    std::unique_ptr<Transaction> segura;
};

void criaTabela(Database& db) {
    db.execute("create table velt_espera (id integer not null primary key, n integer)");
    db.execute("insert into velt_espera (id, n) values (1, 0)");
}

void trava(Database& db, Transaction& tx) {
    Cursor c = db.prepare("select n from velt_espera where id = 1 with lock").open(tx);
    c.next();
}

// Gives up from the screen's thread; and may fail the way a screen or a signal does.
class DriverQueDesiste : public ScriptedDriver {
public:
    void processaEventos() override {
        ++eventos;
        if (falhaNosEventos) throw std::runtime_error("sinal");
    }
    int eventos = 0;
    bool falhaNosEventos = false;
};

}  // namespace

// How a wait for a held row ends: taken at once without a notice; given up by the user, broken off
// long before the lock timeout with an error that says it was cancelled; the screen failing
// meanwhile (a signal) breaks it off too and that failure is what the caller sees. After each,
// the attachment still works.
TEST(EsperaTrava, AvisaCancelaEDevolveAFalha) {
    TestDatabase banco;
    Database& db = banco.db();
    criaTabela(db);
    Transaction::defineEsperaPorTrava(60);

    {
        DriverQueDesiste d;
        Transaction tx(db);
        AguardaTrava(db, d, "aguarde", [&] { trava(db, tx); });
        EXPECT_TRUE(d.esperas.empty());
        tx.commit();
    }
    {
        RowHeld segura(db);
        DriverQueDesiste d;
        d.desisteAoAguardar = true;
        Transaction tx(db);
        const auto antes = std::chrono::steady_clock::now();
        try {
            AguardaTrava(db, d, "aguarde", [&] { trava(db, tx); });
            ADD_FAILURE() << "the held row was taken";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.cancelada()) << e.what();
            EXPECT_FALSE(e.falhaDeDados());
        }
        EXPECT_LT(std::chrono::steady_clock::now() - antes, std::chrono::seconds(20));
        EXPECT_EQ(d.esperas, std::vector<std::string>{"aguarde"});
        EXPECT_GT(d.eventos, 0);
    }
    {
        RowHeld segura(db);
        DriverQueDesiste d;
        d.falhaNosEventos = true;
        Transaction tx(db);
        EXPECT_THROW(AguardaTrava(db, d, "aguarde", [&] { trava(db, tx); }), std::runtime_error);
    }
    Transaction::defineEsperaPorTrava(10);
    Transaction tx(db);
    trava(db, tx);
    tx.commit();
}

}  // namespace velt::test
