/*
 * Reads the states ordered by DS_UF, with texts right-trimmed, and stops after 27 rows even if the
 * table holds more.
 */
#include "gestor/TabelaUF.h"

#include "common/Texto.h"
#include "data/Database.h"

namespace velt {

TabelaUF CarregaTabelaUF(Database& db) {
    TabelaUF tabela;
    auto st = db.prepare("select  *  from tb_estado order by ds_uf");
    auto c = st.open();
    auto coluna = [&](const char* nome) { return std::string(aparaDireita(c.text(nome))); };
    while (tabela.size() < 27 && c.next())
        tabela.push_back({coluna("DS_UF"), coluna("CO_SIGLA"), coluna("CO_UF")});
    return tabela;
}

}  // namespace velt
