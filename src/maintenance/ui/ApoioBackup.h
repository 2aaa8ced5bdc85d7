#pragma once
#include <QString>

#include "maintenance/BackupRestore.h"
#include "ui/DialogoArquivo.h"

class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// What the backup and restore screens build alike: their fields, their log and their layout.
namespace velt::ui::apoio_backup {

// A file-name or folder field with its browse button, whose dialog opens where the field points.
QWidget* campoComBotao(QWidget* pai, QLineEdit*& edit, const QString& nome, PedidoArquivo::Modo modo);
// The read-only log of the service's lines.
QPlainTextEdit* log(QWidget* pai);
void monta(QWidget* tela, QFormLayout* campos, QPlainTextEdit* memo, QPushButton* b1, QPushButton* b2);
// The service's lines reach the log as they come; the service runs beside the screen, which
// keeps answering until the service has wound down.
LinhaServico linhasNo(QPlainTextEdit* memo);
// The credentials of velt.ini, without attaching to a database that may be the one restored.
ConnectionParams credenciais();

}  // namespace velt::ui::apoio_backup
