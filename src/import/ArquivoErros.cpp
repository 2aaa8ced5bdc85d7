/*
 * Writes the import's output text files through an ArquivoAtomico that is opened only when the
 * first line arrives. The batch error file sits on top of it and writes a record's pending heading
 * just before that record's first message.
 */
#include "import/ArquivoErros.h"

#include <cstdio>

#include "common/ArquivoAtomico.h"

namespace velt {

ArquivoSaida::ArquivoSaida(std::filesystem::path caminho) : caminho_(std::move(caminho)) {}

ArquivoSaida::~ArquivoSaida() = default;

void ArquivoSaida::escreve(std::string_view linha) {
    // The file is created only on the first line, so a pass that writes nothing leaves no new file
    // behind.
    if (!arquivo_) arquivo_ = std::make_unique<ArquivoAtomico>(caminho_);
    try {
        arquivo_->escreve(linha);
        arquivo_->escreve("\r\n");
    } catch (...) {
        // A failed write drops the half-written file without conclui. The next escreve then starts
        // a new one, and linhas_ counts only lines whose text and CR LF were both written.
        arquivo_.reset();
        throw;
    }
    ++linhas_;
}

bool ArquivoSaida::fecha() {
    if (!arquivo_) return false;
    // The file is moved out before conclui, so the object counts as closed even if conclui throws.
    std::unique_ptr<ArquivoAtomico> a = std::move(arquivo_);
    a->conclui();
    return true;
}

std::string NumeroLinha(std::int64_t linha) {
    char buf[32];
    // %10lld pads on the left: 42 becomes eight blanks then "42". Numbers wider than ten digits
    // are not cut, and they still fit in the buffer.
    std::snprintf(buf, sizeof buf, "%10lld", static_cast<long long>(linha));
    return buf;
}

std::filesystem::path NomeArquivoErros(const std::filesystem::path& diretorio, std::string_view remessa) {
    return diretorio / ("E" + std::string(remessa) + ".txt");
}

std::filesystem::path NomeArquivoAgravo(const std::filesystem::path& diretorio, std::string_view remessa) {
    return diretorio / ("Agr" + std::string(remessa) + ".txt");
}

ArquivoErros::ArquivoErros(const std::filesystem::path& diretorio, std::string_view remessa)
    : saida_(NomeArquivoErros(diretorio, remessa)) {}

void ArquivoErros::mensagem(std::int64_t linha, std::string_view mensagem) {
    // The heading is written once and then cleared, so the record's later messages come without
    // it.
    if (!cabecalho_.empty()) {
        saida_.escreve(cabecalho_);
        cabecalho_.clear();
    }
    std::string texto = NumeroLinha(linha);
    texto += mensagem;
    saida_.escreve(texto);
}

void ArquivoErros::mensagemArquivo(std::string_view texto) {
    // Any pending heading is dropped, so it is not printed before later record messages unless it
    // is prepared again.
    cabecalho_.clear();
    saida_.escreve(texto);
}

}  // namespace velt
