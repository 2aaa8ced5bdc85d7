#pragma once
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace velt::ui {

// "Movimento por Fonte de Remuneração": quantities per establishment and source of a competência.
// TForm15
class MovimentoPorFonteScreen : public QWidget {
    Q_OBJECT
public:
    explicit MovimentoPorFonteScreen(QWidget* janelaPrincipal);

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
