/*
 * The imported-batches control window: the shared top row, a five-column grid over ModeloLinhas, a
 * status legend and Sair. Executar runs BuscaRemessasImportadas for the typed competência and the
 * date read when the window was shown. Typing another competência or showing the window anew
 * empties the grid.
 */
#include "import/ui/RemessasImportadasScreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "import/ConsultaRemessas.h"
#include "import/ui/GradeRemessas.h"
#include "ui/Contexto.h"
#include "ui/JanelaFilha.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

RemessasImportadasScreen::RemessasImportadasScreen(QWidget* janelaPrincipal)
    : QWidget(janelaPrincipal, kTelaSobreADona) {
    setObjectName("Form13");
    // Closing through Sair destroys the window, and with it the model and its row source.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Controle de Remessas Importadas");

    const ControleDeRemessas c = montaControleDeRemessas(this, "Competência:");
    campoCompetencia = c.campoCompetencia;

    modelo = new ModeloLinhas({{"CO_CNES", "CNES"},
                               {"DT_COMPETENCIA", "COMPETENCIA"},
                               {"NU_REMESSA", "REMESSA TELMIRA"},
                               {"DT_GERACAO_REMESSA", "DATA GERACAO"},
                               {"NU_STATUS", "STATUS"}},
                              this);
    DBGremessa = criaGrade(this, "DBGremessa", modelo);

    auto* legenda = new QHBoxLayout;
    // The legend labels are named legenda1 to legenda3, in order.
    int n = 1;
    for (const char* t : {"STATUS:", "1 - Remessa Com Movimento", "2 - Remessa Sem Movimento"}) {
        auto* l = new QLabel(QString::fromUtf8(t), this);
        l->setObjectName(QString("legenda%1").arg(n++));
        legenda->addWidget(l);
    }
    legenda->addStretch();

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(c.botaoSair);
    auto* v = new QVBoxLayout(this);
    v->addLayout(c.topo);
    v->addWidget(DBGremessa);
    v->addLayout(legenda);
    v->addLayout(botoes);
    resize(720, 480);

    connect(c.botaoExecutar, &QPushButton::clicked, this, &RemessasImportadasScreen::busca);
    // Another competência typed: the rows shown no longer answer it.
    connect(campoCompetencia, &QLineEdit::textChanged, this, [this] { modelo->mostra(nullptr); });
}

void RemessasImportadasScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (e->spontaneous()) return;  // restored from the task bar: not shown anew
    campoCompetencia->setFocus();
    // Read on each fresh showing and used by every later search, so a window left open keeps the
    // date it was opened with.
    hoje_ = LeDataAtual();
    modelo->mostra(nullptr);
}

void RemessasImportadasScreen::busca() {
    // Whether rows were found is not used; refusals and failures are handled inside mostraBusca.
    mostraBusca(this, campoCompetencia, modelo, [this](const Competencia& cmpt, Driver& d) {
        return BuscaRemessasImportadas(banco(), cmpt, hoje_, d);
    });
}

}  // namespace velt::ui
