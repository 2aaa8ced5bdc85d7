#pragma once
#include <QWidget>

#include "import/ConsultaRemessas.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableView;

namespace velt::ui {

class ModeloLinhas;

// "Remove Remessa ": finds batch rows (TB_ESTAGIO_REMESSA) by batch number or by competência and
// takes the selected one out of the database with everything stored from it.
// TFrm_RemoveRemessaErro
class RemoveRemessaScreen : public QWidget {
    Q_OBJECT
public:
    explicit RemoveRemessaScreen(QWidget* janelaPrincipal);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void RbRemessaClick();
    void RbCmptClick();
    void ConsultarClick();
    void ExcluirClick();
    void LimparClick();
    bool porRemessa() const;

    QRadioButton* RbRemessa;
    QRadioButton* RbCmpt;
    QStackedWidget* Notebook1;
    QLineEdit* EdtRemessa;
    QLineEdit* MskCmpt;
    QPushButton* Consultar;
    QPushButton* Excluir;
    QPushButton* Limpar;
    QPushButton* Sair;
    QTableView* DBNCErro;
    ModeloLinhas* QrycErro;
    LinhasEmBlocos<LinhaRemessa>* linhas_ = nullptr;  // the rows QrycErro shows
    bool ativada_ = false;
};

}  // namespace velt::ui
