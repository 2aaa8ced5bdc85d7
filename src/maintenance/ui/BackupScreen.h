#pragma once
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velt::ui {

// "Backup do Banco": the database file copied into the chosen folder as "Backup.gbk" by the
// server's backup service, its progress lines in the log.
// TForm18
class BackupScreen : public QWidget {
    Q_OBJECT
public:
    explicit BackupScreen(QWidget* pai);

    QLineEdit* FeBanco;
    QLineEdit* DeCaminho;
    QPlainTextEdit* quadroLog;
    QPushButton* botaoExecutar;
    QPushButton* botaoSair;

    void botaoExecutarClick();
};

}  // namespace velt::ui
