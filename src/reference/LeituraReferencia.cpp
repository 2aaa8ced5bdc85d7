/*
 * Holds the helpers each reference reload shares. MemoImportacao keeps its status lines and, on
 * every add or replace, sends non-empty ones to the driver and the whole list to aoMudar.
 * GuardaReducao counts its table's rows when built, counts again in aceita inside the same
 * transaction, and asks the user when the reload leaves none or fewer than half.
 */
#include "reference/LeituraReferencia.h"

#include <cctype>

#include "common/Cp1252.h"
#include "data/Database.h"

namespace velt::referencia {

namespace fs = std::filesystem;

namespace {
std::string minusculasAscii(std::string_view s) {
    std::string r(s);
    for (auto& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}
}  // namespace

// Tries the exact name first and scans the folder only when that is not a regular file; a listing
// error ends the scan with an empty path.
fs::path localizaArquivo(const fs::path& pasta, std::string_view nome) {
    const fs::path base = pasta.empty() ? fs::path("/") : pasta;
    std::error_code ec;
    fs::path exato = base / std::string(nome);
    if (fs::is_regular_file(exato, ec)) return exato;
    const std::string procurado = minusculasAscii(nome);
    for (fs::directory_iterator it(base, ec), fim; !ec && it != fim; it.increment(ec)) {
        if (minusculasAscii(it->path().filename().string()) == procurado && it->is_regular_file(ec))
            return it->path();
    }
    return {};
}

// Passes ini and the length fim - ini + 1 to corta: positions 3..5 give length 3.
std::string campo(std::string_view linha, std::size_t ini, std::size_t fim) {
    return std::string(corta(linha, ini, fim - ini + 1));
}

std::string maiusculas(std::string_view texto) {
    std::string r(texto);
    for (auto& c : r) {
        // Uses the unsigned byte so 0x80..0xFF compare as positive; ÿ maps to 0x9F, which is Ÿ in
        // Windows-1252.
        auto b = static_cast<unsigned char>(c);
        if (b >= 'a' && b <= 'z')
            b = static_cast<unsigned char>(b - 32);
        else if (b >= 0xE0 && b <= 0xFE && b != 0xF7)  // à..þ except ÷
            b = static_cast<unsigned char>(b - 32);
        else if (b == 0x9A || b == 0x9C || b == 0x9E)  // š œ ž
            b = static_cast<unsigned char>(b - 16);
        else if (b == 0xFF)  // ÿ
            b = 0x9F;
        c = static_cast<char>(b);
    }
    return r;
}

std::size_t MemoImportacao::adiciona(std::string linha) {
    linhas_.push_back(std::move(linha));
    avisa(linhas_.back());
    // The index lets a later substitui rewrite this same line.
    return linhas_.size() - 1;
}

void MemoImportacao::substitui(std::size_t indice, std::string linha) {
    // An index past the end first grows the memo with empty lines.
    if (indice >= linhas_.size()) linhas_.resize(indice + 1);
    linhas_[indice] = std::move(linha);
    avisa(linhas_[indice]);
}

void MemoImportacao::avisa(const std::string& linha) {
    if (!linha.empty()) driver_.status(linha);
    if (aoMudar) aoMudar(linhas_);
}

GuardaReducao::GuardaReducao(Database& db, Transaction& tx, std::string tabela)
    : db_(db), tx_(tx), tabela_(std::move(tabela)) {
    antes_ = conta();
}

std::int64_t GuardaReducao::conta() const {
    auto st = db_.prepare("select count(*) from " + tabela_);
    Cursor c = st.open(tx_);
    // No row counts as 0; the count comes back as text and is parsed.
    return c.next() ? std::stoll(c.text(std::size_t{0})) : 0;
}

bool GuardaReducao::aceita(Driver& driver) {
    depois_ = conta();
    // With 100 rows before, 50 after passes (100 >= 100) and 49 after asks; 0 after always asks,
    // even when there were 0 before.
    if (depois_ > 0 && depois_ * 2 >= antes_) return true;
    const std::string n = std::to_string(depois_), m = std::to_string(antes_);
    if (driver.pergunta("ATENÇÃO", "A nova carga deixaria a tabela " + tabela_ + " com " + n +
                                       " linha(s); hoje ela tem " + m +
                                       " linha(s). O arquivo pode estar vazio, incompleto ou "
                                       "corrompido. Substituir a tabela mesmo assim?"))
        return true;
    driver.avisa(mantida(), "ATENÇÃO");
    return false;
}

std::string GuardaReducao::mantida() const {
    return "A tabela " + tabela_ + " foi mantida como estava, com " + std::to_string(antes_) + " linha(s).";
}

Operacao GuardaReducao::recusa(const char* operacao, std::optional<std::int64_t> lidas, std::string arquivo,
                               Competencia competencia) const {
    return {operacao,           Desfecho::Recusada, std::move(competencia), "", std::nullopt, 0, lidas,
            std::move(arquivo), mantida()};
}

}  // namespace velt::referencia
