#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Driver.h"

namespace velt {

class Database;

// A parameter of a look-up query: its name in the statement (":DS_CID") and its declared size,
// 0 when it has none. The size decides whether the search routines wrap the text in "%".
struct ParametroConsulta {
    std::string nome;
    std::size_t tamanho = 0;
};

// The rows of one parameterised query, read a block at a time as a grid scrolls: the stand-in of
// the data module's client data sets that feed the look-up grids. Values are bound, never written
// into the text. Rows are held as the server returns them (Windows-1252, CHAR blank-padded).
class ConjuntoConsulta {
public:
    ConjuntoConsulta(Database& db, std::string nome, std::string sql,
                     std::vector<ParametroConsulta> parametros);
    ~ConjuntoConsulta();
    ConjuntoConsulta(const ConjuntoConsulta&) = delete;
    ConjuntoConsulta& operator=(const ConjuntoConsulta&) = delete;

    const std::string& nome() const { return nome_; }
    const std::string& sql() const { return sql_; }

    std::size_t quantosParametros() const { return parametros_.size(); }
    const ParametroConsulta& parametro(std::size_t i) const { return parametros_.at(i); }
    void defineParametro(std::size_t i, std::string texto);
    void defineParametro(std::size_t i, std::int64_t valor);
    // The value bound to a parameter, as text ("" when never set).
    std::string valorParametro(std::size_t i) const;

    // The order of the rows: a column name of the result, or "" for the query's own order. Takes
    // effect at the next open. Only a plain name goes into the statement; anything else throws.
    void defineOrdem(std::string coluna);
    const std::string& ordem() const { return ordem_; }

    // Runs the query with the values set and reads its first block of rows. Throws DatabaseError.
    void abre();
    void fecha();
    bool aberto() const { return aberto_; }

    // Columns of the result, upper case as the server names them (empty before the first open).
    const std::vector<std::string>& colunas() const { return colunas_; }
    // Index of a column (matched without regard to case), or -1.
    int indiceColuna(std::string_view nome) const;

    std::size_t linhasLidas() const { return linhas_.size(); }
    bool haMais() const;
    // Reads up to `n` more rows from the open query; returns how many came.
    std::size_t buscaMais(std::size_t n);
    void buscaTodas();
    bool vazio() const { return linhas_.empty() && !haMais(); }
    const std::vector<std::string>& linha(std::size_t i) const { return linhas_.at(i); }
    std::string valor(std::size_t linha, std::string_view coluna) const;

    // How many rows the open reads at once.
    static constexpr std::size_t kBloco = 128;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string nome_;
    std::string sql_;
    std::vector<ParametroConsulta> parametros_;
    std::string ordem_;
    bool aberto_ = false;
    std::vector<std::string> colunas_;
    std::vector<std::vector<std::string>> linhas_;
};

// Closes the data set, sets its first parameter to "%" + texto + "%" (or to the text itself when
// the parameter has a declared size and the text is longer than that size minus 2) and reopens it.
// Any failure says "Parametro incorreto"; returns false then.
bool PesquisaParcial(ConjuntoConsulta& conjunto, const std::string& texto, Driver& driver);

// Closes the data set, sets parameters 1 and 2 to the two texts as given and reopens it; a failure
// is not reported. Returns false on failure.
bool PesquisaDupla(ConjuntoConsulta& conjunto, const std::string& texto1, const std::string& texto2);

// Closes the data set and searches by the parameter of index 0 or 1 ("%" + texto + "%" without a
// declared size, the text itself when its trimmed length passes the size minus 2, otherwise a
// prefix texto + "%"); any other index is a competência MMYYYY: parameter 1 gets -1, parameter 2
// the month and parameter 3 the year. Reopens it. Any failure says "Parametro Incorreto".
bool PesquisaPorIndice(ConjuntoConsulta& conjunto, const std::string& texto, int indice, Driver& driver);

// The patterns the routines above bind, apart for the cases that do not need a database.
std::string PadraoParcial(const std::string& texto, std::size_t tamanho);
std::string PadraoPorIndice(const std::string& texto, std::size_t tamanho);

}  // namespace velt
