#pragma once
#include <QWidget>

#include "common/Validacao.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace velt::ui {

class ModeloLinhas;

// "Controle de Remessas Importadas": the establishment rows (TB_ESTAGIO_REMESSA_HOSP) of a
// competência, or all of them when none is typed.
// TForm13
class RemessasImportadasScreen : public QWidget {
    Q_OBJECT
public:
    explicit RemessasImportadasScreen(QWidget* janelaPrincipal);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void busca();

    QLineEdit* campoCompetencia;
    QTableView* DBGremessa;
    ModeloLinhas* modelo;
    DataAtual hoje_;  // noted when the screen is shown
};

}  // namespace velt::ui
