#pragma once
#include <QDialog>

#include "import/ImportaRemessa.h"

class QTableWidget;
class QPushButton;

namespace velt::ui {

// The summary of an establishment import run: nine labels and "OK". Below them, when given, the
// files of the run with what became of each, and buttons to open a file's protocol, its error
// file and the run's folders.
class TOKBottomDlg : public QDialog {
    Q_OBJECT
public:
    TOKBottomDlg(QWidget* pai, const ContadoresImportacao& contadores,
                 const std::vector<DesfechoRemessa>& desfechos = {}, const QString& pastaProtocolos = {});

private:
    void atualizaBotoes();
    std::vector<DesfechoRemessa> desfechos_;
    QTableWidget* lista_ = nullptr;
    QPushButton* protocolo_ = nullptr;
    QPushButton* erros_ = nullptr;
};

// The outcome's words in the summary ("importada", "com erros", "recusada", ...).
QString TextoDesfecho(const DesfechoRemessa& d);

}  // namespace velt::ui
