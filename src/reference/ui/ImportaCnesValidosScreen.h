#pragma once
#include <QWidget>

class QLineEdit;
class QProgressBar;
class QPushButton;

namespace velt::ui {

// "Importação dos CNES Válidos": reloads TB_CNES for the typed
// competência from CNESVAL.txt of the chosen folder.
// TFrmImportacaoCNESValidos
class ImportaCnesValidosScreen : public QWidget {
    Q_OBJECT
public:
    explicit ImportaCnesValidosScreen(QWidget* dono);
    static QString& pastaLembrada();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void SpeedButton3Click();
    void BitBtn5Click();

    QLineEdit* campoCompetencia;
    QLineEdit* ed_Arquivo;
    QProgressBar* Progresso;
    QPushButton* botaoImportar;
    QPushButton* botaoSair;
};

}  // namespace velt::ui
