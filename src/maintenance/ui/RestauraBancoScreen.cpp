/*
 * Restores a database file from a backup through the restore screen. The screen has two path
 * fields with browse buttons, a read-only log and two buttons, laid out by the apoio_backup
 * helpers. A click asks for confirmation before overwriting an existing database file. It then
 * disables the buttons, runs RestauraBanco through executaEmSegundoPlano with lines going to the
 * log, and focuses the field the result reports as missing.
 */
#include "maintenance/ui/RestauraBancoScreen.h"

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

RestauraBancoScreen::RestauraBancoScreen(QWidget* pai) : QWidget(pai, kTelaSobreADona) {
    setObjectName("Frm_Restore");
    // The screen is deleted on close, so each menu action builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8("Restauração do Banco"));
    auto* campos = new QFormLayout;
    campos->addRow("&Arquivo de Backup",
                   campoComBotao(this, FeBackup, "FeBackup", PedidoArquivo::Modo::Abrir));
    // The database to create or replace: a name that need not exist yet.
    campos->addRow("&Banco de Dados", campoComBotao(this, FeBanco, "FeBanco", PedidoArquivo::Modo::Salvar));
    quadroLog = log(this);
    botaoExecutar = new QPushButton("&Restaurar", this);
    botaoExecutar->setObjectName("botaoExecutar");
    botaoSair = new QPushButton("&Sair", this);
    botaoSair->setObjectName("botaoSair");
    monta(this, campos, quadroLog, botaoExecutar, botaoSair);
    connect(botaoExecutar, &QPushButton::clicked, this, &RestauraBancoScreen::botaoExecutarClick);
    connect(botaoSair, &QPushButton::clicked, this, &QWidget::close);
}

void RestauraBancoScreen::botaoExecutarClick() {
    QtDriver driver(this);
    // The question appears only when both fields are filled and the target is an existing file.
    // Answering no returns before the log is cleared or any button changes. An empty field skips
    // the question and reaches RestauraBanco, which reports it through r.faltando.
    const QString alvoTexto = FeBanco->text().trimmed();
    // Restoring over an existing database replaces every row it holds: the clerk says so first.
    if (!alvoTexto.isEmpty() && !FeBackup->text().trimmed().isEmpty() && QFileInfo(alvoTexto).isFile() &&
        !mostraCaixa(this,
                     Caixa{"VELT02",
                           QString::fromUtf8("O banco de dados %1 será substituído pelo backup %2: todos os "
                                             "dados atuais desse banco serão perdidos. Deseja continuar?")
                               .arg(QDir::toNativeSeparators(alvoTexto),
                                    QDir::toNativeSeparators(FeBackup->text().trimmed())),
                           Driver::Icone::Pergunta, true}))
        return;
    // Clearing after the confirmation means a cancelled restore leaves the previous log on screen.
    quadroLog->clear();  // the log of this run only
    // With both buttons off, no second run can start and the screen cannot close and delete itself
    // mid-run.
    botaoExecutar->setEnabled(false);
    botaoSair->setEnabled(false);
    try {
        ResultadoManutencao r;
        const std::string backup = paraUtf8(FeBackup->text()), alvo = paraUtf8(FeBanco->text());
        // The captures by reference need the run finished when this returns, because r is read
        // right after.
        executaEmSegundoPlano(this, driver, [&](Driver& d) {
            r = RestauraBanco(banco(), d, backup, alvo, linhasNo(quadroLog));
        });
        if (r.faltando == ResultadoManutencao::Campo::ArquivoBackup) FeBackup->setFocus();
        if (r.faltando == ResultadoManutencao::Campo::Banco) FeBanco->setFocus();
    } catch (const std::exception& e) {
        // The failure text is shown, and control falls through to enable the buttons again.
        mostraCaixa(this, Caixa{"VELT02", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
    }
    botaoExecutar->setEnabled(true);
    botaoSair->setEnabled(true);
}

}  // namespace velt::ui
