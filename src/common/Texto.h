#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The field and text routines every reader, check and writer shares. Texts are Windows-1252 bytes;
// positions are byte positions counted from 1, as the fixed-width layouts give them.
namespace velt {

// The `largura` characters from position `inicio` (1-based); shorter when the line ends earlier,
// empty when it ends before `inicio`. How a fixed-width field is cut from its line.
std::string_view corta(std::string_view linha, std::size_t inicio, std::size_t largura);

// A letter a to z in capitals; any other byte as it is.
inline char maiuscula(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// Blanks removed at both ends.
std::string_view apara(std::string_view s);
// Trailing blanks removed: how the server compares texts for equality, so an in-memory look-up
// keyed by it answers as "where coluna = :valor" would on a CHAR or VARCHAR column.
std::string_view aparaDireita(std::string_view s);
// Only blanks, or nothing at all.
bool soBrancos(std::string_view s);

// `s` in a field of `largura` characters: blanks behind when shorter, cut when longer.
std::string ajusta(std::string_view s, std::size_t largura);

// The server's order of two texts (connection character set WIN1252): trailing blanks do not
// count, then bytes compare as unsigned values and a text that is the start of the other comes
// first. This is padding the shorter text with blanks, except that a byte below the blank after
// the common part still sorts after the end ("a\x01" > "a "). Negative, zero or positive.
int comparaTexto(std::string_view a, std::string_view b);

// DDMMYYYY rewritten YYYYMMDD with the server's substring rule (a short text gives short pieces).
std::string dataInvertida(std::string_view ddmmaaaa);

}  // namespace velt
