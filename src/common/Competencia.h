#pragma once
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace velt {

// A reference month. Screens type it "MM/AAAA" (the patient-day screen "AAAA/MM"), batch records
// carry it as "MMAAAA", and tables, folders, file names and every comparison hold it as "AAAAMM"
// (so the text order is the order of months). Text becomes a competência here and nowhere else:
// where it enters (a screen's field, a command-line argument, a file's field). The conversions
// take characters by position: a malformed text gives a malformed, possibly shorter competência
// rather than an error, and the checks below refuse it.
class Competencia {
public:
    Competencia() = default;
    static Competencia deAAAAMM(std::string_view aaaamm);
    static Competencia deMMBarraAAAA(std::string_view mmBarraAaaa);  // characters 4-7, then 1-2
    static Competencia deMMAAAA(std::string_view mmaaaa);            // characters 3-6, then 1-2
    // A "MM/AAAA" field as the report filters read it: the year and the month each without blanks
    // at its ends; empty when only blanks and separators were typed.
    static Competencia daMascara(std::string_view mmBarraAaaa);
    // A "MM/AAAA" field as the checked screens read it: month and year together, blanks at their
    // ends dropped, then taken by position as MMAAAA (" 5/2014" gives "01452").
    static Competencia doCampo(std::string_view mmBarraAaaa);
    // The competência of an import run (fixed by "Localizar" or at "Executar"): the field read as
    // doCampo, refused (nothing) unless complete and acceptable.
    static std::optional<Competencia> daExecucao(std::string_view mmBarraAaaa);
    // A "AAAA/MM" field: refused (nothing) unless the year has four characters and the month two,
    // blanks at the ends of each not counting.
    static std::optional<Competencia> deAAAABarraMM(std::string_view aaaaBarraMm);
    // The month of the program's clock (agora()).
    static Competencia atual();

    const std::string& aaaamm() const { return aaaamm_; }
    std::string mmaaaa() const;       // characters 5-6, then 1-4
    std::string mmBarraAaaa() const;  // characters 5-6, "/", then 1-4
    std::string aaaaBarraMm() const;  // characters 1-4, "/", then 5-6

    bool vazia() const { return aaaamm_.empty(); }
    bool completa() const { return aaaamm_.size() == 6; }
    // A month and year of digits (blanks allowed) making a possible date, month 01-12.
    bool valida() const;
    // Not later than `hoje`, the year not "0000" and the month not "00" (the checks of the search
    // and run screens; in a shorter text the month is its last two characters).
    bool aceitavel(const Competencia& hoje) const;
    bool aceitavel() const { return aceitavel(atual()); }

    // Later than the month of the program's clock.
    bool posteriorAAtual() const { return *this > atual(); }

    auto operator<=>(const Competencia&) const = default;

private:
    explicit Competencia(std::string aaaamm) : aaaamm_(std::move(aaaamm)) {}
    std::string aaaamm_;
};

}  // namespace velt
