/*
 * Converts between Windows-1252 bytes and QString, passing through UTF-8 with the cp1252 helpers.
 */
#include "ui/Texto.h"

#include "common/Cp1252.h"

namespace velt::ui {

QString deCp1252(std::string_view bytes) {
    return deUtf8(cp1252::toUtf8(bytes));
}
std::string paraCp1252(const QString& s) {
    return cp1252::fromUtf8(s.toStdString());
}

}  // namespace velt::ui
