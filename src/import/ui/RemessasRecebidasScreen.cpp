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

    auto* Label2 = new QLabel(QString::fromUtf8("Competência"), this);
    Label2->setObjectName("Label2");
    MaskEdit1 = criaEditCompetencia(this, "MaskEdit1");
    SpeedButton1 = new QPushButton("Executar", this);
    SpeedButton1->setObjectName("SpeedButton1");
    BitBtn2 = new QPushButton("Sair", this);
    BitBtn2->setObjectName("BitBtn2");
    botaoReimprimirProtocolo = new QPushButton("Reimprimir protocolo", this);
    botaoReimprimirProtocolo->setObjectName("botaoReimprimirProtocolo");
    botaoReimprimirProtocolo->setEnabled(false);

    QryRemRecebidas = new ModeloLinhas({{"NU_REMESSA", "REMESSA"},
                                        {"DT_GERACAO_REMESSA", "DATA GERACAO"},
                                        {"DT_CHEGADA_REMESSA", "DATA CHEGADA"},
                                        {"DT_COMPETENCIA", "COMPETENCIA"},
                                        {"NU_STATUS", "STATUS"}},
                                       this);
    DBGremessa = criaGrade(this, "DBGremessa", QryRemRecebidas);
    DBGremessa->hide();

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* legenda = new QVBoxLayout(Panel1);
    int n = 3;
    for (const char* t :
         {"STATUS", "1 - Remessa OK", "2 - Remessa c/algum Erro ", "3 - Remessa Substituida",
          "OBS :As remessas com algum erro podem ser parcialmente importadas (caso das regionais) "
          "Verifique pelo CNES "}) {
        auto* l = new QLabel(QString::fromUtf8(t), Panel1);
        l->setObjectName(QString("Label%1").arg(n++));
        l->setWordWrap(true);
        legenda->addWidget(l);
    }
    Panel1->hide();

    auto* topo = new QHBoxLayout;
    topo->addWidget(Label2);
    topo->addWidget(MaskEdit1);
    topo->addWidget(SpeedButton1);
    topo->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(botaoReimprimirProtocolo);
    botoes->addStretch();
    botoes->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(topo);
    v->addWidget(DBGremessa, 1);
    v->addWidget(Panel1);
    v->addStretch();
    v->addLayout(botoes);
    resize(720, 520);

    connect(SpeedButton1, &QPushButton::clicked, this, &RemessasRecebidasScreen::SpeedButton1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    connect(botaoReimprimirProtocolo, &QPushButton::clicked, this,
            &RemessasRecebidasScreen::reimprimeProtocolo);
    connect(DBGremessa->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) { botaoReimprimirProtocolo->setEnabled(atual.isValid()); });
}

void RemessasRecebidasScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (e->spontaneous()) return;  // restored from the task bar: not shown anew
    MaskEdit1->setFocus();
    hoje_ = LeDataAtual();
}

void RemessasRecebidasScreen::SpeedButton1Click() {
    QtDriver driver(this);
    try {
        auto linhas = BuscaRemessasRecebidas(
            banco(), Competencia::doCampo(paraCp1252(textoMascara(MaskEdit1))), hoje_, driver);
        if (!linhas) {
            MaskEdit1->setFocus();
            return;
        }
        const bool achou = linhas->linhas() > 0;
        QryRemRecebidas->mostra(std::move(linhas));
        if (achou) {
            DBGremessa->show();
            Panel1->show();
        }
    } catch (const std::exception& e) {
        mostraCaixa(this, Caixa{"", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
    }
}

void RemessasRecebidasScreen::reimprimeProtocolo() {
    const int linha = DBGremessa->currentIndex().row();
    if (linha < 0) return;
    const std::string remessa = paraCp1252(QryRemRecebidas->texto(linha, "NU_REMESSA"));
    const auto geracao = LeDataHora(QryRemRecebidas->texto(linha, "DT_GERACAO_REMESSA").toStdString());
    QtDriver driver(this);
    EmissorProtocoloQt emissor(this);
    try {
        ReemiteProtocolo(banco(), remessa, geracao, emissor, driver);
    } catch (const std::exception& e) {
        mostraCaixa(this, Caixa{"", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
    }
}

}  // namespace velt::ui
