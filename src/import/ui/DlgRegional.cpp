/*
 * Provides the regional import's replacement question and the summary of a regional run.
 * TDlgRegional reuses the shared replacement dialog with OK/Cancel captions and binds it to a
 * file-scope answer kept apart from the establishment import's. The last answer therefore persists
 * between calls and can be read or preset through the static members. TOKBottomDlg1 lays out the
 * lines of LinhasResumoRegional in a set order, then any extra lines, the optional per-file list
 * and an OK button.
 */
#include "import/ui/DlgRegional.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

#include "import/ui/OKBottomDlg.h"
#include "ui/Texto.h"

namespace velt::ui {

namespace {

// Starts false. It changes only through defineResposta or a dialog button; closing from the title
// bar leaves it as it was.
bool respostaRegional = false;

}  // namespace

bool TDlgRegional::resposta() {
    return respostaRegional;
}

void TDlgRegional::defineResposta(bool sim) {
    respostaRegional = sim;
}

// exec's result is ignored. The value returned is whatever the answer holds after the dialog
// closes, so a title-bar close returns the previous answer.
bool TDlgRegional::pergunta(QWidget* pai, const QString& arquivoVlt) {
    TDlgRegional dlg(pai, arquivoVlt);
    dlg.exec();
    return respostaRegional;
}

TDlgRegional::TDlgRegional(QWidget* pai, const QString& arquivoVlt)
    : PerguntaSubstituicao(pai, arquivoVlt, "DlgRegional", "OK", "Cancel", respostaRegional) {}

TOKBottomDlg1::TOKBottomDlg1(QWidget* pai, const ContadoresRegional& contadores,
                             const std::vector<DesfechoRemessa>& desfechos, const QString& pastaProtocolos)
    : QDialog(pai) {
    setObjectName("OKBottomDlg1");
    setWindowTitle("VELT02");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    const auto linhas = LinhasResumoRegional(contadores);
    // Fixed-pitch so the right-aligned counts stand in one column.
    const QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto* v = new QVBoxLayout(this);
    // Shown in the order of the labels' places: the partial imports (Label6) under the total ones.
    static const int kOrdem[] = {1, 2, 3, 6, 4, 5};
    for (int n : kOrdem) {
        auto* l = new QLabel(deUtf8(linhas[std::size_t(n - 1)]), this);
        l->setObjectName(QString("Label%1").arg(n));
        // Only the first line keeps the default font; the count lines use fixed pitch.
        if (n > 1) l->setFont(fixa);
        v->addWidget(l);
    }
    // The archives not read, when any, under the six.
    for (std::size_t i = std::size(kOrdem); i < linhas.size(); ++i) {
        auto* l = new QLabel(deUtf8(linhas[i]), this);
        l->setObjectName("LabelNaoDescompactados");
        l->setFont(fixa);
        v->addWidget(l);
    }
    if (!desfechos.empty()) v->addWidget(new ListaDesfechos(this, desfechos, pastaProtocolos));
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OKBtn");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(ok);
    h->addStretch();
    v->addLayout(h);
    // The dialog takes exactly the size of its contents and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace velt::ui
