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

    QLabel* faixaTitulo;          // the banner
    QLineEdit* campoBancoAntigo;  // path of the old database
    QPushButton* botaoPasta;      // folder button
    QLineEdit* EditUsuario;       // the old database's user (line 1 of velt.ini to start with)
    QLineEdit* EditSenha;         // its password, typed
    QLabel* rotuloSituacao;       // status text
    QPushButton* botaoOk;         // "Ok"
    QProgressBar* animacao;       // the copy in progress (hidden while idle)
    QProgressBar* progresso;

    void escolhePasta();
    void migra();
};

}  // namespace velt::ui
