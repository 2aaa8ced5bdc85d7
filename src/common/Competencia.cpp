#include "common/Competencia.h"

#include <cstdio>

#include "common/DataHora.h"
#include "common/Texto.h"

namespace velt {

namespace {
std::string junta(std::string_view a, std::string_view b) {
    std::string r(a);
    r += b;
    return r;
}
}  // namespace

Competencia Competencia::deAAAAMM(std::string_view aaaamm) {
    return Competencia(std::string(aaaamm));
}

Competencia Competencia::deMMBarraAAAA(std::string_view t) {
    return Competencia(junta(corta(t, 4, 4), corta(t, 1, 2)));
}

Competencia Competencia::deMMAAAA(std::string_view t) {
    return Competencia(junta(corta(t, 3, 4), corta(t, 1, 2)));
}

Competencia Competencia::atual() {
    const DataHora hoje = agora();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d", hoje.ano, hoje.mes);
    return Competencia(buf);
}

std::string Competencia::mmaaaa() const {
    return junta(corta(aaaamm_, 5, 2), corta(aaaamm_, 1, 4));
}

}  // namespace velt
