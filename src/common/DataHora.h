#pragma once
#include <compare>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velt {

// A date and time of day as the database's timestamps and the screens' clock hold them.
struct DataHora {
    int ano = 0, mes = 0, dia = 0;
    int hora = 0, minuto = 0, segundo = 0;
    int decimilesimos = 0;  // fraction of a second in 1/10000 s, as the server keeps it
    auto operator<=>(const DataHora&) const = default;

    std::string ddmmyyyy() const;  // "dd/mm/yyyy"
    std::string hhnnss() const;    // "hh:nn:ss"
};

// "Now" for the whole program. Tests set a fixed moment; nothing else reads the system clock.
DataHora agora();
void defineRelogio(std::function<DataHora()> relogio);  // an empty function restores the system clock

// "DD/MM/AAAA HH:MM:SS" as listings print a moment; empty when the text is not one.
std::optional<DataHora> LeDataHora(std::string_view texto);

// Day number of a date of the proleptic Gregorian calendar; days beyond a month's end run into the
// next month. Differences of two numbers are days between the dates.
long NumeroDoDia(long ano, long mes, long dia);

// Day number of a DDMMYYYY text that is a real calendar date (eight digits, year 1 to 9999), as
// the database reads it when the text becomes a timestamp; empty when it is not one.
std::optional<long> DiaDeDDMMAAAA(std::string_view ddmmaaaa);

// Last-modification time of a file, in local time (the batch generation date).
DataHora dataModificacao(const std::string& caminho);

}  // namespace velt
