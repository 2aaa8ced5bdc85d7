#pragma once
#include <compare>
#include <string>
#include <string_view>

namespace velt {

// A reference month. Screens type it "MM/AAAA", batch records carry it as "MMAAAA", and tables,
// folders, file names and every comparison hold it as "AAAAMM" (so the text order is the order
// of months). The conversions take characters by position: a malformed text gives a malformed,
// possibly shorter competência rather than an error, and the checks that follow refuse it.
class Competencia {
public:
    Competencia() = default;
    static Competencia deAAAAMM(std::string_view aaaamm);
    static Competencia deMMBarraAAAA(std::string_view mmBarraAaaa);  // characters 4-7, then 1-2
    static Competencia deMMAAAA(std::string_view mmaaaa);            // characters 3-6, then 1-2
    // The month of the program's clock (agora()).
    static Competencia atual();

    const std::string& aaaamm() const { return aaaamm_; }
    std::string mmaaaa() const;  // characters 5-6, then 1-4

    // Later than the month of the program's clock.
    bool posteriorAAtual() const { return *this > atual(); }

    auto operator<=>(const Competencia&) const = default;

private:
    explicit Competencia(std::string aaaamm) : aaaamm_(std::move(aaaamm)) {}
    std::string aaaamm_;
};

}  // namespace velt
