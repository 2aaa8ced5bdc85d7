#include "maintenance/ui/BackupScreens.h"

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
#include "ui/Contexto.h"
#include "ui/DialogoArquivo.h"
#include "ui/EmSegundoPlano.h"
#include "ui/JanelaFilha.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

namespace {

// A file-name or folder field with its browse button, whose dialog opens where the field points.
QWidget* campoComBotao(QWidget* pai, QLineEdit*& edit, const QString& nome, PedidoArquivo::Modo modo) {
    auto* w = new QWidget(pai);
    edit = new QLineEdit(w);
    edit->setObjectName(nome);
    edit->setMinimumWidth(360);
    auto* b = new QPushButton("...", w);
    b->setObjectName(nome + "Botao");
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(edit);
    h->addWidget(b);
    QLineEdit* e = edit;
    QObject::connect(b, &QPushButton::clicked, w, [w, e, modo] {
        PedidoArquivo pedido{modo, QString(), e->text()};
        QString f = pedeArquivo(w, pedido);
        if (!f.isEmpty()) e->setText(f);
    });
    return w;
}

QPlainTextEdit* log(QWidget* pai) {
    auto* m = new QPlainTextEdit(pai);
    m->setObjectName("Memo1");
    m->setReadOnly(true);
    m->setMinimumHeight(200);
    return m;
}

void monta(QWidget* tela, QFormLayout* campos, QPlainTextEdit* memo, QPushButton* b1, QPushButton* b2) {
    auto* rotulo = new QLabel("&Log", tela);
    rotulo->setBuddy(memo);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(b1);
    botoes->addWidget(b2);
    auto* v = new QVBoxLayout(tela);
    v->addLayout(campos);
    v->addWidget(rotulo);
    v->addWidget(memo);
    v->addLayout(botoes);
}

// A line of the service as the clerk reads it: without the tool's "gbak:" prefix.
QString linhaDoLog(QString linha) {
    linha = linha.trimmed();
    if (linha.startsWith("gbak:", Qt::CaseInsensitive)) linha = linha.mid(5).trimmed();
    return linha;
}

// The service's lines reach the log as they come; the service runs beside the screen, which
// keeps answering until the service has wound down.
LinhaServico linhasNo(QPlainTextEdit* memo) {
    return naTela([memo](std::string_view linha) { memo->appendPlainText(linhaDoLog(deCp1252(linha))); });
}

// The credentials of velt.ini, without attaching to a database that may be the one restored.
ConnectionParams credenciais() {
    return banco().params();
}

}  // namespace

TForm18::TForm18(QWidget* pai) : QWidget(pai, kTelaSobreADona) {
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
    connect(BitBtn1, &QPushButton::clicked, this, &TForm18::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
    try {
        FeBanco->setText(QString::fromStdString(credenciais().local));
    } catch (const std::exception&) {
    }
}

void TForm18::BitBtn1Click() {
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

TFrm_Restore::TFrm_Restore(QWidget* pai) : QWidget(pai, kTelaSobreADona) {
    setObjectName("Frm_Restore");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8("Restauração do Banco"));
    auto* campos = new QFormLayout;
    campos->addRow("&Arquivo de Backup",
                   campoComBotao(this, FeBackup, "FeBackup", PedidoArquivo::Modo::Abrir));
    // The database to create or replace: a name that need not exist yet.
    campos->addRow("&Banco de Dados", campoComBotao(this, FeBanco, "FeBanco", PedidoArquivo::Modo::Salvar));
    Memo1 = log(this);
    BitBtn1 = new QPushButton("&Restaurar", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2 = new QPushButton("&Sair", this);
    BitBtn2->setObjectName("BitBtn2");
    monta(this, campos, Memo1, BitBtn1, BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_Restore::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
}

void TFrm_Restore::BitBtn1Click() {
    QtDriver driver(this);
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
    Memo1->clear();  // the log of this run only
    BitBtn1->setEnabled(false);
    BitBtn2->setEnabled(false);
    try {
        ResultadoManutencao r;
        const std::string backup = paraUtf8(FeBackup->text()), alvo = paraUtf8(FeBanco->text());
        executaEmSegundoPlano(
            this, driver, [&](Driver& d) { r = RestauraBanco(banco(), d, backup, alvo, linhasNo(Memo1)); });
        if (r.faltando == ResultadoManutencao::Campo::ArquivoBackup) FeBackup->setFocus();
        if (r.faltando == ResultadoManutencao::Campo::Banco) FeBanco->setFocus();
    } catch (const std::exception& e) {
        mostraCaixa(this, Caixa{"VELT02", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
    }
    BitBtn1->setEnabled(true);
    BitBtn2->setEnabled(true);
}

}  // namespace velt::ui
