// The batch-control queries over a database filled by the establishment import: the competência
// check of the two control screens, their searches and messages, the statistics search through
// the data module's index search, the removal's search, and rows read in blocks.
#include "import/ConsultaRemessas.h"
#include "data/DataModule.h"
#include "fixtures/GeradorArmazenado.h"
#include "import/ImportaFixture.h"

namespace velt::test {

namespace {

const std::time_t kGeracao = DataLocal(2012, 4, 2, 8, 30, 0);

// How the control screens take what was typed: nothing, an acceptable competência, or a refused one.
enum class Situacao { NadaDigitado, Aceita, Recusada };

// Which of the two searches of the removal and statistics screens.
enum class Por { Remessa, Competencia };

// Today as the screens note it when shown: 15/04/2016.
DataAtual hoje() {
    DataAtual d;
    d.DataHoje = DataHora{2016, 4, 15, 10, 0, 0};
    d.TextoHoje = "15/04/2016";
    d.AnoAtual = "2016";
    d.MesAtual = "04";
    return d;
}

template <class Linha>
std::vector<std::string> campos(LinhasEmBlocos<Linha>& l, std::initializer_list<const char*> nomes) {
    l.buscaTodas();
    std::vector<std::string> r;
    for (std::size_t i = 0; i < l.linhas(); ++i) {
        std::string s;
        for (const char* n : nomes) {
            if (!s.empty()) s += '|';
            s += l.texto(i, n);
        }
        r.push_back(s);
    }
    return r;
}

}  // namespace

class ConsultaRemessas : public ImportaTeste {
protected:
    // The real import of one correct batch of kCnesGerador for 03/2012.
    void importaUma() {
        auto r = importa({zipa(remessaCorreta(), kGeracao)});
        ASSERT_EQ(r.contadores.importados, 1);
        driver_.mensagens.clear();
    }
    // A batch row as the import writes it.
    void linhaRemessa(const std::string& remessa, const DataHora& geracao, const std::string& cmpt,
                      const std::string& status) {
        db().prepare("insert into tb_estagio_remessa values (:r, :g, :c, :cmpt, :st)")
            .bind("r", remessa)
            .bind("g", geracao)
            .bind("c", DataHora{2012, 4, 15, 9, 0, 0})
            .bind("cmpt", cmpt)
            .bind("st", status)
            .execute();
    }
    void linhaEstatistica(const std::string& remessa, const std::string& cmpt) {
        db().prepare(
                "insert into tb_remessa_estatistica values (:r, :c, :cmpt, '1', '2', '3', '6', '7', '6')")
            .bind("r", remessa)
            .bind("c", DataHora{2012, 4, 15, 9, 0, 0})
            .bind("cmpt", cmpt)
            .execute();
    }
    // The removal's and the statistics' searches, a competência read from its field.
    std::unique_ptr<LinhasEmBlocos<LinhaRemessa>> remocao(Por por, const char* texto) {
        return por == Por::Remessa
                   ? BuscaRemessasParaRemocao(db(), texto, driver_)
                   : BuscaRemessasParaRemocao(db(), Competencia::deMMBarraAAAA(texto), driver_);
    }
    std::unique_ptr<LinhasEmBlocos<LinhaEstatistica>> estatisticas(Por por, const char* texto) {
        return por == Por::Remessa ? BuscaEstatisticas(db(), texto, driver_)
                                   : BuscaEstatisticas(db(), Competencia::deMMBarraAAAA(texto), driver_);
    }
    // The messages shown since the last call, as "caption|text".
    std::vector<std::string> mensagens() {
        std::vector<std::string> r;
        for (const auto& m : driver_.mensagens) r.push_back(m.titulo + "|" + m.texto);
        driver_.mensagens.clear();
        return r;
    }
};

TEST_F(ConsultaRemessas, ChecagemDaCompetencia) {
    struct Caso {
        const char* texto;
        Situacao situacao;
        const char* aaaamm;
    } casos[] = {
        {"  /    ", Situacao::NadaDigitado, ""},
        {"03/2012", Situacao::Aceita, "201203"},
        {"04/2016", Situacao::Aceita, "201604"},  // this month
        {"05/2016", Situacao::Recusada, ""},      // later
        {"01/2017", Situacao::Recusada, ""},
        {"00/2014", Situacao::Recusada, ""},  // month 00
        {"05/0000", Situacao::Recusada, ""},  // year 0000
        {"13/2014", Situacao::Aceita, "201413"},
        // Only blanks at the ends go; the rest is taken by position, whatever its length.
        {" 5/2014", Situacao::Aceita, "01452"},
        {"05/14  ", Situacao::Aceita, "1405"},
        // In a short text the month is still the last two characters read: "00001" has month 00.
        {"00/001 ", Situacao::Recusada, ""},
    };
    for (const auto& c : casos) {
        const Competencia lida = Competencia::doCampo(c.texto);
        const Situacao s = lida.vazia()                                      ? Situacao::NadaDigitado
                           : lida.aceitavel(Competencia::deAAAAMM("201604")) ? Situacao::Aceita
                                                                             : Situacao::Recusada;
        EXPECT_EQ(s, c.situacao) << c.texto;
        if (s == Situacao::Aceita) EXPECT_EQ(lida.aaaamm(), c.aaaamm) << c.texto;
    }
}

// Both control screens over the same database: what each lists and says for each text typed.
TEST_F(ConsultaRemessas, BuscasDasTelasDeControleComMensagens) {
    // An empty table answers "nothing found" also when nothing was typed.
    EXPECT_EQ(BuscaRemessasImportadas(db(), Competencia::doCampo("  /    "), hoje(), driver_)->linhas(), 0u);
    EXPECT_EQ(mensagens(),
              std::vector<std::string>{"ATENÇÃO|NENHUMA REMESSA ENCONTRADA PARA ESTA COMPETÊNCIA!"});
    EXPECT_EQ(driver_.mensagens.size(), 0u);
    EXPECT_EQ(BuscaRemessasRecebidas(db(), Competencia::doCampo("  /    "), hoje(), driver_)->linhas(), 0u);
    EXPECT_EQ(mensagens(), std::vector<std::string>{"|Nenhuma remessa encontrada "});

    importaUma();
    struct Caso {
        const char* texto;
        int linhas;  // -1: refused, nothing searched
        const char* msgImportadas;
        const char* msgRecebidas;
    } casos[] = {
        {"  /    ", 1, nullptr, nullptr},
        {"03/2012", 1, nullptr, nullptr},
        {"02/2012", 0, "ATENÇÃO|NENHUMA REMESSA ENCONTRADA PARA ESTA COMPETÊNCIA!",
         "|Nenhuma remessa encontrada para esta competência"},
        {"13/2014", 0, "ATENÇÃO|NENHUMA REMESSA ENCONTRADA PARA ESTA COMPETÊNCIA!",
         "|Nenhuma remessa encontrada para esta competência"},
        {"05/2016", -1, "ATENÇÃO|COMPETÊNCIA INVÁLIDA!", "|Competência Inválida"},
        {"00/2014", -1, "ATENÇÃO|COMPETÊNCIA INVÁLIDA!", "|Competência Inválida"},
        {"05/0000", -1, "ATENÇÃO|COMPETÊNCIA INVÁLIDA!", "|Competência Inválida"},
    };
    auto esperadas = [](const char* m) {
        return m ? std::vector<std::string>{m} : std::vector<std::string>{};
    };
    for (const auto& c : casos) {
        auto imp = BuscaRemessasImportadas(db(), Competencia::doCampo(c.texto), hoje(), driver_);
        EXPECT_EQ(mensagens(), esperadas(c.msgImportadas)) << c.texto;
        auto rec = BuscaRemessasRecebidas(db(), Competencia::doCampo(c.texto), hoje(), driver_);
        EXPECT_EQ(mensagens(), esperadas(c.msgRecebidas)) << c.texto;
        if (c.linhas < 0) {
            EXPECT_EQ(imp, nullptr) << c.texto;
            EXPECT_EQ(rec, nullptr) << c.texto;
            continue;
        }
        ASSERT_TRUE(imp && rec) << c.texto;
        EXPECT_EQ(imp->linhas(), std::size_t(c.linhas)) << c.texto;
        EXPECT_EQ(rec->linhas(), std::size_t(c.linhas)) << c.texto;
    }
    // What the import recorded, as the grids show it.
    auto imp = BuscaRemessasImportadas(db(), Competencia::doCampo("03/2012"), hoje(), driver_);
    EXPECT_EQ(campos(*imp, {"CO_CNES", "DT_COMPETENCIA", "NU_REMESSA", "DT_GERACAO_REMESSA", "NU_STATUS"}),
              std::vector<std::string>{"2000016|201203|||1"});
    auto rec = BuscaRemessasRecebidas(db(), Competencia::doCampo("03/2012"), hoje(), driver_);
    EXPECT_EQ(
        campos(*rec,
               {"NU_REMESSA", "DT_GERACAO_REMESSA", "DT_CHEGADA_REMESSA", "DT_COMPETENCIA", "NU_STATUS"}),
        std::vector<std::string>{"2000016201203|02/04/2012 08:30:00|" +
                                 valor("select dt_chegada_remessa from tb_estagio_remessa") + "|201203|1"});
    EXPECT_EQ(valor("select dt_chegada_remessa from tb_estagio_remessa").substr(0, 14), "15/04/2012 14:");
}

// Nothing typed lists everything in the screens' orders; a competência lists its rows only.
TEST_F(ConsultaRemessas, OrdemDasListas) {
    importaUma();
    GeradorArmazenado g(db());
    g.controle("2000024", "201202", "2");
    g.controle("2000008", "201203", "1");
    g.controle("2000008", "201202", "1");
    g.grava();
    linhaRemessa("2000008201203", DataHora{2012, 4, 3, 10, 0, 0}, "201203", "1");
    linhaRemessa("2000008201203", DataHora{2012, 4, 1, 10, 0, 0}, "201203", "3");
    linhaRemessa("2000024201202", DataHora{2012, 3, 1, 10, 0, 0}, "201202", "1");

    auto imp = BuscaRemessasImportadas(db(), Competencia::doCampo("  /    "), hoje(), driver_);
    EXPECT_EQ(
        campos(*imp, {"CO_CNES", "DT_COMPETENCIA"}),
        (std::vector<std::string>{"2000008|201202", "2000024|201202", "2000008|201203", "2000016|201203"}));
    imp = BuscaRemessasImportadas(db(), Competencia::doCampo("03/2012"), hoje(), driver_);
    EXPECT_EQ(campos(*imp, {"CO_CNES"}), (std::vector<std::string>{"2000008", "2000016"}));

    auto rec = BuscaRemessasRecebidas(db(), Competencia::doCampo("  /    "), hoje(), driver_);
    EXPECT_EQ(
        campos(*rec, {"NU_REMESSA", "DT_GERACAO_REMESSA"}),
        (std::vector<std::string>{"2000024201202|01/03/2012 10:00:00", "2000008201203|01/04/2012 10:00:00",
                                  "2000008201203|03/04/2012 10:00:00", "2000016201203|02/04/2012 08:30:00"}));
    rec = BuscaRemessasRecebidas(db(), Competencia::doCampo("03/2012"), hoje(), driver_);
    EXPECT_EQ(campos(*rec, {"NU_REMESSA", "NU_STATUS"}),
              (std::vector<std::string>{"2000008201203|3", "2000008201203|1", "2000016201203|1"}));
    EXPECT_TRUE(driver_.mensagens.empty());
}

// The removal's search: by batch number (empty lists all, by number and status) or by competência
// (empty does nothing at all).
TEST_F(ConsultaRemessas, BuscaDaRemocao) {
    importaUma();
    linhaRemessa("2000008201203", DataHora{2012, 4, 3, 10, 0, 0}, "201203", "2");
    linhaRemessa("2000008201203", DataHora{2012, 4, 1, 10, 0, 0}, "201203", "1");
    linhaRemessa("2000024201202", DataHora{2012, 3, 1, 10, 0, 0}, "201202", "1");
    struct Caso {
        Por por;
        const char* texto;
        bool busca;
        std::vector<std::string> linhas;
    } casos[] = {
        {Por::Remessa,
         "",
         true,
         {"2000008201203|1", "2000008201203|2", "2000016201203|1", "2000024201202|1"}},
        {Por::Remessa,
         "   ",
         true,
         {"2000008201203|1", "2000008201203|2", "2000016201203|1", "2000024201202|1"}},
        {Por::Remessa, " 2000008201203 ", true, {"2000008201203|1", "2000008201203|2"}},
        {Por::Remessa, "200000820120", true, {}},
        {Por::Competencia, "  /    ", false, {}},
        {Por::Competencia, "03/2012", true, {"2000008201203|1", "2000008201203|2", "2000016201203|1"}},
        {Por::Competencia, "02/2012", true, {"2000024201202|1"}},
        {Por::Competencia, "01/2012", true, {}},
    };
    for (const auto& c : casos) {
        auto l = remocao(c.por, c.texto);
        const auto ditas = mensagens();
        if (!c.busca) {
            EXPECT_EQ(l, nullptr) << c.texto;
            EXPECT_TRUE(ditas.empty()) << c.texto;
            continue;
        }
        ASSERT_NE(l, nullptr) << c.texto;
        EXPECT_EQ(campos(*l, {"NU_REMESSA", "NU_STATUS"}), c.linhas) << c.texto;
        EXPECT_EQ(ditas, c.linhas.empty() ? std::vector<std::string>{"|REMESSA NÃO ENCONTRADA!"}
                                          : std::vector<std::string>{})
            << c.texto;
    }
    // The command line finds a row by its generation date to the second.
    auto achada = LocalizaRemessa(db(), "2000008201203", DataHora{2012, 4, 1, 10, 0, 0});
    ASSERT_TRUE(achada);
    EXPECT_EQ(achada->status, "1");
    EXPECT_FALSE(LocalizaRemessa(db(), "2000008201203", DataHora{2012, 4, 1, 10, 0, 1}));
}

TEST_F(ConsultaRemessas, ParametrosDaPesquisaPorIndice) {
    ConjuntoCliente estat{"CDS_REMESSA_ESTAT", "", {{"DT_COMPETENCIA", 6}, {"NU_REMESSA", 13}}, ""};
    ConjuntoCliente semTamanho{"CDS_Cons_CNES", "", {{"cnes", 0}}, ""};
    ConjuntoCliente outro{"CDS_Outro", "", {{"a", 10}, {"b", 10}}, ""};
    ConjuntoCliente tres{"CDS_Cmpt", "", {{"n", 0}, {"mes", 0}, {"ano", 0}}, ""};
    using V = ValorParametro;
    const V nada{};
    struct Caso {
        const ConjuntoCliente* conjunto;
        const char* texto;
        int indice;
        std::vector<V> valores;
    } casos[] = {
        {&estat, "2000016201203", 1, {V{"-1"}, V{"2000016201203"}}},
        {&estat, "200001620120", 1, {V{"-1"}, V{"200001620120"}}},     // 12 > 13 - 2: as given
        {&estat, "20000162012", 1, {V{"-1"}, V{"20000162012%"}}},      // 11: a prefix
        {&estat, "  2000016    ", 1, {V{"-1"}, V{"  2000016    %"}}},  // the trimmed length counts
        {&estat, "201203", 0, {V{"201203"}, V{"-1"}}},                 // 6 > 6 - 2
        {&estat, "2012", 0, {V{"2012%"}, V{"-1"}}},
        {&estat, "      ", 0, {V{"      %"}, V{"-1"}}},
        {&semTamanho, "ABC", 0, {V{"%ABC%"}}},
        {&outro, "ABCDEFGH", 1, {nada, V{"ABCDEFGH%"}}},  // only CDS_REMESSA_ESTAT has both set first
        {&outro, "ABCDEFGHI", 1, {nada, V{"ABCDEFGHI"}}},
        {&tres, "052014", 2, {V{std::int64_t{-1}}, V{"05"}, V{"2014"}}},
        {&tres, "052014", 5, {V{std::int64_t{-1}}, V{"05"}, V{"2014"}}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ParametrosPorIndice(*c.conjunto, c.texto, c.indice), c.valores)
            << c.conjunto->nome << " " << c.texto << " " << c.indice;
    // A parameter the rule fills is missing.
    EXPECT_THROW(ParametrosPorIndice(estat, "052014", 2), DatabaseError);
    EXPECT_THROW(ParametrosPorIndice(semTamanho, "x", 1), DatabaseError);
}

// The statistics search over the figures the import wrote, plus a regional batch whose number has
// 12 characters.
TEST_F(ConsultaRemessas, BuscaDeEstatisticas) {
    importaUma();
    linhaEstatistica("2000024201203", "201203");
    linhaEstatistica("2000008201202", "201202");
    linhaEstatistica("355030201203", "201203");
    struct Caso {
        Por por;
        const char* texto;
        std::vector<std::string> remessas;
    } casos[] = {
        {Por::Competencia, "03/2012", {"2000016201203", "2000024201203", "355030201203"}},
        {Por::Competencia, "02/2012", {"2000008201202"}},
        {Por::Competencia, "01/2012", {}},
        {Por::Remessa, "2000016201203", {"2000016201203"}},
        {Por::Remessa, "355030201203", {"355030201203"}},  // 12 characters: as given
        {Por::Remessa, "20000162012", {}},                 // shorter: "%" appended to an equality
        {Por::Remessa, "2000016", {}},
        {Por::Remessa, "-1", {}},
    };
    for (const auto& c : casos) {
        auto l = estatisticas(c.por, c.texto);
        ASSERT_NE(l, nullptr) << c.texto;
        auto achadas = campos(*l, {"NU_REMESSA"});
        std::sort(achadas.begin(), achadas.end());
        EXPECT_EQ(achadas, c.remessas) << c.texto;
    }
    EXPECT_TRUE(driver_.mensagens.empty());
    // Nothing typed: the prefix pattern "      %" does not fit the parameter's 6 characters.
    EXPECT_EQ(estatisticas(Por::Competencia, "  /    "), nullptr);
    EXPECT_EQ(driver_.textos(), std::vector<std::string>{"Parametro Incorreto"});

    // The figures of the real import, as the grid shows them; rows ordered by the column searched.
    auto l = estatisticas(Por::Remessa, "2000016201203");
    EXPECT_EQ(
        campos(*l, {"DT_CHEGADA_REMESSA", "DT_COMPETENCIA", "QT_AT_AMB", "QT_AT_INT", "QT_AT_CON",
                    "QT_TOT_AT", "QT_REG_LIDOS", "QT_REG_INSERIDOS"}),
        std::vector<std::string>{valor("select dt_chegada_remessa from tb_remessa_estatistica where "
                                       "nu_remessa = '2000016201203'") +
                                 "|201203|" +
                                 valor("select qt_at_amb || '|' || qt_at_int || '|' || qt_at_con || '|' || "
                                       "qt_tot_at || '|' || qt_reg_lidos || '|' || qt_reg_inseridos from "
                                       "tb_remessa_estatistica where nu_remessa = '2000016201203'")});
    EXPECT_EQ(valor("select qt_at_int from tb_remessa_estatistica where nu_remessa = '2000016201203'"), "2");
}

// A failing search shows its one message and opens nothing.
TEST_F(ConsultaRemessas, PesquisaQueFalhaDizParametroIncorreto) {
    ConjuntoCliente semTabela{
        "CDS_REMESSA_ESTAT", "select * from TB_NAO_EXISTE where a = :a or b = :b", {{"a", 6}, {"b", 13}}, ""};
    EXPECT_FALSE(PesquisaPorIndice(db(), semTabela, "201203", 0, driver_));
    ConjuntoCliente estat{"CDS_REMESSA_ESTAT",
                          "select * from TB_REMESSA_ESTATISTICA\n"
                          "where DT_COMPETENCIA LIKE :DT_COMPETENCIA OR  NU_REMESSA =:NU_REMESSA",
                          {{"DT_COMPETENCIA", 6}, {"NU_REMESSA", 13}},
                          "NU_REMESSA"};
    EXPECT_FALSE(PesquisaPorIndice(db(), estat, "052014", 2, driver_));  // no third parameter
    ASSERT_EQ(driver_.mensagens.size(), 2u);
    for (const auto& m : driver_.mensagens) EXPECT_EQ(m.texto, "Parametro Incorreto");
    EXPECT_TRUE(PesquisaPorIndice(db(), estat, "201203", 0, driver_));
    EXPECT_EQ(driver_.mensagens.size(), 2u);
}

// A table of many batches opens with its first block; the rest comes as it is asked for, in order.
TEST_F(ConsultaRemessas, LinhasLidasEmBlocos) {
    const std::size_t n = 3 * FonteLinhas::kBloco + 17;
    {
        Transaction tx(db());
        Statement ins = db().prepare("insert into tb_estagio_remessa values (:r, :g, :g, '201203', '1')");
        for (std::size_t i = 0; i < n; ++i) {
            char numero[16];
            std::snprintf(numero, sizeof numero, "%07zu201203", 1000000 + i);
            ins.bind("r", numero).bind("g", DataHora{2012, 4, 2, 8, 30, 0}).execute(tx);
        }
        tx.commit();
    }
    auto l = BuscaRemessasRecebidas(db(), Competencia::doCampo("  /    "), hoje(), driver_);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->linhas(), FonteLinhas::kBloco);
    EXPECT_TRUE(l->temMais());
    EXPECT_EQ(l->buscaMais(), FonteLinhas::kBloco);
    EXPECT_EQ(l->linhas(), 2 * FonteLinhas::kBloco);
    l->buscaTodas();
    EXPECT_EQ(l->linhas(), n);
    EXPECT_FALSE(l->temMais());
    EXPECT_EQ(l->buscaMais(), 0u);
    for (std::size_t i = 0; i < n; ++i) {
        char numero[16];
        std::snprintf(numero, sizeof numero, "%07zu201203", 1000000 + i);
        ASSERT_EQ((*l)[i].remessa, numero);
    }
    EXPECT_EQ(l->falha(), "");

    // Nothing stays open between blocks: the connection closed meanwhile (a backup closes it) is
    // opened again for the next block.
    l = BuscaRemessasRecebidas(db(), Competencia::doCampo("  /    "), hoje(), driver_);
    db().detach();
    EXPECT_EQ(l->buscaMais(), FonteLinhas::kBloco);
    EXPECT_EQ((*l)[FonteLinhas::kBloco].remessa, std::to_string(1000000 + FonteLinhas::kBloco) + "201203");
    EXPECT_EQ(l->falha(), "");

    // A block that cannot be read: the rows read stay, reading stops and says why.
    db().execute("alter table tb_estagio_remessa alter column nu_status to nu_situacao");
    EXPECT_EQ(l->buscaMais(), 0u);
    EXPECT_FALSE(l->temMais());
    EXPECT_NE(l->falha(), "");
    EXPECT_EQ(l->linhas(), 2 * FonteLinhas::kBloco);
}

}  // namespace velt::test
