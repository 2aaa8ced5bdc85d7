/*
 * Builds the widgets the backup and restore screens share: a text field with a browse button, a
 * read-only log, and a layout stacking the fields, the log and two buttons. linhasNo turns the
 * service's output lines into log lines, converting them from CP1252 and stripping the tool's
 * prefix. credenciais hands back the connection parameters of the program's database object for
 * the services to use.
 */
#include "maintenance/ui/ApoioBackup.h"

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
#include "ui/Contexto.h"
#include "ui/DialogoArquivo.h"
#include "ui/EmSegundoPlano.h"
#include "ui/JanelaFilha.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui::apoio_backup {

namespace {

// A line of the service as the clerk reads it: without the tool's "gbak:" prefix.
QString linhaDoLog(QString linha) {
    linha = linha.trimmed();
    // Five characters is the length of "gbak:"; the prefix is matched in any case and the space
    // after it is trimmed too.
    if (linha.startsWith("gbak:", Qt::CaseInsensitive)) linha = linha.mid(5).trimmed();
    return linha;
}

}  // namespace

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
        // The dialog starts from the field's current text, so it opens where the field already
        // points.
        PedidoArquivo pedido{modo, QString(), e->text()};
        QString f = pedeArquivo(w, pedido);
        // An empty result, as from a cancelled dialog, leaves the field unchanged.
        if (!f.isEmpty()) e->setText(f);
    });
    return w;
}

QPlainTextEdit* log(QWidget* pai) {
    auto* m = new QPlainTextEdit(pai);
    m->setObjectName("quadroLog");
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

LinhaServico linhasNo(QPlainTextEdit* memo) {
    // Each line the service produces is decoded from CP1252 and appended to the log as its own
    // paragraph.
    return naTela([memo](std::string_view linha) { memo->appendPlainText(linhaDoLog(deCp1252(linha))); });
}

ConnectionParams credenciais() {
    // Only the parameters are read from banco(); the program's connection is not used to reach the
    // database.
    return banco().params();
}

}  // namespace velt::ui::apoio_backup
