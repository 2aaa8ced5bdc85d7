#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace velt::ui {

// "Gerar Excel a partir do Arquivo .VLT": the workbook of an existing transmission file, saved
// beside it.
// TFrmGerarExcel
class GerarExcelScreen : public QDialog {
    Q_OBJECT
public:
    explicit GerarExcelScreen(QWidget* pai);

    QLineEdit* FeRestaurar;
    QPushButton* BtnProcura;
    QPushButton* botaoGerarExcel;
    QPushButton* botaoSair;

    void botaoGerarExcelClick();
};

}  // namespace velt::ui
