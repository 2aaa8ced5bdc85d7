/*
 * Tests that call BackupBanco and RestauraBanco directly on embedded test databases, with a
 * ScriptedDriver recording each message shown to the user and, where registraLinha is passed, a
 * callback collecting the service's progress lines. preenche fills a database with accented
 * patient rows and one gestor row, and conteudo snapshots every user table as sorted row strings,
 * so a restored database can be compared with its source whatever the row order. The tests cover a
 * restore into a new file and over a live one, reattachment of the program's connection after the
 * service detaches it, fields left empty, service failures, damaged backups, file permissions and
 * a restore refused while a second connection holds the target.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "common/Cp1252.h"
#include "data/Database.h"
#include "maintenance/BackupRestore.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

namespace velt {
namespace {

namespace fs = std::filesystem;
using test::ScriptedDriver;
using test::TempDir;
using test::TestDatabase;

// Every user table of a database, each as its rows (columns joined), sorted.
std::map<std::string, std::vector<std::string>> conteudo(Database& db) {
    std::vector<std::string> tabelas;
    {
        // Only user tables are listed: a system flag of 0 (a null flag is read as 0 through
        // coalesce) and no view BLR, so views are skipped; trim strips the blank padding of the
        // fixed-width relation names.
        auto st = db.prepare(
            "select trim(rdb$relation_name) as nome from rdb$relations "
            "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null order by 1");
        auto c = st.open();
        while (c.next()) tabelas.push_back(c.text("nome"));
    }
    // The log of operations is left out: each database records what was done to it (the backup
    // in the database copied, the restore or its failure in the one restored or kept).
    std::erase(tabelas, "TB_HISTORICO_OPERACAO");
    std::map<std::string, std::vector<std::string>> r;
    for (const auto& t : tabelas) {
        auto st = db.prepare("select * from " + t);
        auto c = st.open();
        // Indexing creates the entry even for a table with no rows, so both maps hold the same
        // keys and their sizes can be compared.
        auto& linhas = r[t];
        while (c.next()) {
            std::string l;
            // Each column's text is followed by a bar, e.g. columns "1234567" and "0" give
            // "1234567|0|", so an empty value still takes its place in the row.
            for (std::size_t i = 0; i < c.columnCount(); ++i) l += c.text(i) + "|";
            linhas.push_back(l);
        }
        // Sorting makes the comparison independent of the order in which the restored database
        // returns rows.
        std::sort(linhas.begin(), linhas.end());
    }
    return r;
}

// Inserts n patients numbered 0 to n-1 with sequence ids 1 to n, then one gestor row, all in one
// transaction committed at the end.
void preenche(Database& db, int n) {
    Transaction tx(db);
    auto ins = db.prepare(
        "insert into tb_paciente (co_cnes, nu_prontuario, no_paciente, dt_nasc_paciente, co_sexo, "
        "ds_logradouro, "
        "nu_seq_id_paciente) values (:cnes, :pront, :nome, '01011980', 'F', :rua, :seq)");
    for (int i = 0; i < n; ++i) {
        // Names and street are converted from UTF-8 to CP-1252 before binding, so the backup and
        // restore must carry non-ASCII bytes through.
        ins.bind("cnes", "1234567")
            .bind("pront", std::to_string(i))
            .bind("nome", cp1252::fromUtf8("JOÃO DA CONCEIÇÃO " + std::to_string(i)))
            .bind("rua", cp1252::fromUtf8("AV. SÃO JOSÉ"))
            .bind("seq", i + 1)
            .execute(tx);
    }
    tx.execute("insert into tb_gestor values ('SECRETARIA', '2', '31', '310620', '/tmp/velt')");
    tx.commit();
}

// Shared with the callback below; registraLinha clears it on each call, so a test sees only the
// lines of the operation it passed the callback to.
std::vector<std::string> linhasDoLog;
LinhaServico registraLinha() {
    linhasDoLog.clear();
    return [](std::string_view l) { linhasDoLog.emplace_back(l); };
}

TEST(BackupRestore, BackupRestauradoEmArquivoNovoTemOMesmoConteudo) {
    TestDatabase origem;
    preenche(origem.db(), 50);
    TempDir pasta;
    ScriptedDriver d;

    auto r = BackupBanco(origem.db(), d, origem.arquivo().string(), pasta.path().string(), registraLinha());
    ASSERT_TRUE(r.sucesso) << (d.mensagens.empty() ? "" : d.mensagens.back().texto);
    EXPECT_EQ(r.arquivoBackup, pasta.path().string() + "/Backup.gbk");
    EXPECT_TRUE(fs::exists(pasta / "Backup.gbk"));
    EXPECT_EQ(d.textos(), std::vector<std::string>{"Backup Efetuado com Sucesso"});
    EXPECT_GT(linhasDoLog.size(), 10u);  // the service's verbose lines reach the log
    EXPECT_FALSE(origem.db().attached());

    fs::path novo = pasta / "RESTAURADO.FDB";
    ScriptedDriver d2;
    // The same detached connection is passed to the restore; the restore goes into a new file, so
    // the source database is left as it was.
    auto rr = RestauraBanco(origem.db(), d2, r.arquivoBackup, novo.string(), registraLinha());
    ASSERT_TRUE(rr.sucesso) << (d2.mensagens.empty() ? "" : d2.mensagens.back().texto);
    EXPECT_EQ(d2.textos(), std::vector<std::string>{"Restauração Efetuada com Sucesso"});
    EXPECT_FALSE(linhasDoLog.empty());

    auto restaurado = Database::attach(test::embedded(novo));
    // Reading the source after the restore reattaches its connection on first access.
    auto esperado = conteudo(origem.db());
    auto obtido = conteudo(*restaurado);
    EXPECT_EQ(esperado.size(), obtido.size());
    EXPECT_EQ(esperado.at("TB_PACIENTE").size(), 50u);
    for (const auto& [tabela, linhas] : esperado) EXPECT_EQ(obtido[tabela], linhas) << tabela;
}

TEST(BackupRestore, RestoreSobreBancoExistenteOSubstitui) {
    TestDatabase origem;
    preenche(origem.db(), 7);
    TestDatabase alvo;  // another database with other rows, attached by the program
    preenche(alvo.db(), 3);
    alvo.db().execute("insert into tb_cnes values ('7654321')");
    TempDir pasta;
    ScriptedDriver d;
    ASSERT_TRUE(BackupBanco(origem.db(), d, origem.arquivo().string(), pasta.path().string(), {}).sucesso);

    auto r = RestauraBanco(alvo.db(), d, (pasta / "Backup.gbk").string(), alvo.arquivo().string(), {});
    ASSERT_TRUE(r.sucesso) << d.mensagens.back().texto;
    // The program's own connection reattaches to the replaced file by itself.
    EXPECT_EQ(alvo.conta("TB_PACIENTE"), 7);
    // Zero because the backup came from origem, which never had a cnes row; the '7654321' row of
    // the replaced database is gone.
    EXPECT_EQ(alvo.conta("TB_CNES"), 0);
    EXPECT_EQ(conteudo(alvo.db()), conteudo(origem.db()));
}

TEST(BackupRestore, ConsultaDepoisDoBackupReconectaSozinha) {
    TestDatabase banco;
    preenche(banco.db(), 2);
    // Prepared while attached; opening it after the backup must reattach the connection by itself.
    auto consulta = banco.db().prepare("select count(*) as n from tb_paciente");  // prepared before
    TempDir pasta;
    ScriptedDriver d;
    ASSERT_TRUE(BackupBanco(banco.db(), d, banco.arquivo().string(), pasta.path().string(), {}).sucesso)
        << d.mensagens.back().texto;
    ASSERT_FALSE(banco.db().attached());
    auto c = consulta.open();
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.integer("n"), 2);
    EXPECT_TRUE(banco.db().attached());
}

TEST(BackupRestore, DoisBackupsNaMesmaPastaOSegundoSubstituiOPrimeiro) {
    TestDatabase banco;
    preenche(banco.db(), 2);
    TempDir pasta;
    ScriptedDriver d;
    ASSERT_TRUE(BackupBanco(banco.db(), d, banco.arquivo().string(), pasta.path().string(), {}).sucesso);
    banco.db().execute("delete from tb_paciente");
    ASSERT_TRUE(BackupBanco(banco.db(), d, banco.arquivo().string(), pasta.path().string(), {}).sucesso);
    // Exactly one entry: the second backup overwrote Backup.gbk and left no temporary file beside
    // it.
    EXPECT_EQ(std::distance(fs::directory_iterator(pasta.path()), fs::directory_iterator{}), 1);

    fs::path novo = pasta / "R.FDB";
    ASSERT_TRUE(RestauraBanco(banco.db(), d, (pasta / "Backup.gbk").string(), novo.string(), {}).sucesso);
    auto r = Database::attach(test::embedded(novo));
    auto c = r->prepare("select count(*) as n from tb_paciente").open();
    ASSERT_TRUE(c.next());
    // A count of 0 shows the restored file is the second backup, taken after the delete.
    EXPECT_EQ(c.integer("n"), 0);
}

TEST(BackupRestore, CampoFaltandoMostraSoSuaMensagemENaoFechaAConexao) {
    TestDatabase banco;
    using Campo = ResultadoManutencao::Campo;
    // a and b are the two path arguments: database and folder for a backup, backup file and target
    // database for a restore; only the message of the first missing field is expected, so two
    // empty fields report Banco alone.
    struct Caso {
        bool backup;
        std::string a, b;
        std::string mensagem;
        Campo campo;
    };
    const Caso casos[] = {
        {true, "", "/tmp", "Indique onde esta seu Banco", Campo::Banco},
        {true, banco.arquivo().string(), "", "Indique onde irá Gravar o Backup", Campo::Pasta},
        {true, "", "", "Indique onde esta seu Banco", Campo::Banco},
        {false, "", "/tmp/x.fdb", "Indique onde esta o seu Arquivo de Backup", Campo::ArquivoBackup},
        {false, "/tmp/Backup.gbk", "  ", "Indique onde irá Restaurar o seu Backup", Campo::Banco},
    };
    for (const auto& c : casos) {
        ScriptedDriver d;
        banco.db().ensureAttached();
        auto r =
            c.backup ? BackupBanco(banco.db(), d, c.a, c.b, {}) : RestauraBanco(banco.db(), d, c.a, c.b, {});
        EXPECT_FALSE(r.sucesso);
        EXPECT_EQ(r.faltando, c.campo) << c.mensagem;
        EXPECT_EQ(d.textos(), std::vector<std::string>{c.mensagem});
        EXPECT_TRUE(banco.db().attached()) << c.mensagem;
    }
}

TEST(BackupRestore, FalhaDoServicoMostraOTextoDoServidorESemSucesso) {
    TestDatabase banco;
    TempDir pasta;
    {
        ScriptedDriver d;
        // The source database does not exist; the service's error text must name the file.
        auto r = BackupBanco(banco.db(), d, (pasta / "NAO_EXISTE.FDB").string(), pasta.path().string(), {});
        EXPECT_FALSE(r.sucesso);
        ASSERT_EQ(d.mensagens.size(), 1u);
        EXPECT_EQ(d.mensagens[0].icone, Driver::Icone::Erro);
        EXPECT_NE(d.mensagens[0].texto.find("NAO_EXISTE.FDB"), std::string::npos) << d.mensagens[0].texto;
    }
    {
        ScriptedDriver d;
        auto r = RestauraBanco(banco.db(), d, (pasta / "nada.gbk").string(), (pasta / "N.FDB").string(), {});
        EXPECT_FALSE(r.sucesso);
        ASSERT_EQ(d.mensagens.size(), 1u);
        EXPECT_EQ(d.mensagens[0].icone, Driver::Icone::Erro);
        // A failed restore into a new path creates no file there.
        EXPECT_FALSE(fs::exists(pasta / "N.FDB"));
    }
    // The connection was closed for the service and comes back on the next access.
    EXPECT_EQ(banco.conta("TB_ESTADO"), 27);
}

// Sorted file names of one folder, not recursive, for exact comparisons.
std::vector<std::string> arquivosDa(const fs::path& pasta) {
    std::vector<std::string> nomes;
    for (const auto& e : fs::directory_iterator(pasta)) nomes.push_back(e.path().filename().string());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

// A backup that the service cannot restore whole, over a live database with rows: the restore
// says it failed, and the live database is left as it was, openable, nothing else beside it.
TEST(BackupRestore, RestoreQueFalhaNaoTocaNoBancoVivo) {
    TestDatabase origem;
    preenche(origem.db(), 400);
    TempDir copias;
    ScriptedDriver d0;
    ASSERT_TRUE(BackupBanco(origem.db(), d0, origem.arquivo().string(), copias.path().string(), {}).sucesso);
    const std::string bom = test::leArquivo(copias / "Backup.gbk");
    // The backup must be large enough that cutting it in half leaves a substantial partial file.
    ASSERT_GT(bom.size(), 20000u);

    struct Caso {
        const char* nome;
        std::string conteudo;  // of the backup file; empty: no file at all
        const char* textoDoServico;
    } casos[] = {
        {"truncado", bom.substr(0, bom.size() / 2), "incompleto ou danificado"},
        {"nao e backup", std::string(4096, 'x') + "\nnada de backup aqui\n",
         "expected backup description record"},
        {"vazio", std::string(1, '\n'), "expected backup description record"},
        {"inexistente", "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh live database per case, so one case's outcome cannot hide another's.
        TestDatabase vivo;
        preenche(vivo.db(), 3);
        vivo.db().execute("insert into tb_cnes values ('7654321')");
        const auto antes = conteudo(vivo.db());
        fs::path arquivo = copias / (std::string(c.nome) + ".gbk");
        if (!c.conteudo.empty()) test::escreveArquivo(arquivo, c.conteudo);
        // Snapshot of the live database's folder, to show the restore leaves no new database or
        // leftover beside it.
        const auto arquivosAntes = arquivosDa(vivo.dir().path());

        ScriptedDriver d;
        auto r = RestauraBanco(vivo.db(), d, arquivo.string(), vivo.arquivo().string(), registraLinha());
        EXPECT_FALSE(r.sucesso);
        ASSERT_EQ(d.mensagens.size(), 1u) << d.textos().back();
        EXPECT_EQ(d.mensagens[0].icone, Driver::Icone::Erro);
        const std::string& texto = d.mensagens[0].texto;
        EXPECT_EQ(texto.rfind("A restauração falhou e o banco de dados não foi alterado.\n", 0), 0u) << texto;
        EXPECT_GT(texto.size(),
                  std::string("A restauração falhou e o banco de dados não foi alterado.\n").size());
        EXPECT_NE(texto.find(c.textoDoServico), std::string::npos) << texto;

        EXPECT_EQ(arquivosDa(vivo.dir().path()), arquivosAntes);  // no new database left beside it
        EXPECT_EQ(conteudo(vivo.db()), antes);                    // reattaches to the same rows
        EXPECT_EQ(vivo.conta("TB_CNES"), 1);
    }
}

// The backup file is whole or absent under its name, and readable by owner and group only.
TEST(BackupRestore, ArquivoDeBackupSoComONomeFinalQuandoCompletoENaoLegivelPorOutros) {
    TestDatabase banco;
    preenche(banco.db(), 20);
    TempDir pasta;
    // umask returns the previous mask, restored right after the call so later tests keep it; with
    // 0, any restriction on the file's mode has to come from the backup code.
    const mode_t mascara = ::umask(0);  // the widest the process could ask for
    ScriptedDriver d;
    auto r = BackupBanco(banco.db(), d, banco.arquivo().string(), pasta.path().string(), {});
    ::umask(mascara);
    ASSERT_TRUE(r.sucesso) << d.textos().back();
    EXPECT_EQ(arquivosDa(pasta.path()), std::vector<std::string>{"Backup.gbk"});
    struct stat st {};
    ASSERT_EQ(::stat((pasta / "Backup.gbk").c_str(), &st), 0);
    // 0037 covers group write and all bits for others; the mode must have every one of them
    // cleared.
    EXPECT_EQ(st.st_mode & 0037, 0u) << std::oct << st.st_mode;  // no group write, nothing for others

    // A backup that fails leaves the previous one as it was and nothing else.
    const std::string anterior = test::leArquivo(pasta / "Backup.gbk");
    ScriptedDriver d2;
    // The source does not exist, so this backup fails after the folder already holds a good one.
    auto falha = BackupBanco(banco.db(), d2, (pasta / "NAO_EXISTE.FDB").string(), pasta.path().string(), {});
    EXPECT_FALSE(falha.sucesso);
    EXPECT_EQ(arquivosDa(pasta.path()), std::vector<std::string>{"Backup.gbk"});
    EXPECT_EQ(test::leArquivo(pasta / "Backup.gbk"), anterior);
}

// Restoring over a database that another connection of the program still holds would leave
// that connection writing into the file put aside: refused, the database untouched.
TEST(BackupRestore, RestoreSobreBancoEmUsoPorOutraConexaoERecusado) {
    TestDatabase origem;
    preenche(origem.db(), 5);
    TempDir pasta;
    ScriptedDriver d0;
    ASSERT_TRUE(BackupBanco(origem.db(), d0, origem.arquivo().string(), pasta.path().string(), {}).sucesso);

    TestDatabase vivo;
    preenche(vivo.db(), 2);
    // A second connection to the live file within the same process; running a query makes sure it
    // is really attached.
    auto outra = Database::attach(test::embedded(vivo.arquivo()));
    outra->prepare("select count(*) as n from tb_paciente").open().next();
    ScriptedDriver d;
    auto r = RestauraBanco(vivo.db(), d, (pasta / "Backup.gbk").string(), vivo.arquivo().string(), {});
    EXPECT_FALSE(r.sucesso);
    ASSERT_EQ(d.mensagens.size(), 1u);
    EXPECT_NE(d.mensagens[0].texto.find("outra conexão"), std::string::npos) << d.mensagens[0].texto;
    EXPECT_EQ(vivo.conta("TB_PACIENTE"), 2);
    // Once that connection is released, the same restore succeeds and brings in origem's five
    // patients.
    outra.reset();
    ASSERT_TRUE(
        RestauraBanco(vivo.db(), d, (pasta / "Backup.gbk").string(), vivo.arquivo().string(), {}).sucesso);
    EXPECT_EQ(vivo.conta("TB_PACIENTE"), 5);
}

}  // namespace
}  // namespace velt
