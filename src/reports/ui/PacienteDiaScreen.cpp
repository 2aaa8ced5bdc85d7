#include "reports/ui/PacienteDiaScreen.h"

#include <QFormLayout>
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

TFrm_Rel_PacienteDia::TFrm_Rel_PacienteDia(QWidget* pai) : QDialog(pai) {
    setObjectName("TFrm_Rel_PacienteDia");
    setWindowTitle(QString::fromUtf8("Gerar Relatório de Paciente-Dia"));
    MkeCmpt = new QLineEdit(this);
    MkeCmpt->setObjectName("MkeCmpt");
    MkeCmpt->setInputMask("9999/99;_");
    MkeCnes = new QLineEdit(this);
    MkeCnes->setObjectName("MkeCnes");
    MkeCnes->setMaxLength(7);
    MkeCnes->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), MkeCnes));
    BtnImprimir = new QPushButton(QString::fromUtf8("Imprimir"), this);
    BtnImprimir->setObjectName("BtnImprimir");
    BtnImprimir->setAutoDefault(false);

    auto* f = new QFormLayout;
    f->addRow(new QLabel(QString::fromUtf8("Competência 9999/99"), this), MkeCmpt);
    f->addRow(new QLabel(QString::fromUtf8("CNES"), this), MkeCnes);
    auto* l = new QVBoxLayout(this);
    l->addLayout(f);
    l->addWidget(BtnImprimir, 0, Qt::AlignRight);
    connect(BtnImprimir, &QPushButton::clicked, this, [this] { BtnImprimirClick(); });
    // Room for the whole title in the window's frame, beside its buttons.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 160);
}

void TFrm_Rel_PacienteDia::BtnImprimirClick() {
    executaProtegido(this, [this] {
        QtDriver driver(this);
        const RelatorioPacienteDia r =
            GeraPacienteDia(banco(), driver, MkeCmpt->text().toStdString(), MkeCnes->text().toStdString());
        switch (r.recusa) {
            case RecusaPacienteDia::Competencia:
                MkeCmpt->setFocus();
                return;
            case RecusaPacienteDia::Cnes:
                MkeCnes->setFocus();
                return;
            case RecusaPacienteDia::SemDados:
                return;
            case RecusaPacienteDia::Nenhuma:
                break;
        }
        visualiza(relatorios::RelatorioPacienteDia(r), this, true);
    });
}

}  // namespace velt::ui
