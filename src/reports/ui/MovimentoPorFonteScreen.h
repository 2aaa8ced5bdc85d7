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
    void pesquisa();
    void sai();

    QLineEdit* campoCompetencia;
    QPushButton *botaoExecutar, *botaoSair;
    QTableWidget* DBGMovimento;
};

}  // namespace velt::ui
