#pragma once
#include <QDialog>

#include "reports/FonteRemuneracao.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace velt::ui {

// "Quantidade de Atendimentos por Fonte de Remuneração": one establishment's quantities per
// competência and source, and their PDF in the protocol folder.
// TFrmConsultaQuantFonteRemuneracao
class QuantidadePorFonteScreen : public QDialog {
    Q_OBJECT
public:
    explicit QuantidadePorFonteScreen(QWidget* pai);

private:
    void btnExecutarClick();
    void BtnImprimirClick();

    QLineEdit* MkEdtCnes;
    QComboBox *cbMes, *CbAno;
    QPushButton *btnExecutar, *BtnImprimir, *botaoSair;
    QTableWidget* DBGRemessa;
    QLabel* lblTotal;
    ResultadoFonteQuantidade resultado_;
};

}  // namespace velt::ui
