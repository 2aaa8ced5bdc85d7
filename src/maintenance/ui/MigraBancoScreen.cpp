/*
 * Copies data from a previous-version database through a modal dialog. The dialog has a pre-filled
 * path, a folder button, the old database's user and password, and an Ok button with a status
 * label and two progress bars. escolhePasta turns a chosen folder into the database path through
 * CaminhoBancoAntigo. migra builds the old connection's parameters and shows the busy bar. It runs
 * MigraBanco with a DriverMigracao that adds a not-found notice to error messages when the path
 * does not exist. The dialog closes only when the result says the migration finished.
 */
#include "maintenance/ui/MigraBancoScreen.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/DataModule.h"
#include "data/VeltIni.h"
#include "maintenance/MigraBanco.h"
#include "ui/Contexto.h"
#include "ui/DialogoArquivo.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

MigraBancoScreen::MigraBancoScreen(QWidget* pai) : QDialog(pai) {
    setObjectName("frm_MigraBanco");
    setWindowTitle(QString::fromUtf8("Migração do Banco de Dados"));
    setModal(true);

    faixaTitulo =
        new QLabel(QString::fromUtf8("                IMPORTAÇÃO  - Importa Versão 4.0.2.1 / 4.0.2.2"), this);
    faixaTitulo->setObjectName("faixaTitulo");
    faixaTitulo->setFrameStyle(QFrame::Panel | QFrame::Raised);
    QFont f = faixaTitulo->font();
    f.setBold(true);
    faixaTitulo->setFont(f);

    // A default path is offered, and the folder button or typing can replace it.
    campoBancoAntigo = new QLineEdit(
        QString::fromUtf8("C:\\Arquivos de programas\\TELMIRA\\VEL02V4.0\\DB\\VEL02.GDB"), this);
    campoBancoAntigo->setObjectName("campoBancoAntigo");
    campoBancoAntigo->setMinimumWidth(420);
    botaoPasta = new QPushButton("...", this);
    botaoPasta->setObjectName("botaoPasta");

    // The old database's credentials are the user's to give; the user is the program's own to start with.
    EditUsuario = new QLineEdit(this);
    EditUsuario->setObjectName("EditUsuario");
    // If velt.ini cannot be read, the user field starts empty.
    try {
        EditUsuario->setText(deUtf8(LeVeltIni(dataModule().pasta()).usuario));
    } catch (const std::exception&) {
    }
    EditSenha = new QLineEdit(this);
    EditSenha->setObjectName("EditSenha");
    EditSenha->setEchoMode(QLineEdit::Password);

    rotuloSituacao = new QLabel(QString::fromUtf8("Diretório "), this);
    rotuloSituacao->setObjectName("rotuloSituacao");
    botaoOk = new QPushButton("Ok", this);
    botaoOk->setObjectName("botaoOk");
    animacao = new QProgressBar(this);
    animacao->setObjectName("animacao");
    // A range of 0 to 0 makes Qt draw an indeterminate busy bar, with no percentage.
    animacao->setRange(0, 0);  // busy: moves while a table is copied
    animacao->setTextVisible(false);
    animacao->hide();
    // This bar and rotuloSituacao are handed to the driver in migra, which reports progress and
    // status through them.
    progresso = new QProgressBar(this);
    progresso->setObjectName("progresso");

    auto* caminho = new QHBoxLayout;
    caminho->addWidget(campoBancoAntigo);
    caminho->addWidget(botaoPasta);
    auto* acesso = new QFormLayout;
    acesso->addRow(QString::fromUtf8("Usuário"), EditUsuario);
    acesso->addRow("Senha", EditSenha);
    auto* botoes = new QHBoxLayout;
    // The stretch factor gives the status text the spare width and keeps Ok at the right.
    botoes->addWidget(rotuloSituacao, 1);
    botoes->addWidget(botaoOk);
    auto* v = new QVBoxLayout(this);
    v->addWidget(faixaTitulo);
    v->addLayout(caminho);
    v->addLayout(acesso);
    v->addLayout(botoes);
    v->addWidget(animacao);
    v->addWidget(progresso);

    connect(botaoPasta, &QPushButton::clicked, this, &MigraBancoScreen::escolhePasta);
    connect(botaoOk, &QPushButton::clicked, this, &MigraBancoScreen::migra);
}

void MigraBancoScreen::escolhePasta() {
    const QString pasta = pedeArquivo(
        this,
        PedidoArquivo{
            PedidoArquivo::Modo::Pasta, "Informe o Caminho do Banco de Dados", {}, {}, {}, "DialogoPasta"});
    // A cancelled dialog returns an empty string and leaves the current path as it was.
    if (!pasta.isEmpty()) campoBancoAntigo->setText(deUtf8(CaminhoBancoAntigo(paraUtf8(pasta))));
}

namespace {

// A path the engine reads as "host:file" (a drive letter) fails with a network text: the clerk is
// told first, in Portuguese, that no such file is here.
class DriverMigracao : public QtDriver {
public:
    using QtDriver::QtDriver;
    // While empty, every message passes through unchanged.
    QString prefixo;
    // Only error messages get the prefix, so progress and information texts stay as the engine
    // sends them.
    void mensagem(std::string_view titulo, std::string_view texto, Icone icone) override {
        if (icone == Icone::Erro && !prefixo.isEmpty())
            QtDriver::mensagem(titulo, paraUtf8(prefixo) + std::string(texto), icone);
        else
            QtDriver::mensagem(titulo, texto, icone);
    }
};

}  // namespace

void MigraBancoScreen::migra() {
    DriverMigracao driver(this, progresso, rotuloSituacao);
    const QString caminho = campoBancoAntigo->text().trimmed();
    // For a missing file, each error in this run reads "O arquivo do banco de dados não foi
    // encontrado: <path>", a blank line, then the engine's own text. An empty path sets no prefix.
    if (!caminho.isEmpty() && !QFileInfo::exists(caminho))
        driver.prefixo = QString::fromUtf8("O arquivo do banco de dados não foi encontrado: %1\n\n")
                             .arg(QDir::toNativeSeparators(caminho));
    ConnectionParams antigo{paraUtf8(EditUsuario->text()), paraUtf8(EditSenha->text()),
                            paraUtf8(campoBancoAntigo->text())};
    // Ok stays disabled for the whole call, so a second migration cannot start over the first.
    botaoOk->setEnabled(false);
    animacao->show();
    ResultadoMigracao r;
    // If MigraBanco throws, r keeps its default-constructed value and the exception text is shown
    // through the driver.
    try {
        r = MigraBanco(banco(), antigo, driver);
    } catch (const std::exception& e) {
        driver.erro(e.what());
    }
    animacao->hide();
    botaoOk->setEnabled(true);
    // On any other outcome the dialog stays open with its fields, ready for another try.
    if (r.concluida) close();
}

}  // namespace velt::ui
