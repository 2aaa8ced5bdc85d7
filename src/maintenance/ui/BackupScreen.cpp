/*
 * Builds the database backup screen and runs one backup per click. The screen has two path fields
 * with browse buttons, a read-only log and two buttons, all laid out by the apoio_backup helpers.
 * The constructor fills the database field from the configured connection credentials. A click
 * checks the chosen folder and disables both buttons. It then hands BackupBanco to
 * executaEmSegundoPlano, with the service's lines going to the log. Afterwards it focuses
 * whichever field the result reports as missing and enables the buttons again.
 */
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
    // The widget is deleted when closed, so each menu action creates and shows a fresh instance.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Backup do Banco");
    auto* campos = new QFormLayout;
    campos->addRow("&Banco de dados", campoComBotao(this, FeBanco, "FeBanco", PedidoArquivo::Modo::Abrir));
    campos->addRow(QString::fromUtf8("&Caminho de Gravação do Backup "),
                   campoComBotao(this, DeCaminho, "DeCaminho", PedidoArquivo::Modo::Pasta));
    quadroLog = log(this);
    botaoExecutar = new QPushButton("&Backup", this);
    botaoExecutar->setObjectName("botaoExecutar");
    botaoSair = new QPushButton("&Sair", this);
    botaoSair->setObjectName("botaoSair");
    monta(this, campos, quadroLog, botaoExecutar, botaoSair);
    connect(botaoExecutar, &QPushButton::clicked, this, &BackupScreen::botaoExecutarClick);
    connect(botaoSair, &QPushButton::clicked, this, &QWidget::close);
    // If reading the credentials throws, the field stays empty and the screen still opens.
    try {
        FeBanco->setText(QString::fromStdString(credenciais().local));
    } catch (const std::exception&) {
    }
}

void BackupScreen::botaoExecutarClick() {
    QtDriver driver(this);
    quadroLog->clear();  // the log of this run only: an earlier success does not stand under a failure
    // A folder that is not there is named as the clerk chose it, not by a temporary file in it.
    const QString destino = DeCaminho->text().trimmed();
    // An empty folder passes this check and reaches BackupBanco, which can report it through
    // r.faltando. A trimmed path such as "X:\bak" that is not a directory stops here, before any
    // button is disabled.
    if (!destino.isEmpty() && !QFileInfo(destino).isDir()) {
        mostraCaixa(this, Caixa{"VELT02",
                                QString::fromUtf8("A pasta escolhida para gravar o backup não existe: %1")
                                    .arg(QDir::toNativeSeparators(destino)),
                                Driver::Icone::Erro, false});
        DeCaminho->setFocus();
        return;
    }
    // Both buttons stay off during the run: no second run can start, and the screen cannot close
    // and delete itself while the run refers to its log.
    botaoExecutar->setEnabled(false);
    botaoSair->setEnabled(false);
    try {
        ResultadoManutencao r;
        const std::string arquivo = paraUtf8(FeBanco->text()), pasta = paraUtf8(DeCaminho->text());
        // The captures by reference need the run to be over when this call returns, because r is
        // read on the next line.
        executaEmSegundoPlano(this, driver, [&](Driver& d) {
            r = BackupBanco(banco(), d, arquivo, pasta, linhasNo(quadroLog));
        });
        if (r.faltando == ResultadoManutencao::Campo::Banco) FeBanco->setFocus();
        if (r.faltando == ResultadoManutencao::Campo::Pasta) DeCaminho->setFocus();
    } catch (const std::exception& e) {
        // The exception text goes into an error box, and control falls through so the buttons are
        // enabled again.
        mostraCaixa(this, Caixa{"VELT02", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
    }
    botaoExecutar->setEnabled(true);
    botaoSair->setEnabled(true);
}

}  // namespace velt::ui
