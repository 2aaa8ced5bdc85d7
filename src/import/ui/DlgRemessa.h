#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace velt::ui {

// The replacement question of the establishment import. Its answer is program-wide: NÃO when
// the program starts, "SIM" makes it SIM, "NÃO" (or Esc) NÃO; closing the question through its
// frame leaves it as it was.
class TDlgRemessa : public QDialog {
    Q_OBJECT
public:
    TDlgRemessa(QWidget* pai, const QString& arquivoVlt);
    void reject() override;  // the frame's close: no answer

    // Asks about the batch file named and returns the program-wide answer as it then stands.
    static bool pergunta(QWidget* pai, const QString& arquivoVlt);
    static bool resposta();
    static void defineResposta(bool sim);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QLineEdit* edit1_;
    QPushButton* sim_;
    QPushButton* nao_;
};

}  // namespace velt::ui
