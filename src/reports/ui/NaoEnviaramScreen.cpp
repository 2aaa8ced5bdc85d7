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
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8("Estabelecimentos que não enviaram a VELT"));
    MaskEdit1 = new QLineEdit(this);
    MaskEdit1->setObjectName("MaskEdit1");
    MaskEdit1->setInputMask("99/9999;_");
    SpeedButton1 = new QPushButton(QString::fromUtf8("Executar"), this);
    SpeedButton1->setObjectName("SpeedButton1");
    BitBtn2 = new QPushButton(QString::fromUtf8("Sair"), this);
    BitBtn2->setObjectName("BitBtn2");
    DBNEnv = new QTableWidget(0, 2, this);
    DBNEnv->setObjectName("DBNEnv");
    DBNEnv->setHorizontalHeaderLabels({QString::fromUtf8("CNES"), QString::fromUtf8("RAZAO_SOCIAL")});
    DBNEnv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBNEnv->horizontalHeader()->setStretchLastSection(true);
    tornaLegivel(DBNEnv);
    DBNEnv->hide();

    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QString::fromUtf8("Competência"), this));
    topo->addWidget(MaskEdit1);
    topo->addWidget(SpeedButton1);
    topo->addStretch();
    topo->addWidget(BitBtn2);
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(DBNEnv, 1);
    l->addStretch(0);  // takes the grid's room while the grid is hidden: the controls stay on top
    resize(620, 420);

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
}

void NaoEnviaramScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    MaskEdit1->setFocus();
}

void NaoEnviaramScreen::SpeedButton1Click() {
    executaProtegido(this, [this] {
        QtDriver driver(this);
        const ResultadoNaoEnviaram r = ConsultaNaoEnviaram(banco(), driver, MaskEdit1->text().toStdString());
        if (!r.competenciaValida) {
            MaskEdit1->setFocus();
            return;
        }
        DBNEnv->setRowCount(int(r.linhas.size()));
        for (int i = 0; i < int(r.linhas.size()); ++i) {
            DBNEnv->setItem(i, 0, new QTableWidgetItem(deCp1252(r.linhas[i].cnes)));
            DBNEnv->setItem(i, 1, new QTableWidgetItem(deCp1252(r.linhas[i].razao)));
        }
        DBNEnv->setVisible(!r.linhas.empty());
    });
}

}  // namespace velt::ui
