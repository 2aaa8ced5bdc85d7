/*
 * A modal dialog that finds stored import statistics either by batch number or by competência and
 * shows them in a grid. The radio pair decides which of the two inputs is enabled. Executar reads
 * that input, converts it to Windows-1252 and passes it to BuscaEstatisticas, whose rows the
 * ModeloLinhas model takes over for the grid. Any exception from the search is shown in an error
 * box, and the dialog stays open.
 */
#include "import/ui/ConsultarRemessasScreen.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "import/ConsultaRemessas.h"
#include "import/ui/GradeRemessas.h"
#include "ui/Contexto.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

ConsultarRemessasScreen::ConsultarRemessasScreen(QWidget* dono) : QDialog(dono) {
    setObjectName("FrmConsultarRemessas");
    setWindowTitle("Consultar Remessas Recebidas");
    setModal(true);

    cabecalho = new QFrame(this);
    cabecalho->setObjectName("cabecalho");
    cabecalho->setFrameStyle(QFrame::Panel | QFrame::Raised);
    rgbTpConsulta = new QGroupBox("Selecione o Tipo de Consulta", cabecalho);
    rgbTpConsulta->setObjectName("rgbTpConsulta");
    itemCompetencia_ = new QRadioButton(QString::fromUtf8("Competência"), rgbTpConsulta);
    itemRemessa_ = new QRadioButton(QString::fromUtf8("Número Remessa"), rgbTpConsulta);
    // Competência is the starting mode, which is why the batch-number field below starts disabled.
    // Both must agree, or both inputs would be usable until the first click.
    itemCompetencia_->setChecked(true);
    auto* itens = new QVBoxLayout(rgbTpConsulta);
    itens->addWidget(itemCompetencia_);
    itens->addWidget(itemRemessa_);

    mkedtDt_Competencia = criaEditCompetencia(cabecalho, "mkedtDt_Competencia");
    mkedtNu_Remessa = new QLineEdit(cabecalho);
    mkedtNu_Remessa->setObjectName("mkedtNu_Remessa");
    // Input longer than 13 characters is cut off as it is typed.
    mkedtNu_Remessa->setMaxLength(13);
    mkedtNu_Remessa->setMaximumWidth(140);
    mkedtNu_Remessa->setEnabled(false);
    btnExecutar = new QPushButton("Executar", cabecalho);
    btnExecutar->setObjectName("btnExecutar");
    botaoSair = new QPushButton("Sair", this);
    botaoSair->setObjectName("botaoSair");

    // Each pair names a column of the statistics rows and the heading the grid shows for it, in
    // display order.
    CDS_REMESSA_ESTAT = new ModeloLinhas({{"NU_REMESSA", "Num. Remessa"},
                                          {"DT_CHEGADA_REMESSA", "Data Remessa"},
                                          {"DT_COMPETENCIA", "Data Compet."},
                                          {"QT_AT_AMB", "Quant Aten. Amb."},
                                          {"QT_AT_INT", "Quant. Internação"},
                                          {"QT_AT_CON", "Quant Consolidados"},
                                          {"QT_TOT_AT", "Total de Atendimentos"},
                                          {"QT_REG_LIDOS", "Total de Registros lidos"},
                                          {"QT_REG_INSERIDOS", "Total de Registros Inseridos"}},
                                         this);
    DBGRemessa = criaGrade(this, "DBGRemessa", CDS_REMESSA_ESTAT);

    auto* cab = new QGridLayout(cabecalho);
    // The group box spans both rows of column 0 and the button spans both rows of column 2, so
    // each input sits beside its radio button. Column 3 takes the spare width and keeps the
    // controls to the left.
    cab->addWidget(rgbTpConsulta, 0, 0, 2, 1);
    cab->addWidget(mkedtDt_Competencia, 0, 1);
    cab->addWidget(mkedtNu_Remessa, 1, 1);
    cab->addWidget(btnExecutar, 0, 2, 2, 1);
    cab->setColumnStretch(3, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(botaoSair);
    auto* v = new QVBoxLayout(this);
    v->addWidget(cabecalho);
    v->addWidget(DBGRemessa, 1);
    v->addLayout(botoes);
    resize(980, 520);

    // Both radios feed the same slot, which reads the checked state rather than which button was
    // clicked. Because it is tied to clicked and not toggled, a change made from code does not run
    // it.
    connect(itemCompetencia_, &QRadioButton::clicked, this, &ConsultarRemessasScreen::rgbTpConsultaClick);
    connect(itemRemessa_, &QRadioButton::clicked, this, &ConsultarRemessasScreen::rgbTpConsultaClick);
    connect(btnExecutar, &QPushButton::clicked, this, &ConsultarRemessasScreen::btnExecutarClick);
    connect(botaoSair, &QPushButton::clicked, this, &QDialog::reject);
}

void ConsultarRemessasScreen::aplicaCores(unsigned formulario, unsigned painel, unsigned grade) {
    pintaFundo(this, formulario);
    pintaFundo(cabecalho, painel);
    pintaGrade(DBGRemessa, grade);
}

bool ConsultarRemessasScreen::porRemessa() const {
    return itemRemessa_->isChecked();
}

// Enables exactly one of the two inputs and disables the other, then moves focus to the enabled
// one, so Executar never reads a field the user cannot edit.
void ConsultarRemessasScreen::rgbTpConsultaClick() {
    mkedtNu_Remessa->setEnabled(porRemessa());
    mkedtDt_Competencia->setEnabled(!porRemessa());
    (porRemessa() ? mkedtNu_Remessa : mkedtDt_Competencia)->setFocus();
}

void ConsultarRemessasScreen::btnExecutarClick() {
    QtDriver driver(this);
    try {
        std::unique_ptr<LinhasEmBlocos<LinhaEstatistica>> linhas;
        // The batch number is upper-cased before conversion, so the search always receives
        // upper-case text whatever was typed.
        if (porRemessa())
            linhas = BuscaEstatisticas(banco(), paraCp1252(mkedtNu_Remessa->text().toUpper()), driver);
        else
            linhas = BuscaEstatisticas(
                banco(), Competencia::deMMBarraAAAA(paraCp1252(textoMascara(mkedtDt_Competencia))), driver);
        // A failed search leaves the data set closed.
        CDS_REMESSA_ESTAT->mostra(std::move(linhas));
    } catch (const std::exception& e) {
        // No title, an error icon and the exception's text read as UTF-8. The grid is not
        // refreshed on this path.
        mostraCaixa(this, Caixa{"", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
    }
}

}  // namespace velt::ui
