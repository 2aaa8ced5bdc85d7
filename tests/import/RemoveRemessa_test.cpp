// Taking a batch out of the database: over batches stored by the real establishment import, over
// the rows a regional import leaves, and with a statement that fails halfway.
#include "import/RemoveRemessa.h"
#include "data/Blocos.h"
#include "fixtures/GeradorArmazenado.h"
#include "import/ConsultaRemessas.h"
#include "import/ImportaFixture.h"

namespace velt::test {

namespace {

const std::time_t kGeracao = DataLocal(2012, 4, 2, 8, 30, 0);
const std::time_t kGeracaoErro = DataLocal(2012, 4, 5, 9, 0, 0);
const std::time_t kGeracaoNova = DataLocal(2012, 4, 10, 16, 45, 20);

DataHora dataHora(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return DataHora{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
}

}  // namespace

class RemoveRemessaTeste : public ImportaTeste {
protected:
    ResultadoImportacao importaSubstituindo(const std::vector<std::filesystem::path>& zips) {
        OpcoesImportacao op;
        op.competencia = Competencia::deMMBarraAAAA(kTexto);
        op.localizada = Competencia::deAAAAMM(kCmpt);
        op.arquivos = zips;
        op.protocolo = &protocolos_;
        op.perguntaSubstituicao = [](const std::string&) { return true; };
        return ImportaRemessas(db(), driver_, op);
    }
    // The batch rows left, as "number|generation|status", in the removal search's order.
    std::vector<std::string> linhasRemessa() {
        std::vector<std::string> r;
        Cursor c =
            db().prepare("select * from tb_estagio_remessa order by nu_remessa, dt_geracao_remessa").open();
        while (c.next()) {
            LinhaRemessa l = LinhaRemessa::le(c);
            r.push_back(l.remessa + "|" + TextoDataHora(l.geracao) + "|" + l.status);
        }
        return r;
    }
    std::vector<std::string> linhasEstabelecimento() {
        std::vector<std::string> r;
        Cursor c =
            db().prepare("select * from tb_estagio_remessa_hosp order by co_cnes, dt_competencia").open();
        while (c.next()) {
            LinhaEstabelecimento l = LinhaEstabelecimento::le(c);
            r.push_back(l.cnes + "|" + l.competencia.aaaamm() + "|" + l.status);
        }
        return r;
    }
    ResultadoRemocao remove(const std::string& remessa, std::time_t geracao) {
        driver_.mensagens.clear();
        return RemoveRemessa(db(), remessa, dataHora(geracao), driver_);
    }
};

// Three generations of one batch number: a replaced import, a rejected attempt, the one in force.
// Each removal takes its own generation's row and only what is stored under it.
TEST_F(RemoveRemessaTeste, CadaGeracaoSaiSozinha) {
    auto primeira = remessaCorreta();
    ASSERT_EQ(importa({zipa(primeira, kGeracao)}).contadores.importados, 1);
    GeradorRemessa comErro(kCnesGerador, kCmpt);
    comErro.registro(InternacaoValida(kCmpt).com(CampoRemessa::Sexo, "X"));
    ASSERT_EQ(importaSubstituindo({zipa(comErro, kGeracaoErro, "_erro")}).contadores.comErros, 1);
    GeradorRemessa nova(kCnesGerador, kCmpt);
    nova.registro(InternacaoValida(kCmpt)).registro(ConsolidadoValido(kCmpt));
    ASSERT_EQ(importaSubstituindo({zipa(nova, kGeracaoNova, "_nova")}).contadores.importados, 1);
    const std::string rem = nova.remessa();
    ASSERT_EQ(linhasRemessa(),
              (std::vector<std::string>{rem + "|02/04/2012 08:30:00|3", rem + "|05/04/2012 09:00:00|2",
                                        rem + "|10/04/2012 16:45:20|1"}));

    // A generation that is not there removes nothing and is not an error.
    ResultadoRemocao r = remove(rem, kGeracao + 1);
    EXPECT_TRUE(r.removida);
    EXPECT_EQ(linhasRemessa().size(), 3u);

    r = remove(rem, kGeracaoNova);
    EXPECT_TRUE(r.removida) << r.falha;
    EXPECT_EQ(r.internacoes, 1u);
    EXPECT_EQ(r.consolidados, 1u);
    EXPECT_EQ(r.estabelecimentos, 1u);
    ASSERT_EQ(driver_.mensagens.size(), 1u);
    EXPECT_EQ(driver_.mensagens[0].texto, "REMESSA EXCLUÍDA COM SUCESSO!");
    EXPECT_EQ(linhasRemessa(),
              (std::vector<std::string>{rem + "|02/04/2012 08:30:00|3", rem + "|05/04/2012 09:00:00|2"}));
    EXPECT_EQ(conta("tb_internacao"), 0);
    EXPECT_EQ(conta("tb_a_consolidado"), 0);
    EXPECT_TRUE(linhasEstabelecimento().empty());
    EXPECT_EQ(conta("tb_paciente"), 2);  // patients stay
    EXPECT_EQ(conta("tb_remessa_estatistica"), 1);

    // Nothing was stored under the rejected and the replaced generations: only their rows go.
    r = remove(rem, kGeracaoErro);
    EXPECT_TRUE(r.removida);
    EXPECT_EQ(r.internacoes + r.consolidados + r.estabelecimentos, 0u);
    EXPECT_EQ(linhasRemessa(), std::vector<std::string>{rem + "|02/04/2012 08:30:00|3"});
    EXPECT_TRUE(remove(rem, kGeracao).removida);
    EXPECT_TRUE(linhasRemessa().empty());
    EXPECT_EQ(conta("tb_paciente"), 2);
}

// Removing one batch leaves another establishment's batch of the same competência whole.
TEST_F(RemoveRemessaTeste, OutraRemessaFica) {
    GeradorRemessa outra(kCnesSemUti, kCmpt);
    outra.registro(AmbulatorialValido(kCmpt).com(CampoRemessa::Prontuario, "OUTRO1"));
    ASSERT_EQ(importa({zipa(remessaCorreta(), kGeracao), zipa(outra, kGeracao)}).contadores.importados, 2);
    ASSERT_EQ(linhasEstabelecimento(), (std::vector<std::string>{"2000016|201203|1", "2000024|201203|1"}));
    EXPECT_TRUE(remove(remessaCorreta().remessa(), kGeracao).removida);
    EXPECT_EQ(linhasEstabelecimento(), std::vector<std::string>{"2000024|201203|1"});
    EXPECT_EQ(linhasRemessa(), std::vector<std::string>{outra.remessa() + "|02/04/2012 08:30:00|1"});
    EXPECT_EQ(conta("tb_internacao"), 1);
    EXPECT_EQ(conta("tb_internacao", "co_cnes = '2000024'"), 1);
}

// A batch that declared no movement stored no records: its batch row goes, its establishment row
// (status "2") stays.
TEST_F(RemoveRemessaTeste, SemMovimentoDeixaALinhaDoEstabelecimento) {
    GeradorRemessa vazia(kCnesGerador, kCmpt);
    vazia.semMovimento();
    auto r = importa({zipa(vazia, kGeracao)});
    ASSERT_EQ(r.contadores.semMovimento, 1);
    ASSERT_EQ(linhasEstabelecimento(), std::vector<std::string>{"2000016|201203|2"});
    ASSERT_EQ(linhasRemessa().size(), 1u);
    EXPECT_TRUE(remove(vazia.remessa(), kGeracao).removida);
    EXPECT_TRUE(linhasRemessa().empty());
    EXPECT_EQ(linhasEstabelecimento(), std::vector<std::string>{"2000016|201203|2"});
}

// The rows a regional import leaves: one batch row under the regional number, records of several
// establishments under that number and its generation date, one establishment row per CNES and
// competência (status "2" for an establishment that declared no movement and has no records).
// Removing it deletes the establishment rows of every CNES with records under it, for the
// competência in characters 8-13 of the number, and nothing of other batches or competências.
TEST_F(RemoveRemessaTeste, RemessaRegionalLevaOsEstabelecimentosComRegistros) {
    // Row by row, then in blocks as through a server (forced here).
    for (std::size_t porBloco : {0u, 2u}) {
        SCOPED_TRACE(porBloco);
        for (const char* t : {"tb_internacao", "tb_paciente", "tb_a_consolidado", "tb_estagio_remessa",
                              "tb_estagio_remessa_hosp"})
            db().execute(std::string("delete from ") + t);
        const std::string regional = "R355030201104";   // characters 8-13: 201104
        const DataHora geracao{2011, 5, 2, 10, 30, 0};  // the generator's generation date
        {
            GeradorArmazenado g(db());
            InternacaoArmazenada a;
            a.remessa = regional;
            a.cnes = "3000001";
            g.atendimento(PacienteArmazenado{.cnes = "3000001"}, a);
            a.cnes = "3000002";
            a.prontuario = "PR0002";
            g.atendimento(PacienteArmazenado{.cnes = "3000002", .prontuario = "PR0002"}, a);
            ConsolidadoArmazenado c;
            c.remessa = regional;
            c.cnes = "3000003";
            g.consolidado(c);
            // Another establishment's own batch of the same competência, and its records.
            InternacaoArmazenada propria;
            propria.cnes = "3000005";
            g.atendimento(PacienteArmazenado{.cnes = "3000005"}, propria);
            for (const char* cnes : {"3000001", "3000002", "3000003", "3000005"})
                g.controle(cnes, "201104", "1");
            g.controle("3000004", "201104", "2");  // no movement: nothing stored
            g.controle("3000001", "201103", "1");  // another competência
            g.grava();
        }
        db().prepare("insert into tb_estagio_remessa values (:r, :g, :g, '201104', '1')")
            .bind("r", regional)
            .bind("g", geracao)
            .execute();
        // The same regional number with another generation (an earlier file) keeps its own row.
        db().prepare("insert into tb_estagio_remessa values (:r, :g, :g, '201104', '3')")
            .bind("r", regional)
            .bind("g", DataHora{2011, 5, 1, 9, 0, 0})
            .execute();

        LoteDeLinhas::defineLinhasPorBloco(porBloco);
        ResultadoRemocao r = RemoveRemessa(db(), regional, geracao, driver_);
        LoteDeLinhas::defineLinhasPorBloco(0);
        ASSERT_TRUE(r.removida) << r.falha;
        EXPECT_EQ(r.internacoes, 2u);
        EXPECT_EQ(r.consolidados, 1u);
        EXPECT_EQ(r.estabelecimentos, 3u);
        EXPECT_EQ(linhasEstabelecimento(),
                  (std::vector<std::string>{"3000001|201103|1", "3000004|201104|2", "3000005|201104|1"}));
        EXPECT_EQ(linhasRemessa(), std::vector<std::string>{regional + "|01/05/2011 09:00:00|3"});
        EXPECT_EQ(conta("tb_internacao"), 1);
        EXPECT_EQ(conta("tb_internacao", "co_cnes = '3000005'"), 1);
        EXPECT_EQ(conta("tb_a_consolidado"), 0);
        EXPECT_EQ(conta("tb_paciente"), 3);
    }
}

// The third statement (the records' delete) fails for real, refused by the database: the batch
// row and the establishment rows deleted before it come back, and the records stay.
TEST_F(RemoveRemessaTeste, FalhaNoMeioNaoRemoveNada) {
    ASSERT_EQ(importa({zipa(remessaCorreta(), kGeracao)}).contadores.importados, 1);
    const auto antesRemessa = linhasRemessa();
    const auto antesEstab = linhasEstabelecimento();
    ASSERT_EQ(antesEstab, std::vector<std::string>{"2000016|201203|1"});
    db().execute("create exception E_SEM_EXCLUSAO 'exclusao recusada pelo teste'");
    db().execute(
        "create trigger TG_SEM_EXCLUSAO for tb_internacao before delete as begin exception E_SEM_EXCLUSAO; "
        "end");

    ResultadoRemocao r = remove(remessaCorreta().remessa(), kGeracao);
    EXPECT_FALSE(r.removida);
    EXPECT_NE(r.falha.find("exclusao recusada pelo teste"), std::string::npos) << r.falha;
    ASSERT_EQ(driver_.mensagens.size(), 1u);
    EXPECT_EQ(driver_.mensagens[0].texto, "ERRO AO EXCLUIR REMESSA!");
    EXPECT_EQ(linhasRemessa(), antesRemessa);
    EXPECT_EQ(linhasEstabelecimento(), antesEstab);
    EXPECT_EQ(conta("tb_internacao"), 3);
    EXPECT_EQ(conta("tb_a_consolidado"), 2);

    // Once the database lets it, the same removal goes through whole.
    db().execute("drop trigger TG_SEM_EXCLUSAO");
    r = remove(remessaCorreta().remessa(), kGeracao);
    EXPECT_TRUE(r.removida) << r.falha;
    EXPECT_TRUE(linhasRemessa().empty());
    EXPECT_TRUE(linhasEstabelecimento().empty());
    EXPECT_EQ(conta("tb_internacao"), 0);
    EXPECT_EQ(conta("tb_a_consolidado"), 0);
}

// A row another workstation holds (its transaction has deleted it and not ended): the removal
// waits for the lock, gives up, and leaves everything as it was.
TEST_F(RemoveRemessaTeste, RemessaPresaPorOutraTransacaoNaoRemoveNada) {
    ASSERT_EQ(importa({zipa(remessaCorreta(), kGeracao)}).contadores.importados, 1);
    auto outra = Database::attach(db().params());
    Transaction::defineEsperaPorTrava(1);
    Transaction prende(*outra);
    outra->prepare("update tb_a_consolidado set nu_quantidade = nu_quantidade").execute(prende);

    ResultadoRemocao r = remove(remessaCorreta().remessa(), kGeracao);
    prende.rollback();
    Transaction::defineEsperaPorTrava(10);
    EXPECT_FALSE(r.removida);
    ASSERT_EQ(driver_.mensagens.size(), 1u);
    EXPECT_EQ(driver_.mensagens[0].texto, "ERRO AO EXCLUIR REMESSA!");
    EXPECT_EQ(linhasRemessa().size(), 1u);
    EXPECT_EQ(linhasEstabelecimento(), std::vector<std::string>{"2000016|201203|1"});
    EXPECT_EQ(conta("tb_internacao"), 3);
    EXPECT_EQ(conta("tb_a_consolidado"), 2);
}

}  // namespace velt::test
