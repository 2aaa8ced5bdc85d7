/*
 * Opens the CID lookup as a TelaConsulta given its whole definition here: lookup type, object
 * name, title, heading, search prompt, three flags and six grid columns, each a header paired with
 * its table field.
 */
#include "reference/ui/ConsultaCidScreen.h"

namespace velt::ui {

namespace {

DefinicaoTela defCid() {
    return {TipoConsulta::Cid,
            "frm_Cons_CID",
            "Consulta CID",
            "          CADASTRO DE CID",
            "Digite a Descrição",
            false,
            true,
            false,
            {{QString::fromUtf8("Cód.CID"), "CO_CID10"},
             {QString::fromUtf8("Descrição"), "DS_CID"},
             {"Agravo", "ST_AGRAVO"},
             {"Categoria", "CO_CATEGORIA"},
             {"Opc", "CO_OPC"},
             {"Sub.Categoria", "CO_SUB_CATEGORIA"}}};
}

}  // namespace

ConsultaCidScreen::ConsultaCidScreen(QWidget* dono) : TelaConsulta(dono, defCid()) {}

}  // namespace velt::ui
