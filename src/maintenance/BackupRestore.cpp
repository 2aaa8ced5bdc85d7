#include "maintenance/BackupRestore.h"

#include <unistd.h>

#include <filesystem>

#include "common/ArquivoAtomico.h"
#include "common/Catalogo.h"
#include "data/Database.h"
#include "data/HistoricoOperacoes.h"

namespace velt {

namespace fs = std::filesystem;

std::string ArquivoBackupDaPasta(const std::string& pasta) {
    return pasta + "/" + "Backup.gbk";
}

namespace {

bool vazio(const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos;
}

ConnectionParams conexaoCom(const ConnectionParams& credenciais, const std::string& local) {
    ConnectionParams p = credenciais;
    p.local = local;
    return p;
}

// Logs into the database at `conexao` on an attachment of its own (the program's own one is
// detached while a service works on the file); a database that cannot be reached goes unlogged.
void registraNoBanco(const ConnectionParams& conexao, const Operacao& op) {
    try {
        auto db = Database::attach(conexao);
        CriaTabelaHistorico(*db);
        RegistraOperacaoAParte(*db, op);
    } catch (const DatabaseError&) {
    }
}

// The restored database says that it was restored, from which file; the backup's own rows stay.
// A backup of an older version that cannot take the row is restored all the same.
void registraRestauracao(const ConnectionParams& restaurado, const std::string& arquivoBackup,
                         const std::string& banco) {
    registraNoBanco(restaurado, {operacao::kRestauracao,
                                 Desfecho::Concluida,
                                 {},
                                 "",
                                 std::nullopt,
                                 std::nullopt,
                                 std::nullopt,
                                 arquivoBackup,
                                 MensagemPorCodigo("70") + " (" + banco + ")"});
}

// The service works on the file itself: the program's own connection is closed first and
// attaches again on its next access.
ResultadoManutencao backup(const ConnectionParams& credenciais, Database* db, Driver& driver,
                           const std::string& banco, const std::string& pasta, const LinhaServico& log) {
    ResultadoManutencao r;
    if (vazio(banco)) {
        driver.informa("Indique onde esta seu Banco");
        r.faltando = ResultadoManutencao::Campo::Banco;
        return r;
    }
    if (vazio(pasta)) {
        driver.informa("Indique onde irá Gravar o Backup");
        r.faltando = ResultadoManutencao::Campo::Pasta;
        return r;
    }
    r.arquivoBackup = ArquivoBackupDaPasta(pasta);
    if (!conexaoCom(credenciais, banco).remoto()) {
        try {
            CriaPastas(pasta);  // a folder named for the backup may be new
        } catch (const ErroArquivo& e) {
            driver.erro(std::string("Não foi possível criar a pasta do backup ") + e.what());
            return r;
        }
    }
    if (db) db->detach();
    try {
        // A signal ends the backup at its next output line, its unfinished file removed.
        BackupPeloServico(conexaoCom(credenciais, banco), r.arquivoBackup, [&](std::string_view l) {
            if (log) log(l);
            driver.processaEventos();
        });
    } catch (const DatabaseError& e) {
        driver.erro(e.what());
        registraNoBanco(conexaoCom(credenciais, banco), {operacao::kBackup,
                                                         Desfecho::Falhou,
                                                         {},
                                                         "",
                                                         std::nullopt,
                                                         std::nullopt,
                                                         std::nullopt,
                                                         r.arquivoBackup,
                                                         e.what()});
        return r;
    }
    r.sucesso = true;
    // The backup file is whole: logged in the database it copies (the copy itself without the row).
    registraNoBanco(conexaoCom(credenciais, banco), {operacao::kBackup,
                                                     Desfecho::Concluida,
                                                     {},
                                                     "",
                                                     std::nullopt,
                                                     std::nullopt,
                                                     std::nullopt,
                                                     r.arquivoBackup,
                                                     MensagemPorCodigo("67")});
    driver.informa(MensagemPorCodigo("67"));
    return r;
}

// A name beside `alvo` that nothing holds yet; the engine refuses to create a database over an
// existing file, so a name taken meanwhile fails the restore rather than overwriting anything.
std::string nomeLivreAoLado(const std::string& alvo, const std::string& sufixo) {
    for (int i = 0;; ++i) {
        std::string p = alvo + sufixo + std::to_string(::getpid()) + "-" + std::to_string(i);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(p, ec))) return p;
    }
}

// The restored database must open and answer before it replaces anything.
void confereBanco(const ConnectionParams& conexao) {
    auto db = Database::attach(conexao);
    auto c = db->prepare("select count(*) as n from rdb$relations").open();
    if (!c.next() || c.integer("n") == 0) throw DatabaseError("o banco restaurado não tem tabelas");
}

// Another connection of this program to the database being replaced would go on writing into
// the file put aside; another program's connection cannot be attached beside at all.
void confereQueNinguemUsa(const ConnectionParams& alvo) {
    std::unique_ptr<Database> db;
    try {
        db = Database::attach(alvo);
    } catch (const DatabaseEmUso&) {
        throw;
    } catch (const DatabaseError&) {
        return;  // not a database the engine opens: nothing in it to lose to a connection
    }
    auto c = db->prepare(
                   R"(select count(*) as n
                       from mon$attachments
                       where mon$attachment_id <> current_connection and coalesce(mon$system_flag, 0) = 0)")
                 .open();
    if (c.next() && c.integer("n") > 0)
        throw DatabaseEmUso("O banco de dados está sendo usado por outra conexão; feche-a e tente de novo.");
}

constexpr std::string_view kMarcaRestaurando = ".restaurando-";

// Restores `arquivoBackup` over the database `banco` without ever leaving `banco` damaged: the
// backup goes into a new database first, and only once the service ended without an error line
// and the new database opens does it take the place of the old one, by one rename. That rename
// is the restore's one commit point: a stop before it (a failure, a signal seen in the service's
// output or just before it) leaves `banco` as it was and removes the new file; after it the
// restore is done.
void restauraSemPerder(const ConnectionParams& credenciais, Driver& driver, const std::string& arquivoBackup,
                       const std::string& banco, const LinhaServico& log) {
    const ConnectionParams alvo = conexaoCom(credenciais, banco);
    const std::string novo = nomeLivreAoLado(banco, std::string(kMarcaRestaurando));
    const ConnectionParams conexaoNovo = conexaoCom(credenciais, novo);
    if (alvo.remoto()) {
        // The server's files are out of reach: the backup is proven on a new database first,
        // and only then restored over the target by the server, the proof dropped after.
        RestorePeloServico(conexaoNovo, arquivoBackup, log, false);
        try {
            confereBanco(conexaoNovo);
        } catch (...) {
            try {
                Database::attach(conexaoNovo)->drop();
            } catch (const DatabaseError&) {
            }
            throw;
        }
        Database::attach(conexaoNovo)->drop();
        RestorePeloServico(alvo, arquivoBackup, log, true);
        registraRestauracao(alvo, arquivoBackup, banco);
        return;
    }
    // What a restore killed earlier left beside this database goes first.
    const fs::path nomeBanco = fs::path(banco).filename();
    RemoveSobras(fs::path(banco).parent_path(), kMarcaRestaurando,
                 [&](std::string_view base) { return base == nomeBanco.string(); });
    const bool existe = fs::exists(banco);
    if (existe) confereQueNinguemUsa(alvo);
    auto linha = [&](std::string_view l) {
        if (log) log(l);
        try {
            driver.processaEventos();
        } catch (...) {
            std::error_code ec;
            fs::remove(novo, ec);  // gone at once, while the service is still being let go
            throw;
        }
    };
    try {
        RestorePeloServico(conexaoNovo, arquivoBackup, linha, false);
        confereBanco(conexaoNovo);
        // In the new database before it takes the old one's place: the restore and its row go
        // in together or not at all.
        registraRestauracao(conexaoNovo, arquivoBackup, banco);
        RestringeArquivo(novo);
        driver.processaEventos();
        fs::rename(novo, banco);
    } catch (const fs::filesystem_error& e) {
        std::error_code ec;
        fs::remove(novo, ec);
        throw DatabaseError(e.what());
    } catch (const ErroArquivo& e) {
        std::error_code ec;
        fs::remove(novo, ec);
        throw DatabaseError(e.what());
    } catch (...) {
        std::error_code ec;
        fs::remove(novo, ec);
        throw;
    }
}

// The backup file itself named as the database to restore into would be overwritten by the
// restore it feeds: compared as files, so another spelling of the same path is caught too.
bool mesmoArquivo(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

ResultadoManutencao restore(const ConnectionParams& credenciais, Database* db, Driver& driver,
                            const std::string& arquivoBackup, const std::string& banco,
                            const LinhaServico& log) {
    ResultadoManutencao r;
    if (vazio(arquivoBackup)) {
        driver.informa(MensagemPorCodigo("68"));
        r.faltando = ResultadoManutencao::Campo::ArquivoBackup;
        return r;
    }
    if (vazio(banco)) {
        driver.informa(MensagemPorCodigo("69"));
        r.faltando = ResultadoManutencao::Campo::Banco;
        return r;
    }
    r.arquivoBackup = arquivoBackup;
    if (!ConnectionParams{"", "", banco}.remoto() && mesmoArquivo(arquivoBackup, banco)) {
        driver.erro("O banco de dados a restaurar é o próprio arquivo de backup (" + banco +
                    "): indique outro arquivo para o banco de dados.");
        r.faltando = ResultadoManutencao::Campo::Banco;
        return r;
    }
    if (db) db->detach();
    try {
        restauraSemPerder(credenciais, driver, arquivoBackup, banco, log);
    } catch (const DatabaseError& e) {
        const std::string texto =
            std::string("A restauração falhou e o banco de dados não foi alterado.\n") + e.what();
        driver.erro(texto);
        registraNoBanco(conexaoCom(credenciais, banco), {operacao::kRestauracao,
                                                         Desfecho::Falhou,
                                                         {},
                                                         "",
                                                         std::nullopt,
                                                         std::nullopt,
                                                         std::nullopt,
                                                         arquivoBackup,
                                                         texto});
        return r;
    }
    r.sucesso = true;
    driver.informa(MensagemPorCodigo("70"));
    return r;
}

}  // namespace

ResultadoManutencao BackupBanco(Database& db, Driver& driver, const std::string& banco,
                                const std::string& pasta, const LinhaServico& log) {
    return backup(db.params(), &db, driver, banco, pasta, log);
}

ResultadoManutencao RestauraBanco(Database& db, Driver& driver, const std::string& arquivoBackup,
                                  const std::string& banco, const LinhaServico& log) {
    return restore(db.params(), &db, driver, arquivoBackup, banco, log);
}

ResultadoManutencao BackupBanco(const ConnectionParams& conexao, Driver& driver, const std::string& banco,
                                const std::string& pasta, const LinhaServico& log) {
    return backup(conexao, nullptr, driver, banco, pasta, log);
}

ResultadoManutencao RestauraBanco(const ConnectionParams& conexao, Driver& driver,
                                  const std::string& arquivoBackup, const std::string& banco,
                                  const LinhaServico& log) {
    return restore(conexao, nullptr, driver, arquivoBackup, banco, log);
}

}  // namespace velt
