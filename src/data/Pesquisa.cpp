/*
 * Runs a parameterised query and holds its result in memory as text, with routines that set a
 * look-up's parameters and reopen it. ConjuntoConsulta keeps one stored value per declared
 * parameter and, when the sort column is set, replaces the query's ORDER BY clause. On each open
 * it binds every value by name, prepares again only when the statement text changed, and reads a
 * first block of rows. The expected order is: set values and order, call abre, then call buscaMais
 * or buscaTodas until haMais is false; fecha drops the rows but keeps the prepared statement. The
 * search routines close, set parameters and reopen, turning any exception into a false result.
 */
#include "data/Pesquisa.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <optional>
#include <variant>

#include "common/Texto.h"
#include "data/DataModule.h"
#include "data/Database.h"

namespace velt {

namespace {

// Compares two names byte by byte after toupper, so "ds_cid" matches "DS_CID"; checking the sizes
// first keeps std::equal from reading past the end of b.
bool mesmoNome(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// True only for a non-empty run of letters, digits and underscores: "DS_CID" passes, while "DS_CID
// DESC" fails on the space, so only a bare column name can reach the ORDER BY text.
bool nomeSimples(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

}  // namespace

// Holds the engine objects out of the header; stmt survives fecha and is reused while the
// statement text stays the same.
struct ConjuntoConsulta::Impl {
    Database& db;
    std::optional<Statement> stmt;
    std::string textoPreparado;  // the statement text `stmt` was prepared from
    std::optional<Cursor> cursor;
    // Starts true, so haMais is false until the first open succeeds; it turns true again at the
    // end of the rows or after a read failure.
    bool fim = true;
    // One stored value: inteiro chooses between numero and texto, and definido false makes abre
    // bind NULL.
    struct Valor {
        bool inteiro = false;
        std::string texto;
        std::int64_t numero = 0;
        bool definido = false;
    };
    std::vector<Valor> valores;
    explicit Impl(Database& d) : db(d) {}
};

ConjuntoConsulta::ConjuntoConsulta(Database& db, std::string nome, std::string sql,
                                   std::vector<ParametroConsulta> parametros)
    : impl_(std::make_unique<Impl>(db)),
      nome_(std::move(nome)),
      sql_(std::move(sql)),
      parametros_(std::move(parametros)) {
    // One undefined value per declared parameter, so an unset parameter is bound as NULL; any
    // index past the list makes at() throw std::out_of_range.
    impl_->valores.resize(parametros_.size());
}

ConjuntoConsulta::~ConjuntoConsulta() = default;

void ConjuntoConsulta::defineParametro(std::size_t i, std::string texto) {
    auto& v = impl_->valores.at(i);
    // Replaces the whole value, so a parameter that held a number becomes text, with numero
    // cleared.
    v = {false, std::move(texto), 0, true};
}

void ConjuntoConsulta::defineParametro(std::size_t i, std::int64_t valor) {
    auto& v = impl_->valores.at(i);
    v = {true, {}, valor, true};
}

std::string ConjuntoConsulta::valorParametro(std::size_t i) const {
    const auto& v = impl_->valores.at(i);
    // A value never set has inteiro false and an empty texto, so it yields "".
    return v.inteiro ? std::to_string(v.numero) : v.texto;
}

void ConjuntoConsulta::defineOrdem(std::string coluna) {
    // An empty name is allowed and returns to the query's own order at the next open.
    if (!coluna.empty() && !nomeSimples(coluna))
        throw DatabaseError("coluna de ordenação inválida: " + coluna);
    ordem_ = std::move(coluna);
}

// Keeps colunas_ and the prepared statement; only the cursor, the rows and the open flags are
// cleared.
void ConjuntoConsulta::fecha() {
    impl_->cursor.reset();
    impl_->fim = true;
    linhas_.clear();
    aberto_ = false;
}

void ConjuntoConsulta::abre() {
    // Closing first means a reopen never mixes new rows with those of the previous run.
    fecha();
    std::string texto = sql_;
    if (!ordem_.empty()) {
        // The query's own order gives way to the chosen column.
        std::string maiusculo = texto;
        std::transform(maiusculo.begin(), maiusculo.end(), maiusculo.begin(),
                       [](unsigned char c) { return char(std::toupper(c)); });
        // The upper-case copy has the same length, so pos also marks the clause in texto. Example:
        // "select * from t order by a" with ordem_ "NOME" becomes "select * from t\norder by
        // NOME". rfind takes the last occurrence.
        auto pos = maiusculo.rfind("ORDER BY");
        if (pos != std::string::npos) texto.erase(pos);
        while (!texto.empty() && (texto.back() == '\n' || texto.back() == ' ')) texto.pop_back();
        texto += "\norder by " + ordem_;
    }
    // Prepares again only when the text differs, for instance after defineOrdem changes the
    // column; resetting first releases the old statement before the new one is made.
    if (!impl_->stmt || impl_->textoPreparado != texto) {
        impl_->stmt.reset();
        impl_->stmt.emplace(impl_->db.prepare(texto));
        impl_->textoPreparado = texto;
    }
    Statement& st = *impl_->stmt;
    // Every parameter is bound on every open, because its value may have changed since the last
    // one.
    for (std::size_t i = 0; i < parametros_.size(); ++i) {
        const auto& v = impl_->valores[i];
        if (!v.definido)
            st.bindNull(parametros_[i].nome);
        else if (v.inteiro)
            st.bind(parametros_[i].nome, v.numero);
        else
            st.bind(parametros_[i].nome, v.texto);
    }
    impl_->cursor.emplace(st.open());
    impl_->fim = false;
    aberto_ = true;
    // Column names are read again on each open, since a different statement text can change them.
    colunas_.clear();
    for (std::size_t c = 0; c < impl_->cursor->columnCount(); ++c)
        colunas_.push_back(impl_->cursor->columnName(c));
    // The first kBloco (128) rows are in linhas_ as soon as abre returns.
    buscaMais(kBloco);
}

bool ConjuntoConsulta::haMais() const {
    return aberto_ && !impl_->fim;
}

std::size_t ConjuntoConsulta::buscaMais(std::size_t n) {
    std::size_t lidas = 0;
    // Returns 0 on a set that is closed or already at its end.
    if (!haMais()) return 0;
    Cursor& c = *impl_->cursor;
    const std::size_t colunas = colunas_.size();
    try {
        while (lidas < n) {
            if (!c.next()) {
                impl_->fim = true;
                impl_->cursor.reset();  // ends its read-only transaction
                break;
            }
            std::vector<std::string> linha;
            linha.reserve(colunas);
            for (std::size_t k = 0; k < colunas; ++k) linha.push_back(c.text(k));
            linhas_.push_back(std::move(linha));
            ++lidas;
        }
    } catch (...) {
        // A query that failed halfway (a lost connection) keeps the rows read and offers no more.
        impl_->fim = true;
        impl_->cursor.reset();
        // The exception is rethrown after the cursor is dropped, so haMais is false and the rows
        // read so far stay available.
        throw;
    }
    return lidas;
}

// Reads 1024 rows per call until the cursor reports the end or a read throws.
void ConjuntoConsulta::buscaTodas() {
    while (haMais()) buscaMais(1024);
}

// Returns the first match in result order, or -1 when no column matches.
int ConjuntoConsulta::indiceColuna(std::string_view nome) const {
    for (std::size_t i = 0; i < colunas_.size(); ++i)
        if (mesmoNome(colunas_[i], nome)) return int(i);
    return -1;
}

// Throws DatabaseError for an unknown column; a row index past linhasLidas makes at() throw
// std::out_of_range.
std::string ConjuntoConsulta::valor(std::size_t linha, std::string_view coluna) const {
    int i = indiceColuna(coluna);
    if (i < 0) throw DatabaseError("coluna inexistente: " + std::string(coluna));
    return linhas_.at(linha).at(std::size_t(i));
}

// ------------------------------------------------------------------ search routines

std::string PadraoParcial(const std::string& texto, std::size_t tamanho) {
    // Example with tamanho 10: "ABC" gives 3 + 2 = 5 <= 10, so the result is "%ABC%"; "ABCDEFGHI"
    // gives 11 > 10, so it is returned as is.
    if (tamanho == 0 || texto.size() + 2 <= tamanho) return "%" + texto + "%";
    return texto;
}

std::string PadraoPorIndice(const std::string& texto, std::size_t tamanho) {
    if (tamanho == 0) return "%" + texto + "%";
    // Measures the trimmed text but returns the text untouched. With tamanho 10: "ABC" becomes
    // "ABC%", while a 9-character text gives 11 > 10 and is returned unchanged.
    if (apara(texto).size() + 2 > tamanho) return texto;
    return texto + "%";
}

// Errors in setting the parameter and in abre end up in the same catch; the second fecha leaves
// the set closed rather than half-read.
bool PesquisaParcial(ConjuntoConsulta& conjunto, const std::string& texto, Driver& driver) {
    try {
        conjunto.fecha();
        conjunto.defineParametro(0, PadraoParcial(texto, conjunto.parametro(0).tamanho));
        conjunto.abre();
        return true;
    } catch (const std::exception&) {
        conjunto.fecha();
        driver.mensagem("", "Parametro incorreto", Driver::Icone::Nenhum);
        return false;
    }
}

// Needs at least two declared parameters, otherwise at() throws and the result is false; no
// message is shown.
bool PesquisaDupla(ConjuntoConsulta& conjunto, const std::string& texto1, const std::string& texto2) {
    try {
        conjunto.fecha();
        conjunto.defineParametro(0, texto1);
        conjunto.defineParametro(1, texto2);
        conjunto.abre();
        return true;
    } catch (const std::exception&) {
        conjunto.fecha();
        return false;
    }
}

bool PesquisaPorIndice(ConjuntoConsulta& conjunto, const std::string& texto, int indice, Driver& driver) {
    try {
        conjunto.fecha();
        // The data module's rule gives the values; parameters it leaves alone keep theirs.
        ConjuntoCliente cliente{conjunto.nome(), conjunto.sql(), {}, {}};
        for (std::size_t i = 0; i < conjunto.quantosParametros(); ++i)
            cliente.parametros.push_back({conjunto.parametro(i).nome, conjunto.parametro(i).tamanho});
        const auto valores = ParametrosPorIndice(cliente, texto, indice);
        // valores[i] goes to parameter i; an entry past the declared parameters makes at() throw,
        // and that is handled by the catch below.
        for (std::size_t i = 0; i < valores.size(); ++i) {
            if (const auto* s = std::get_if<std::string>(&valores[i]))
                conjunto.defineParametro(i, *s);
            else if (const auto* n = std::get_if<std::int64_t>(&valores[i]))
                conjunto.defineParametro(i, *n);
        }
        conjunto.abre();
        return true;
    } catch (const std::exception&) {
        conjunto.fecha();
        driver.mensagem("", "Parametro Incorreto", Driver::Icone::Nenhum);
        return false;
    }
}

}  // namespace velt
