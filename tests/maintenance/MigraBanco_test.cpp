#include "maintenance/MigraBanco.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/Cp1252.h"
#include "common/DataHora.h"
#include "data/Blocos.h"
#include "data/Database.h"
#include "data/HistoricoOperacoes.h"
#include "maintenance/BancoAntigo.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

namespace velt {
namespace {

namespace fs = std::filesystem;
using test::BancoAntigo;
using test::ScriptedDriver;
using test::TempDir;
using test::TestDatabase;

// Every row of a table, each as its columns' texts, in a fixed order.
std::vector<std::vector<std::string>> linhas(Database& db, const std::string& tabela) {
    auto st = db.prepare("select * from " + tabela);
    Cursor c = st.open();
    std::vector<std::vector<std::string>> r;
    while (c.next()) {
        auto& l = r.emplace_back();
        for (std::size_t i = 0; i < c.columnCount(); ++i) {
            if (c.columnName(i) == "DT_GERACAO_REMESSA" || c.columnName(i) == "DT_CHEGADA_REMESSA") {
                // with the fraction of a second, which the plain text leaves out
                auto t = c.isNull(c.columnName(i)) ? DataHora{} : c.timestamp(c.columnName(i));
                l.push_back(c.text(i) + "." + std::to_string(t.decimilesimos));
            } else {
                l.push_back(c.isNull(c.columnName(i)) ? "<nulo>" : c.text(i));
            }
        }
    }
    std::sort(r.begin(), r.end());
    return r;
}

// What the migration may touch, plus a table it must not.
std::vector<std::vector<std::vector<std::string>>> conteudo(Database& db) {
    std::vector<std::vector<std::vector<std::string>>> r;
    for (auto t : kTabelasMigracao) r.push_back(linhas(db, std::string(t)));
    r.push_back(linhas(db, "TB_INTERNACAO"));
    return r;
}

class MigraBancoTest : public ::testing::Test {
protected:
    TestDatabase t;
    TempDir velhoDir;
    BancoAntigo velho{velhoDir / "VELT.GDB"};
    ScriptedDriver d;

    void SetUp() override {
        // What the current database holds before: replaced by the copy, except the attendances.
        t.db().execute(
            "insert into tb_movimento (tp_registro, co_cnes, nu_status_mov, nu_remessa) values ('2', "
            "'9999999', '9', '9999999201104')");
        t.db().execute("insert into tb_gestor values ('OUTRO', '1', '35', '000000', '/outro')");
        t.db().execute("insert into tb_cnes values ('9999999')");
        t.db().execute("insert into tb_dscproc values ('X', 'Y')");
        t.db().execute(
            "insert into tb_internacao (nu_remessa, dt_geracao_remessa, co_cnes, nu_prontuario, "
            "dt_internacao) "
            "values ('9999999201104', '2011-05-01', '9999999', 'P', '01042011')");
    }

    ResultadoMigracao migra() {
        velho.fecha();
        d = ScriptedDriver{};
        return MigraBanco(t.db(), velho.params(), d);
    }
};

// Every table copied by its rule: movement rows of any status but "9", with the source of payment
// trimmed and the old columns' meaning kept; timestamps to the fraction of a second; a control row
// without generation time copied without batch number and time; apostrophes and accents intact;
// the old content of the seven tables replaced and the attendances left alone.
TEST_F(MigraBancoTest, CopiaAsSeteTabelas) {
    velho.movimento("2000016", "1", " 2  ", DataHora{2011, 5, 2, 10, 30, 15, 4321});
    velho.movimento("2000024", "2", "10", std::nullopt);
    velho.movimento("2000032", "9", "2", DataHora{2011, 5, 2});
    velho.tabelasPequenas();

    auto r = migra();
    ASSERT_TRUE(r.concluida) << (d.mensagens.empty() ? "" : d.mensagens.back().texto);
    EXPECT_EQ(d.textos(), std::vector<std::string>{"Fim Importação"});
    std::vector<std::string> etapas(kEtapasMigracao.begin(), kEtapasMigracao.end());
    EXPECT_EQ(d.statusLinhas, etapas);
    EXPECT_EQ(r.copiadas, (std::array<std::size_t, 7>{2, 1, 2, 1, 1, 1, 2}));
    // Logged with the copy: the rows copied, from which database.
    auto h = ConsultaHistorico(t.db(), {});
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].operacao + "|" + h[0].desfecho + "|" + std::to_string(h[0].registros.value_or(-1)) + "|" +
                  h[0].arquivo + "|" + h[0].mensagem,
              "migracao|concluida|10|" + velho.params().local + "|Fim Importação");

    auto mov = t.db().prepare(
        "select co_cnes, nu_prontuario, dt_saida, co_tipo_alta, ds_proced, co_fonte_remunera, no_paciente, "
        "qt_nasc, qt_diasuti, nu_obito, nu_nasc1, nu_nasc5, nu_status_mov, nu_remessa, dt_geracao_remessa, "
        "tp_registro, nu_quantidade, co_modalidade, nu_tiss from tb_movimento order by co_cnes");
    Cursor c = mov.open();
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.text("co_cnes"), "2000016");
    EXPECT_EQ(c.text("co_fonte_remunera"), "2");
    EXPECT_EQ(cp1252::toUtf8(c.text("ds_proced")), "CIRURGIA DE FÊMUR");
    EXPECT_EQ(cp1252::toUtf8(c.text("no_paciente")), "JOSÉ D'ÁVILA");
    EXPECT_EQ(c.text("dt_saida"), "05032011");
    EXPECT_EQ(c.text("co_tipo_alta"), "11");
    EXPECT_EQ(c.text("qt_nasc"), "1");
    EXPECT_EQ(c.text("qt_diasuti"), "2");
    EXPECT_EQ(c.text("nu_obito"), "");
    EXPECT_EQ(c.text("nu_nasc1"), "11111111111");
    EXPECT_EQ(c.text("nu_nasc5"), "55555555555");
    EXPECT_EQ(c.text("nu_status_mov"), "1");
    EXPECT_EQ(c.text("nu_remessa"), "2000016201104");
    EXPECT_EQ(c.timestamp("dt_geracao_remessa"), (DataHora{2011, 5, 2, 10, 30, 15, 4321}));
    for (const char* vazia : {"tp_registro", "nu_quantidade", "co_modalidade", "nu_tiss"})
        EXPECT_TRUE(c.isNull(vazia)) << vazia;
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.text("co_cnes"), "2000024");
    EXPECT_EQ(c.text("co_fonte_remunera"), "10");
    EXPECT_EQ(c.text("nu_status_mov"), "2");
    EXPECT_TRUE(c.isNull("dt_geracao_remessa"));
    EXPECT_FALSE(c.next());
    c.close();

    EXPECT_EQ(linhas(t.db(), "TB_ESTAGIO_REMESSA"),
              (std::vector<std::vector<std::string>>{
                  {"2000016201104", "02/05/2011 10:30:15.1234", "03/05/2011 08:00:01.0", "201104", "1"}}));
    EXPECT_EQ(linhas(t.db(), "TB_ESTAGIO_REMESSA_HOSP"),
              (std::vector<std::vector<std::string>>{
                  {"2000016", "201104", "310620201104", "10/05/2011 14:03:09.0", "1"},
                  {"2000024", "201104", "<nulo>", ".0", "2"}}));
    EXPECT_EQ(linhas(t.db(), "TB_DSCPROC"),
              (std::vector<std::vector<std::string>>{
                  {"0303010037", cp1252::fromUtf8("TRATAMENTO DE DOENÇAS INFECCIOSAS")}}));
    EXPECT_EQ(linhas(t.db(), "TB_ESTABELECIMENTO"),
              (std::vector<std::vector<std::string>>{{"2000016", "11222333000181",
                                                      cp1252::fromUtf8("HOSPITAL SÃO JOÃO D'EL REI LTDA"),
                                                      "HOSPITAL", "31", "310620", "<nulo>"}}));
    EXPECT_EQ(linhas(t.db(), "TB_GESTOR"),
              (std::vector<std::vector<std::string>>{
                  {cp1252::fromUtf8("SECRETARIA MUNICIPAL D'ÁGUA BOA"), "2", "31", "310620", "/srv/velt"}}));
    EXPECT_EQ(linhas(t.db(), "TB_CNES"), (std::vector<std::vector<std::string>>{{"2000016"}, {"2000024"}}));
    EXPECT_EQ(t.conta("TB_INTERNACAO"), 1);

    // Running it again gives the same content as running it once.
    const auto umaVez = conteudo(t.db());
    ASSERT_TRUE(migra().concluida);
    EXPECT_EQ(conteudo(t.db()), umaVez);
    // The tables it replaces are not the log: the first run's row stays.
    h = ConsultaHistorico(t.db(), {});
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[1].operacao, "migracao");
    EXPECT_EQ(h[1].registros, 10);
}

// An old database whose movement rows were all staged by an import ("9"): the staging table ends
// up empty.
TEST_F(MigraBancoTest, MovimentoTodoComStatus9) {
    velho.movimento("2000016", "9", "2", DataHora{2011, 5, 2});
    velho.movimento("2000024", "9", "2", DataHora{2011, 5, 2});
    velho.tabelasPequenas();
    auto r = migra();
    ASSERT_TRUE(r.concluida);
    EXPECT_EQ(t.conta("TB_MOVIMENTO"), 0);
    EXPECT_EQ(t.conta("TB_CNES"), 2);
}

// A failure at any table, after earlier tables were copied, leaves the current database exactly
// as it was and names the table (and the row, when a row was refused).
TEST_F(MigraBancoTest, FalhaDeixaOBancoAtualComoEstava) {
    velho.movimento("2000016", "1", "2", DataHora{2011, 5, 2});
    velho.tabelasPequenas();
    velho.db().execute("insert into Tb_Gestor values ('SEGUNDO', '2', '31', '310620', '" +
                       std::string(100, 'x') + "')");
    const auto antes = conteudo(t.db());

    auto r = migra();
    EXPECT_FALSE(r.concluida);
    EXPECT_EQ(r.tabelaFalha, "TB_GESTOR");
    EXPECT_EQ(r.linhaFalha, 2u);
    ASSERT_EQ(d.mensagens.size(), 1u);
    EXPECT_EQ(d.mensagens[0].icone, Driver::Icone::Erro);
    EXPECT_NE(d.mensagens[0].texto.find("TB_GESTOR, linha 2"), std::string::npos) << d.mensagens[0].texto;
    EXPECT_NE(d.mensagens[0].texto.find("truncation"), std::string::npos) << d.mensagens[0].texto;
    EXPECT_EQ(conteudo(t.db()), antes);
    // Only its failure is logged, with what was said.
    auto h = ConsultaHistorico(t.db(), {});
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].operacao + "|" + h[0].desfecho + "|" + std::to_string(h[0].registros.value_or(-1)),
              "migracao|falhou|0");
    EXPECT_EQ(h[0].mensagem, d.mensagens[0].texto);

    // A table missing in the old database.
    velho.db().execute("delete from Tb_Gestor where DirTrab <> '/srv/velt'");
    velho.db().execute("drop table Tb_DSCPROC");
    r = migra();
    EXPECT_FALSE(r.concluida);
    EXPECT_EQ(r.tabelaFalha, "TB_DSCPROC");
    ASSERT_EQ(d.mensagens.size(), 1u);
    EXPECT_NE(d.mensagens[0].texto.find("TB_DSCPROC:"), std::string::npos) << d.mensagens[0].texto;
    EXPECT_EQ(conteudo(t.db()), antes);
}

// Through a server the rows go in blocks: forced here, the copy holds what row by row gives, and
// a row refused inside a block is still named by its own number.
TEST_F(MigraBancoTest, EmBlocosComoLinhaALinha) {
    for (int i = 0; i < 7; ++i)
        velho.movimento(std::to_string(2000016 + 8 * i), i % 2 ? "1" : "2", " 2 ", DataHora{2011, 5, 2 + i});
    velho.tabelasPequenas();
    auto r = migra();
    ASSERT_TRUE(r.concluida);
    const auto linhaALinha = conteudo(t.db());
    LoteDeLinhas::defineLinhasPorBloco(3);
    r = migra();
    EXPECT_TRUE(r.concluida);
    EXPECT_EQ(conteudo(t.db()), linhaALinha);

    // The fourth of five managers is too long for the current table: the three before it went in
    // one block, it is named alone.
    for (int i = 0; i < 4; ++i)
        velho.db().execute("insert into Tb_Gestor values ('G" + std::to_string(i) +
                           "', '2', '31', '310620', '" + std::string(i == 2 ? 100 : 5, 'x') + "')");
    r = migra();
    LoteDeLinhas::defineLinhasPorBloco(0);
    EXPECT_FALSE(r.concluida);
    EXPECT_EQ(r.tabelaFalha, "TB_GESTOR");
    EXPECT_EQ(r.linhaFalha, 4u);
    ASSERT_EQ(d.mensagens.size(), 1u);
    EXPECT_NE(d.mensagens[0].texto.find("TB_GESTOR, linha 4"), std::string::npos) << d.mensagens[0].texto;
    EXPECT_EQ(conteudo(t.db()), linhaALinha);
}

// An old file this engine does not open (another on-disk structure) is explained, with the way to
// convert it; a missing file gives the engine's own text. Nothing changes either way.
TEST_F(MigraBancoTest, BancoAntigoQueNaoAbre) {
    velho.fecha();
    const auto antes = conteudo(t.db());
    // The header page's on-disk-structure number, two bytes after the page size.
    const fs::path outra = velhoDir / "OUTRA.GDB";
    fs::copy_file(velhoDir / "VELT.GDB", outra);
    {
        std::fstream f(outra, std::ios::in | std::ios::out | std::ios::binary);
        f.seekg(18);
        unsigned char ods[2];
        f.read(reinterpret_cast<char*>(ods), 2);
        ASSERT_EQ(ods[0] & 0xFF, 12) << "ODS 12 expected";
        ods[0] = 10;
        f.seekp(18);
        f.write(reinterpret_cast<char*>(ods), 2);
    }
    ConnectionParams p = velho.params();
    p.local = outra.string();
    auto r = MigraBanco(t.db(), p, d);
    EXPECT_FALSE(r.concluida);
    ASSERT_EQ(d.mensagens.size(), 1u);
    const std::string& texto = d.mensagens[0].texto;
    EXPECT_NE(texto.find("Para convertê-lo"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Restauração do Banco"), std::string::npos) << texto;
    EXPECT_NE(texto.find("on-disk structure"), std::string::npos) << texto;

    d = ScriptedDriver{};
    p.local = (velhoDir / "NAO_EXISTE.GDB").string();
    r = MigraBanco(t.db(), p, d);
    EXPECT_FALSE(r.concluida);
    ASSERT_EQ(d.mensagens.size(), 1u);
    EXPECT_EQ(d.mensagens[0].texto.find("Para convertê-lo"), std::string::npos);
    EXPECT_NE(d.mensagens[0].texto.find("NAO_EXISTE.GDB"), std::string::npos) << d.mensagens[0].texto;
    EXPECT_EQ(conteudo(t.db()), antes);
}

TEST(CaminhoBancoAntigo, UmSeparadorSo) {
    EXPECT_EQ(CaminhoBancoAntigo("/dados/velt"), "/dados/velt/VELT.GDB");
    EXPECT_EQ(CaminhoBancoAntigo("/dados/velt/"), "/dados/velt/VELT.GDB");
    EXPECT_EQ(CaminhoBancoAntigo("/"), "/VELT.GDB");
}

}  // namespace
}  // namespace velt
