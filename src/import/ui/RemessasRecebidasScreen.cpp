/*
 * Builds the screen that lists received batches. montaControleDeRemessas supplies the competência
 * field, the run and exit buttons and the top row. The constructor adds a reprint button, a
 * five-column grid and a status legend, and hides the grid and legend at first. When the screen is
 * shown anew, showEvent focuses the field and notes today's date. busca passes the competência and
 * that date to BuscaRemessasRecebidas through mostraBusca, and shows the grid and legend once rows
 * are found. Selecting a row enables the reprint, which hands that row's batch number and
 * generation time to ReemiteProtocolo.
 */
#include "import/ui/RemessasRecebidasScreen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "import/ConsultaRemessas.h"
#include "import/Protocolo.h"
#include "import/ui/GradeRemessas.h"
#include "import/ui/VisualizaProtocolo.h"
#include "ui/Contexto.h"
#include "ui/JanelaFilha.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

RemessasRecebidasScreen::RemessasRecebidasScreen(QWidget* janelaPrincipal)
    : QWidget(janelaPrincipal, kTelaSobreADona) {
    setObjectName("Form26");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Controle de Remessas Recebidas");

    // Only the field, the run and exit buttons and the top layout are taken from c; the rest of
    // the screen is laid out around them.
    const ControleDeRemessas c = montaControleDeRemessas(this, "Competência");
    campoCompetencia = c.campoCompetencia;
    botaoReimprimirProtocolo = new QPushButton("Reimprimir protocolo", this);
    botaoReimprimirProtocolo->setObjectName("botaoReimprimirProtocolo");
    // Stays disabled until the grid has a valid current row (see the last connection below).
    botaoReimprimirProtocolo->setEnabled(false);

    // reimprimeProtocolo reads rows by these keys, so NU_REMESSA and DT_GERACAO_REMESSA must stay
    // among the columns.
    modelo = new ModeloLinhas({{"NU_REMESSA", "REMESSA"},
                               {"DT_GERACAO_REMESSA", "DATA GERACAO"},
                               {"DT_CHEGADA_REMESSA", "DATA CHEGADA"},
                               {"DT_COMPETENCIA", "COMPETENCIA"},
                               {"NU_STATUS", "STATUS"}},
                              this);
    DBGremessa = criaGrade(this, "DBGremessa", modelo);
    // Shown by busca once a search finds rows and never hidden again, like the legend below.
    DBGremessa->hide();

    legenda = new QFrame(this);
    legenda->setObjectName("legenda");
    legenda->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* linhas = new QVBoxLayout(legenda);
    // Names the labels legenda1 to legenda5 in the order of the texts that follow.
    int n = 1;
    for (const char* t :
         {"STATUS", "1 - Remessa OK", "2 - Remessa c/algum Erro ", "3 - Remessa Substituida",
          "OBS :As remessas com algum erro podem ser parcialmente importadas (caso das regionais) "
          "Verifique pelo CNES "}) {
        auto* l = new QLabel(QString::fromUtf8(t), legenda);
        l->setObjectName(QString("legenda%1").arg(n++));
        l->setWordWrap(true);
        linhas->addWidget(l);
    }
    legenda->hide();

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(botaoReimprimirProtocolo);
    botoes->addStretch();
    botoes->addWidget(c.botaoSair);
    auto* v = new QVBoxLayout(this);
    v->addLayout(c.topo);
    v->addWidget(DBGremessa, 1);
    v->addWidget(legenda);
    v->addStretch();
    v->addLayout(botoes);
    resize(720, 520);

    connect(c.botaoExecutar, &QPushButton::clicked, this, &RemessasRecebidasScreen::busca);
    connect(botaoReimprimirProtocolo, &QPushButton::clicked, this,
            &RemessasRecebidasScreen::reimprimeProtocolo);
    // Each change of current row sets the button again, and an invalid current index disables it.
    connect(DBGremessa->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) { botaoReimprimirProtocolo->setEnabled(atual.isValid()); });
}

void RemessasRecebidasScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (e->spontaneous()) return;  // restored from the task bar: not shown anew
    campoCompetencia->setFocus();
    // Taken at showing time, not per search, so every search during one showing uses the same
    // date.
    hoje_ = LeDataAtual();
}

void RemessasRecebidasScreen::busca() {
    // achou comes from mostraBusca, which runs the lambda with the competência read from
    // campoCompetencia and fills modelo.
    const bool achou =
        mostraBusca(this, campoCompetencia, modelo, [this](const Competencia& cmpt, Driver& d) {
            return BuscaRemessasRecebidas(banco(), cmpt, hoje_, d);
        });
    if (achou) {
        DBGremessa->show();
        legenda->show();
    }
}

void RemessasRecebidasScreen::reimprimeProtocolo() {
    const int linha = DBGremessa->currentIndex().row();
    // With no current row (-1) there is nothing to reprint.
    if (linha < 0) return;
    // The grid's texts are turned back into what ReemiteProtocolo takes: the batch number as
    // CP1252 bytes, the generation time parsed from the shown text.
    const std::string remessa = paraCp1252(modelo->texto(linha, "NU_REMESSA"));
    const auto geracao = LeDataHora(modelo->texto(linha, "DT_GERACAO_REMESSA").toStdString());
    QtDriver driver(this);
    EmissorProtocoloQt emissor(this);
    try {
        ReemiteProtocolo(banco(), remessa, geracao, emissor, driver);
    } catch (const std::exception& e) {
        // Any std::exception from the reprint ends in an error box instead of leaving the slot.
        mostraCaixa(this, Caixa{"", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
    }
}

}  // namespace velt::ui
