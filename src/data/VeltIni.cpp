#include "data/VeltIni.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace velt {

namespace {

const char* const kConteudoLinha[] = {"o usuário do banco de dados", "a senha do banco de dados",
                                      "o local do banco de dados"};

bool soBrancos(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// Bytes that no typed text holds: control characters (a tab aside) and DEL. Anything from 0x80 up
// may be an accented letter of a path, in whatever encoding the file was saved.
bool temControle(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) {
        unsigned char u = static_cast<unsigned char>(c);
        return (u < 0x20 && u != '\t') || u == 0x7f;
    });
}

}  // namespace

std::vector<std::string> LeLinhas(const std::filesystem::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) throw std::runtime_error("Não foi possível abrir o arquivo " + arquivo.string());
    std::vector<std::string> linhas;
    // Line ends as any editor saves them: CR LF, LF, or CR alone (an old Mac editor's).
    std::string linha;
    char c;
    bool algo = false;
    while (in.get(c)) {
        if (c == '\n' || c == '\r') {
            if (c == '\r' && in.peek() == '\n') in.get();
            linhas.push_back(std::move(linha));
            linha.clear();
            algo = false;
        } else {
            linha += c;
            algo = true;
        }
    }
    if (algo) linhas.push_back(std::move(linha));
    return linhas;
}

ConnectionParams LeVeltIni(const std::filesystem::path& pasta) {
    const auto arquivo = pasta / "velt.ini";
    auto linhas = LeLinhas(arquivo);
    linhas.resize(std::max<std::size_t>(linhas.size(), 3));
    // A text editor's byte order mark is not part of the user name.
    if (linhas[0].rfind("\xEF\xBB\xBF", 0) == 0) linhas[0].erase(0, 3);

    // A wrong line is said here, by its number, rather than handed to the engine.
    auto erro = [&](int n, const std::string& problema) {
        return std::runtime_error("Erro no arquivo " + arquivo.string() + ", linha " + std::to_string(n) +
                                  ": " + problema);
    };
    if (soBrancos(linhas[0]) && soBrancos(linhas[1]) && soBrancos(linhas[2]))
        throw std::runtime_error(
            "Erro no arquivo " + arquivo.string() +
            ": o arquivo está vazio; a linha 1 deve ter o usuário do banco de dados, a linha 2 a "
            "senha e a linha 3 o local do banco de dados.");
    for (int n = 0; n < 3; ++n)
        if (temControle(linhas[n]))
            throw erro(n + 1, std::string(kConteudoLinha[n]) + " tem caracteres que não são texto.");
    const std::string& usuario = linhas[0];
    if (usuario.find('=') != std::string::npos ||
        (usuario.size() >= 2 && usuario.front() == '[' && usuario.back() == ']'))
        throw erro(1,
                   "o arquivo não tem seções nem nomes de chave; a linha 1 deve ter só o usuário do banco de "
                   "dados, a linha 2 a senha e a linha 3 o local do banco de dados.");
    if (soBrancos(usuario)) throw erro(1, "falta o usuário do banco de dados.");
    if (soBrancos(linhas[2])) throw erro(3, "falta o local do banco de dados.");
    // Blanks after the path are an editor's leftovers, never part of a file's name.
    std::string local = linhas[2];
    local.erase(local.find_last_not_of(" \t") + 1);
    return ConnectionParams{linhas[0], linhas[1], local};
}

}  // namespace velt
