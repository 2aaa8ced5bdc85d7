#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/Competencia.h"

// Reading of the import's error and notification files for their reports. The files are read
// line by line as the report asks for its next detail: nothing holds a whole file.
namespace velt {

class LeitorLinhas;

// The lines of a file from its start, again at each abre(); a file that cannot be opened has none.
class LinhasDoArquivo {
public:
    explicit LinhasDoArquivo(std::filesystem::path arquivo);
    ~LinhasDoArquivo();
    bool abre();
    bool proxima(std::string& linha);
    void fecha();

private:
    std::filesystem::path arquivo_;
    std::unique_ptr<LeitorLinhas> leitor_;
};

// A detail of the error report: the record number as printed (positions 1-10, or five blanks on
// the lines after the first of a run with the same number) and the text (positions 11-106).
struct LinhaErro {
    std::string registro;
    std::string texto;
    bool continuacao = false;  // not the first line of its run
};

// The error report's feed: each line cut into its detail, the record number once per run.
class LeitorErros {
public:
    explicit LeitorErros(std::filesystem::path arquivo) : linhas_(std::move(arquivo)) {}
    bool abre();
    bool proxima(LinhaErro& linha);
    void fecha() { linhas_.fecha(); }
    // The run in hand: its record number and the text of its first line, repeated at the top of
    // a page that begins inside the run.
    const std::string& registroDaSequencia() const { return registro_; }
    const std::string& textoDaSequencia() const { return primeiroTexto_; }

private:
    LinhasDoArquivo linhas_;
    std::string ultimo_;  // the last record number read; "xxxxx" before the first line
    std::string registro_, primeiroTexto_, linha_;
};

// A detail of the notification report (positions of the notification file, 1-based).
struct LinhaAgravo {
    std::string cnes;        // 19-25
    std::string prontuario;  // 27-38
    std::string nome;        // 40-99
    std::string internacao;  // 101-108
    std::string cid;         // 110-114
    std::string agravo;      // 115 to the end of the line
};
LinhaAgravo CortaLinhaAgravo(std::string_view linha);

class LeitorAgravo {
public:
    explicit LeitorAgravo(std::filesystem::path arquivo) : linhas_(std::move(arquivo)) {}
    bool abre() { return linhas_.abre(); }
    bool proxima(LinhaAgravo& linha);
    void fecha() { linhas_.fecha(); }

private:
    LinhasDoArquivo linhas_;
    std::string linha_;
};

// The report's name of a file: its name without folder and extension followed by ".txt".
std::string NomeArquivoRelatorio(const std::filesystem::path& arquivo);
// The competência of a notification file, from its name without folder: characters 11-16
// ("Agr" + CNES + AAAAMM).
Competencia CompetenciaArquivoAgravo(const std::filesystem::path& arquivo);

// "Remover (todos)": deletes the listed files that still exist. Returns how many were deleted and
// the files that could not be.
struct ResultadoRemocao {
    int removidos = 0;
    std::vector<std::filesystem::path> falhas;
};
ResultadoRemocao RemoveArquivos(const std::vector<std::filesystem::path>& arquivos);

}  // namespace velt
