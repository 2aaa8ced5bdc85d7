#pragma once
#include <QString>

#include "reports/TotaisCnes.h"

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QWidget;

namespace velt::ui {

// The search selector shared by the totals, attendance and source-and-discharge screens: "Cnes"
// enables edtCnes, "Competência" MkeCmpt, "Cnes/Competência" MkeCmpt1 with edtCnes1; the others
// are cleared and disabled.
struct SeletorPesquisa {
    QGroupBox* grupo = nullptr;
    QButtonGroup* botoes = nullptr;
    QLineEdit* edtCnes = nullptr;
    QLineEdit* MkeCmpt = nullptr;
    QLineEdit* MkeCmpt1 = nullptr;
    QLineEdit* edtCnes1 = nullptr;

    // `foco`: the chosen CNES edit gets the focus when "Cnes" is chosen.
    void cria(QWidget* tela, const QString& titulo, bool foco);
    void escolhe(int item, bool foco);
    // The first that applies: the CNES edit; the competência edit; the second competência with
    // the second CNES; otherwise none. A competência edit read as Competencia::daMascara.
    FiltroCnes filtro() const;
    void limpa();
};

}  // namespace velt::ui
