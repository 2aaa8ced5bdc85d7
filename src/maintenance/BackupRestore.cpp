#include "maintenance/BackupRestore.h"

#include <unistd.h>

#include <filesystem>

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
    registraNoBanco(restaurado,
                    {operacao::kRestauracao, Desfecho::Concluida, "", "", std::nullopt, std::nullopt,
                     std::nullopt, arquivoBackup, MensagemPorCodigo("70") + " (" + banco + ")"});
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
    if (db) db->detach();
    try {
        BackupPeloServico(conexaoCom(credenciais, banco), r.arquivoBackup, log);
    } catch (const DatabaseError& e) {
        driver.erro(e.what());
        registraNoBanco(conexaoCom(credenciais, banco),
                        {operacao::kBackup, Desfecho::Falhou, "", "", std::nullopt, std::nullopt,
                         std::nullopt, r.arquivoBackup, e.what()});
        return r;
    }
    r.sucesso = true;
    // The backup file is whole: logged in the database it copies (the copy itself without the row).
    registraNoBanco(conexaoCom(credenciais, banco),
                    {operacao::kBackup, Desfecho::Concluida, "", "", std::nullopt, std::nullopt, std::nullopt,
                     r.arquivoBackup, MensagemPorCodigo("67")});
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
                   "select count(*) as n from mon$attachments "
                   "where mon$attachment_id <> current_connection and coalesce(mon$system_flag, 0) = 0")
                 .open();
    if (c.next() && c.integer("n") > 0)
        throw DatabaseEmUso("O banco de dados está sendo usado por outra conexão; feche-a e tente de novo.");
}

// Restores `arquivoBackup` over the database `banco` without ever leaving `banco` damaged: the
// backup goes into a new database first, and only once the service ended without an error line
// and the new database opens does it take the place of the old one.
void restauraSemPerder(const ConnectionParams& credenciais, const std::string& arquivoBackup,
                       const std::string& banco, const LinhaServico& log) {
    const ConnectionParams alvo = conexaoCom(credenciais, banco);
    const std::string novo = nomeLivreAoLado(banco, ".restaurando-");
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
    const bool existe = fs::exists(banco);
    if (existe) confereQueNinguemUsa(alvo);
    try {
        RestorePeloServico(conexaoNovo, arquivoBackup, log, false);
        confereBanco(conexaoNovo);
        // In the new database before it takes the old one's place: the restore and its row go
        // in together or not at all.
        registraRestauracao(conexaoNovo, arquivoBackup, banco);
    } catch (...) {
        std::error_code ec;
        fs::remove(novo, ec);
        throw;
    }
    try {
        if (!existe) {
            fs::rename(novo, banco);
            return;
        }
        // The old database stays aside until the new one is in its place.
        const std::string anterior = nomeLivreAoLado(banco, ".anterior-");
        fs::rename(banco, anterior);
        try {
            fs::rename(novo, banco);
        } catch (...) {
            fs::rename(anterior, banco);
            throw;
        }
        std::error_code ec;
        fs::remove(anterior, ec);
    } catch (const fs::filesystem_error& e) {
        std::error_code ec;
        fs::remove(novo, ec);
        throw DatabaseError(e.what());
    }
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
    if (db) db->detach();
    try {
        restauraSemPerder(credenciais, arquivoBackup, banco, log);
    } catch (const DatabaseError& e) {
        const std::string texto =
            std::string("A restauração falhou e o banco de dados não foi alterado.\n") + e.what();
        driver.erro(texto);
        registraNoBanco(conexaoCom(credenciais, banco),
                        {operacao::kRestauracao, Desfecho::Falhou, "", "", std::nullopt, std::nullopt,
                         std::nullopt, arquivoBackup, texto});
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
