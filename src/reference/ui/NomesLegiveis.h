#pragma once
#include <QString>
#include <string_view>

namespace velt::ui {

// The title a clerk reads for a column of a reference table ("CO_CNES" reads "CNES",
// "DS_PROCEDIMENTO" "Descrição"), matched without regard to case; a name not in the table reads
// with its underscores as blanks.
QString tituloLegivel(std::string_view coluna);

}  // namespace velt::ui
