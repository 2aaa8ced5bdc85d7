#pragma once
#include <QDialog>

#include "import/ImportaRegional.h"
#include "import/ui/DlgRemessa.h"

namespace velt::ui {

// The regional import's question: "OK" / "Cancel". Its answer is program-wide and apart from the
// establishment import's; NÃO when the program starts.
class TDlgRegional : public PerguntaSubstituicao {
    Q_OBJECT
public:
    TDlgRegional(QWidget* pai, const QString& arquivoVlt);

    // Asks about the regional file named and returns the program-wide answer as it then stands.
    static bool pergunta(QWidget* pai, const QString& arquivoVlt);
    static bool resposta();
    static void defineResposta(bool sim);
};

// The summary of a regional import run: six labels and "OK". Below them, when given, the files of
// the run (ListaDesfechos).
class TOKBottomDlg1 : public QDialog {
    Q_OBJECT
public:
    TOKBottomDlg1(QWidget* pai, const ContadoresRegional& contadores,
                  const std::vector<DesfechoRemessa>& desfechos = {}, const QString& pastaProtocolos = {});
};

}  // namespace velt::ui
