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
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Controle de Remessas Importadas");

    auto* Label2 = new QLabel(QString::fromUtf8("Competência:"), this);
    Label2->setObjectName("Label2");
    MaskEdit1 = criaEditCompetencia(this, "MaskEdit1");
    SpeedButton1 = new QPushButton("Executar", this);
    SpeedButton1->setObjectName("SpeedButton1");
    BitBtn2 = new QPushButton("Sair", this);
    BitBtn2->setObjectName("BitBtn2");

    QryRemessa = new ModeloLinhas({{"CO_CNES", "CNES"},
                                   {"DT_COMPETENCIA", "COMPETENCIA"},
                                   {"NU_REMESSA", "REMESSA TELMIRA"},
                                   {"DT_GERACAO_REMESSA", "DATA GERACAO"},
                                   {"NU_STATUS", "STATUS"}},
                                  this);
    DBGremessa = criaGrade(this, "DBGremessa", QryRemessa);

    auto* legenda = new QHBoxLayout;
    int n = 3;
    for (const char* t : {"STATUS:", "1 - Remessa Com Movimento", "2 - Remessa Sem Movimento"}) {
        auto* l = new QLabel(QString::fromUtf8(t), this);
        l->setObjectName(QString("Label%1").arg(n++));
        legenda->addWidget(l);
    }
    legenda->addStretch();

    auto* topo = new QHBoxLayout;
    topo->addWidget(Label2);
    topo->addWidget(MaskEdit1);
    topo->addWidget(SpeedButton1);
    topo->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(topo);
    v->addWidget(DBGremessa);
    v->addLayout(legenda);
    v->addLayout(botoes);
    resize(720, 480);

    connect(SpeedButton1, &QPushButton::clicked, this, &RemessasImportadasScreen::SpeedButton1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    // Another competência typed: the rows shown no longer answer it.
    connect(MaskEdit1, &QLineEdit::textChanged, this, [this] { QryRemessa->mostra(nullptr); });
}

void RemessasImportadasScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (e->spontaneous()) return;  // restored from the task bar: not shown anew
    MaskEdit1->setFocus();
    hoje_ = LeDataAtual();
    QryRemessa->mostra(nullptr);
}

void RemessasImportadasScreen::SpeedButton1Click() {
    QtDriver driver(this);
    try {
        auto linhas = BuscaRemessasImportadas(
            banco(), Competencia::doCampo(paraCp1252(textoMascara(MaskEdit1))), hoje_, driver);
        if (!linhas) {
            MaskEdit1->setFocus();
            return;
        }
        QryRemessa->mostra(std::move(linhas));
    } catch (const std::exception& e) {
        mostraCaixa(this, Caixa{"", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
    }
}

}  // namespace velt::ui
