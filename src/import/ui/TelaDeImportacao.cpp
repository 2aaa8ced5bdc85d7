/*
 * Holds what the import screens share. The constructor makes the competência field, criaComandos
 * makes the shared commands, and a subclass lays them out with linhaDeBotoes and runs its import
 * through executa. While shown, the screen disables the main window; it enables it again on close
 * and on destruction. executando_ blocks both a second run and a close until the current run
 * returns. mostraResumo shows a summary dialog and keeps this screen disabled until that dialog
 * finishes.
 */
#include "import/ui/TelaDeImportacao.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>

#include "import/ui/GradeRemessas.h"
#include "ui/JanelaFilha.h"
#include "ui/QtDriver.h"

namespace velt::ui {

TelaDeImportacao::TelaDeImportacao(QWidget* janelaPrincipal, const char* chaveAbreCada)
    : QWidget(nullptr, kTelaSobreADona), janela_(janelaPrincipal), chaveAbreCada_(chaveAbreCada) {
    setAttribute(Qt::WA_DeleteOnClose);
    rotuloCompetencia = new QLabel(QString::fromUtf8("Competência:"), this);
    rotuloCompetencia->setObjectName("rotuloCompetencia");
    campoCompetencia = criaEditCompetencia(this, "campoCompetencia");
}

void TelaDeImportacao::criaComandos(const char* dicaAbreCada, const char* textoExecutar,
                                    const char* nomeExecutar) {
    // Remembered between runs: a month of many files runs without stopping at each protocol.
    abreCadaProtocolo = new QCheckBox(QString::fromUtf8("Abrir cada protocolo"), this);
    abreCadaProtocolo->setObjectName("abreCadaProtocolo");
    abreCadaProtocolo->setToolTip(QString::fromUtf8(dicaAbreCada));
    // Checked when nothing was saved under chaveAbreCada_ yet; the toggle handler below saves each
    // change at once.
    abreCadaProtocolo->setChecked(QSettings("VELT02", "VELT02").value(chaveAbreCada_, true).toBool());
    connect(abreCadaProtocolo, &QCheckBox::toggled, this,
            [this](bool sim) { QSettings("VELT02", "VELT02").setValue(chaveAbreCada_, sim); });
    botaoExecutar = new QPushButton(textoExecutar, this);
    botaoExecutar->setObjectName(nomeExecutar);
    botaoSair = new QPushButton("Sair", this);
    botaoSair->setObjectName("botaoSair");
    connect(botaoSair, &QPushButton::clicked, this, &QWidget::close);
    progresso = new QProgressBar(this);
    progresso->setObjectName("progresso");
    // executa sets it back to 0 before each run.
    progresso->setRange(0, 100);
    barraDeStatus = new QLabel(this);
    barraDeStatus->setObjectName("barraDeStatus");
    barraDeStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    listaDaPasta = new QListWidget(this);
    listaDaPasta->setObjectName("listaDaPasta");
    listaDaPasta->hide();
}

TelaDeImportacao::~TelaDeImportacao() {
    // Covers a destruction without an accepted close, so the main window is not left disabled.
    if (janela_) janela_->setEnabled(true);
}

QHBoxLayout* TelaDeImportacao::linhaDeBotoes() {
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(abreCadaProtocolo);
    botoes->addStretch();
    botoes->addWidget(botaoExecutar);
    botoes->addWidget(botaoSair);
    return botoes;
}

void TelaDeImportacao::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Each showing disables the main window again, a restore from the task bar included.
    if (janela_) janela_->setEnabled(false);
    campoCompetencia->setFocus();
}

void TelaDeImportacao::closeEvent(QCloseEvent* e) {
    if (executando_) {  // the run finishes first
        e->ignore();
        return;
    }
    if (janela_) janela_->setEnabled(true);
    QWidget::closeEvent(e);
}

QString TelaDeImportacao::textoCompetencia() const {
    return textoMascara(campoCompetencia);
}

void TelaDeImportacao::habilitaComandos(bool sim) {
    abreCadaProtocolo->setEnabled(sim);
    botaoExecutar->setEnabled(sim);
    botaoSair->setEnabled(sim);
    campoCompetencia->setEnabled(sim);
}

void TelaDeImportacao::executa(const std::function<void()>& importacao) {
    // A call made while a run is in progress returns at once, for example a click delivered by
    // events processed inside the import.
    if (executando_) return;
    executando_ = true;
    habilitaComandos(false);
    try {
        progresso->setValue(0);
        importacao();
    } catch (const std::exception& e) {
        // Only std::exception is caught here; after it the flag and the commands are restored as
        // on success, so the screen can run and close again.
        mostraCaixa(this, Caixa{"", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
    }
    executando_ = false;
    habilitaComandos(true);
}

void TelaDeImportacao::mostraResumo(QDialog* resumo, QWidget* foco) {
    resumo->setAttribute(Qt::WA_DeleteOnClose);
    prendeA(resumo, this);
    setEnabled(false);
    // Guarded pointers: the dialog may finish after this screen or the focus widget has already
    // been deleted.
    QPointer<TelaDeImportacao> eu(this);
    QPointer<QWidget> focado(foco);
    connect(resumo, &QDialog::finished, resumo, [eu, focado] {
        if (!eu) return;
        eu->setEnabled(true);
        if (focado) focado->setFocus();
    });
    // Shown without blocking: mostraResumo returns before the summary closes.
    resumo->show();
}

void TelaDeImportacao::limpaAoTerminar() {
    barraDeStatus->clear();
    listaDaPasta->clear();
}

}  // namespace velt::ui
