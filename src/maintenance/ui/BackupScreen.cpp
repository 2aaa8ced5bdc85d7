#include "maintenance/ui/BackupScreen.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "data/Database.h"
#include "maintenance/BackupRestore.h"
#include "maintenance/ui/ApoioBackup.h"
#include "ui/Contexto.h"
#include "ui/DialogoArquivo.h"
#include "ui/EmSegundoPlano.h"
#include "ui/JanelaFilha.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

using apoio_backup::campoComBotao;
using apoio_backup::credenciais;
using apoio_backup::linhasNo;
using apoio_backup::log;
using apoio_backup::monta;

BackupScreen::BackupScreen(QWidget* pai) : QWidget(pai, kTelaSobreADona) {
    setObjectName("Form18");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Backup do Banco");
    auto* campos = new QFormLayout;
    campos->addRow("&Banco de dados", campoComBotao(this, FeBanco, "FeBanco", PedidoArquivo::Modo::Abrir));
    campos->addRow(QString::fromUtf8("&Caminho de Gravação do Backup "),
                   campoComBotao(this, DeCaminho, "DeCaminho", PedidoArquivo::Modo::Pasta));
    Memo1 = log(this);
    BitBtn1 = new QPushButton("&Backup", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2 = new QPushButton("&Sair", this);
    BitBtn2->setObjectName("BitBtn2");
    monta(this, campos, Memo1, BitBtn1, BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, &BackupScreen::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    try {
        FeBanco->setText(QString::fromStdString(credenciais().local));
    } catch (const std::exception&) {
    }
}

void BackupScreen::BitBtn1Click() {
    QtDriver driver(this);
    Memo1->clear();  // the log of this run only: an earlier success does not stand under a failure
    // A folder that is not there is named as the clerk chose it, not by a temporary file in it.
    const QString destino = DeCaminho->text().trimmed();
    if (!destino.isEmpty() && !QFileInfo(destino).isDir()) {
        mostraCaixa(this, Caixa{"VELT02",
                                QString::fromUtf8("A pasta escolhida para gravar o backup não existe: %1")
                                    .arg(QDir::toNativeSeparators(destino)),
                                Driver::Icone::Erro, false});
        DeCaminho->setFocus();
        return;
    }
    BitBtn1->setEnabled(false);
    BitBtn2->setEnabled(false);
    try {
        ResultadoManutencao r;
        const std::string arquivo = paraUtf8(FeBanco->text()), pasta = paraUtf8(DeCaminho->text());
        executaEmSegundoPlano(
            this, driver, [&](Driver& d) { r = BackupBanco(banco(), d, arquivo, pasta, linhasNo(Memo1)); });
        if (r.faltando == ResultadoManutencao::Campo::Banco) FeBanco->setFocus();
        if (r.faltando == ResultadoManutencao::Campo::Pasta) DeCaminho->setFocus();
    } catch (const std::exception& e) {
        mostraCaixa(this, Caixa{"VELT02", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
    }
    BitBtn1->setEnabled(true);
    BitBtn2->setEnabled(true);
}

}  // namespace velt::ui
