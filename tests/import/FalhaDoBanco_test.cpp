#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "data/DataModule.h"
#include "export/DiscoPequeno.h"
#include "import/ImportaFixture.h"

namespace velt::test {

namespace fs = std::filesystem;

namespace {

// What is said when a batch's storing fails for a reason other than its data.
bool interrompida(const std::vector<std::string>& textos, const std::string& remessa,
                  const std::string& motivo) {
    const std::string inicio =
        "A importação foi interrompida: o banco de dados não pôde gravar a remessa " + remessa + " (";
    const std::string fim =
        "). Nada desta remessa foi gravado; selecione de novo o arquivo compactado para importá-la.";
    for (const auto& t : textos)
        if (t.rfind(inicio, 0) == 0 && t.size() > fim.size() &&
            t.compare(t.size() - fim.size(), fim.size(), fim) == 0 && t.find(motivo) != std::string::npos)
            return true;
    return false;
}

}  // namespace

// The database on a volume that fills up while a batch is stored: the batch is rolled back whole,
// nothing of the run left behind (its archive imports it again), the engine's reason said, and
// the run stopped.
TEST_F(ImportaTeste, DiscoCheioDesfazARemessaEPara) {
    TempDir dir;
    const auto cheio = dir / "cheio";
    DiscoPequeno disco(cheio, "256m");
    if (!disco.montado()) GTEST_SKIP() << "no private mount namespace here: " << disco.motivo();
    auto banco = CriaBanco(embedded(cheio / "VELT02.FDB"));
    PreparaBancoImportacao(*banco, dirtrab());
    const auto cnes = CadastraEstabelecimentos(*banco, 1);
    GeradorRemessa g = RemessaSintetica(cnes[0], kCmpt, 3000);
    auto zip = zipa(g, DataLocal(2012, 4, 2));
    encheDisco(cheio, 256 * 1024);

    OpcoesImportacao op;
    op.competencia = Competencia::deMMBarraAAAA(kTexto);
    op.localizada = Competencia::deAAAAMM(kCmpt);
    op.arquivos = {zip};
    op.protocolo = &protocolos_;
    const ResultadoImportacao r = ImportaRemessas(*banco, driver_, op);

    EXPECT_FALSE(r.concluida);
    EXPECT_EQ(r.contadores.importados, 0);
    EXPECT_TRUE(interrompida(driver_.textos(), g.remessa(), "No space left on device"))
        << ::testing::PrintToString(driver_.textos());
    for (const auto& t : driver_.textos()) EXPECT_EQ(t.find("Erro ao inserir"), std::string::npos) << t;
    EXPECT_TRUE(semSobrasDaExecucao());
    EXPECT_TRUE(protocolos_.dados.empty());

    fs::remove(cheio / "enchimento");
    auto valor = [&](const std::string& sql) {
        auto st = banco->prepare(sql);
        auto c = st.open();
        return c.next() ? c.text(std::size_t{0}) : std::string();
    };
    EXPECT_EQ(valor("select count(*) from tb_paciente"), "0");
    EXPECT_EQ(valor("select count(*) from tb_internacao"), "0");
    EXPECT_EQ(valor("select count(*) from tb_estagio_remessa where nu_status = '1' and nu_remessa = '" +
                    g.remessa() + "'"),
              "0");
}

// Another workstation holds the counter rows in an open transaction: the import waits for the
// lock timeout, not for ever, then rolls its batch back, says why, and stops.
TEST_F(ImportaTeste, TravaDeOutraEstacaoDesfazARemessaEPara) {
    Transaction::defineEsperaPorTrava(1);
    const auto cnes = CadastraEstabelecimentos(db(), 1);
    GeradorRemessa g = RemessaSintetica(cnes[0], kCmpt, 50);
    auto zip = zipa(g, DataLocal(2012, 4, 2));
    auto outra = Database::attach(db().params());
    Transaction segura(*outra);
    segura.execute("update tb_controle set valor = valor where campo in ('SEQ_PAC', 'SEQ_INT')");

    const auto antes = std::chrono::steady_clock::now();
    const ResultadoImportacao r = importa({zip});
    const auto espera = std::chrono::steady_clock::now() - antes;
    segura.rollback();
    Transaction::defineEsperaPorTrava(10);

    EXPECT_LT(espera, std::chrono::seconds(8));
    EXPECT_FALSE(r.concluida);
    EXPECT_TRUE(interrompida(driver_.textos(), g.remessa(), "conflicts with concurrent update"))
        << ::testing::PrintToString(driver_.textos());
    EXPECT_TRUE(semSobrasDaExecucao());
    EXPECT_EQ(conta("tb_paciente"), 0);
    EXPECT_EQ(conta("tb_internacao"), 0);
    EXPECT_EQ(conta("tb_estagio_remessa", "nu_remessa = '" + g.remessa() + "'"), 0);
    // The batch goes in whole once the other workstation is done.
    const ResultadoImportacao depois = importa({zip});
    EXPECT_TRUE(depois.concluida);
    EXPECT_EQ(depois.contadores.importados, 1);
    EXPECT_EQ(conta("tb_estagio_remessa", "nu_remessa = '" + g.remessa() + "' and nu_status = '1'"), 1);
}

// The same wait given up from the screen: the run stops at once (long before the lock timeout),
// says the batch was cancelled, stores nothing of it and leaves nothing behind.
TEST_F(ImportaTeste, EsperaPorOutraEstacaoPodeSerCancelada) {
    Transaction::defineEsperaPorTrava(60);
    const auto cnes = CadastraEstabelecimentos(db(), 1);
    GeradorRemessa g = RemessaSintetica(cnes[0], kCmpt, 50);
    auto zip = zipa(g, DataLocal(2012, 4, 2));
    auto outra = Database::attach(db().params());
    Transaction segura(*outra);
    segura.execute("update tb_controle set valor = valor where campo in ('SEQ_PAC', 'SEQ_INT')");

    driver_.desisteAoAguardar = true;
    const auto antes = std::chrono::steady_clock::now();
    const ResultadoImportacao r = importa({zip});
    const auto espera = std::chrono::steady_clock::now() - antes;
    segura.rollback();
    Transaction::defineEsperaPorTrava(10);
    driver_.desisteAoAguardar = false;

    EXPECT_LT(espera, std::chrono::seconds(20));
    EXPECT_FALSE(r.concluida);
    ASSERT_FALSE(driver_.esperas.empty());
    const std::string cancelada =
        "A importação foi cancelada enquanto aguardava outra estação: nada da remessa " + g.remessa() +
        " foi gravado; selecione de novo o arquivo compactado para importá-la.";
    const auto textos = driver_.textos();
    EXPECT_NE(std::find(textos.begin(), textos.end(), cancelada), textos.end())
        << ::testing::PrintToString(textos);
    EXPECT_TRUE(semSobrasDaExecucao());
    EXPECT_EQ(conta("tb_paciente"), 0);
    EXPECT_EQ(conta("tb_estagio_remessa", "nu_remessa = '" + g.remessa() + "'"), 0);
    // The attachment is usable again: the same batch goes in whole afterwards.
    const ResultadoImportacao depois = importa({zip});
    EXPECT_TRUE(depois.concluida);
    EXPECT_EQ(depois.contadores.importados, 1);
}

}  // namespace velt::test

namespace velt::test {

// Which failures of a storing statement are about its values (said row by row, the batch goes
// on) and which are not (the batch rolled back, the run stopped), as the engine reports them.
TEST(FalhaDoBanco, SoOsValoresSaoFalhaDeDados) {
    TestDatabase banco;
    Database& db = banco.db();
    db.execute(
        "create table velt_teste (id integer not null primary key, nome varchar(3), "
        "n integer check (n < 10))");
    db.execute("create exception velt_teste_recusa 'recusado'");
    db.execute(
        "create trigger velt_teste_bi for velt_teste before insert as begin "
        "if (new.id = 99) then exception velt_teste_recusa; end");
    db.execute("insert into velt_teste (id, nome, n) values (1, 'a', 1)");
    const struct {
        const char* sql;
        bool dados;
    } casos[] = {
        {"insert into velt_teste (id, nome) values (2, 'abcd')", true},             // string truncation
        {"insert into velt_teste (id, nome) values (1, 'b')", true},                // primary key
        {"insert into velt_teste (id, n) values (3, 10)", true},                    // check constraint
        {"insert into velt_teste (id) values (null)", true},                        // not null
        {"insert into velt_teste (id, n) values (4, cast('x' as integer))", true},  // conversion
        {"insert into velt_teste (id) values (99)", true},                          // a trigger's exception
        {"insert into velt_teste_inexistente (id) values (5)", false},              // not about the values
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        Transaction tx(db);
        try {
            tx.execute(c.sql);
            ADD_FAILURE() << "accepted";
        } catch (const DatabaseError& e) {
            EXPECT_FALSE(e.codigos().empty()) << e.what();
            EXPECT_EQ(e.falhaDeDados(), c.dados) << e.what();
        }
    }
    // A row another attachment holds: a lock timeout, never about the values.
    Transaction::defineEsperaPorTrava(1);
    auto outra = Database::attach(db.params());
    Transaction segura(*outra);
    segura.execute("update velt_teste set n = 2 where id = 1");
    {
        Transaction tx(db);
        try {
            tx.execute("update velt_teste set n = 3 where id = 1");
            ADD_FAILURE() << "the held row was updated";
        } catch (const DatabaseError& e) {
            EXPECT_FALSE(e.falhaDeDados()) << e.what();
        }
    }
    Transaction::defineEsperaPorTrava(10);
}

}  // namespace velt::test
