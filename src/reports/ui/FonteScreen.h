#pragma once
#include <QDialog>
#include <QWidget>

#include "reports/FonteRemuneracao.h"
#include "reports/ui/TotaisScreen.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace velt::ui {

// Attendances per source of payment and kind of discharge, printed; the manager check runs when
// the report is asked for.
class TFrmFonteRemuAlta : public QDialog {
    Q_OBJECT
public:
    explicit TFrmFonteRemuAlta(QWidget* pai);

private:
    void SpeedButton4Click();

    SeletorPesquisa seletor_;
    QPushButton *SpeedButton4, *BitBtn2;
};

// "Quantidade de Atendimentos por Fonte de Remuneração": one establishment's quantities per
// competência and source, and their PDF in the protocol folder.
class TFrmConsultaQuantFonteRemuneracao : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConsultaQuantFonteRemuneracao(QWidget* pai);

private:
    void btnExecutarClick();
    void BtnImprimirClick();

    QLineEdit* MkEdtCnes;
    QComboBox *cbMes, *CbAno;
    QPushButton *btnExecutar, *BtnImprimir, *BitBtn2;
    QTableWidget* DBGRemessa;
    QLabel* lblTotal;
    ResultadoFonteQuantidade resultado_;
};

// "Movimento por Fonte de Remuneração": quantities per establishment and source of a competência.
class TForm15 : public QWidget {
    Q_OBJECT
public:
    explicit TForm15(QWidget* janelaPrincipal);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void SpeedButton1Click();
    void BitBtn2Click();

    QLineEdit* MaskEdit1;
    QPushButton *SpeedButton1, *BitBtn2;
    QTableWidget* DBGMovimento;
};

}  // namespace velt::ui
