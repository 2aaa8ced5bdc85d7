#pragma once
#include <QDialog>

#include "import/ImportaRegional.h"

class QLineEdit;
class QPushButton;

namespace velt::ui {

// The replacement question of the regional import. Its answer is program-wide and apart from the
// establishment import's: NÃO when the program starts, "OK" makes it SIM, "Cancel" (or Esc) NÃO;
// closing the question through its frame leaves it as it was.
class TDlgRegional : public QDialog {
    Q_OBJECT
public:
    TDlgRegional(QWidget* pai, const QString& arquivoVlt);
    void reject() override;  // the frame's close: no answer

    // Asks about the regional file named and returns the program-wide answer as it then stands.
    static bool pergunta(QWidget* pai, const QString& arquivoVlt);
    static bool resposta();
    static void defineResposta(bool sim);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QPushButton* ok_;
    QPushButton* cancel_;
};

// The summary of a regional import run: six labels and "OK".
class TOKBottomDlg1 : public QDialog {
    Q_OBJECT
public:
    TOKBottomDlg1(QWidget* pai, const ContadoresRegional& contadores);
};

}  // namespace velt::ui
