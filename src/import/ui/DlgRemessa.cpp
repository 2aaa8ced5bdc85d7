/*
 * A modal question asking whether a batch already in the database should be replaced, shared by
 * the establishment and regional imports. The constructor takes the two button captions and a
 * reference to the bool that receives the answer. Each button writes that bool and then closes the
 * dialog. Escape acts as the negative button, while other ways of closing leave the bool
 * untouched. TDlgRemessa binds the dialog to its own file-scope answer with SIM/NÃO captions and
 * exposes it through static members.
 */
#include "import/ui/DlgRemessa.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velt::ui {

namespace {

// The dialog's button handlers hold a reference to this variable; at namespace scope it outlives
// every dialog.
bool respostaSubstituicao = false;

}  // namespace

PerguntaSubstituicao::PerguntaSubstituicao(QWidget* pai, const QString& arquivoVlt, const QString& nome,
                                           const QString& sim, const QString& nao, bool& resposta)
    : QDialog(pai) {
    setObjectName(nome);
    setWindowTitle("VELT02");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* quadro = new QFrame(this);
    quadro->setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto* q = new QVBoxLayout(quadro);
    for (const char* t :
         {"Esta remessa já se encontra carregada", "na base de dados", "Deseja substituí-la ?"}) {
        auto* l = new QLabel(QString::fromUtf8(t), quadro);
        l->setAlignment(Qt::AlignCenter);
        q->addWidget(l);
    }
    auto* campoArquivo = new QLineEdit(quadro);
    campoArquivo->setObjectName("campoArquivo");
    // The file name is padded with seven spaces before it and four after.
    campoArquivo->setText(QString(7, ' ') + arquivoVlt + QString(4, ' '));
    q->addWidget(campoArquivo);

    auto* nota = new QLabel(QString::fromUtf8("A Substituição só será efetuada se não houverem erros"), this);
    sim_ = new QPushButton(sim, this);
    sim_->setObjectName("OKBtn");
    sim_->setDefault(true);
    sim_->setAutoDefault(true);
    nao_ = new QPushButton(nao, this);
    nao_->setObjectName("CancelBtn");
    // With auto-default off, Enter still presses the positive button even while this one has
    // focus.
    nao_->setAutoDefault(false);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(sim_);
    botoes->addWidget(nao_);
    auto* v = new QVBoxLayout(this);
    v->addWidget(quadro);
    v->addWidget(nota);
    v->addLayout(botoes);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The answer is written before done(), so pergunta reads it as soon as exec returns.
    connect(sim_, &QPushButton::clicked, this, [this, &resposta] {
        resposta = true;
        done(QDialog::Accepted);
    });
    connect(nao_, &QPushButton::clicked, this, [this, &resposta] {
        resposta = false;
        done(QDialog::Rejected);
    });
    sim_->setFocus();
}

// The title-bar close routes here: the dialog closes as rejected without writing the answer.
void PerguntaSubstituicao::reject() {
    done(QDialog::Rejected);
}

// Escape becomes a click on the negative button, so unlike a title-bar close it sets the answer to
// false.
void PerguntaSubstituicao::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        nao_->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

TDlgRemessa::TDlgRemessa(QWidget* pai, const QString& arquivoVlt)
    : PerguntaSubstituicao(pai, arquivoVlt, "DlgRemessa", "SIM", QString::fromUtf8("NÃO"),
                           respostaSubstituicao) {}

bool TDlgRemessa::resposta() {
    return respostaSubstituicao;
}

void TDlgRemessa::defineResposta(bool sim) {
    respostaSubstituicao = sim;
}

// Returns the shared answer as it stands after exec, not the dialog's result code.
bool TDlgRemessa::pergunta(QWidget* pai, const QString& arquivoVlt) {
    TDlgRemessa dlg(pai, arquivoVlt);
    dlg.exec();
    return respostaSubstituicao;
}

}  // namespace velt::ui
