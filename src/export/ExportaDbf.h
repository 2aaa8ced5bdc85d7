#pragma once
#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Competencia.h"
#include "common/DataHora.h"
#include "common/Driver.h"

namespace velt {

class Database;
struct Gestor;

// One column of the dBASE export table: 'C' character of `largura` bytes, or 'D' date.
struct ColunaDbf {
    const char* nome;
    char tipo;
    int largura;
};

inline constexpr std::size_t kColunasDbf = 37;
// The table's columns in order. Each character column holds the full stored value of its source
// column; dt_ger_rem is the only date.
extern const std::array<ColunaDbf, kColunasDbf> kLayoutDbf;

// The language-driver byte written in the header: Windows ANSI (code page 1252).
inline constexpr unsigned char kIdiomaDbf = 0x57;

// One record of the export. `valor[k]` is the source value (Windows-1252, as stored) of column
// k + 1 for the 36 character columns; "empty" is the empty text. `geracao` is dt_ger_rem.
struct RegistroDbf {
    std::array<std::string, kColunasDbf - 1> valor;
    std::optional<DataHora> geracao;
};

// The dBASE table file, written whole or not at all: the table grows in a new temporary file
// beside the target, which conclui() renames over it. Destroyed without conclui(), or after a
// failure, it leaves an older file of that name as it was. Failures throw std::runtime_error with
// the cause in Portuguese.
class ArquivoDbf {
public:
    explicit ArquivoDbf(std::filesystem::path destino);
    ~ArquivoDbf();
    ArquivoDbf(const ArquivoDbf&) = delete;
    ArquivoDbf& operator=(const ArquivoDbf&) = delete;

    void escreve(const RegistroDbf& r);
    void conclui();
    std::size_t registros() const { return registros_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::size_t registros_ = 0;
};

// The individualized records of a competência, in the grid's order (establishment, then
// modality), each with its stored values, streamed: the record handed over is reused for the next. dt_sai and
// co_tp_alta are as stored here: the file keeps them only for modality "02" (ValoresDoArquivo).
void PercorreIndividualizadosDbf(Database& db, const Competencia& competencia,
                                 const std::function<void(RegistroDbf&)>& cada);
// The consolidated records of a competência, by establishment; columns without a source are empty.
void PercorreConsolidadosDbf(Database& db, const Competencia& competencia,
                             const std::function<void(RegistroDbf&)>& cada);

// An individualized record as the file takes it: discharge date and reason empty unless the
// modality is exactly "02".
void ValoresDoArquivo(RegistroDbf& r);

// What the two grids of the screen show, Windows-1252 texts. A row keeps its values in one text,
// so that a month of records costs the grid little more than its bytes.
struct GradeDbf {
    GradeDbf() = default;
    explicit GradeDbf(std::vector<std::string> titulos) : colunas(std::move(titulos)) {}

    std::vector<std::string> colunas;

    std::size_t linhas() const { return linhas_.size(); }
    std::string_view valor(std::size_t linha, std::size_t coluna) const;
    std::vector<std::string> linha(std::size_t n) const;
    void acrescenta(const std::vector<std::string_view>& valores);

private:
    std::vector<std::string> linhas_;  // values separated by kSeparador
    static constexpr char kSeparador = '\x1f';
};
GradeDbf GradeIndividualizadosDbf(Database& db, const Competencia& competencia);
std::vector<std::string> ColunasGradeIndividualizadosDbf();
std::vector<std::string> ColunasGradeConsolidadosDbf();
GradeDbf GradeConsolidadosDbf(Database& db, const Competencia& competencia);

// The file of a competência: DIRTRAB/VELT02/<base name of the transmission file>.dbf.
std::filesystem::path CaminhoDbf(const Gestor& gestor, const Competencia& competencia);

struct ResultadoDbf {
    enum class Fim {
        SemRegistros,   // no individualized record: nothing done, nothing shown
        ErroDiretorio,  // the folder could not be created (shown)
        Erro,           // the file could not be written (shown); an older file stays as it was
        Gerado,         // the file is in place ("Fim geração DBF" shown)
    };
    Fim fim = Fim::SemRegistros;
    std::filesystem::path arquivo;
    std::size_t individualizados = 0, consolidados = 0;
};

// "Gera Arquivo": the table of a competência from every individualized and consolidated
// record, rows streamed to the file. Nothing is written when the competência has no individualized
// record. Progress goes to the driver per record set; messages are the screen's.
ResultadoDbf GeraDbf(Database& db, const Gestor& gestor, const Competencia& competencia, Driver& driver);

}  // namespace velt
