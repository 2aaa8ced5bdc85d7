#pragma once
#include <memory>
#include <string>
#include <vector>

#include "common/Driver.h"
#include "data/Pesquisa.h"

namespace velt {

class Database;

// The seven read-only look-ups over the reference tables the reloads fill.
enum class TipoConsulta { Procedimentos, Cid, Operadora, CnesValidos, CnesLocal, Municipio, CnesAdesao };

// The data set of a look-up with its query and parameters, closed.
std::unique_ptr<ConjuntoConsulta> CriaConjuntoConsulta(Database& db, TipoConsulta tipo);

// What F2 in a look-up's filter edit opens: the general search window over one table.
struct DefinicaoPesquisaGeral {
    std::string titulo;               // the window's caption (UTF-8)
    std::vector<std::string> chaves;  // the key columns offered, the first selected
    std::string sqlBase;              // the query the key condition and order are added to
    std::string campo;                // the field of the chosen row put into the filter edit
    bool apara = false;               // that field trimmed first
};
// False for the local CNES look-up, where F2 does nothing.
bool TemPesquisaGeral(TipoConsulta tipo);
DefinicaoPesquisaGeral PesquisaGeralDe(TipoConsulta tipo);

// The search button of a look-up: the typed text (Windows-1252) made ready as the screen's rule
// says and the data set reopened through the data module's routines. `doF2`: the text came from
// the general search window (the municipalities are then ordered by name). Messages go to the
// driver; returns false when the search did not run or failed.
bool BuscaConsulta(ConjuntoConsulta& conjunto, TipoConsulta tipo, const std::string& texto, bool doF2,
                   Driver& driver);

// The adherence edit takes digits only: the message for a refused key or a pasted non-digit.
inline constexpr const char* kSomenteNumeros = "Somente números, ou vazio para todos os registros.";
bool SoDigitos(const std::string& texto);

// The general search window's query: the base query, the key condition when the value is not
// blank, and the order by the key. Only the key, one of the fixed names given, goes into the
// statement text; the value is bound. A statement is prepared once per key and kind of query and
// reused for every keystroke.
class ConsultaGeral {
public:
    ConsultaGeral(Database& db, std::string sqlBase, std::vector<std::string> chaves);
    ~ConsultaGeral();

    const std::vector<std::string>& chaves() const { return chaves_; }
    std::size_t chave() const { return chave_; }
    void defineChave(std::size_t i);
    void defineValor(std::string valor) { valor_ = std::move(valor); }
    const std::string& valor() const { return valor_; }

    // Runs the query for the key and value set; the rows are read as the caller needs them.
    ConjuntoConsulta& executa();
    ConjuntoConsulta* atual() const { return atual_; }
    // The statement text of the current key and value (the value appears as a parameter).
    std::string sqlAtual() const;

private:
    Database& db_;
    std::string sqlBase_;
    std::vector<std::string> chaves_;
    std::size_t chave_ = 0;
    std::string valor_;
    // Prepared data sets by key: [0] without condition, [1] with the key condition.
    std::vector<std::unique_ptr<ConjuntoConsulta>> semFiltro_, comFiltro_;
    ConjuntoConsulta* atual_ = nullptr;
};

}  // namespace velt
