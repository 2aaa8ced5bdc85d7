#pragma once
// What statements, cursors and blocks of statements share inside the data layer: the layout of a
// message and the state behind a Statement and a Cursor. Only src/data/ includes this.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/Database.h"
#include "data/Firebird.h"

namespace velt {

namespace fb {

inline char maiusculaAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// A name as the statement holds it (capitals) against a name as a caller writes it, without
// building a new text: rows and parameters are looked up by name on every use.
inline bool mesmoNome(std::string_view maiusculo, std::string_view nome) {
    if (maiusculo.size() != nome.size()) return false;
    for (std::size_t i = 0; i < nome.size(); ++i)
        if (maiusculo[i] != maiusculaAscii(nome[i])) return false;
    return true;
}

// Copies a statement's text, handing each position outside quoted literals, quoted identifiers
// and comments to `trata`, which appends what stands there and returns how many characters it
// took (0: the character is copied as it is).
template <class F>
std::string percorreSql(std::string_view sql, F&& trata) {
    std::string out;
    out.reserve(sql.size());
    for (std::size_t i = 0; i < sql.size();) {
        char c = sql[i];
        std::size_t j = i;
        if (c == '\'' || c == '"') {
            j = i + 1;
            while (j < sql.size()) {
                if (sql[j] == c) {
                    if (j + 1 < sql.size() && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = std::min(j + 1, sql.size());
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            j = sql.find('\n', i);
            j = j == std::string_view::npos ? sql.size() : j;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            j = sql.find("*/", i + 2);
            j = j == std::string_view::npos ? sql.size() : j + 2;
        } else if (const std::size_t n = trata(sql, i, out)) {
            i += n;
            continue;
        } else {
            j = i + 1;
        }
        out.append(sql.substr(i, j - i));
        i = j;
    }
    return out;
}

// One field of an input or output message.
struct Field {
    std::string name;  // upper case
    unsigned type = 0;
    int scale = 0;
    unsigned length = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

// The fields of a message as laid out by the metadata, named by their aliases (columns) or their
// field names (parameters).
std::vector<Field> describe(Firebird::ThrowStatusWrapper& st, Firebird::IMessageMetadata* meta,
                            bool useAlias);

}  // namespace fb

struct Statement::Impl {
    Database* db = nullptr;
    std::string sql;         // as written, with named parameters
    std::string positional;  // with "?"
    std::vector<std::string> paramNames;
    std::uint64_t generation = 0;
    fb::Ref<Firebird::IStatement> stmt;
    fb::Ref<Firebird::IMessageMetadata> inMeta, outMeta;
    std::vector<fb::Field> inFields, outFields;
    std::vector<unsigned char> inBuf;
    unsigned outLength = 0;
    // Each parameter's and column's type as the server described it, for a block that declares
    // them.
    std::vector<std::string> inDeclaracoes, outDeclaracoes;
    unsigned inMensagem = 0;  // the length of the parameters' message as the server described it

    // The declarations a block gives the parameters (entrada) or the columns: the database's
    // default character set goes without saying, which keeps a block's text short.
    std::vector<std::string> declaracoesDoBloco(bool entrada) const {
        const std::string sufixo = " CHARACTER SET " + db->conjuntoPadrao();
        std::vector<std::string> r = entrada ? inDeclaracoes : outDeclaracoes;
        for (auto& d : r)
            if (d.size() > sufixo.size() && d.compare(d.size() - sufixo.size(), sufixo.size(), sufixo) == 0)
                d.resize(d.size() - sufixo.size());
        return r;
    }

    // Values as bound, kept so they survive a new prepare after a re-attach.
    struct Value {
        enum Kind { Null, Text, Int, Stamp } kind = Null;
        std::string text;
        std::int64_t i = 0;
        DataHora ts;
    };
    std::vector<Value> values;  // per occurrence

    // Whatever ends the sending of many rows or runs (a failure, or a handler that stops the work)
    // leaves their queue empty and the statement's values as the caller bound them.
    template <class Fila>
    struct AoTerminar {
        Fila& fila;
        Impl& st;
        std::vector<Value> guardados;
        AoTerminar(Fila& f, Impl& s) : fila(f), st(s), guardados(s.values) {}
        ~AoTerminar() {
            fila.clear();
            st.values = std::move(guardados);
        }
    };

    ~Impl() { releaseAll(); }

    void releaseAll() {
        inMeta.reset();
        outMeta.reset();
        // Freed on the server while its attachment lives; otherwise only released here.
        if (stmt && db && db->attached() && generation == db->generation()) {
            fb::Status st;
            try {
                stmt->free(&st);
                stmt.release();  // freed: the interface is gone with it
            } catch (...) {
            }
        }
        stmt.reset();
    }

    void prepare(Transaction* outer);

    void ready(Transaction* tx) {
        if (!stmt || generation != db->generation() || !db->attached()) prepare(tx);
    }

    void fillInput();

    // The distinct names with the positions where each occurs, built once per statement.
    struct Nome {
        std::string nome;
        std::vector<std::size_t> posicoes;
    };
    std::vector<Nome> nomes;
    std::size_t proximoNome = 0;  // where the next look-up starts: names are mostly bound in order

    void indexaNomes() {
        for (std::size_t i = 0; i < paramNames.size(); ++i) {
            auto it = std::find_if(nomes.begin(), nomes.end(),
                                   [&](const Nome& n) { return n.nome == paramNames[i]; });
            if (it == nomes.end()) it = nomes.insert(nomes.end(), Nome{paramNames[i], {}});
            it->posicoes.push_back(i);
        }
    }

    // Every occurrence of a named parameter.
    template <class F>
    void forEach(std::string_view nome, F&& f) {
        if (!nome.empty() && nome[0] == ':') nome.remove_prefix(1);
        const std::size_t n = nomes.size();
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t j = (proximoNome + k) % n;
            if (!fb::mesmoNome(nomes[j].nome, nome)) continue;
            for (auto i : nomes[j].posicoes) f(values[i]);
            proximoNome = j + 1;
            return;
        }
        throw DatabaseError("parâmetro inexistente: " + std::string(nome));
    }
};

struct Cursor::Impl {
    std::shared_ptr<void> statement;  // keeps the prepared statement alive while rows are read
    Database* db = nullptr;
    std::unique_ptr<Transaction> own;
    fb::Ref<Firebird::IResultSet> rs;
    std::vector<fb::Field> fields;
    std::vector<unsigned char> buf;
    bool atRow = false;

    ~Impl() { close(); }
    void close() {
        if (rs) {
            fb::Status st;
            try {
                rs->close(&st);
                rs.release();  // closed: the interface is gone with it
            } catch (...) {    // the attachment may be gone already
            }
            rs.reset();
        }
        if (own && own->ativa()) {
            try {
                own->commit();
            } catch (...) {
            }
        }
        own.reset();
    }

    const fb::Field& field(std::string_view nome) const {
        for (const auto& f : fields)
            if (fb::mesmoNome(f.name, nome)) return f;
        throw DatabaseError("coluna inexistente: " + std::string(nome));
    }
    bool null(const fb::Field& f) const {
        if (!atRow) throw DatabaseError("nenhuma linha corrente");
        return *reinterpret_cast<const short*>(&buf[f.nullOffset]) != 0;
    }
    std::string text(const fb::Field& f) const;
};

}  // namespace velt
