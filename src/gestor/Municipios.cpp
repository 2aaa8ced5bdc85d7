/*
 * Loads the municipalities with right-trimmed texts, sorts them by plain byte order, and finds the
 * row for a typed prefix by binary search. This only works while the list stays in that same byte
 * order.
 */
#include "gestor/Municipios.h"

#include <algorithm>

#include "common/Texto.h"
#include "data/Database.h"

namespace velt {

std::vector<Municipio> ListaMunicipios(Database& db) {
    std::vector<Municipio> lista;
    auto st = db.prepare("select CO_MUNICIPIO, DS_MUNICIPIO from TB_MUNICIPIO order by DS_MUNICIPIO");
    auto c = st.open();
    auto coluna = [&](const char* nome) { return std::string(aparaDireita(c.text(nome))); };
    while (c.next()) lista.push_back({coluna("CO_MUNICIPIO"), coluna("DS_MUNICIPIO")});
    // The search below compares bytes; keep the list in exactly that order whatever the collation.
    std::stable_sort(lista.begin(), lista.end(),
                     [](const Municipio& a, const Municipio& b) { return a.nome < b.nome; });
    return lista;
}

// lower_bound finds the first name not less than the text. Text past every name clamps to the last
// row, and an empty list returns 0, which is not a usable index. For example, with names "ABC" and
// "ABD", the text "ABCZ" gives 1.
std::size_t MunicipioMaisProximo(const std::vector<Municipio>& lista, std::string_view texto) {
    if (lista.empty()) return 0;
    auto it = std::lower_bound(lista.begin(), lista.end(), texto, [](const Municipio& m, std::string_view t) {
        return std::string_view(m.nome) < t;
    });
    if (it == lista.end()) return lista.size() - 1;
    return std::size_t(it - lista.begin());
}

}  // namespace velt
