#include "import/ui/DlgRegional.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Texto.h"

namespace velt::ui {

namespace {

bool respostaRegional = false;

}  // namespace

bool TDlgRegional::resposta() {
    return respostaRegional;
}

void TDlgRegional::defineResposta(bool sim) {
    respostaRegional = sim;
}

bool TDlgRegional::pergunta(QWidget* pai, const QString& arquivoVlt) {
    TDlgRegional dlg(pai, arquivoVlt);
    dlg.exec();
    return respostaRegional;
}

TDlgRegional::TDlgRegional(QWidget* pai, const QString& arquivoVlt) : QDialog(pai) {
    setObjectName("DlgRegional");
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
    auto* edit1 = new QLineEdit(quadro);
    edit1->setObjectName("Edit1");
    edit1->setText(QString(7, ' ') + arquivoVlt + QString(4, ' '));
    q->addWidget(edit1);

    auto* nota = new QLabel(QString::fromUtf8("A Substituição só será efetuada se não houverem erros"), this);
    ok_ = new QPushButton("OK", this);
    ok_->setObjectName("OKBtn");
    ok_->setDefault(true);
    ok_->setAutoDefault(true);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setObjectName("CancelBtn");
    cancel_->setAutoDefault(false);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(ok_);
    botoes->addWidget(cancel_);
    auto* v = new QVBoxLayout(this);
    v->addWidget(quadro);
    v->addWidget(nota);
    v->addLayout(botoes);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok_, &QPushButton::clicked, this, [this] {
        defineResposta(true);
        done(QDialog::Accepted);
    });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        defineResposta(false);
        done(QDialog::Rejected);
    });
    ok_->setFocus();
}

void TDlgRegional::reject() {
    done(QDialog::Rejected);
}

void TDlgRegional::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        cancel_->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

TOKBottomDlg1::TOKBottomDlg1(QWidget* pai, const ContadoresRegional& contadores) : QDialog(pai) {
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
        if (n > 1) l->setFont(fixa);
        v->addWidget(l);
    }
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OKBtn");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(ok);
    h->addStretch();
    v->addLayout(h);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace velt::ui
