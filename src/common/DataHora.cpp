/*
 * Supplies the program's "now", day numbers for dates, parsing and formatting of dates and times,
 * and file modification times. agora() reads a clock function installed by defineRelogio when one
 * is set, and the system clock otherwise. Times from the system clock and from stat pass through
 * deTempo, which converts them to local time.
 */
#include "common/DataHora.h"

#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <stdexcept>

namespace velt {
namespace {

// Guards the installed clock function; agora() calls that function while holding this lock, so the
// function must not call defineRelogio itself.
std::mutex relogioMutex;
std::function<DataHora()>& relogioAtual() {
    static std::function<DataHora()> relogio;
    return relogio;
}

// Nanoseconds become 1/10000 s by dividing by 100000: 123456789 ns gives 1234.
DataHora deTempo(std::time_t t, long nanos) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return DataHora{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,         tm.tm_hour,
                    tm.tm_min,         tm.tm_sec,     int(nanos / 100000)};
}

}  // namespace

// Counts days in years that start on 1 March, so a leap day falls at the end of a year. Day 0 is 1
// March of year 0, and 400-year cycles of 146097 days handle the century rules.
long NumeroDoDia(long y, long m, long d) {
    y -= m <= 2;
    const long era = y / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

std::optional<long> DiaDeDDMMAAAA(std::string_view t) {
    if (t.size() != 8) return std::nullopt;
    for (char c : t)
        if (c < '0' || c > '9') return std::nullopt;
    auto n = [&](std::size_t pos, std::size_t len) {
        long v = 0;
        for (std::size_t i = pos; i < pos + len; ++i) v = v * 10 + (t[i] - '0');
        return v;
    };
    const long dia = n(0, 2), mes = n(2, 2), ano = n(4, 4);
    // February allows 29 here; the leap-year check below then refuses "29022023" but accepts
    // "29022024".
    static constexpr int kDias[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (ano < 1 || mes < 1 || mes > 12 || dia < 1 || dia > kDias[mes - 1]) return std::nullopt;
    const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
    if (mes == 2 && dia == 29 && !bissexto) return std::nullopt;
    return NumeroDoDia(ano, mes, dia);
}

std::optional<DataHora> LeDataHora(std::string_view t) {
    static constexpr std::string_view forma = "99/99/9999 99:99:99";
    if (t.size() != forma.size()) return std::nullopt;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (forma[i] == '9' ? !std::isdigit(static_cast<unsigned char>(t[i])) : t[i] != forma[i])
            return std::nullopt;
    auto n = [&](std::size_t pos, std::size_t len) {
        int v = 0;
        for (std::size_t i = pos; i < pos + len; ++i) v = v * 10 + (t[i] - '0');
        return v;
    };
    DataHora d{n(6, 4), n(3, 2), n(0, 2), n(11, 2), n(14, 2), n(17, 2), 0};
    if (d.mes < 1 || d.mes > 12 || d.dia < 1 || d.dia > 31 || d.hora > 23 || d.minuto > 59 || d.segundo > 59)
        return std::nullopt;
    return d;
}

std::string DataHora::ddmmyyyy() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", dia, mes, ano);
    return buf;
}

std::string DataHora::hhnnss() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hora, minuto, segundo);
    return buf;
}

// When no clock function is installed, the system clock's seconds are read as local time and the
// remainder is kept as the fraction.
DataHora agora() {
    {
        std::lock_guard lock(relogioMutex);
        if (relogioAtual()) return relogioAtual()();
    }
    auto now = std::chrono::system_clock::now();
    auto secs = std::chrono::time_point_cast<std::chrono::seconds>(now);
    auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(now - secs).count();
    return deTempo(std::chrono::system_clock::to_time_t(secs), static_cast<long>(nanos));
}

void defineRelogio(std::function<DataHora()> relogio) {
    std::lock_guard lock(relogioMutex);
    relogioAtual() = std::move(relogio);
}

// Throws runtime_error when stat fails, for example when the file is missing; the fraction comes
// from the nanoseconds of the modification time.
DataHora dataModificacao(const std::string& caminho) {
    struct stat st {};
    if (::stat(caminho.c_str(), &st) != 0) throw std::runtime_error("Arquivo não encontrado: " + caminho);
    return deTempo(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

}  // namespace velt
