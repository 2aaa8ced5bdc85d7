#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/Driver.h"
#include "data/Database.h"

namespace velt {

// The status line shown while each table is copied, in the order of the copy.
inline constexpr std::array<std::string_view, 7> kEtapasMigracao = {
    "     Copiando Tab Internações",         "     Copiando Tab Controle Remessa",
    "      Copiando Tab Remessa X Hospital", "     Copiando Tab Descrição Procedimento",
    "     Copiando Tab CNES local",          "     Copiando Tab Gestor",
    "     Copiando Tab CNES válidos",
};

// The tables copied, in the same order.
inline constexpr std::array<std::string_view, 7> kTabelasMigracao = {
    "TB_MOVIMENTO", "TB_ESTAGIO_REMESSA", "TB_ESTAGIO_REMESSA_HOSP",
    "TB_DSCPROC",   "TB_ESTABELECIMENTO", "TB_GESTOR",
    "TB_CNES",
};

struct ResultadoMigracao {
    bool concluida = false;
    std::array<std::size_t, 7> copiadas{};  // rows copied into each table (when concluded)
    std::string tabelaFalha;                // the table whose copy failed, if any
    std::size_t linhaFalha = 0;             // 1-based row of the old table that failed; 0 none
};

// The migration from a database of the previous version (4.0.2.x): the seven tables read from
// `antigo` in SQL dialect 1 replace the same tables of `atual`, all in one transaction, so a
// failure at any table leaves the current database exactly as it was. The old database is only
// read. Status lines, progress (tables done of seven) and the closing "Fim Importação" go to the
// driver; a failure shows one error naming the table and row, or, for an old file this engine
// cannot open, how to convert it.
ResultadoMigracao MigraBanco(Database& atual, ConnectionParams antigo, Driver& driver);

// The path field after the folder button: the folder followed by "VELT.GDB", with one separator.
std::string CaminhoBancoAntigo(std::string_view pasta);

}  // namespace velt
