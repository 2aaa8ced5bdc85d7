/*
 * Shows the start-up steps a database needs, one numbered row each, with a button that asks abre_
 * to open the step's screen and a count of rows already loaded. The constructor builds the fixed
 * parts and calls atualiza once; atualiza asks conta_ for the steps, swaps the old rows for new
 * ones and sums the steps still missing into the footer line. event calls atualiza again at each
 * window activation, so returning from a step's screen shows its new count.
 */
#include "app/PrimeirosPassosScreen.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/JanelaFilha.h"
#include "ui/Texto.h"

namespace velt::ui {

PrimeirosPassosScreen::PrimeirosPassosScreen(QWidget* principal, Conta conta, Abre abre)
    : QWidget(principal, kTelaSobreADona), conta_(std::move(conta)), abre_(std::move(abre)) {
    setObjectName("PrimeirosPassos");
    // Closing by Sair or Esc destroys the window rather than hiding it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8("Primeiros passos"));
    auto* explica =
        new QLabel(QString::fromUtf8("Antes de importar remessas, carregue as tabelas abaixo, nesta "
                                     "ordem. Cada botão abre a tela que carrega a tabela."),
                   this);
    explica->setWordWrap(true);
    grade_ = new QGridLayout;
    situacao_ = new QLabel(this);
    situacao_->setObjectName("situacao");
    auto* fechar = new QPushButton(QString::fromUtf8("Sair"), this);
    fechar->setObjectName("botaoFechar");
    connect(fechar, &QPushButton::clicked, this, &QWidget::close);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(situacao_, 1);
    rodape->addWidget(fechar);
    auto* l = new QVBoxLayout(this);
    l->addWidget(explica);
    l->addLayout(grade_);
    l->addStretch();
    l->addLayout(rodape);
    fechaComEsc(this);
    // The rows are built before sizing, so the size hint already includes them.
    atualiza();
    // The window is at least 520 pixels wide, and taller when the steps need it.
    resize(sizeHint().expandedTo(QSize(520, 0)));
}

void PrimeirosPassosScreen::atualiza() {
    const std::vector<PassoInicial> passos = conta_();
    // Released later: a step's own button may still be running the screen it opened.
    while (QLayoutItem* item = grade_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->setObjectName(QString());  // found no more by name
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    int faltam = 0;
    for (std::size_t i = 0; i < passos.size(); ++i) {
        const PassoInicial& p = passos[i];
        const int linha = int(i);
        // Steps are numbered from 1 in the order conta_ returns them.
        auto* numero = new QLabel(QString("%1.").arg(i + 1), this);
        auto* botao = new QPushButton(deUtf8(p.titulo), this);
        botao->setObjectName("passo_" + QString::fromStdString(p.menu));
        const QString menu = QString::fromStdString(p.menu);
        // The menu key is captured by value, so each button keeps its own key after the loop ends.
        connect(botao, &QPushButton::clicked, this, [this, menu] { abre_(menu); });
        const QString contagem =
            p.feito() ? QString::fromUtf8("%1 linha(s) carregada(s)")
                            .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(p.linhas))
                      : QString::fromUtf8("falta carregar");
        auto* quantas = new QLabel(contagem, this);
        quantas->setObjectName("linhas_" + QString::fromStdString(p.menu));
        quantas->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Steps not yet done are counted for the footer and their status is set in bold.
        if (!p.feito()) {
            ++faltam;
            QFont f = quantas->font();
            f.setBold(true);
            quantas->setFont(f);
        }
        grade_->addWidget(numero, linha, 0);
        grade_->addWidget(botao, linha, 1);
        grade_->addWidget(quantas, linha, 2);
    }
    grade_->setColumnStretch(1, 1);
    // An empty step list gives faltam 0 and so reads as all loaded.
    situacao_->setText(faltam ? QString::fromUtf8("Faltam %1 de %2 passos.").arg(faltam).arg(passos.size())
                              : QString::fromUtf8("Tudo carregado: o banco está pronto para as remessas."));
}

bool PrimeirosPassosScreen::event(QEvent* e) {
    // Re-reads the counts before the base class handles the event.
    if (e->type() == QEvent::WindowActivate) atualiza();
    return QWidget::event(e);
}

}  // namespace velt::ui
