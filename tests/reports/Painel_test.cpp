// The home panel's figures against the database the import itself filled (two competências of
// three establishments and a batch refused for its errors), counted again here by queries of
// their own; and velt02-cli painel printing them.
#include <gtest/gtest.h>

#include <ctime>

#include "data/HistoricoOperacoes.h"
#include "import/RemoveRemessa.h"
#include "reports/MovimentoFixture.h"
#include "reports/Painel.h"
#include "reports/PdfTexto.h"
#include "support/Processo.h"

namespace velt::test {
namespace {

namespace fs = std::filesystem;

DataHora diasDepois(const DataHora& d, int dias, int horas = 0) {
    std::tm tm{};
    tm.tm_year = d.ano - 1900;
    tm.tm_mon = d.mes - 1;
    tm.tm_mday = d.dia + dias;
    tm.tm_hour = d.hora + horas;
    tm.tm_min = d.minuto;
    tm.tm_sec = d.segundo;
    tm.tm_isdst = -1;
    std::mktime(&tm);
    return DataHora{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
}

class PainelTeste : public MovimentoTeste {
protected:
    // March and February as the fixture stores them, and a February batch of the clinic refused
    // for an invalid sex.
    void preparaMovimento() {
        importaMovimento();
        GeradorRemessa errada(kCnesSemUti, "201202");
        errada.registro(InternacaoValida("201202").com(CampoRemessa::Sexo, "X"));
        const auto r = importaEm("201202", "02/2012", {zipa(errada, DataLocal(2012, 4, 2, 8, 0, 0))});
        ASSERT_EQ(r.contadores.importados, 0);
        ASSERT_EQ(conta("tb_estagio_remessa", "dt_competencia = '201202' and nu_status = '2'"), 1);
    }
    long long numero(const std::string& sql) { return std::stoll(valor(sql)); }
};

TEST_F(PainelTeste, FigurasDaCompetenciaContraOBanco) {
    preparaMovimento();
    const std::string valido = "co_cnes in (select co_cnes from tb_cnes)";
    for (const char* cmpt : {"201203", "201202", "201201"}) {
        SCOPED_TRACE(cmpt);
        const Painel p = MontaPainel(db(), Competencia::deAAAAMM(cmpt), agora());
        const std::string c = std::string("'") + cmpt + "'";
        EXPECT_EQ(p.esperados,
                  numero("select count(distinct co_cnes) from tb_estabelecimento where " + valido));
        EXPECT_EQ(p.naoEnviaram,
                  numero("select count(distinct co_cnes) from tb_estabelecimento where " + valido +
                         " and co_cnes not in (select co_cnes from tb_estagio_remessa_hosp where "
                         "dt_competencia = " +
                         c + ")"));
        EXPECT_EQ(
            p.recebidas,
            numero("select count(distinct nu_remessa) from tb_estagio_remessa where dt_competencia = " + c));
        EXPECT_EQ(p.internacoes, conta("tb_internacao", "nu_cmpt = " + c + " and co_modalidade = '02'"));
        EXPECT_EQ(p.ambulatoriais, conta("tb_internacao", "nu_cmpt = " + c + " and co_modalidade = '01'"));
        EXPECT_EQ(p.consolidados, conta("tb_a_consolidado", "dt_competencia = " + c));
    }
    // What the fixture stored, to know the queries above saw something.
    struct Esperado {
        const char* cmpt;
        std::int64_t recebidas, importadas, comErros, internacoes, ambulatoriais, consolidados;
    };
    const Esperado casos[] = {
        {"201203", 3, 3, 0, 4, 1, 4},
        {"201202", 3, 2, 1, 1, 1, 0},
        {"201201", 0, 0, 0, 0, 0, 0},
    };
    for (const auto& e : casos) {
        SCOPED_TRACE(e.cmpt);
        const Painel p = MontaPainel(db(), Competencia::deAAAAMM(e.cmpt), agora());
        EXPECT_EQ(p.recebidas, e.recebidas);
        EXPECT_EQ(p.importadas, e.importadas);
        EXPECT_EQ(p.comErros, e.comErros);
        EXPECT_EQ(p.internacoes, e.internacoes);
        EXPECT_EQ(p.ambulatoriais, e.ambulatoriais);
        EXPECT_EQ(p.consolidados, e.consolidados);
    }
    // The clinic sent nothing good in February: it is one of the establishments that did not send.
    const Painel fev = MontaPainel(db(), Competencia::deAAAAMM("201202"), agora());
    const Painel mar = MontaPainel(db(), Competencia::deAAAAMM("201203"), agora());
    EXPECT_EQ(fev.naoEnviaram, mar.naoEnviaram + 1);
}

TEST_F(PainelTeste, DozeMesesTerminandoNaCompetencia) {
    preparaMovimento();
    const Painel p = MontaPainel(db(), Competencia::deAAAAMM("201203"), agora());
    ASSERT_EQ(p.meses.size(), 12u);
    EXPECT_EQ(p.meses.front().competencia.aaaamm(), "201104");
    EXPECT_EQ(p.meses.back().competencia.aaaamm(), "201203");
    for (const auto& m : p.meses) {
        SCOPED_TRACE(m.competencia.aaaamm());
        const Painel so = MontaPainel(db(), m.competencia, agora());
        EXPECT_EQ(m.internacoes, so.internacoes);
        EXPECT_EQ(m.ambulatoriais, so.ambulatoriais);
        EXPECT_EQ(m.consolidados, so.consolidados);
        EXPECT_EQ(m.recebidas, so.recebidas);
    }
    EXPECT_EQ(p.meses[10].recebidas, 3);  // February: the refused batch was received too
    EXPECT_EQ(p.meses[10].internacoes, 1);
    // A year later, March 2012 is the oldest month; across a year's turn the months follow on.
    const Painel depois = MontaPainel(db(), Competencia::deAAAAMM("201302"), agora());
    EXPECT_EQ(depois.meses.front().competencia.aaaamm(), "201203");
    EXPECT_EQ(depois.meses.front().consolidados, 4);
    EXPECT_EQ(MesesAntes(Competencia::deAAAAMM("201301"), 1).aaaamm(), "201212");
    EXPECT_EQ(MesesAntes(Competencia::deAAAAMM("201212"), -1).aaaamm(), "201301");
}

// Each month's counts are kept once counted, and counted again when a batch of the month comes or goes.
TEST_F(PainelTeste, ContagensGuardadasAteOMesMudar) {
    preparaMovimento();
    const Painel antes = MontaPainel(db(), Competencia::deAAAAMM("201203"), agora());
    EXPECT_EQ(conta("tb_painel_mes"), 12);
    EXPECT_EQ(valor("select qt_internacao from tb_painel_mes where dt_competencia = '201203'"), "4");

    // A row changed behind the program's back (no batch, no log) is not seen: the kept count is read.
    db().execute("delete from tb_a_consolidado where dt_competencia = '201203' and co_cnes = '2000024'");
    EXPECT_EQ(MontaPainel(db(), Competencia::deAAAAMM("201203"), agora()).consolidados, antes.consolidados);

    // The removal of the hospital's March batch moves the month's mark: March is counted again,
    // February is not touched.
    const std::string remessa = std::string(kCnesGerador) + "201203";
    auto st = db().prepare("select dt_geracao_remessa from tb_estagio_remessa where nu_remessa = :r");
    st.bind("r", remessa);
    auto c = st.open();
    ASSERT_TRUE(c.next());
    const DataHora geracao = c.timestamp("DT_GERACAO_REMESSA");
    c.close();
    ASSERT_TRUE(RemoveRemessa(db(), remessa, geracao, driver_).removida);
    const Painel depois = MontaPainel(db(), Competencia::deAAAAMM("201203"), agora());
    EXPECT_EQ(depois.internacoes, 0);
    EXPECT_EQ(depois.ambulatoriais, 0);
    EXPECT_EQ(depois.consolidados, conta("tb_a_consolidado", "dt_competencia = '201203'"));
    EXPECT_EQ(depois.meses[10].internacoes, 1);
    EXPECT_EQ(valor("select qt_internacao from tb_painel_mes where dt_competencia = '201203'"), "0");
}

TEST_F(PainelTeste, CompactacaoBackupETabelas) {
    // Before anything is logged: no compaction, no backup (a warning), no load dates.
    Painel p = MontaPainel(db(), Competencia::deAAAAMM(kCmpt), agora());
    EXPECT_FALSE(p.ultimaCompactacao);
    EXPECT_FALSE(p.ultimoBackup);
    EXPECT_TRUE(p.avisoBackup);
    ASSERT_EQ(p.tabelas.size(), 8u);
    for (const auto& t : p.tabelas) {
        SCOPED_TRACE(t.tabela);
        EXPECT_EQ(t.linhas, conta(t.tabela));
        EXPECT_EQ(t.comoCarregar.empty(), t.linhas > 0);
        EXPECT_FALSE(t.carga);
    }

    ASSERT_TRUE(RegistraOperacaoAParte(
        db(), {operacao::kCompactacao, Desfecho::Concluida, Competencia::deAAAAMM("201203"), "", std::nullopt,
               9, std::nullopt, "/trab/VELT02/201203/TRANSMISSAO.ZIP", ""}));
    // A failed compaction afterwards, a failed reload and a backup: only what ended well counts.
    ASSERT_TRUE(RegistraOperacaoAParte(
        db(), {operacao::kCompactacao, Desfecho::Falhou, Competencia::deAAAAMM("201204"), "", std::nullopt, 0,
               std::nullopt, "/outro/FALHOU.ZIP", ""}));
    ASSERT_TRUE(RegistraOperacaoAParte(db(), {operacao::kCargaMunicipio, Desfecho::Falhou, Competencia{}, "",
                                              std::nullopt, std::nullopt, std::nullopt, "mun.txt", ""}));
    ASSERT_TRUE(RegistraOperacaoAParte(db(), {operacao::kCargaCid, Desfecho::Concluida, Competencia{}, "",
                                              std::nullopt, 3, std::nullopt, "cid.txt", ""}));
    ASSERT_TRUE(
        RegistraOperacaoAParte(db(), {operacao::kBackup, Desfecho::Concluida, Competencia{}, "", std::nullopt,
                                      std::nullopt, std::nullopt, "/bk/VELT02.FBK", ""}));
    db().execute("delete from tb_tipo_alta");
    // The moments as the log itself holds them.
    auto quando = [&](const char* op) {
        FiltroHistorico f;
        f.operacao = op;
        return ConsultaHistorico(db(), f).back().momento;
    };
    const DataHora compactada = quando(operacao::kCompactacao), carga = quando(operacao::kCargaCid),
                   backup = quando(operacao::kBackup);

    p = MontaPainel(db(), Competencia::deAAAAMM(kCmpt), backup);
    ASSERT_TRUE(p.ultimaCompactacao);
    EXPECT_EQ(*p.ultimaCompactacao, compactada);
    EXPECT_EQ(p.competenciaCompactada.aaaamm(), "201203");
    EXPECT_EQ(p.arquivoCompactado, "/trab/VELT02/201203/TRANSMISSAO.ZIP");
    ASSERT_TRUE(p.ultimoBackup);
    EXPECT_EQ(*p.ultimoBackup, backup);
    for (const auto& t : p.tabelas) {
        SCOPED_TRACE(t.tabela);
        if (t.tabela == "TB_CID") {
            ASSERT_TRUE(t.carga);
            EXPECT_EQ(*t.carga, carga);
        } else {
            EXPECT_FALSE(t.carga);
        }
        if (t.tabela == "TB_TIPO_ALTA") {
            EXPECT_EQ(t.linhas, 0);
            EXPECT_EQ(t.comoCarregar, "Importação › Alta");
        }
    }

    // The backup's age in whole days, the warning only past seven.
    struct Caso {
        int dias, horas;
        int idade;
        bool aviso;
    };
    const Caso casos[] = {
        {0, 0, 0, false}, {7, 0, 7, false}, {8, -1, 7, false}, {8, 0, 8, true}, {30, 0, 30, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.dias) + "d " + std::to_string(c.horas) + "h");
        const Painel q = MontaPainel(db(), Competencia::deAAAAMM(kCmpt), diasDepois(backup, c.dias, c.horas));
        ASSERT_TRUE(q.diasDesdeBackup);
        EXPECT_EQ(*q.diasDesdeBackup, c.idade);
        EXPECT_EQ(q.avisoBackup, c.aviso);
    }

    // The mark moves with every row of the log, so the screen reads the figures again.
    const std::string antes = MarcaDoPainel(db());
    EXPECT_EQ(MarcaDoPainel(db()), antes);
    ASSERT_TRUE(RegistraOperacaoAParte(
        db(), {operacao::kRemocaoRemessa, Desfecho::Concluida, Competencia::deAAAAMM("201203"), "",
               std::nullopt, 1, std::nullopt, "", ""}));
    EXPECT_NE(MarcaDoPainel(db()), antes);
}

// velt02-cli painel: the current month by default, a given one, a malformed one, an empty database.
TEST_F(PainelTeste, LinhaDeComando) {
    preparaMovimento();
    banco_.escreveVeltIni(trab_.path());
    const Painel marco = MontaPainel(db(), Competencia::deAAAAMM("201203"), agora());
    db().detach();

    const SaidaProcesso r = executaCli({"painel", "--competencia", "03/2012"}, trab_.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const auto linhas = linhasDe(r.out);
    ASSERT_EQ(linhas.size(), 11u + 8u + 12u) << r.out;
    const std::string n = std::to_string(marco.esperados), f = std::to_string(marco.naoEnviaram);
    const std::vector<std::string> inicio = {"competencia\t03/2012", "esperados\t" + n,  "recebidas\t3",
                                             "importadas\t3",        "com-erros\t0",     "nao-enviaram\t" + f,
                                             "internacoes\t4",       "ambulatoriais\t1", "consolidados\t4",
                                             "compactacao\t\t\t"};
    for (std::size_t i = 0; i < inicio.size(); ++i) EXPECT_EQ(linhas[i], inicio[i]);
    EXPECT_EQ(linhas[10].rfind("backup\t", 0), 0u);
    EXPECT_NE(linhas[10].find("\taviso"), std::string::npos);
    EXPECT_EQ(linhas[11].rfind("tabela\tTB_MUNICIPIO\t", 0), 0u);
    EXPECT_EQ(linhas[19], "mes\t04/2011\t0\t0\t0\t0\t" + n);
    EXPECT_EQ(linhas[29], "mes\t02/2012\t1\t1\t0\t3\t" + n);
    EXPECT_EQ(linhas[30], "mes\t03/2012\t4\t1\t4\t3\t" + n);

    // Without --competencia: the month of the clock (the command's own, not the tests').
    const SaidaProcesso hoje = executaCli({"painel"}, trab_.path());
    ASSERT_EQ(hoje.status, 0) << hoje.err;
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char mes[16];
    std::snprintf(mes, sizeof mes, "%02d/%04d", tm.tm_mon + 1, tm.tm_year + 1900);
    EXPECT_EQ(linhasDe(hoje.out).at(0), std::string("competencia\t") + mes);
    EXPECT_EQ(linhasDe(hoje.out).at(1), "esperados\t" + n);

    // A malformed competência is a usage error; nothing is printed.
    for (const char* ruim : {"13/2012", "3/2012", "03-2012"}) {
        SCOPED_TRACE(ruim);
        const SaidaProcesso e = executaCli({"painel", "--competencia", ruim}, trab_.path());
        EXPECT_EQ(e.status, 2);
        EXPECT_EQ(e.out, "");
        EXPECT_NE(e.err.find("--competencia"), std::string::npos) << e.err;
    }

    // A database with nothing loaded: every figure 0, every reference table names its load.
    TestDatabase vazio;
    TempDir pasta;
    vazio.escreveVeltIni(pasta.path());
    vazio.db().detach();
    const SaidaProcesso v = executaCli({"painel", "--competencia", "01/2020"}, pasta.path());
    ASSERT_EQ(v.status, 0) << v.err;
    const auto lv = linhasDe(v.out);
    ASSERT_EQ(lv.size(), 31u) << v.out;
    for (std::size_t i = 1; i <= 8; ++i) EXPECT_EQ(lv[i].substr(lv[i].find('\t')), "\t0") << lv[i];
    EXPECT_EQ(lv[10], "backup\t\t\taviso");
    EXPECT_EQ(lv[11], "tabela\tTB_MUNICIPIO\t0\t\tImportação › Municípios");
    EXPECT_EQ(lv[12], "tabela\tTB_CNES\t0\t\tImportação › CNES Válidos");
    EXPECT_EQ(lv[30], "mes\t01/2020\t0\t0\t0\t0\t0");
}

}  // namespace
}  // namespace velt::test
