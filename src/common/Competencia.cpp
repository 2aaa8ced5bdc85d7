#include "common/Competencia.h"

#include <algorithm>
#include <cstdio>

#include "common/DataHora.h"
#include "common/Texto.h"
#include "common/Validacao.h"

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

Competencia Competencia::daMascara(std::string_view t) {
    // A masked edit shows its blanks as spaces; only what else was typed counts.
    if (t.find_first_not_of(" _/") == std::string_view::npos) return {};
    return Competencia(junta(apara(corta(t, 4, 4)), apara(corta(t, 1, 2))));
}

Competencia Competencia::doCampo(std::string_view t) {
    return deMMAAAA(apara(junta(corta(t, 1, 2), corta(t, 4, 4))));
}

std::optional<Competencia> Competencia::daExecucao(std::string_view t) {
    const Competencia c = doCampo(t);
    if (!c.completa() || !c.aceitavel()) return std::nullopt;
    return c;
}

std::optional<Competencia> Competencia::deAAAABarraMM(std::string_view t) {
    const std::string_view ano = apara(corta(t, 1, 4)), mes = apara(corta(t, 6, 2));
    if (ano.size() != 4 || mes.size() != 2) return std::nullopt;
    return Competencia(junta(ano, mes));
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

std::string Competencia::mmBarraAaaa() const {
    return junta(corta(aaaamm_, 5, 2), "/") + std::string(corta(aaaamm_, 1, 4));
}

std::string Competencia::aaaaBarraMm() const {
    return junta(corta(aaaamm_, 1, 4), "/") + std::string(corta(aaaamm_, 5, 2));
}

bool Competencia::valida() const {
    // A shorter text never makes a possible date, whatever it holds.
    return completa() && ValidaCompetencia(mmBarraAaaa());
}

bool Competencia::aceitavel(const Competencia& hoje) const {
    // The month is the last two characters and the year what comes before, also in a shorter
    // text (how doCampo lays out a short field).
    const std::size_t n = aaaamm_.size(), m = std::min<std::size_t>(n, 2);
    const std::string_view t(aaaamm_);
    return !(*this > hoje) && t.substr(0, n - m) != "0000" && t.substr(n - m) != "00";
}

}  // namespace velt
