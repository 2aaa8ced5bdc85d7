/*
 * The frame shared by the reference reload screens. It builds the folder edit, the memo, the
 * progress bar and the buttons. The chosen folder is kept in a QString owned by the caller, so it
 * outlives each window. The subclass's executa runs with both buttons disabled. DriverTela links
 * the engine to the window: it draws progress on the bar and appends the missing file names to a
 * "not found" message whenever nomeiaFaltantes has found any.
 */
#include "reference/ui/TelaCargaReferencia.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <exception>
#include <filesystem>

#include "reference/LeituraReferencia.h"
#include "reference/ui/DialogosReferencia.h"
#include "ui/JanelaFilha.h"
#include "ui/Texto.h"

namespace velt::ui {

TelaCargaReferencia::TelaCargaReferencia(QWidget* dono, const QString& objeto, const QString& titulo,
                                         const QString& rotulo, QString& pastaLembrada)
    : QWidget(dono, kTelaSobreADona), pasta_(pastaLembrada) {
    setObjectName(objeto);
    setWindowTitle(titulo);
    // Closing the window, including through Sair, destroys it.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* rotuloPasta = new QLabel(rotulo, this);
    rotuloPasta->setObjectName("rotuloPasta");
    ed_Arquivo = new QLineEdit(this);
    ed_Arquivo->setObjectName("ed_Arquivo");
    ed_Arquivo->setPlaceholderText(QString::fromUtf8("Digite a pasta ou escolha-a em ..."));
    auto* botaoPasta = new QToolButton(this);
    botaoPasta->setObjectName("botaoPasta");
    botaoPasta->setText("...");
    botaoPasta->setAutoRaise(false);
    Msg_memo = new QPlainTextEdit(this);
    Msg_memo->setObjectName("Msg_memo");
    Msg_memo->setReadOnly(true);
    Progresso = new QProgressBar(this);
    Progresso->setObjectName("Progresso");
    Progresso->setRange(0, 100);
    Progresso->setValue(0);
    Progresso->setTextVisible(false);
    BtnImportar = new QPushButton("Importar", this);
    BtnImportar->setObjectName("BtnImportar");
    BtnFechar = new QPushButton("Sair", this);
    BtnFechar->setObjectName("BtnFechar");

    auto* g = new QGridLayout(this);
    g->addWidget(rotuloPasta, 0, 0, 1, 3);
    g->addWidget(ed_Arquivo, 1, 0, 1, 2);
    g->addWidget(botaoPasta, 1, 2);
    g->addWidget(Msg_memo, 2, 0, 1, 3);
    g->addWidget(Progresso, 3, 0, 1, 3);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnImportar);
    botoes->addWidget(BtnFechar);
    g->addLayout(botoes, 4, 0, 1, 3);
    resize(480, 360);

    connect(botaoPasta, &QToolButton::clicked, this, &TelaCargaReferencia::SpeedButton3Click);
    connect(BtnImportar, &QPushButton::clicked, this, &TelaCargaReferencia::BtnImportarClick);
    // A folder typed is the folder read; a new folder may be tried at once after a missing file.
    connect(ed_Arquivo, &QLineEdit::textEdited, this, [this](const QString& t) { pasta_ = t.trimmed(); });
    // Editing the folder re-enables Importar only while Sair is enabled, that is, when no run is
    // in progress. This lets a clerk retry after a missing-file run left Importar disabled.
    connect(ed_Arquivo, &QLineEdit::textChanged, this, [this] {
        if (BtnFechar->isEnabled()) BtnImportar->setEnabled(true);
    });
    // Enter in the folder edit clicks Importar; a disabled button ignores the click, so Enter does
    // nothing during a run.
    connect(ed_Arquivo, &QLineEdit::returnPressed, BtnImportar, &QPushButton::click);
    connect(BtnFechar, &QPushButton::clicked, this, &QWidget::close);
}

void TelaCargaReferencia::SpeedButton3Click() {
    QString escolhida = escolhePasta(this, "Pasta para ler os Arquivos", ed_Arquivo->text());
    // pasta_ takes the dialog's answer as it is, even when empty, while the edit changes only for
    // a non-empty answer.
    pasta_ = escolhida;
    if (!escolhida.isEmpty()) ed_Arquivo->setText(escolhida);
}

void TelaCargaReferencia::BtnImportarClick() {
    // Both buttons stay disabled for the whole run. The subclass's executa re-enables them
    // according to its result, and the catch below re-enables only Sair.
    BtnImportar->setEnabled(false);
    BtnFechar->setEnabled(false);
    try {
        executa();
    } catch (const std::exception& e) {
        // An unexpected failure ends the run with its own text; the window can still be closed.
        mostraCaixa(this, Caixa{"VELT02", QString::fromUtf8(e.what()), velt::Driver::Icone::Erro, false});
        BtnFechar->setEnabled(true);
    }
}

std::filesystem::path TelaCargaReferencia::pasta() const {
    // toStdString yields the folder as UTF-8 bytes.
    return std::filesystem::path(pasta_.toStdString());
}

void TelaCargaReferencia::mostraMemo(const std::vector<std::string>& linhas) {
    QStringList l;
    // Each line is decoded as UTF-8, and the memo is replaced as a whole rather than appended to.
    for (const auto& s : linhas) l << deUtf8(s);
    Msg_memo->setPlainText(l.join('\n'));
}

void TelaCargaReferencia::DriverTela::nomeiaFaltantes(const std::filesystem::path& pasta,
                                                      const std::vector<std::string>& nomes) {
    // Each name is looked up with localizaArquivo, and an empty path counts as missing. For the
    // names {"X", "Y"} with only Y present, faltantes_ becomes "Não encontrado(s) na pasta
    // <folder>: X". When nothing is missing, faltantes_ stays empty and messages pass through
    // unchanged.
    std::string falta;
    for (const auto& n : nomes)
        if (referencia::localizaArquivo(pasta, n).empty()) falta += (falta.empty() ? "" : ", ") + n;
    faltantes_ =
        falta.empty() ? std::string() : "Não encontrado(s) na pasta " + pasta.string() + ": " + falta;
}

void TelaCargaReferencia::DriverTela::mensagem(std::string_view titulo, std::string_view texto, Icone icone) {
    // Only a text containing the capitalised prefix "NÃO ENCONTRAD" gets the list of missing
    // files, placed after a blank line; the match is exact on case and bytes.
    const bool faltaArquivo = texto.find("NÃO ENCONTRAD") != std::string_view::npos;
    if (faltaArquivo && !faltantes_.empty()) {
        QtDriver::mensagem(titulo, std::string(texto) + "\n\n" + faltantes_, icone);
        return;
    }
    QtDriver::mensagem(titulo, texto, icone);
}

void TelaCargaReferencia::DriverTela::progresso(std::int64_t posicao, std::int64_t maximo) {
    // A maximum of 0 empties the bar (a Qt bar with no range would show a busy indicator).
    barra_->setRange(0, maximo > 0 ? int(maximo) : 1);
    barra_->setValue(maximo > 0 ? int(posicao) : 0);
}

}  // namespace velt::ui
