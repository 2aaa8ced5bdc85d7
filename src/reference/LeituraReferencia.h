#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Competencia.h"
#include "common/Driver.h"
#include "common/Linhas.h"
#include "common/Texto.h"
#include "data/HistoricoOperacoes.h"

namespace velt {
class Database;
class Transaction;
}  // namespace velt

// What every reference reload shares besides the common line reader and text routines: finding its
// input file, fields by their first and last positions, capitals, and the memo of status lines the
// screens show.
namespace velt::referencia {

// The file `nome` inside `pasta`, its name matched ignoring case (the authorities' exports come
// in either case). An empty folder stands for the root folder. Returns an empty path when absent.
std::filesystem::path localizaArquivo(const std::filesystem::path& pasta, std::string_view nome);

// Characters at positions ini..fim (1-based, inclusive); shorter when the line ends earlier.
std::string campo(std::string_view linha, std::size_t ini, std::size_t fim);

// Windows-1252 upper case: ASCII letters and the accented letters of the code page.
std::string maiusculas(std::string_view texto);

// The memo of a reload screen: status lines added and replaced as the run goes. Every non-empty
// line written goes to the driver's status line too (velt02-cli prints them on standard error).
class MemoImportacao {
public:
    explicit MemoImportacao(Driver& driver) : driver_(driver) {}
    std::size_t adiciona(std::string linha);
    void substitui(std::size_t indice, std::string linha);
    const std::vector<std::string>& linhas() const { return linhas_; }
    // Called after every change with all lines (a screen redraws its memo from it).
    std::function<void(const std::vector<std::string>&)> aoMudar;

private:
    void avisa(const std::string& linha);
    Driver& driver_;
    std::vector<std::string> linhas_;
};

// A reload that would leave its table with no row, or with fewer than half the rows it holds now
// (an empty, garbled or cut file), keeps the table unless the user agrees. Built inside the
// reload's transaction before the table is emptied; asked just before the commit.
class GuardaReducao {
public:
    // `tabela` is a fixed table name of the program, never input.
    GuardaReducao(Database& db, Transaction& tx, std::string tabela);
    // Counts the rows the reload leaves; when they are none or fewer than half, asks (caption
    // "ATENÇÃO") with both counts. False when the user keeps the table (then said); the caller
    // rolls back.
    bool aceita(Driver& driver);
    // The log's row of a reload the user refused: nothing changed, so nothing stored; written
    // after the rollback in a transaction of its own.
    Operacao recusa(const char* operacao, std::optional<std::int64_t> lidas, std::string arquivo,
                    Competencia competencia = {}) const;
    std::int64_t antes() const { return antes_; }
    std::int64_t depois() const { return depois_; }

private:
    std::int64_t conta() const;
    std::string mantida() const;
    Database& db_;
    Transaction& tx_;
    std::string tabela_;
    std::int64_t antes_ = 0, depois_ = 0;
};

}  // namespace velt::referencia
