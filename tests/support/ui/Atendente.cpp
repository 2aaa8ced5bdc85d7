/*
 * Simulates a user for screen tests. It types key by key and polls for modal windows, recording
 * each one and passing it to a callback.
 */
#include "support/ui/Atendente.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QtTest>

namespace velt::test {

void digita(QWidget* w, const QString& texto) {
    for (QChar c : texto) {
        // keyClicks maps ASCII to real keys; other characters are sent as text with Key_unknown.
        if (c.unicode() < 128)
            QTest::keyClicks(w, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void redigita(QWidget* w, const QString& texto) {
    if (auto* campo = qobject_cast<QLineEdit*>(w)) campo->clear();
    digita(w, texto);
}

void Atendente::recusa(QWidget* janela) {
    if (auto* d = qobject_cast<QDialog*>(janela)) d->reject();
}

Atendente::Atendente(std::function<void(QWidget*)> r) : responde(std::move(r)) {
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] {
        QWidget* m = QApplication::activeModalWidget();
        // ultimo_ keeps a tick inside the callback's nested event loop from answering the same
        // window again. Once it is cleared, a window still modal at the next tick is noted and
        // answered again.
        if (!m || m == ultimo_ || m == dono) return;
        ultimo_ = m;
        vistos << m->metaObject()->className();
        titulos << m->windowTitle();
        maximizadas << m->isMaximized();
        if (responde) responde(m);
        ultimo_ = nullptr;
    });
    timer_.start();
}

}  // namespace velt::test
