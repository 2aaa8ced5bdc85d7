#pragma once
#include <QDialog>

class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace velt::ui {

class ModeloLinhas;

// "Consultar Remessas Recebidas": the import figures of a batch number or of a competência
// (TB_REMESSA_ESTATISTICA), through the data module's index search.
// TFrmConsultarRemessas
class ConsultarRemessasScreen : public QDialog {
    Q_OBJECT
public:
    explicit ConsultarRemessasScreen(QWidget* dono);
    // Colours of the main window (0x00BBGGRR): background, header panel and grid.
    void aplicaCores(unsigned formulario, unsigned painel, unsigned grade);

private:
    void rgbTpConsultaClick();
    void btnExecutarClick();
    bool porRemessa() const;

    QFrame* cabecalho;
    QGroupBox* rgbTpConsulta;
    QRadioButton* itemCompetencia_;
    QRadioButton* itemRemessa_;
    QLineEdit* mkedtDt_Competencia;
    QLineEdit* mkedtNu_Remessa;
    QPushButton* btnExecutar;
    QPushButton* botaoSair;
    QTableView* DBGRemessa;
    ModeloLinhas* CDS_REMESSA_ESTAT;
};

}  // namespace velt::ui
