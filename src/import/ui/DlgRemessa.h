#pragma once
#include <QDialog>

class QPushButton;

namespace velt::ui {

// The replacement question of an import run: the batch file's name in a box, a note, a yes and a
// no button. Its answer is program-wide and kept in `resposta`: yes makes it SIM, no (or Esc)
// NÃO; closing the question through its frame leaves it as it was.
class PerguntaSubstituicao : public QDialog {
    Q_OBJECT
public:
    PerguntaSubstituicao(QWidget* pai, const QString& arquivoVlt, const QString& nome, const QString& sim,
                         const QString& nao, bool& resposta);
    void reject() override;  // the frame's close: no answer

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QPushButton* sim_;
    QPushButton* nao_;
};

// The establishment import's question: "SIM" / "NÃO"; NÃO when the program starts.
class TDlgRemessa : public PerguntaSubstituicao {
    Q_OBJECT
public:
    TDlgRemessa(QWidget* pai, const QString& arquivoVlt);

    // Asks about the batch file named and returns the program-wide answer as it then stands.
    static bool pergunta(QWidget* pai, const QString& arquivoVlt);
    static bool resposta();
    static void defineResposta(bool sim);
};

}  // namespace velt::ui
