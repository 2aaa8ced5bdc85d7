/*
 * Qt implementation of the engine's Driver. Messages and questions go through mostraCaixa, which
 * hands them to a process-wide interceptor when one is set and otherwise shows a QMessageBox.
 * Progress and status update optional widgets held by QPointer, so a destroyed widget reads as
 * null. A single lazily created modal progress dialog covers a wait for another workstation;
 * aguardando opens it, desistiu polls it and fimDaEspera discards it.
 */
#include "ui/QtDriver.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>

#include "ui/AbreArquivo.h"
#include "ui/Texto.h"

namespace velt::ui {
namespace {

// A function-local static, built on first use and shared by every driver, so one
// defineInterceptador call affects all boxes.
Interceptador& interceptador() {
    static Interceptador f;
    return f;
}

}  // namespace

void defineInterceptador(Interceptador f) {
    interceptador() = std::move(f);
}

bool mostraCaixa(QWidget* pai, const Caixa& caixa) {
    // With an interceptor set, no box is shown; its answer is returned for messages as well as
    // questions.
    if (interceptador()) return interceptador()(caixa);
    QMessageBox box(pai);
    box.setWindowTitle(caixa.titulo.isEmpty() ? QStringLiteral("VELT02") : caixa.titulo);
    box.setText(caixa.texto);
    switch (caixa.icone) {
        case Driver::Icone::Informacao:
            box.setIcon(QMessageBox::Information);
            break;
        case Driver::Icone::Aviso:
            box.setIcon(QMessageBox::Warning);
            break;
        case Driver::Icone::Erro:
            box.setIcon(QMessageBox::Critical);
            break;
        case Driver::Icone::Pergunta:
            box.setIcon(QMessageBox::Question);
            break;
        case Driver::Icone::Nenhum:
            break;
    }
    if (!caixa.pergunta) {
        // The extra button exists only when the box names a folder, so pasta stays null otherwise
        // and the check below never matches.
        QPushButton* pasta = caixa.pasta.isEmpty()
                                 ? nullptr
                                 : box.addButton(QStringLiteral("Abrir pasta"), QMessageBox::ActionRole);
        box.setDefaultButton(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
        box.exec();
        if (pasta && box.clickedButton() == pasta) abreNoSistema(pai, caixa.pasta);
        return true;
    }
    QPushButton* sim = box.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
    QPushButton* nao = box.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
    // Não is the default, so Enter, Escape or closing the window never counts as yes; only a click
    // on Sim returns true.
    box.setDefaultButton(nao);
    box.exec();
    return box.clickedButton() == sim;
}

QtDriver::QtDriver(QWidget* pai, QProgressBar* barra, QLabel* statusLinha)
    : pai_(pai), barra_(barra), status_(statusLinha) {}

void QtDriver::mensagem(std::string_view titulo, std::string_view texto, Icone icone) {
    // Once juntaAvisos was called, informative and icon-less messages are collected without a box;
    // warnings, errors and questions still show at once.
    if (junta_ && (icone == Icone::Informacao || icone == Icone::Nenhum)) {
        avisos_ << deUtf8(texto);
        return;
    }
    mostraCaixa(pai_, Caixa{deUtf8(titulo), deUtf8(texto), icone, false});
}

bool QtDriver::pergunta(std::string_view titulo, std::string_view texto) {
    return mostraCaixa(pai_, Caixa{deUtf8(titulo), deUtf8(texto), Icone::Pergunta, true});
}

void QtDriver::progresso(std::int64_t posicao, std::int64_t maximo) {
    if (!barra_) return;
    barra_->setMaximum(int(maximo));
    barra_->setValue(int(posicao));
    // The bar is shown only after mostraBarraAoAvancar; otherwise its values update while it stays
    // however the screen left it.
    if (mostraBarra_ && !barra_->isVisible()) barra_->show();
}

void QtDriver::status(std::string_view linha) {
    if (status_) status_->setText(deUtf8(linha));
}

void QtDriver::processaEventos() {
    QApplication::processEvents();
}

void QtDriver::aguardando(std::string_view aviso) {
    // Created once per wait; further calls only change the notice text.
    if (!espera_) {
        espera_ = new QProgressDialog(pai_);
        espera_->setObjectName(QStringLiteral("EsperaTrava"));
        espera_->setWindowTitle(QStringLiteral("VELT02"));
        espera_->setCancelButtonText(QStringLiteral("Cancelar"));
        // A 0..0 range makes the bar a busy indicator with no end position.
        espera_->setRange(0, 0);  // no end to show: the other workstation decides
        espera_->setMinimumDuration(0);
        espera_->setWindowModality(Qt::WindowModal);
        // With auto reset and auto close off, the dialog stays up, and its cancel state survives,
        // until fimDaEspera.
        espera_->setAutoReset(false);
        espera_->setAutoClose(false);
    }
    espera_->setLabelText(deUtf8(aviso));
    espera_->show();
}

bool QtDriver::desistiu() {
    // Without an open wait this is false, so a caller may poll it at any time.
    return espera_ && espera_->wasCanceled();
}

void QtDriver::fimDaEspera() {
    if (espera_) espera_->deleteLater();
    // Nulling the pointer makes the next aguardando build a fresh dialog, with no leftover cancel.
    espera_ = nullptr;
}

}  // namespace velt::ui
