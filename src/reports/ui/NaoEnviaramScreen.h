#pragma once
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace velt::ui {

// "Estabelecimentos que não enviaram a VELT": the establishments without a batch of a
// competência, in a grid shown only when the search finds some.
// TForm22
class NaoEnviaramScreen : public QWidget {
    Q_OBJECT
public:
    explicit NaoEnviaramScreen(QWidget* janelaPrincipal);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void pesquisa();

    QLineEdit* campoCompetencia;
    QPushButton* botaoExecutar;
    QPushButton* botaoSair;
    QTableWidget* DBNEnv;
};

}  // namespace velt::ui
