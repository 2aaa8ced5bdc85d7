/*
 * Byte-level field helpers, each returning a view of its argument or a padded or rearranged copy.
 */
#include "common/Texto.h"

#include <algorithm>

namespace velt {

std::string_view corta(std::string_view linha, std::size_t inicio, std::size_t largura) {
    // Position 0 or past the end gives empty; substr itself shortens a field that the line cuts
    // off.
    if (inicio < 1 || inicio > linha.size()) return {};
    return linha.substr(inicio - 1, largura);
}

std::string_view apara(std::string_view s) {
    const auto ini = s.find_first_not_of(' ');
    if (ini == std::string_view::npos) return {};
    // find_last_not_of cannot fail here once a non-blank was found.
    return s.substr(ini, s.find_last_not_of(' ') - ini + 1);
}

std::string_view aparaDireita(std::string_view s) {
    const auto fim = s.find_last_not_of(' ');
    return fim == std::string_view::npos ? std::string_view{} : s.substr(0, fim + 1);
}

bool soBrancos(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}

std::string ajusta(std::string_view s, std::size_t largura) {
    std::string r(s.substr(0, largura));
    r.resize(largura, ' ');
    return r;
}

int comparaTexto(std::string_view a, std::string_view b) {
    // Trailing blanks are dropped first, so "ab  " and "ab" compare equal (0).
    a = aparaDireita(a);
    b = aparaDireita(b);
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string dataInvertida(std::string_view d) {
    // Pieces are taken year, month, day: "25122024" gives "20241225"; "2512" gives "1225", its
    // year piece empty.
    std::string r(corta(d, 5, 4));
    r += corta(d, 3, 2);
    r += corta(d, 1, 2);
    return r;
}

}  // namespace velt
