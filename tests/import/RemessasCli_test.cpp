// velt02-cli remessas / remover-remessa over a database filled by the real establishment import.
#include "import/ImportaFixture.h"
#include "support/Processo.h"

namespace velt::test {

namespace {

namespace fs = std::filesystem;

// The zips are stamped with these local times. The listing prints them back as "02/04/2012
// 08:30:00" and "03/04/2012 17:05:40", and the removal cases must pass exactly those texts in
// --geracao.
const std::time_t kGeracao = DataLocal(2012, 4, 2, 8, 30, 0);
const std::time_t kGeracaoOutra = DataLocal(2012, 4, 3, 17, 5, 40);

}  // namespace

class RemessasCli : public ImportaTeste {
protected:
    void SetUp() override {
        ImportaTeste::SetUp();
        fs::create_directories(dirtrab());
    }
    // Each run rewrites the ini in the cli folder and detaches this fixture's connection before
    // the CLI process starts. conta and valor are still called after a run.
    SaidaProcesso roda(const std::vector<std::string>& args) {
        fs::create_directories(pasta());
        banco_.escreveVeltIni(pasta());
        db().detach();
        return executaCli(args, pasta());
    }
    fs::path pasta() const { return trab_.path() / "cli"; }
    // Two establishments' batches of 03/2012, one with movement and one without.
    void importaDuas() {
        GeradorRemessa vazia(kCnesSemUti, kCmpt);
        vazia.semMovimento();
        auto r = importa({zipa(remessaCorreta(), kGeracao), zipa(vazia, kGeracaoOutra)});
        // The batch with movement counts as imported and the empty one as without movement, so the
        // sum is 2. An ASSERT here leaves only this helper, not the test that called it.
        ASSERT_EQ(r.contadores.importados + r.contadores.semMovimento, 2);
    }
    // The test fixes no clock, so the arrival date is read from the stored row rather than written
    // into the expectation.
    std::string chegada(const std::string& remessa) {
        return valor("select dt_chegada_remessa from tb_estagio_remessa where nu_remessa = '" + remessa +
                     "'");
    }
};

TEST_F(RemessasCli, ListaComoAsTelas) {
    SaidaProcesso s = roda({"remessas"});
    // Before any import the listing fails with status 1 and this message, its trailing space
    // included.
    EXPECT_EQ(s.status, 1);
    EXPECT_EQ(s.out, "");
    EXPECT_EQ(s.err, "Nenhuma remessa encontrada \n");

    importaDuas();
    // Each expected line holds number, generation, arrival, competência and status, separated by
    // tabs.
    const std::string linha1 =
        "2000016201203\t02/04/2012 08:30:00\t" + chegada("2000016201203") + "\t201203\t1\n";
    const std::string linha2 =
        "2000024201203\t03/04/2012 17:05:40\t" + chegada("2000024201203") + "\t201203\t1\n";
    struct Caso {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } casos[] = {
        {{"remessas"}, 0, linha1 + linha2, ""},
        {{"remessas", "--competencia", "03/2012"}, 0, linha1 + linha2, ""},
        {{"remessas", "--competencia", "02/2012"},
         1,
         "",
         "Nenhuma remessa encontrada para esta competência\n"},
        {{"remessas", "--competencia", "00/2012"}, 1, "", "Competência Inválida\n"},
        {{"remessas", "--competencia", "05/0000"}, 1, "", "Competência Inválida\n"},
        {{"remessas", "--competencia", "13/2014"},
         1,
         "",
         "Nenhuma remessa encontrada para esta competência\n"},
        {{"remessas", "--remessa", "2000024201203"}, 0, linha2, ""},
        {{"remessas", "--remessa", "2000024"}, 1, "", "REMESSA NÃO ENCONTRADA!\n"},
        {{"remessas", "--remessa", ""}, 0, linha1 + linha2, ""},
    };
    // "13/2014" is searched and finds nothing, while "00/2012" and "05/0000" are refused. A
    // seven-digit prefix is not found, and an empty --remessa lists every row, as if no option
    // were given. The last argument labels each failure.
    for (const auto& c : casos) {
        s = roda(c.args);
        EXPECT_EQ(s.status, c.status) << c.args.back() << "\n" << s.err;
        EXPECT_EQ(s.out, c.out) << c.args.back();
        EXPECT_EQ(s.err, c.err) << c.args.back();
    }
    // Both searches at once is a usage error.
    s = roda({"remessas", "--competencia", "03/2012", "--remessa", "2000024201203"});
    // Status 2 marks usage errors, as with the malformed --geracao texts below.
    EXPECT_EQ(s.status, 2);
    EXPECT_EQ(s.out, "");
}

TEST_F(RemessasCli, RemoveUmaGeracao) {
    importaDuas();
    struct Caso {
        std::vector<std::string> args;
        int status;
        std::string err;
    } casos[] = {
        {{"remover-remessa", "--remessa", "2000016201203", "--geracao", "02/04/2012 08:30:01"},
         1,
         "REMESSA INFORMADA INEXISTENTE!\n"},
        {{"remover-remessa", "--remessa", "2000016201203", "--geracao", "02/04/2012 08:30:00"},
         0,
         "REMESSA EXCLUÍDA COM SUCESSO!\n"},
        {{"remover-remessa", "--remessa", "2000016201203", "--geracao", "02/04/2012 08:30:00"},
         1,
         "REMESSA INFORMADA INEXISTENTE!\n"},
    };
    // One second off the stored generation finds nothing, and the exact one removes. Repeating it
    // then finds nothing again, and stdout stays empty throughout.
    for (const auto& c : casos) {
        SaidaProcesso s = roda(c.args);
        EXPECT_EQ(s.status, c.status) << c.args.back() << "\n" << s.err;
        EXPECT_EQ(s.out, "");
        EXPECT_EQ(s.err, c.err);
    }
    // Only the batch with movement had records, so after its removal one batch row and no records
    // are left.
    EXPECT_EQ(conta("tb_estagio_remessa"), 1);
    EXPECT_EQ(conta("tb_internacao"), 0);
    EXPECT_EQ(conta("tb_a_consolidado"), 0);
    // The no-movement batch's establishment row stays when its batch row goes.
    EXPECT_EQ(
        roda({"remover-remessa", "--remessa", "2000024201203", "--geracao", "03/04/2012 17:05:40"}).status,
        0);
    EXPECT_EQ(conta("tb_estagio_remessa"), 0);
    // The expected value joins co_cnes "2000024" to status "2".
    EXPECT_EQ(valor("select co_cnes || nu_status from tb_estagio_remessa_hosp"), "20000242");

    // Day and month need two digits each, and the time needs its seconds; day 32 is refused. Each
    // of these is a usage error with status 2, as is leaving out --geracao.
    for (const char* ruim : {"2/4/2012 08:30:00", "02/04/2012", "32/04/2012 08:30:00", "02/04/2012 08:30"}) {
        SaidaProcesso s = roda({"remover-remessa", "--remessa", "2000016201203", "--geracao", ruim});
        EXPECT_EQ(s.status, 2) << ruim;
    }
    EXPECT_EQ(roda({"remover-remessa", "--remessa", "2000016201203"}).status, 2);
}

TEST_F(RemessasCli, RemocaoQueFalhaSaiComErro) {
    importaDuas();
    // The trigger makes every delete on tb_a_consolidado raise this exception, so the removal
    // meets a database error.
    db().execute("create exception E_SEM_EXCLUSAO 'exclusao recusada pelo teste'");
    db().execute(
        "create trigger TG_SEM_EXCLUSAO for tb_a_consolidado before delete as begin exception "
        "E_SEM_EXCLUSAO; "
        "end");
    SaidaProcesso s =
        roda({"remover-remessa", "--remessa", "2000016201203", "--geracao", "02/04/2012 08:30:00"});
    EXPECT_EQ(s.status, 1);
    // The 25 characters are "ERRO AO EXCLUIR REMESSA!" and its newline; the database's own message
    // follows further on in stderr.
    EXPECT_EQ(s.err.substr(0, 25), "ERRO AO EXCLUIR REMESSA!\n");
    EXPECT_NE(s.err.find("exclusao recusada pelo teste"), std::string::npos) << s.err;
    // All four tables keep the counts the two imports left: nothing the removal deleted before the
    // error stays deleted.
    EXPECT_EQ(conta("tb_estagio_remessa"), 2);
    EXPECT_EQ(conta("tb_estagio_remessa_hosp"), 2);
    EXPECT_EQ(conta("tb_internacao"), 3);
    EXPECT_EQ(conta("tb_a_consolidado"), 2);
}

}  // namespace velt::test
