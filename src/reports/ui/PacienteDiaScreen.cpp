/*
 * Asks for a competência typed year first as AAAA/MM and for a CNES, then previews the patient-day
 * report. BtnImprimirClick converts the month with Competencia::deAAAABarraMM and calls
 * GeraPacienteDia through a QtDriver. The result's recusa decides whether focus moves to the field
 * at fault, the click stops quietly because there is no data, or the report goes to visualiza.
 */
#include "reports/ui/PacienteDiaScreen.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "gestor/ui/JanelaDependente.h"
#include "reports/PacienteDia.h"
#include "reports/pdf/RelatoriosArquivo.h"
#include "ui/Contexto.h"
#include "ui/ImpressaoRelatorio.h"
#include "ui/QtDriver.h"

namespace velt::ui {

PacienteDiaScreen::PacienteDiaScreen(QWidget* pai) : QDialog(pai) {
    setObjectName("Frm_Rel_PacienteDia");
    setWindowTitle(QString::fromUtf8("Gerar Relatório de Paciente-Dia"));
    MkeCmpt = new QLineEdit(this);
    MkeCmpt->setObjectName("MkeCmpt");
    // Four digits, a slash and two digits: year first, unlike the MM/AAAA masks elsewhere.
    MkeCmpt->setInputMask("9999/99;_");
    MkeCnes = new QLineEdit(this);
    MkeCnes->setObjectName("MkeCnes");
    MkeCnes->setMaxLength(7);
    // The validator admits digits only, and together with setMaxLength the CNES is at most seven
    // digits.
    MkeCnes->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), MkeCnes));
    BtnImprimir = new QPushButton(QString::fromUtf8("Imprimir"), this);
    BtnImprimir->setObjectName("BtnImprimir");
    // autoDefault is off on both buttons so focus never moves the default, which keeps BtnImprimir
    // as the button Enter presses.
    BtnImprimir->setAutoDefault(false);
    BtnImprimir->setDefault(true);  // Enter prints
    auto* sair = new QPushButton(QString::fromUtf8("Sair"), this);
    sair->setObjectName("BtnSair");
    sair->setAutoDefault(false);

    // Every other screen takes the month as MM/AAAA: this one's order is said beside the field.
    auto* formato = new QLabel(QString::fromUtf8("AAAA/MM (ano/mês)"), this);
    formato->setObjectName("formatoCompetencia");
    // The label is disabled so that it shows greyed, as a hint beside the field.
    formato->setEnabled(false);
    MkeCmpt->setToolTip(QString::fromUtf8("Competência no formato AAAA/MM: ano com 4 dígitos, barra, mês"));
    auto* competencia = new QHBoxLayout;
    competencia->addWidget(MkeCmpt);
    competencia->addWidget(formato);
    auto* f = new QFormLayout;
    f->addRow(new QLabel(QString::fromUtf8("Competência 9999/99"), this), competencia);
    f->addRow(new QLabel(QString::fromUtf8("CNES"), this), MkeCnes);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnImprimir);
    botoes->addWidget(sair);
    auto* l = new QVBoxLayout(this);
    l->addLayout(f);
    l->addLayout(botoes);
    connect(BtnImprimir, &QPushButton::clicked, this, [this] { BtnImprimirClick(); });
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    // Room for the whole title in the window's frame, beside its buttons.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 160);
}

void PacienteDiaScreen::BtnImprimirClick() {
    executaProtegido(this, [this] {
        QtDriver driver(this);
        const RelatorioPacienteDia r =
            GeraPacienteDia(banco(), driver, Competencia::deAAAABarraMM(MkeCmpt->text().toStdString()),
                            MkeCnes->text().toStdString());
        // The switch has a case for each of the four recusa values and no default, so the compiler
        // can warn when a value is added.
        switch (r.recusa) {
            case RecusaPacienteDia::Competencia:
                MkeCmpt->setFocus();
                return;
            case RecusaPacienteDia::Cnes:
                MkeCnes->setFocus();
                return;
            // No data ends the click without moving focus or opening a preview.
            case RecusaPacienteDia::SemDados:
                return;
            case RecusaPacienteDia::Nenhuma:
                break;
        }
        visualiza(relatorios::RelatorioPacienteDia(r), this, true);
    });
}

}  // namespace velt::ui
