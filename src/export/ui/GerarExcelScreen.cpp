/*
 * The dialog takes a .VLT file, typed or picked with a file dialog, and turns it into a workbook
 * through GeraPlanilhaDoArquivo. The run's notices are gathered into one box at the end, which
 * names the workbook when one was written. An existing workbook of the same name is replaced only
 * after the user agrees.
 */
#include "export/ui/GerarExcelScreen.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "export/PlanilhaDoArquivo.h"
#include "export/PlanilhaTransmissao.h"
#include "ui/AbreArquivo.h"
#include "ui/DialogoArquivo.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

GerarExcelScreen::GerarExcelScreen(QWidget* pai) : QDialog(pai) {
    setObjectName("FrmGerarExcel");
    setWindowTitle("Gerar Excel a partir do Arquivo .VLT");
    setModal(true);

    auto* label = new QLabel("Selecione o Arquivo .VLT", this);
    label->setObjectName("rotuloArquivo");
    FeRestaurar = new QLineEdit(this);
    FeRestaurar->setObjectName("FeRestaurar");
    FeRestaurar->setMinimumWidth(360);
    BtnProcura = new QPushButton("...", this);
    BtnProcura->setObjectName("FeRestaurarBotao");
    botaoGerarExcel = new QPushButton("Gerar Excel", this);
    botaoGerarExcel->setObjectName("botaoGerarExcel");
    botaoSair = new QPushButton("Sair", this);
    botaoSair->setObjectName("botaoSair");

    auto* arquivo = new QHBoxLayout;
    arquivo->addWidget(FeRestaurar);
    arquivo->addWidget(BtnProcura);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(botaoGerarExcel);
    botoes->addWidget(botaoSair);
    auto* v = new QVBoxLayout(this);
    v->addWidget(label);
    v->addLayout(arquivo);
    v->addLayout(botoes);

    // The file dialog opens at the typed path; a cancelled dialog returns empty and leaves the
    // field as it was.
    connect(BtnProcura, &QPushButton::clicked, this, [this] {
        QString f = pedeArquivo(this, PedidoArquivo{PedidoArquivo::Modo::Abrir, "Selecione o Arquivo .VLT",
                                                    FeRestaurar->text(), "Arquivos VLT |*.VLT|Todos |*"});
        if (!f.isEmpty()) FeRestaurar->setText(f);
    });
    connect(botaoGerarExcel, &QPushButton::clicked, this, &GerarExcelScreen::botaoGerarExcelClick);
    connect(botaoSair, &QPushButton::clicked, this, &QDialog::close);
}

void GerarExcelScreen::botaoGerarExcelClick() {
    QtDriver driver(this);
    const std::string vlt = paraUtf8(FeRestaurar->text());
    // The compaction leaves a workbook of the same name beside the file: replaced only when asked.
    if (vlt.size() >= 3 && vlt.compare(vlt.size() - 3, 3, "VLT") == 0) {
        const QString planilha = QString::fromStdString(CaminhoPlanilha(vlt).string());
        // Declining returns before anything is written, leaving the existing workbook as it was.
        if (QFileInfo::exists(planilha) &&
            !mostraCaixa(this, Caixa{"VELT02",
                                     QString::fromUtf8("A planilha %1 já existe. Deseja substituí-la?")
                                         .arg(QDir::toNativeSeparators(planilha)),
                                     Driver::Icone::Pergunta, true}))
            return;
    }
    driver.juntaAvisos();
    // The button stays disabled for the whole generation call.
    botaoGerarExcel->setEnabled(false);
    auto r = GeraPlanilhaDoArquivo(vlt, driver);
    botaoGerarExcel->setEnabled(true);
    if (r.gerada)
        avisaArquivoGravado(this, driver.avisosJuntos().join("\n\n"),
                            QString::fromStdString(r.planilha.string()));
    else if (!driver.avisosJuntos().isEmpty())
        mostraCaixa(this,
                    Caixa{"VELT02", driver.avisosJuntos().join("\n\n"), Driver::Icone::Informacao, false});
    // When the .VLT file was not found, focus returns to its field.
    if (r.faltaArquivo) FeRestaurar->setFocus();
}

}  // namespace velt::ui
