#pragma once
#include <QWidget>

#include "common/Validacao.h"

class QFrame;
class QLineEdit;
class QPushButton;
class QTableView;

namespace velt::ui {

class ModeloLinhas;

// "Controle de Remessas Recebidas": every batch file received (TB_ESTAGIO_REMESSA) of a
// competência, or all of them when none is typed. The grid and its legend appear with the first
// search that finds rows and stay.
// TForm26
class RemessasRecebidasScreen : public QWidget {
    Q_OBJECT
public:
    explicit RemessasRecebidasScreen(QWidget* janelaPrincipal);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void busca();
    // The import protocol of the selected batch written again from the database and shown.
    void reimprimeProtocolo();

    QLineEdit* campoCompetencia;
    QPushButton* botaoReimprimirProtocolo;
    QTableView* DBGremessa;
    QFrame* legenda;  // what the status numbers mean
    ModeloLinhas* modelo;
    DataAtual hoje_;  // noted when the screen is shown
};

}  // namespace velt::ui
