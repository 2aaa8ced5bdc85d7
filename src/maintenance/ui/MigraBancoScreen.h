#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace velt::ui {

// The migration from a database of the previous version: seven tables of the old database copied
// over the same tables of the current one.
// Tfrm_MigraBanco
class MigraBancoScreen : public QDialog {
    Q_OBJECT
public:
    explicit MigraBancoScreen(QWidget* pai);

    QLabel* Panel1;             // the banner
    QLineEdit* Edit1;           // path of the old database
    QPushButton* SpeedButton1;  // folder button
    QLineEdit* EditUsuario;     // the old database's user (line 1 of velt.ini to start with)
    QLineEdit* EditSenha;       // its password, typed
    QLabel* Label1;             // status text
    QPushButton* BitBtn1;       // "Ok"
    QProgressBar* Animate1;     // the copy in progress (hidden while idle)
    QProgressBar* ProgressBar1;

    void SpeedButton1Click();
    void BitBtn1Click();
};

}  // namespace velt::ui
