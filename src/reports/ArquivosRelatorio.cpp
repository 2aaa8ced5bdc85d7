/*
 * Reads the import's error and notification files line by line for their reports and cuts each
 * line into fixed-position fields; it also derives report names and competências from file names
 * and deletes files in bulk. LinhasDoArquivo owns the line reader: abre must come before proxima,
 * and each abre starts again from the top, so a report can read the file again for every drawing.
 * LeitorErros keeps the current run's record number so that continuation lines print blanks in its
 * place.
 */
#include "reports/ArquivosRelatorio.h"

#include <unistd.h>

#include <cerrno>

#include <stdexcept>

#include "common/Linhas.h"
#include "common/Texto.h"
#include "common/Validacao.h"

namespace velt {

LinhasDoArquivo::LinhasDoArquivo(std::filesystem::path arquivo) : arquivo_(std::move(arquivo)) {}
LinhasDoArquivo::~LinhasDoArquivo() = default;

bool LinhasDoArquivo::abre() {
    // The old reader is dropped first, so a failed reopen leaves none and proxima answers false.
    leitor_.reset();
    try {
        leitor_ = std::make_unique<LeitorLinhas>(arquivo_);
    } catch (const std::runtime_error&) {
        return false;  // gone or unreadable: a report without lines
    }
    return true;
}

bool LinhasDoArquivo::proxima(std::string& linha) {
    // With no reader, because abre was never called, failed, or fecha ran, there are no lines.
    return leitor_ && leitor_->proxima(linha);
}

void LinhasDoArquivo::fecha() {
    leitor_.reset();
}

bool LeitorErros::abre() {
    // Resets the run so the first line starts a new one, unless its number is this same value.
    ultimo_ = "xxxxx";
    registro_.clear();
    primeiroTexto_.clear();
    return linhas_.abre();
}

bool LeitorErros::proxima(LinhaErro& l) {
    if (!linhas_.proxima(linha_)) return false;
    // Numbers are compared just as they were cut, blanks included, so "12" and "12 " count as
    // different runs.
    std::string numero(corta(linha_, 1, 10));
    l.texto = corta(linha_, 11, 96);
    l.continuacao = numero == ultimo_;
    if (l.continuacao) {
        l.registro = "     ";
    } else {
        l.registro = numero;
        ultimo_ = std::move(numero);
        registro_ = l.registro;
        primeiroTexto_ = l.texto;
    }
    return true;
}

LinhaAgravo CortaLinhaAgravo(std::string_view linha) {
    LinhaAgravo a;
    a.cnes = corta(linha, 19, 7);
    a.prontuario = corta(linha, 27, 12);
    a.nome = corta(linha, 40, 60);
    a.internacao = corta(linha, 101, 8);
    a.cid = corta(linha, 110, 5);
    // npos takes everything from position 115 to the end of the line.
    a.agravo = corta(linha, 115, std::string_view::npos);
    return a;
}

bool LeitorAgravo::proxima(LinhaAgravo& l) {
    if (!linhas_.proxima(linha_)) return false;
    l = CortaLinhaAgravo(linha_);
    return true;
}

std::string NomeArquivoRelatorio(const std::filesystem::path& arquivo) {
    return NomeSemExtensao(arquivo.string()) + ".txt";
}

Competencia CompetenciaArquivoAgravo(const std::filesystem::path& arquivo) {
    const std::string nome = arquivo.filename().string();
    return Competencia::deAAAAMM(corta(nome, 11, 6));
}

ResultadoRemocao RemoveArquivos(const std::vector<std::filesystem::path>& arquivos) {
    ResultadoRemocao r;
    for (const auto& a : arquivos) {
        std::error_code ec;
        // An error while checking also makes exists answer false, so that file is skipped too.
        if (!std::filesystem::exists(a, ec)) continue;  // gone meanwhile: skipped without a word
        // Each file that still exists and fails to unlink goes to falhas.
        if (::unlink(a.c_str()) == 0)
            ++r.removidos;
        else
            r.falhas.push_back(a);
    }
    return r;
}

}  // namespace velt
