#pragma once
#include <array>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/Competencia.h"

namespace velt {

class ArquivoAtomico;
class Cursor;

// The transmission file: one 416-character line per record (Windows-1252), CR LF after each,
// one byte 26 after the last. Field positions are byte positions.
constexpr std::size_t kTamanhoLinhaTransmissao = 416;
constexpr std::size_t kCamposTransmissao = 38;
constexpr char kFimArquivoTransmissao = 26;

// The transmission file while it is written: the lines go to a new file beside its name, readable
// by owner and group only; `conclui()` writes the byte 26, syncs and puts the file in place whole.
// Destroyed before that, it leaves any older file of that name untouched. Failures throw
// std::runtime_error with the cause alone (the caller names the file).
class GravacaoTransmissao {
public:
    // Every byte written to the file is also handed to `copia` when there is one (the archive
    // compressed while the file is written); the file's modification time is `data` when given.
    explicit GravacaoTransmissao(const std::filesystem::path& arquivo,
                                 std::function<void(std::string_view)> copia = {},
                                 std::optional<std::time_t> data = std::nullopt);
    ~GravacaoTransmissao();
    GravacaoTransmissao(const GravacaoTransmissao&) = delete;
    GravacaoTransmissao& operator=(const GravacaoTransmissao&) = delete;

    void linha(std::string_view linha);  // followed by CR LF
    void conclui();

private:
    std::unique_ptr<ArquivoAtomico> arquivo_;
    std::function<void(std::string_view)> copia_;
};

struct CampoTransmissao {
    std::size_t inicio;  // 1-based, as the layout is written
    std::size_t largura;
};
extern const std::array<CampoTransmissao, kCamposTransmissao> kLayoutTransmissao;

// Field numbers of the layout (1-based, as the layout names them).
namespace campo {
enum : std::size_t {
    Tipo = 1,
    Versao,
    Cnes,
    Prontuario,
    DataInternacao,
    DataSaida,
    Nome,
    DataNascimento,
    Sexo,
    Logradouro,
    NumeroLogradouro,
    Complemento,
    Cep,
    Municipio,
    Uf,
    Cns,
    Procedimento,
    DiagPrincipal,
    DiagSecundario,
    TipoAlta,
    FonteRemuneracao,
    DescProcedimento,
    Operadora,
    CnpjOperadora,
    Beneficiario,
    Obito,
    QtNascidos,
    Nascido1,
    Nascido2,
    Nascido3,
    Nascido4,
    Nascido5,
    Uti,
    Competencia,
    NomeArquivo,
    Quantidade,
    Modalidade,
    GuiaTiss
};
}

// One record under construction: each field exactly its width once filled. Fields 1 to 3 start
// empty, every other one as blanks; field 35 (file name) is never filled here: it comes from
// the run when the line is built.
struct RegistroTransmissao {
    std::array<std::string, kCamposTransmissao + 1> campos;  // [0] unused
    std::string linha;

    std::string& operator[](std::size_t n) { return campos[n]; }
    const std::string& operator[](std::size_t n) const { return campos[n]; }
};

// The stored rows a record is filled from: the select lists below, read by position.
extern const char* const kSqlIndividualizados;  // parameter :cmpt
extern const char* const kSqlConsolidados;      // parameter :cmpt
extern const char* const kSqlSemMovimento;      // parameters :cmpt, :st

void LimpaRegistroTransmissao(RegistroTransmissao& r);
// From the current row of kSqlIndividualizados: type "4" for modality "01" (discharge date and
// reason left blank), type "2" otherwise.
void PreencheIndividualizado(RegistroTransmissao& r, const Cursor& linha, const Competencia& competencia);
// From the current row of kSqlConsolidados.
void PreencheConsolidado(RegistroTransmissao& r, const Cursor& linha, const Competencia& competencia);
// An establishment without movement.
void PreencheSemMovimento(RegistroTransmissao& r, std::string_view cnes, const Competencia& competencia);
// The 38 fields in order, field 35 being the transmission file's base name; also kept in r.linha.
const std::string& MontaLinhaTransmissao(RegistroTransmissao& r, std::string_view nomeArquivo);

// Fill rules: TP trims both ends, pads with blanks and cuts to the width; AS takes the value as
// stored, cut or padded with blanks.
std::string PreencheTP(std::string_view valor, std::size_t largura);
std::string PreencheAS(std::string_view valor, std::size_t largura);

// The 38 fields of a line cut at their positions, as written ([0] unused); a short line gives
// short or empty fields.
using CamposLidos = std::array<std::string, kCamposTransmissao + 1>;
CamposLidos CortaLinhaTransmissao(std::string_view linha);

// The fields as the workbook-from-file shows them: every field trimmed at both ends; name, sex,
// street, complement, state and procedure description in capitals; in the name, each run of
// three blanks first becomes one blank.
CamposLidos LeLinhaTransmissao(std::string_view linha);

}  // namespace velt
