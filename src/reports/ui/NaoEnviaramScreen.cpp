/*
 * Lists the establishments that did not send anything for a typed competência. The constructor
 * builds a competência field masked as MM/AAAA, two buttons and a two-column read-only grid that
 * starts hidden. pesquisa converts the field with Competencia::doCampo and runs
 * ConsultaNaoEnviaram through a QtDriver. On a valid competência it fills the grid and shows it
 * only when there are rows.
 */
#include "reports/ui/NaoEnviaramScreen.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gestor/ui/JanelaDependente.h"
#include "reports/NaoEnviaram.h"
#include "ui/Contexto.h"
#include "ui/GradeLegivel.h"
#include "ui/JanelaFilha.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

NaoEnviaramScreen::NaoEnviaramScreen(QWidget* janelaPrincipal) : QWidget(janelaPrincipal, kTelaSobreADona) {
    setObjectName("Form22");
    // WA_DeleteOnClose makes close, which the Sair button calls, delete the screen as well.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8("Estabelecimentos que não enviaram a VELT"));
    campoCompetencia = new QLineEdit(this);
    campoCompetencia->setObjectName("campoCompetencia");
    // The mask takes two digits, a slash and four digits, month first, with '_' for blanks.
    campoCompetencia->setInputMask("99/9999;_");
    botaoExecutar = new QPushButton(QString::fromUtf8("Executar"), this);
    botaoExecutar->setObjectName("botaoExecutar");
    botaoSair = new QPushButton(QString::fromUtf8("Sair"), this);
    botaoSair->setObjectName("botaoSair");
    // The grid starts with no rows and two columns; each search sets its row count.
    DBNEnv = new QTableWidget(0, 2, this);
    DBNEnv->setObjectName("DBNEnv");
    DBNEnv->setHorizontalHeaderLabels({QString::fromUtf8("CNES"), QString::fromUtf8("RAZAO_SOCIAL")});
    DBNEnv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBNEnv->horizontalHeader()->setStretchLastSection(true);
    tornaLegivel(DBNEnv);
    // The grid stays hidden until a search returns rows.
    DBNEnv->hide();

    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QString::fromUtf8("Competência"), this));
    topo->addWidget(campoCompetencia);
    topo->addWidget(botaoExecutar);
    topo->addStretch();
    topo->addWidget(botaoSair);
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(DBNEnv, 1);
    l->addStretch(0);  // takes the grid's room while the grid is hidden: the controls stay on top
    resize(620, 420);

    connect(botaoExecutar, &QPushButton::clicked, this, [this] { pesquisa(); });
    // Because WA_DeleteOnClose is set, this close also destroys the widget.
    connect(botaoSair, &QPushButton::clicked, this, &QWidget::close);
}

void NaoEnviaramScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    campoCompetencia->setFocus();
}

void NaoEnviaramScreen::pesquisa() {
    executaProtegido(this, [this] {
        QtDriver driver(this);
        const ResultadoNaoEnviaram r = ConsultaNaoEnviaram(
            banco(), driver, Competencia::doCampo(campoCompetencia->text().toStdString()));
        // An invalid competência puts focus back in the field and leaves the grid as the last
        // valid search left it.
        if (!r.competenciaValida) {
            campoCompetencia->setFocus();
            return;
        }
        // setRowCount both trims and grows, so no rows from an earlier, longer result survive.
        DBNEnv->setRowCount(int(r.linhas.size()));
        for (int i = 0; i < int(r.linhas.size()); ++i) {
            DBNEnv->setItem(i, 0, new QTableWidgetItem(deCp1252(r.linhas[i].cnes)));
            DBNEnv->setItem(i, 1, new QTableWidgetItem(deCp1252(r.linhas[i].razao)));
        }
        // A search that finds nobody hides the grid, so only the controls remain on top.
        DBNEnv->setVisible(!r.linhas.empty());
    });
}

}  // namespace velt::ui
