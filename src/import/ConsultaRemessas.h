#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Competencia.h"
#include "common/DataHora.h"
#include "common/Validacao.h"
#include "data/Database.h"

namespace velt {

class Driver;

// The batch-control queries: what each import recorded about a batch, for the screens that show
// it, the removal's search and the command line. Texts are Windows-1252 as stored.

// The rows of a query read from the server in blocks as they are wanted: a table of many years of
// batches opens with its first block, and a grid reads on as it scrolls.
class FonteLinhas {
public:
    static constexpr std::size_t kBloco = 500;

    virtual ~FonteLinhas() = default;
    virtual std::size_t linhas() const = 0;  // read so far
    virtual bool temMais() const = 0;        // the server may hold more
    // Reads up to `n` more rows; returns how many came. When a block cannot be read the rows read
    // stay, reading stops, and falha() says why.
    virtual std::size_t buscaMais(std::size_t n = kBloco) = 0;
    virtual const std::string& falha() const = 0;
    // A field of a row read, by its column name (upper case, as the table names it): texts as
    // stored, timestamps "dd/mm/yyyy hh:nn:ss", NULL as "".
    virtual std::string texto(std::size_t linha, std::string_view campo) const = 0;
};

// Text parameters of a query, by name.
using ValoresConsulta = std::vector<std::pair<std::string, std::string>>;

template <class Linha>
class LinhasEmBlocos : public FonteLinhas {
public:
    // `sql` ends with its order by. Each block is read by a statement of its own ("rows m to n"
    // after that order), so nothing stays open on the server between blocks: a grid may stay open
    // for hours, across a backup that closes the connection. The first block is read at once, so
    // "rows found" is known; a failure there is the query's own and is thrown (DatabaseError).
    LinhasEmBlocos(Database& db, std::string sql, ValoresConsulta valores, std::size_t bloco = kBloco)
        : db_(&db), sql_(std::move(sql)), valores_(std::move(valores)) {
        le(bloco);
    }
    // Every row of an open cursor at once: a result bounded by a month's establishments.
    explicit LinhasEmBlocos(Cursor cursor) {
        while (cursor.next()) linhas_.push_back(Linha::le(cursor));
    }

    std::size_t linhas() const override { return linhas_.size(); }
    bool temMais() const override { return db_ != nullptr; }
    std::size_t buscaMais(std::size_t n = kBloco) override {
        const std::size_t antes = linhas_.size();
        try {
            le(n);
        } catch (const DatabaseError& e) {
            db_ = nullptr;
            falha_ = e.what();
        }
        return linhas_.size() - antes;
    }
    const std::string& falha() const override { return falha_; }
    std::string texto(std::size_t linha, std::string_view campo) const override {
        return (*this)[linha].texto(campo);
    }
    const Linha& operator[](std::size_t i) const { return linhas_.at(i); }
    // Lets go of the rows read so far (a listing that prints them as they come); the next ones
    // are counted from 0.
    void esquece() {
        base_ += linhas_.size();
        linhas_.clear();
    }
    // Every remaining row.
    void buscaTodas() {
        while (buscaMais()) {
        }
    }

private:
    void le(std::size_t n) {
        if (!db_ || n == 0) return;
        const auto primeira = static_cast<std::int64_t>(base_ + linhas_.size() + 1);
        Statement st = db_->prepare(sql_ + "\nrows :bloco_primeira to :bloco_ultima");
        for (const auto& [nome, valor] : valores_) st.bind(nome, valor);
        st.bind("bloco_primeira", primeira).bind("bloco_ultima", primeira + static_cast<std::int64_t>(n) - 1);
        std::size_t lidas = 0;
        for (Cursor c = st.open(); c.next(); ++lidas) linhas_.push_back(Linha::le(c));
        if (lidas < n) db_ = nullptr;  // the last block
    }

    Database* db_ = nullptr;  // none once every row has been read
    std::string sql_;
    ValoresConsulta valores_;
    std::vector<Linha> linhas_;
    std::size_t base_ = 0;  // rows read and let go before linhas_[0]
    std::string falha_;
};

// A row of TB_ESTAGIO_REMESSA: one batch file received.
struct LinhaRemessa {
    std::string remessa;
    std::optional<DataHora> geracao, chegada;
    Competencia competencia;
    std::string status;

    static LinhaRemessa le(const Cursor& c);
    std::string texto(std::string_view campo) const;
};

// A row of TB_ESTAGIO_REMESSA_HOSP: the batch of an establishment and competência.
struct LinhaEstabelecimento {
    std::string cnes;
    Competencia competencia;
    std::string remessa;
    std::optional<DataHora> geracao;
    std::string status;

    static LinhaEstabelecimento le(const Cursor& c);
    std::string texto(std::string_view campo) const;
};

// A row of TB_REMESSA_ESTATISTICA: the figures of a batch number's last import.
struct LinhaEstatistica {
    std::string remessa;
    std::optional<DataHora> chegada;
    Competencia competencia;
    std::string atAmb, atInt, atCon, totAt, regLidos, regInseridos;

    static LinhaEstatistica le(const Cursor& c);
    std::string texto(std::string_view campo) const;
};

// "dd/mm/yyyy hh:nn:ss", or "" for none.
std::string TextoDataHora(const std::optional<DataHora>& d);

// The two control screens read their competência field as Competencia::doCampo: an empty one
// (nothing typed) lists everything; any other is refused unless acceptable in today's month
// (Competencia::aceitavel), neither its length nor a month above 12 refused.

// The establishment rows of a competência (ordered by CNES), or every one (by competência, CNES and
// generation date) when nothing was typed. A refused competência shows "COMPETÊNCIA INVÁLIDA!"
// and gives nothing; no rows show "NENHUMA REMESSA ENCONTRADA PARA ESTA COMPETÊNCIA!" (both
// boxes "ATENÇÃO").
std::unique_ptr<LinhasEmBlocos<LinhaEstabelecimento>> BuscaRemessasImportadas(Database& db,
                                                                              const Competencia& competencia,
                                                                              const DataAtual& hoje,
                                                                              Driver& driver);

// Every batch row received of a competência (by batch number and generation date), or every one
// (by competência first) when nothing was typed. A refused competência shows "Competência
// Inválida" and gives nothing; no rows show "Nenhuma remessa encontrada " (nothing typed) or
// "Nenhuma remessa encontrada para esta competência".
std::unique_ptr<LinhasEmBlocos<LinhaRemessa>> BuscaRemessasRecebidas(Database& db,
                                                                     const Competencia& competencia,
                                                                     const DataAtual& hoje, Driver& driver);

// The search of the removal: by batch number (trimmed; empty lists every batch row) or by a
// competência (one holding only blanks or punctuation searches nothing and gives nothing), rows
// ordered by batch number and status. No rows show "REMESSA NÃO ENCONTRADA!".
std::unique_ptr<LinhasEmBlocos<LinhaRemessa>> BuscaRemessasParaRemocao(Database& db, std::string_view remessa,
                                                                       Driver& driver);
std::unique_ptr<LinhasEmBlocos<LinhaRemessa>> BuscaRemessasParaRemocao(Database& db,
                                                                       const Competencia& competencia,
                                                                       Driver& driver);

// The batch row of a batch number whose generation date, to the second, is `geracao`.
std::optional<LinhaRemessa> LocalizaRemessa(Database& db, std::string_view remessa, const DataHora& geracao);

// The statistics search: by a batch number (as typed, in capitals) or by a competência (no check),
// through the data module's index search. Rows ordered by the column searched. A failure shows
// "Parametro Incorreto" and gives nothing.
std::unique_ptr<LinhasEmBlocos<LinhaEstatistica>> BuscaEstatisticas(Database& db, std::string_view remessa,
                                                                    Driver& driver);
std::unique_ptr<LinhasEmBlocos<LinhaEstatistica>> BuscaEstatisticas(Database& db,
                                                                    const Competencia& competencia,
                                                                    Driver& driver);

}  // namespace velt
