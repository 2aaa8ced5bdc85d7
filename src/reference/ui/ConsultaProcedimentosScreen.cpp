/*
 * Builds the "Consulta Procedimentos" lookup window by giving TelaConsulta a fixed definition with
 * four grid columns.
 */
#include "reference/ui/ConsultaProcedimentosScreen.h"

namespace velt::ui {

namespace {

DefinicaoTela defProcedimentos() {
    // Columns appear in list order: code, description, sex and record type, each caption paired
    // with the field that fills it.
    return {TipoConsulta::Procedimentos,
            "frm_Cons_Procedimentos",
            "Consulta Procedimentos",
            "          CADASTRO DE PROCEDIMENTOS",
            "Digite a Descrição",
            false,
            true,
            false,
            {{QString::fromUtf8("Cód.Procedimento"), "CO_PROCEDIMENTO"},
             {QString::fromUtf8("Descrição"), "DS_PROCEDIMENTO"},
             {"Sexo", "CO_SEXO"},
             {"Tipo Registro", "CO_REGISTRO"}}};
}

}  // namespace

ConsultaProcedimentosScreen::ConsultaProcedimentosScreen(QWidget* dono)
    : TelaConsulta(dono, defProcedimentos()) {}

}  // namespace velt::ui
