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

    Panel1 =
        new QLabel(QString::fromUtf8("                IMPORTAÇÃO  - Importa Versão 4.0.2.1 / 4.0.2.2"), this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    QFont f = Panel1->font();
    f.setBold(true);
    Panel1->setFont(f);

    Edit1 = new QLineEdit(QString::fromUtf8("C:\\Arquivos de programas\\TELMIRA\\VEL02V4.0\\DB\\VEL02.GDB"),
                          this);
    Edit1->setObjectName("Edit1");
    Edit1->setMinimumWidth(420);
    SpeedButton1 = new QPushButton("...", this);
    SpeedButton1->setObjectName("SpeedButton1");

    // The old database's credentials are the user's to give; the user is the program's own to start with.
    EditUsuario = new QLineEdit(this);
    EditUsuario->setObjectName("EditUsuario");
    try {
        EditUsuario->setText(deUtf8(LeVeltIni(dataModule().pasta()).usuario));
    } catch (const std::exception&) {
    }
    EditSenha = new QLineEdit(this);
    EditSenha->setObjectName("EditSenha");
    EditSenha->setEchoMode(QLineEdit::Password);

    Label1 = new QLabel(QString::fromUtf8("Diretório "), this);
    Label1->setObjectName("Label1");
    BitBtn1 = new QPushButton("Ok", this);
    BitBtn1->setObjectName("BitBtn1");
    Animate1 = new QProgressBar(this);
    Animate1->setObjectName("Animate1");
    Animate1->setRange(0, 0);  // busy: moves while a table is copied
    Animate1->setTextVisible(false);
    Animate1->hide();
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");

    auto* caminho = new QHBoxLayout;
    caminho->addWidget(Edit1);
    caminho->addWidget(SpeedButton1);
    auto* acesso = new QFormLayout;
    acesso->addRow(QString::fromUtf8("Usuário"), EditUsuario);
    acesso->addRow("Senha", EditSenha);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(Label1, 1);
    botoes->addWidget(BitBtn1);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Panel1);
    v->addLayout(caminho);
    v->addLayout(acesso);
    v->addLayout(botoes);
    v->addWidget(Animate1);
    v->addWidget(ProgressBar1);

    connect(SpeedButton1, &QPushButton::clicked, this, &MigraBancoScreen::SpeedButton1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &MigraBancoScreen::BitBtn1Click);
}

void MigraBancoScreen::SpeedButton1Click() {
    const QString pasta = pedeArquivo(
        this,
        PedidoArquivo{
            PedidoArquivo::Modo::Pasta, "Informe o Caminho do Banco de Dados", {}, {}, {}, "DialogoPasta"});
    if (!pasta.isEmpty()) Edit1->setText(deUtf8(CaminhoBancoAntigo(paraUtf8(pasta))));
}

namespace {

// A path the engine reads as "host:file" (a drive letter) fails with a network text: the clerk is
// told first, in Portuguese, that no such file is here.
class DriverMigracao : public QtDriver {
public:
    using QtDriver::QtDriver;
    QString prefixo;
    void mensagem(std::string_view titulo, std::string_view texto, Icone icone) override {
        if (icone == Icone::Erro && !prefixo.isEmpty())
            QtDriver::mensagem(titulo, paraUtf8(prefixo) + std::string(texto), icone);
        else
            QtDriver::mensagem(titulo, texto, icone);
    }
};

}  // namespace

void MigraBancoScreen::BitBtn1Click() {
    DriverMigracao driver(this, ProgressBar1, Label1);
    const QString caminho = Edit1->text().trimmed();
    if (!caminho.isEmpty() && !QFileInfo::exists(caminho))
        driver.prefixo = QString::fromUtf8("O arquivo do banco de dados não foi encontrado: %1\n\n")
                             .arg(QDir::toNativeSeparators(caminho));
    ConnectionParams antigo{paraUtf8(EditUsuario->text()), paraUtf8(EditSenha->text()),
                            paraUtf8(Edit1->text())};
    BitBtn1->setEnabled(false);
    Animate1->show();
    ResultadoMigracao r;
    try {
        r = MigraBanco(banco(), antigo, driver);
    } catch (const std::exception& e) {
        driver.erro(e.what());
    }
    Animate1->hide();
    BitBtn1->setEnabled(true);
    if (r.concluida) close();
}

}  // namespace velt::ui
