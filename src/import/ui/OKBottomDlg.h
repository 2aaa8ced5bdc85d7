#pragma once
#include <QDialog>
#include <QWidget>

#include "import/ImportaRemessa.h"

class QTableWidget;
class QPushButton;

namespace velt::ui {

// The files of an import run with what became of each, and buttons to open a file's protocol,
// its error file and the run's folders. Shared by both import summaries.
class ListaDesfechos : public QWidget {
    Q_OBJECT
public:
    ListaDesfechos(QWidget* pai, const std::vector<DesfechoRemessa>& desfechos,
                   const QString& pastaProtocolos);

private:
    const DesfechoRemessa* atual() const;
    void atualizaBotoes();
    std::vector<DesfechoRemessa> desfechos_;
    QTableWidget* lista_ = nullptr;
    QPushButton* protocolo_ = nullptr;
    QPushButton* erros_ = nullptr;
};

// What a run's summary lists: every file when the protocols were not shown one by one; else those
// not wholly imported, so a refused batch is named either way.
std::vector<DesfechoRemessa> DesfechosDoResumo(const std::vector<DesfechoRemessa>& desfechos,
                                               bool abriuCadaProtocolo);

// The summary of an establishment import run: nine labels and "OK". Below them, when given, the
// files of the run (ListaDesfechos).
class TOKBottomDlg : public QDialog {
    Q_OBJECT
public:
    TOKBottomDlg(QWidget* pai, const ContadoresImportacao& contadores,
                 const std::vector<DesfechoRemessa>& desfechos = {}, const QString& pastaProtocolos = {});
};

// The outcome's words in the summary ("importada", "com erros", "recusada", ...).
QString TextoDesfecho(const DesfechoRemessa& d);

}  // namespace velt::ui
