#pragma once
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velt::ui {

// "Restauração do Banco": a database file created or replaced from a backup file.
// TFrm_Restore
class RestauraBancoScreen : public QWidget {
    Q_OBJECT
public:
    explicit RestauraBancoScreen(QWidget* pai);

    QLineEdit* FeBackup;
    QLineEdit* FeBanco;
    QPlainTextEdit* quadroLog;
    QPushButton* botaoExecutar;
    QPushButton* botaoSair;

    void botaoExecutarClick();
};

}  // namespace velt::ui
