#pragma once
#include <optional>
#include <string>

#include "common/Competencia.h"

namespace velt {

// Which search a report of totals asks for, from what its filter holds.
enum class TipoPesquisaCnes { Cnes, Competencia, CnesCompetencia, Nenhuma };

// What a report of totals restricts its rows by: an establishment, a competência, both or neither.
struct FiltroCnes {
    std::string cnes;                              // without blanks at its ends; empty: every one
    std::optional<velt::Competencia> competencia;  // none: every one

    TipoPesquisaCnes tipo() const {
        if (!cnes.empty()) return competencia ? TipoPesquisaCnes::CnesCompetencia : TipoPesquisaCnes::Cnes;
        return competencia ? TipoPesquisaCnes::Competencia : TipoPesquisaCnes::Nenhuma;
    }
};

}  // namespace velt
