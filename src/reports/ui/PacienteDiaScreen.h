#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace velt::ui {

// "Gerar Relatório de Paciente-Dia": the competência (YYYY/MM) and optionally one CNES, then the
// report in a maximised preview window.
// TFrm_Rel_PacienteDia
class PacienteDiaScreen : public QDialog {
    Q_OBJECT
public:
    explicit PacienteDiaScreen(QWidget* pai);

private:
    void BtnImprimirClick();

    QLineEdit* MkeCmpt;
    QLineEdit* MkeCnes;
    QPushButton* BtnImprimir;
};

}  // namespace velt::ui
