/*
 * Looks up a short HTML help page by a window's caption and shows it in one shared help dialog,
 * opened by F1 from anywhere once the key filter is installed on the application. A key press goes
 * from TeclaAjuda to mostraAjuda, which takes the caption of the top-level window, asks
 * paginaDeAjuda for the page and fills the dialog. compoe ends every page with the month's work in
 * order. The dialog is held in a static guarded pointer; it is reused and moved to the asking
 * window while open, and built anew after closing deletes it.
 */
#include "app/Ajuda.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "ui/Icones.h"

namespace velt::ui {
namespace {

// One page. legenda must equal the trimmed caption exactly, accents and case included.
struct Pagina {
    const char* legenda;  // the screen's caption, without blanks at either end
    const char* titulo;
    const char* texto;  // paragraphs (HTML)
};

// The month in order, the end of every page: where the screen stands in it.
constexpr const char* kMes =
    "<p><b>O trabalho do mês, em ordem:</b></p><ol>"
    "<li>Tabelas de referência (Importação: Procedimentos, CNES Local, CNES Válidos, CID, Operadoras, "
    "Alta) quando houver versão nova; \"Primeiros passos\" diz o que falta.</li>"
    "<li>Importação › Estabelecimento (Ctrl+I) ou Regional (Ctrl+Shift+I): as remessas da competência.</li>"
    "<li>Consultas › Remessas Recebidas (Ctrl+E, Ctrl+Shift+E) e Estabelecimentos que não enviaram "
    "(Ctrl+N): quem falta enviar.</li>"
    "<li>Relatórios › Erros (Ctrl+R): devolver aos estabelecimentos as remessas com erros.</li>"
    "<li>Compactação (Ctrl+K): o arquivo do mês para envio.</li>"
    "<li>Manutenção › Backup do Banco (Ctrl+B).</li></ol>";

// paginaDeAjuda falls back to the first entry, so the main window's page must stay first.
constexpr Pagina kPaginas[] = {
    {"VELT02", "VELT02",
     "<p>A janela principal: os menus e a barra de ferramentas abrem as telas do sistema. "
     "F1 em qualquer tela mostra a ajuda dela.</p>"},
    {"Importa Remessa", "Importação de remessas de estabelecimento",
     "<p>Lê as remessas (arquivos .zip) dos estabelecimentos para a competência informada, critica cada "
     "registro e guarda no banco as remessas aceitas. Cada remessa gera um protocolo em PDF.</p>"},
    {"Importa Regional", "Importação regional",
     "<p>Importa as remessas já reunidas por uma regional: as mesmas críticas e o mesmo protocolo da "
     "importação de estabelecimento.</p>"},
    {"Compactação", "Compactação",
     "<p>Reúne as remessas importadas da competência no arquivo do mês, pronto para envio.</p>"},
    {"Consultar Remessas Recebidas", "Remessas recebidas",
     "<p>Lista as remessas recebidas por competência e permite reimprimir o protocolo de uma remessa "
     "importada.</p>"},
    {"Controle de Remessas Recebidas", "Remessas recebidas",
     "<p>Lista todas as remessas recebidas na competência, importadas ou não, e reimprime o protocolo "
     "da remessa escolhida.</p>"},
    {"Controle de Remessas Importadas", "Remessas importadas",
     "<p>Lista as remessas importadas na competência.</p>"},
    {"Estabelecimentos que não enviaram a VELT", "Estabelecimentos que não enviaram",
     "<p>Os estabelecimentos do cadastro que não enviaram remessa na competência: a quem cobrar o "
     "envio antes da compactação.</p>"},
    {"Movimento por Fonte de Remuneração", "Movimento por fonte de remuneração",
     "<p>Quantidades de registros por fonte de remuneração, por estabelecimento, na competência.</p>"},
    {"Backup do Banco", "Backup do banco",
     "<p>Copia o banco de dados para um arquivo de backup. Faça ao fim de cada mês e antes de uma "
     "migração.</p>"},
    {"Restauração do Banco", "Restauração do banco",
     "<p>Substitui o banco de dados pelo conteúdo de um backup. O banco atual é perdido.</p>"},
    {"Remove Remessa", "Remove remessa",
     "<p>Retira do banco uma remessa importada, para importá-la de novo corrigida.</p>"},
    {"Primeiros passos", "Primeiros passos",
     "<p>As tabelas de referência que o banco ainda não tem, na ordem em que devem ser carregadas.</p>"},
    {"Gestor", "Gestor",
     "<p>Os dados do gestor: UF, município e pastas de trabalho usadas pelas demais telas.</p>"},
    {"Histórico de operações", "Histórico de operações",
     "<p>As importações, compactações, backups e restaurações feitas, com data, estação e resultado.</p>"},
};

// The title is escaped, the text is kept as HTML, and kMes is appended: Gestor gives an h2 heading
// of Gestor, its paragraph, then the month's list. The three arguments are filled in one pass, so
// a percent sign in the text is not taken for a placeholder.
QString compoe(const QString& titulo, const QString& texto) {
    return QStringLiteral("<h2>%1</h2>%2%3").arg(titulo.toHtmlEscaped(), texto, QString::fromUtf8(kMes));
}

// Opens the help of the window that has the keyboard on F1, wherever the focus is in it.
class TeclaAjuda : public QObject {
public:
    explicit TeclaAjuda(QObject* pai) : QObject(pai) { setObjectName(QStringLiteral("teclaAjuda")); }

protected:
    // Every other event passes on. F1 is consumed even when no page opens, so it never reaches the
    // widgets.
    bool eventFilter(QObject* alvo, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_F1)
            return QObject::eventFilter(alvo, e);
        auto* w = qobject_cast<QWidget*>(alvo);
        // A target that is not a widget falls back to the active window; with neither, nothing
        // opens.
        QWidget* ativa = w ? w->window() : QApplication::activeWindow();
        // F1 over the help itself leaves it as it is.
        if (ativa && ativa->objectName() != QLatin1String("JanelaAjuda")) mostraAjuda(ativa);
        return true;
    }
};

}  // namespace

// A caption found in the table gives its own page. The main window's caption (VELT02 - Veltaria -
// and the version) starts with VELT02, and so does nothing else; it and an empty caption both
// recurse once with the first entry's caption, which matches. Any other caption, such as Relatório
// X, gets itself as title and only the month's list as text.
PaginaAjuda paginaDeAjuda(const QString& legenda) {
    const QString chave = legenda.trimmed();
    for (const Pagina& p : kPaginas)
        if (chave == QString::fromUtf8(p.legenda))
            return {QString::fromUtf8(p.titulo),
                    compoe(QString::fromUtf8(p.titulo), QString::fromUtf8(p.texto))};
    // The main window (its caption ends with the version) and the program's boxes.
    if (chave.isEmpty() || chave.startsWith(QLatin1String("VELT02")))
        return paginaDeAjuda(QString::fromUtf8(kPaginas[0].legenda));
    // A screen without a page of its own: its caption as title, the month's work as text.
    return {chave, compoe(chave, QString())};
}

QWidget* mostraAjuda(QWidget* janela) {
    QWidget* dona = janela ? janela->window() : nullptr;
    const PaginaAjuda pagina = paginaDeAjuda(dona ? dona->windowTitle() : QString());
    // Becomes null once the dialog is deleted on close, which makes the next call build it again.
    static QPointer<QDialog> aberta;
    if (!aberta) {
        aberta = new QDialog(dona);
        aberta->setObjectName(QStringLiteral("JanelaAjuda"));
        aberta->setAttribute(Qt::WA_DeleteOnClose);
        auto* texto = new QTextBrowser(aberta);
        texto->setObjectName(QStringLiteral("textoAjuda"));
        auto* sair =
            new QPushButton(icone(QStringLiteral("application-exit")), QStringLiteral("Sair"), aberta);
        sair->setObjectName(QStringLiteral("btnSair"));
        QObject::connect(sair, &QPushButton::clicked, aberta, &QDialog::close);
        auto* botoes = new QHBoxLayout;
        botoes->addStretch();
        botoes->addWidget(sair);
        auto* l = new QVBoxLayout(aberta);
        l->addWidget(texto, 1);
        l->addLayout(botoes);
        aberta->resize(520, 440);
    } else if (aberta->parentWidget() != dona) {
        // Passing the current flags keeps it a separate window over its new owner; setParent
        // without them would reset the flags.
        aberta->setParent(dona, aberta->windowFlags());
    }
    // The title and page are refreshed on every call, even when the dialog was already open.
    aberta->setWindowTitle(QStringLiteral("Ajuda - ") + pagina.titulo);
    aberta->findChild<QTextBrowser*>()->setHtml(pagina.html);
    aberta->show();
    aberta->raise();
    aberta->activateWindow();
    return aberta;
}

void instalaAjuda(QObject* aplicacao) {
    // A null object is ignored, and a direct child named teclaAjuda means the filter is already in
    // place, so repeated calls install it only once.
    if (!aplicacao ||
        aplicacao->findChild<QObject*>(QStringLiteral("teclaAjuda"), Qt::FindDirectChildrenOnly))
        return;
    aplicacao->installEventFilter(new TeclaAjuda(aplicacao));
}

}  // namespace velt::ui
