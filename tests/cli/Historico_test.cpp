// The log of operations: each operation's row, written with its work or with its refusal, and
// velt02-cli historico printing what the table holds.
#include <sstream>

#include "common/Catalogo.h"
#include "common/Cp1252.h"
#include "common/Estacao.h"
#include "common/Versao.h"
#include "data/HistoricoOperacoes.h"
#include "export/Compactacao.h"
#include "export/ExportaDbf.h"
#include "gestor/Gestor.h"
#include "import/ImportaFixture.h"
#include "import/RegionalFixture.h"
#include "import/RemoveRemessa.h"
#include "maintenance/BackupRestore.h"
#include "reference/CadastraCnes.h"
#include "reference/ImportaMunicipio.h"
#include "support/Processo.h"

namespace velt::test {

namespace {

namespace fs = std::filesystem;

// Generation stamps for the zipped batches. kGeracaoAnterior is earlier than kGeracao, so a batch
// stamped with it counts as older than the same batch already stored with kGeracao, and it is
// refused.
const std::time_t kGeracao = DataLocal(2012, 4, 2, 8, 30, 0);
const std::time_t kGeracaoAnterior = DataLocal(2012, 3, 30, 9, 0, 0);

// A row as the assertions compare it: operation, competência, batch, outcome, counts, message.
std::string resumo(const LinhaHistorico& l) {
    // A count that is absent prints as "-", so a row with registros 0 and no linhas reads
    // "...|recusada|0|-|message".
    auto n = [](const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : std::string("-"); };
    // Operations with no competência or batch leave both fields empty, which gives rows like
    // "gestor|||concluida|...".
    return l.operacao + "|" + l.competencia.aaaamm() + "|" + l.remessa + "|" + l.desfecho + "|" +
           n(l.registros) + "|" + n(l.linhas) + "|" + l.mensagem;
}

}  // namespace

// Adds readers of the operations log to the import fixture, whose db(), importa, zipa, conta and
// driver_ the tests share.
class HistoricoTeste : public ImportaTeste {
protected:
    // The rows, oldest first.
    std::vector<std::string> linhas(const FiltroHistorico& f = {}) {
        std::vector<std::string> v;
        // ConsultaHistorico lists the newest row first. Reversing it puts the first operation at
        // index 0, so expected vectors read in the order the tests act.
        auto todas = ConsultaHistorico(db(), f);
        for (auto it = todas.rbegin(); it != todas.rend(); ++it) v.push_back(resumo(*it));
        return v;
    }
    // Sums both tables that a stored batch writes to, so one number shows whether a refusal left
    // them untouched or a removal cleared them.
    long long atendimentos() { return conta("tb_internacao") + conta("tb_a_consolidado"); }
};

// A stored batch, a batch refused for its date and one refused for its records: each is one row
// with its counts, the refusals without any effect; the removal logs the rows it deleted.
TEST_F(HistoricoTeste, ImportacaoERemocaoRegistramComContagens) {
    const GeradorRemessa g = remessaCorreta();
    ASSERT_EQ(importa({zipa(g, kGeracao)}).contadores.importados, 1);
    const long long gravados = atendimentos();
    ASSERT_GT(gravados, 0);
    const std::string remessa = g.remessa();
    // A stored batch logs the attendances it wrote as registros and 7 file lines as linhas, with
    // an empty message.
    const std::string stored =
        "importacao-remessa|201203|" + remessa + "|concluida|" + std::to_string(gravados) + "|7|";
    EXPECT_EQ(linhas(), std::vector<std::string>{stored});
    // Only one row exists at this point, so index 0 is the same in either order.
    const LinhaHistorico primeira = ConsultaHistorico(db(), {}).at(0);
    EXPECT_EQ(primeira.estacao, estacao::nome());
    EXPECT_EQ(primeira.usuario, estacao::usuario());
    EXPECT_EQ(primeira.versao, kVersao);
    ASSERT_TRUE(primeira.geracao.has_value());
    // The row keeps the generation stamp the batch was zipped with, whose day is 2.
    EXPECT_EQ(primeira.geracao->dia, 2);

    // An older generation of the same batch: refused before anything is read.
    const long long remessasAntes = conta("tb_estagio_remessa");
    // The same generator gives the same batch number, but this copy is stamped with the earlier
    // generation.
    importa({zipa(g, kGeracaoAnterior, "-velha")});
    const std::string aviso =
        "Esta remessa já foi importada ou é anterior a última existente na base '" + remessa + "'";
    ASSERT_TRUE(disse(aviso));
    EXPECT_EQ(conta("tb_estagio_remessa"), remessasAntes);
    EXPECT_EQ(atendimentos(), gravados);

    // A batch of another establishment whose record fails its checks: its refusal only.
    GeradorRemessa errada(kCnesSemUti, kCmpt);
    // A sex code of "X" makes this batch's only record fail its checks, so the whole batch is
    // refused.
    errada.registro(InternacaoValida(kCmpt).com(CampoRemessa::Sexo, "X")).ultimaLinha("\x1a");
    importa({zipa(errada, kGeracao)});
    EXPECT_EQ(atendimentos(), gravados);

    // The removal, with the rows it deleted.
    RemoveRemessa(db(), remessa, DataHora{2012, 4, 2, 8, 30, 0, 0}, driver_);
    EXPECT_EQ(atendimentos(), 0);

    const auto v = linhas();
    // Four rows in order: the stored batch, the refusal by date, the refusal by records, then the
    // removal.
    ASSERT_EQ(v.size(), 4u) << ::testing::PrintToString(v);
    EXPECT_EQ(v[1], "importacao-remessa|201203|" + remessa + "|recusada|0|-|" + aviso);
    // Only the prefix is pinned, since the record refusal's message is not fixed here.
    EXPECT_EQ(v[2].rfind("importacao-remessa|201203|" + errada.remessa() + "|recusada|0|", 0), 0u) << v[2];
    EXPECT_EQ(v[3], "remocao-remessa|201203|" + remessa + "|concluida|" + std::to_string(gravados) +
                        "|-|REMESSA EXCLUÍDA COM SUCESSO!");
}

// A batch rolled back because another workstation held the counters logs its failure alone,
// and one given up while waiting logs its interruption; the batch stored afterwards logs once.
TEST_F(HistoricoTeste, RemessaDesfeitaRegistraSoARecusa) {
    // In the "falhou" case the lock wait is 1 s, so the import times out on the held rows. In the
    // "interrompida" case the wait is 60 s and the driver gives up while waiting, so the give-up
    // ends it first.
    struct Caso {
        bool desiste;
        const char* desfecho;
    } casos[] = {{false, "falhou"}, {true, "interrompida"}};
    // Each case gets its own establishment and batch, so the second case's batch is not already
    // stored by the first case's retry.
    const auto cnes = CadastraEstabelecimentos(db(), 2);
    for (std::size_t i = 0; i < 2; ++i) {
        const Caso& c = casos[i];
        SCOPED_TRACE(c.desfecho);
        Transaction::defineEsperaPorTrava(c.desiste ? 60 : 1);
        GeradorRemessa g = RemessaSintetica(cnes[i], kCmpt, 50);
        const auto zip = zipa(g, kGeracao);
        const long long antes = conta("tb_historico_operacao");
        {
            // A second attachment updates the two counter rows to their own values inside an open
            // transaction. The data does not change, but the transaction holds those rows until
            // rollback, so the import must wait for them.
            auto outra = Database::attach(db().params());
            Transaction segura(*outra);
            segura.execute("update tb_controle set valor = valor where campo in ('SEQ_PAC', 'SEQ_INT')");
            driver_.desisteAoAguardar = c.desiste;
            EXPECT_FALSE(importa({zip}).concluida);
            driver_.desisteAoAguardar = false;
            // The rollback releases the held rows before the retry below.
            segura.rollback();
        }
        // Restores the lock wait for the retry and for the next case.
        Transaction::defineEsperaPorTrava(10);
        EXPECT_EQ(conta("tb_estagio_remessa", "nu_remessa = '" + g.remessa() + "'"), 0);
        // Exactly one row is added for the failed attempt, and no staging row remains.
        EXPECT_EQ(conta("tb_historico_operacao"), antes + 1);
        EXPECT_EQ(conta("tb_historico_operacao",
                        "nu_remessa = '" + g.remessa() + "' and tp_desfecho = '" + c.desfecho + "'"),
                  1);
        // The same archive now stores. Its concluded row counts the 50 records the synthetic batch
        // holds.
        ASSERT_TRUE(importa({zip}).concluida);
        EXPECT_EQ(conta("tb_historico_operacao",
                        "nu_remessa = '" + g.remessa() + "' and tp_desfecho = 'concluida'"),
                  1);
        EXPECT_EQ(conta("tb_historico_operacao", "nu_remessa = '" + g.remessa() + "' and qt_registros = 50"),
                  1);
    }
}

// The manager's record, a manual CNES and its removal, a reference reload: each one row.
TEST_F(HistoricoTeste, CadastrosECargasRegistram) {
    auto gestor = LeGestor(db());
    ASSERT_TRUE(gestor.has_value());
    // Rewriting the unchanged manager record still logs one row, whose message is the
    // identification converted from CP1252 to UTF-8.
    ASSERT_TRUE(AtualizaGestor(db(), *gestor, driver_).has_value());
    CadastraCnes cadastro(db());
    cadastro.insere("1234567", "11222333000181", "HOSPITAL DO TESTE", true);
    // The name is given in lowercase and logged in uppercase.
    cadastro.altera("1234567", "11222333000181", "hospital novo", false);
    cadastro.exclui("1234567");
    const fs::path arquivo = trab_.path() / "municipios.csv";
    // Two data rows after the header, so the load logs registros 2 and linhas 2.
    escreveArquivo(arquivo, "codigo;nome;uf\n355030;SAO PAULO;SP\n330455;RIO DE JANEIRO;RJ\n");
    ASSERT_TRUE(ImportaMunicipio(db(), driver_).executa(arquivo).concluida);
    EXPECT_EQ(conta("tb_municipio"), 2);

    EXPECT_EQ(linhas(), (std::vector<std::string>{
                            "gestor|||concluida|1|-|" + cp1252::toUtf8(gestor->identificacao),
                            "cnes-inclusao|||concluida|1|-|CNES 1234567 - HOSPITAL DO TESTE",
                            "cnes-alteracao|||concluida|1|-|CNES 1234567 - HOSPITAL NOVO",
                            "cnes-exclusao|||concluida|1|-|CNES 1234567",
                            "carga-municipio|||concluida|2|2|Fim importação Municípios",
                        }));
}

// The backup is logged in the database it copied once its file is whole; the restored database
// holds the backup's rows and says it was restored, from which file.
TEST_F(HistoricoTeste, BackupERestauracao) {
    ASSERT_EQ(importa({zipa(remessaCorreta(), kGeracao)}).contadores.importados, 1);
    TempDir pasta;
    const auto b = BackupBanco(db(), driver_, banco_.arquivo().string(), pasta.path().string(), {});
    ASSERT_TRUE(b.sucesso);
    // The backup's row is the newest, so it is last in oldest-first order and first from
    // ConsultaHistorico.
    EXPECT_EQ(linhas().back(), "backup|||concluida|-|-|" + MensagemPorCodigo("67"));
    EXPECT_EQ(ConsultaHistorico(db(), {}).front().arquivo, b.arquivoBackup);

    const fs::path restaurado = pasta / "RESTAURADO.FDB";
    ASSERT_TRUE(RestauraBanco(db(), driver_, b.arquivoBackup, restaurado.string(), {}).sucesso);
    auto outro = Database::attach(embedded(restaurado));
    const auto v = ConsultaHistorico(*outro, {});
    // Only two rows are in the restored copy: the import it carried and the restoration. The
    // backup's own row is absent from the copy, consistent with being written after its file is
    // complete.
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[1].operacao, "importacao-remessa");
    EXPECT_EQ(v[0].operacao, "restauracao");
    EXPECT_EQ(v[0].desfecho, "concluida");
    EXPECT_EQ(v[0].arquivo, b.arquivoBackup);
    EXPECT_EQ(v[0].usuario, estacao::usuario());
}

// A regional file stored logs its batch, generation and counts; the same file generated earlier
// is refused before anything is read and logs that refusal alone.
TEST_F(HistoricoTeste, ImportacaoRegionalERecusa) {
    // The archive is named after this batch. The file read from inside it carries the same name
    // with .VLT.
    const std::string nome = "35ABCDE201203";
    const auto linhasRegional = GeradorRegional::sinteticas(kCnesGerador, kCmpt, 20);
    // Builds the regional archive with the given generation, creating the source folder first.
    auto regional = [&](std::time_t geracao) {
        fs::create_directories(origem());
        return GeradorRegional::arquivo(origem(), nome + ".ZIP", kCmpt, linhasRegional, geracao);
    };
    auto importaRegional = [&](const fs::path& zip) {
        OpcoesRegional op;
        op.competencia = Competencia::deMMBarraAAAA(kTexto);
        op.arquivos = {zip};
        op.protocolo = &protocolos_;
        return ImportaRegionais(db(), driver_, op);
    };
    ASSERT_EQ(importaRegional(regional(kGeracao)).contadores.importados, 1);
    const long long gravados = atendimentos();
    ASSERT_GT(gravados, 0);
    EXPECT_EQ(linhas(), std::vector<std::string>{"importacao-regional|201203|" + nome + "|concluida|" +
                                                 std::to_string(gravados) + "|20|"});
    const LinhaHistorico feita = ConsultaHistorico(db(), {}).at(0);
    ASSERT_TRUE(feita.geracao.has_value());
    EXPECT_EQ(feita.geracao->dia, 2);
    // arquivo keeps the path of the inner .VLT file, not the .ZIP.
    EXPECT_EQ(fs::path(feita.arquivo).filename(), nome + ".VLT");  // the file read, out of its archive

    // Same name and content but an earlier generation, so it is refused before reading and logs
    // only a recusada row.
    importaRegional(regional(kGeracaoAnterior));
    const std::string aviso =
        "Esta remessa já foi importada ou é anterior a última existente na base '" + nome + "'";
    ASSERT_TRUE(disse(aviso));
    EXPECT_EQ(atendimentos(), gravados);
    const auto v = linhas();
    ASSERT_EQ(v.size(), 2u) << ::testing::PrintToString(v);
    EXPECT_EQ(v[1], "importacao-regional|201203|" + nome + "|recusada|0|-|" + aviso);
}

// The files written outside the database (transmission archive, workbook, DBF) are logged once
// they are whole and in place, each with the records it holds.
TEST_F(HistoricoTeste, ArquivosGeradosRegistramQuandoInteiros) {
    ASSERT_EQ(importa({zipa(remessaCorreta(), kGeracao)}).contadores.importados, 1);
    auto r = Compactacao(db(), driver_).executa(Competencia::deMMBarraAAAA(kTexto), true);
    // When the compaction hands back a backup, it is waited on and must succeed before the log
    // rows are checked.
    if (r.backup) ASSERT_TRUE(r.backup->espera().sucesso);
    ASSERT_EQ(r.fim, ResultadoCompactacao::Fim::Concluida);
    ASSERT_TRUE(r.planilhaSalva);
    const auto gestor = LeGestor(db());
    ASSERT_TRUE(gestor.has_value());
    const ResultadoDbf dbf = GeraDbf(db(), *gestor, Competencia::deAAAAMM(kCmpt), driver_);
    ASSERT_EQ(dbf.fim, ResultadoDbf::Fim::Gerado);

    // The archive's record count is the sum of the three kinds of record, and the workbook row
    // reports the same total.
    const std::int64_t noArquivo = std::int64_t(r.individualizados + r.consolidados + r.semMovimento);
    ASSERT_GT(noArquivo, 0);
    struct Caso {
        const char* operacao;
        std::string esperada;
        fs::path arquivo;
    } casos[] = {
        {"compactacao",
         "compactacao|201203||concluida|" + std::to_string(noArquivo) + "|-|Compactação concluída",
         r.arquivoZip},
        {"planilha",
         "planilha|201203||concluida|" + std::to_string(noArquivo) +
             "|-|Planilha Excel gerada com sucesso no mesmo diretório da compactação",
         r.planilha},
        {"dbf",
         "dbf|201203||concluida|" + std::to_string(dbf.individualizados + dbf.consolidados) +
             "|-|Fim geração DBF",
         dbf.arquivo},
    };
    // Filtering by operation must return just its row. That row's path must equal the returned
    // file, which must exist as a regular file.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.operacao);
        FiltroHistorico f;
        f.operacao = c.operacao;
        EXPECT_EQ(linhas(f), std::vector<std::string>{c.esperada});
        const auto l = ConsultaHistorico(db(), f);
        ASSERT_EQ(l.size(), 1u);
        EXPECT_EQ(fs::path(l[0].arquivo), c.arquivo);
        EXPECT_TRUE(fs::is_regular_file(c.arquivo));
    }
}

// velt02-cli historico prints every row the table holds, newest first, and filters as asked.
TEST_F(HistoricoTeste, CliImprimeOQueATabelaGuarda) {
    const GeradorRemessa g = remessaCorreta();
    ASSERT_EQ(importa({zipa(g, kGeracao)}).contadores.importados, 1);
    RemoveRemessa(db(), g.remessa(), DataHora{2012, 4, 2, 8, 30, 0, 0}, driver_);
    {  // a row of another workstation and month, written as another client would
        Transaction tx(db());
        db().prepare(
                "insert into tb_historico_operacao (dt_operacao, no_estacao, no_usuario, nu_versao, "
                "no_operacao, "
                "dt_competencia, tp_desfecho, qt_registros) values ('2011-01-05 10:00:00', 'OUTRA', 'maria', "
                "'1.0.5.0', 'dbf', '201012', 'concluida', 9)")
            .execute(tx);
        tx.commit();
    }
    std::ostringstream esperado;
    for (const auto& l : ConsultaHistorico(db(), {})) {
        // The CLI prints an absent count as empty rather than "-", and turns AAAAMM into MM/AAAA,
        // so "201203" becomes "03/2012". An empty competência stays empty.
        auto n = [](const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : std::string(); };
        const std::string& a = l.competencia.aaaamm();
        std::string cmpt = a.empty() ? "" : a.substr(4, 2) + "/" + a.substr(0, 4);
        esperado << l.momento.ddmmyyyy() << ' ' << l.momento.hhnnss() << '\t' << l.estacao << '\t'
                 << l.usuario << '\t' << l.operacao << '\t' << cmpt << '\t' << l.remessa << '\t'
                 << (l.geracao ? l.geracao->ddmmyyyy() + " " + l.geracao->hhnnss() : "") << '\t' << l.desfecho
                 << '\t' << n(l.registros) << '\t' << n(l.linhas) << '\n';
    }
    const std::string todas = esperado.str();
    const std::string host = estacao::nome();

    const fs::path pasta = trab_.path() / "cli";
    fs::create_directories(pasta);
    // The CLI reads velt.ini from its working folder. Detaching frees this process's attachment
    // before the CLI opens the same file.
    banco_.escreveVeltIni(pasta);
    db().detach();
    auto roda = [&](const std::vector<std::string>& a) {
        std::vector<std::string> args{"historico"};
        args.insert(args.end(), a.begin(), a.end());
        return executaCli(args, pasta);
    };
    SaidaProcesso s = roda({});
    EXPECT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(s.out, todas);
    std::istringstream in(s.out);
    std::vector<std::string> impressas;
    for (std::string l; std::getline(in, l);) impressas.push_back(l);
    // Three lines, newest first: the removal, then the import, then the inserted row.
    ASSERT_EQ(impressas.size(), 3u);
    EXPECT_EQ(impressas[0].rfind("15/04/2012 ", 0), 0u);
    EXPECT_NE(impressas[0].find("\t" + host + "\t"), std::string::npos);
    EXPECT_NE(impressas[0].find("\tremocao-remessa\t03/2012\t" + g.remessa() +
                                "\t02/04/2012 08:30:00\tconcluida\t"),
              std::string::npos)
        << impressas[0];
    EXPECT_EQ(impressas[2], "05/01/2011 10:00:00\tOUTRA\tmaria\tdbf\t12/2010\t\t\tconcluida\t9\t");

    // Each case lists the indices of the printed lines it expects. Combined filters must all
    // match, and a month with no rows prints nothing with status 0.
    struct Caso {
        std::vector<std::string> args;
        std::vector<std::size_t> linhas;
    } casos[] = {
        {{"--competencia", "03/2012"}, {0, 1}},
        {{"--competencia", "12/2010"}, {2}},
        {{"--operacao", "dbf"}, {2}},
        {{"--operacao", "importacao-remessa"}, {1}},
        {{"--desde", "01/04/2012"}, {0, 1}},
        {{"--desde", "01/01/2011", "--operacao", "remocao-remessa"}, {0}},
        {{"--competencia", "02/2012"}, {}},
    };
    for (const auto& c : casos) {
        std::string saida;
        for (std::size_t i : c.linhas) saida += impressas[i] + "\n";
        s = roda(c.args);
        EXPECT_EQ(s.status, 0) << c.args.front() << s.err;
        EXPECT_EQ(s.out, saida) << c.args.front() << " " << c.args.at(1);
    }
    // An unknown operation, month 13 and a date not written DD/MM/AAAA are usage errors. Each
    // exits with status 2 and prints nothing to stdout.
    for (const auto& errado : std::vector<std::vector<std::string>>{
             {"--operacao", "nenhuma"}, {"--competencia", "13/2012"}, {"--desde", "2012-04-01"}}) {
        s = roda(errado);
        EXPECT_EQ(s.status, 2) << errado.at(1);
        EXPECT_EQ(s.out, "");
    }
}

}  // namespace velt::test
