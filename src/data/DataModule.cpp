/*
 * Sets up the program's one database attachment and the small files beside it. CriaBanco builds a
 * new local database, BancoLocalAusente decides when one is missing, and LeBarra and GravaBarra
 * keep the tool-bar choice in BARRA.Txt. TDM::DataModuleCreate runs those steps in order from
 * velt.ini; any exception becomes a driver message and a false result, and the schema upgrade is
 * then never reached. ParametrosPorIndice maps a search text and an index number onto a data set's
 * parameter values. PesquisaPorIndice binds those values by name and opens the data set's ordered
 * query, reporting any failure with one general message.
 */
#include "data/DataModule.h"

#include <fstream>

#include "common/ArquivoAtomico.h"
#include "common/Texto.h"
#include "data/Pesquisa.h"
#include "data/Schema.h"
#include "data/Upgrade.h"
#include "data/VeltIni.h"

namespace velt {

namespace fs = std::filesystem;

std::unique_ptr<Database> CriaBanco(const ConnectionParams& params) {
    if (params.remoto())
        throw DatabaseError("Um banco de dados remoto não é criado pelo programa: " + params.local);
    // The file is restricted and the schema is built inside the try. Any failure there detaches
    // and deletes the new file before rethrowing, so the caller never keeps a partial database.
    if (fs::exists(params.local)) throw DatabaseError("O banco de dados já existe: " + params.local);
    auto db = Database::create(params);
    try {
        RestringeArquivo(params.local);  // the database holds patient data
        schema::createObjects(*db);
    } catch (...) {
        db->detach();
        std::error_code ec;
        fs::remove(params.local, ec);  // a half-built database would pass for a real one at the next start
        throw;
    }
    return db;
}

// symlink_status tests the link itself, so a dangling symlink counts as present and is never
// replaced by a new database. A bare file name is looked for in the current directory. A
// filesystem error makes is_directory false, and the answer is then no.
bool BancoLocalAusente(const ConnectionParams& params) {
    if (params.remoto() || params.local.empty()) return false;
    fs::path arquivo(params.local);
    fs::path pasta = arquivo.has_parent_path() ? arquivo.parent_path() : fs::path(".");
    std::error_code ec;
    return !fs::exists(fs::symlink_status(arquivo, ec)) && fs::is_directory(pasta, ec);
}

std::string LeBarra(const fs::path& pasta) {
    fs::path arquivo = pasta / "BARRA.Txt";
    // A folder without the file gets one holding True first, so a fresh install starts with the
    // bar visible. An empty file gives an empty string.
    if (!fs::exists(arquivo)) GravaBarra(pasta, true);
    auto linhas = LeLinhas(arquivo);
    return linhas.empty() ? std::string() : linhas.front();
}

void GravaBarra(const fs::path& pasta, bool visivel) {
    // The file is truncated, so only the word and a CR LF remain.
    std::ofstream out(pasta / "BARRA.Txt", std::ios::binary | std::ios::trunc);
    out << (visivel ? "True" : "False") << "\r\n";
}

std::vector<ValorParametro> ParametrosPorIndice(const ConjuntoCliente& conjunto, std::string_view texto,
                                                int indice) {
    const auto& ps = conjunto.parametros;
    // There is one slot per parameter of the data set, and each stays null unless a rule below
    // fills it.
    std::vector<ValorParametro> valores(ps.size());
    // Called before any slot is written, so a short data set throws before it is half filled. The
    // error names the parameter by its position counting from 1.
    auto exige = [&](std::size_t i) {
        if (i >= ps.size())
            throw DatabaseError("parâmetro " + std::to_string(i + 1) + " inexistente em " + conjunto.nome);
    };
    const std::string t(texto);
    if (indice == 0 || indice == 1) {
        const auto i = std::size_t(indice);
        if (conjunto.nome == "CDS_REMESSA_ESTAT") {
            exige(1);
            valores[0] = std::string("-1");
            valores[1] = std::string("-1");
        }
        exige(i);
        valores[i] = PadraoPorIndice(t, ps[i].tamanho);
        return valores;
    }
    // Any other index needs three parameters; slots past the third stay null.
    exige(2);
    valores[0] = std::int64_t{-1};
    valores[1] = std::string(corta(t, 1, 2));
    valores[2] = std::string(corta(t, 3, 4));
    return valores;
}

std::optional<Cursor> PesquisaPorIndice(Database& db, const ConjuntoCliente& conjunto, std::string_view texto,
                                        int indice, Driver& driver) {
    try {
        const auto valores = ParametrosPorIndice(conjunto, texto, indice);
        std::string sql = conjunto.sql;
        // The newline before "order by" keeps a trailing line comment in the data set's text from
        // absorbing the clause.
        if (!conjunto.indice.empty()) sql += "\norder by " + conjunto.indice;
        Statement st = db.prepare(sql);
        // Each slot binds to the parameter name at the same position: a string or an integer binds
        // its value, and an untouched slot binds NULL.
        for (std::size_t i = 0; i < valores.size(); ++i) {
            const std::string& nome = conjunto.parametros[i].nome;
            if (const auto* s = std::get_if<std::string>(&valores[i]))
                st.bind(nome, *s);
            else if (const auto* n = std::get_if<std::int64_t>(&valores[i]))
                st.bind(nome, *n);
            else
                st.bindNull(nome);
        }
        // open() without a transaction gives the cursor its own read-only one, which lives as long
        // as the returned cursor.
        return st.open();
    } catch (const std::exception&) {
        driver.mensagem("", "Parametro Incorreto", Driver::Icone::Nenhum);
        return std::nullopt;
    }
}

TDM::TDM(fs::path pastaCorrente) : pasta_(std::move(pastaCorrente)) {}

Database& TDM::db() {
    if (!db_) throw DatabaseError("Sem conexão com o banco de dados (velt.ini)");
    return *db_;
}

// db_ is reset in the catch so conectado() stays false after a partial start. The schema upgrade
// runs only once the attachment and the bar file are in place, and its result is the answer.
bool TDM::DataModuleCreate(Driver& driver) {
    try {
        ConnectionParams params = LeVeltIni(pasta_);
        if (BancoLocalAusente(params)) {
            // A typing error in velt.ini must not turn into an empty database that then answers
            // every question: a new database is made only when someone asks for it.
            if (!criaBancoAusente_) {
                driver.erro("O banco de dados " + params.local +
                            " não existe. Confira a linha 3 de velt.ini ou crie um banco novo com "
                            "\"velt02-cli criar-banco\".");
                return false;
            }
            if (!driver.pergunta("VELT02",
                                 "O banco de dados " + params.local + " não existe. Criar um banco novo?"))
                return false;
            db_ = CriaBanco(params);
        } else {
            db_ = Database::attach(params);
        }
        // Read only after the attachment succeeded, so a failed connection leaves barra_ empty.
        barra_ = LeBarra(pasta_);
    } catch (const std::exception& e) {
        db_.reset();
        driver.erro(e.what());
        return false;
    }
    return AtualizaEsquema(*db_, driver);
}

void TDM::lembraBarra(bool visivel) {
    // The remembered value and the file change together, so barraLembrada() matches what the next
    // start reads.
    barra_ = visivel ? "True" : "False";
    GravaBarra(pasta_, visivel);
}

}  // namespace velt
