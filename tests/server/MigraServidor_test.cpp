#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "data/Database.h"
#include "maintenance/BancoAntigo.h"
#include "maintenance/MigraBanco.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

// The migration from an old database reached through a Firebird server, where the user and password
// given on the screen are checked. The server is the tests' own (inicia-servidor.sh, a ctest fixture
// that names it in VELT_SERVIDOR_TESTE).
namespace velt::test {
namespace {

namespace fs = std::filesystem;

int portaDoServidor(std::string& motivo) {
    const char* env = std::getenv("VELT_SERVIDOR_TESTE");
    if (!env) {
        motivo = "VELT_SERVIDOR_TESTE não definido (rode pelo ctest, que inicia o servidor de testes)";
        return 0;
    }
    std::ifstream in(env);
    std::string linha;
    int porta = 0;
    while (std::getline(in, linha)) {
        if (linha.rfind("PORTA=", 0) == 0) porta = std::stoi(linha.substr(6));
        if (linha.rfind("MOTIVO=", 0) == 0) motivo = linha.substr(7);
    }
    if (!porta && motivo.empty()) motivo = std::string("servidor de testes sem porta: ") + env;
    return porta;
}

// A wrong password is refused with the server's text and nothing changes; the right one copies.
TEST(MigraServidor, SenhaErradaRecusadaCertaCopia) {
    std::string motivo;
    const int porta = portaDoServidor(motivo);
    if (!porta) {
        if (std::getenv("CI")) FAIL() << "sem servidor Firebird em CI: " << motivo;
        GTEST_SKIP() << "sem servidor Firebird: " << motivo;
    }
    TempDir velhoDir;
    const std::string remoto = "localhost/" + std::to_string(porta) + ":" + (velhoDir / "VELT.GDB").string();
    {
        BancoAntigo velho(ConnectionParams{"SYSDBA", "masterkey", remoto});
        velho.movimento("2000016", "1", "2", DataHora{2011, 5, 2});
        velho.tabelasPequenas();
        velho.fecha();
    }
    TestDatabase atual;
    atual.db().execute("insert into tb_cnes values ('9999999')");

    ScriptedDriver d;
    auto r = MigraBanco(atual.db(), ConnectionParams{"SYSDBA", "errada", remoto}, d);
    EXPECT_FALSE(r.concluida);
    ASSERT_EQ(d.mensagens.size(), 1u);
    EXPECT_NE(d.mensagens[0].texto.find("password"), std::string::npos) << d.mensagens[0].texto;
    EXPECT_EQ(atual.conta("TB_CNES"), 1);
    EXPECT_EQ(atual.valor("select co_cnes from tb_cnes"), "9999999");

    d = ScriptedDriver{};
    r = MigraBanco(atual.db(), ConnectionParams{"SYSDBA", "masterkey", remoto}, d);
    ASSERT_TRUE(r.concluida) << (d.mensagens.empty() ? "" : d.mensagens.back().texto);
    EXPECT_EQ(atual.conta("TB_CNES"), 2);
    EXPECT_EQ(atual.conta("TB_MOVIMENTO"), 1);
}

}  // namespace
}  // namespace velt::test
