#pragma once
// What a person at the keyboard does in a screen test: types into a field, answers the modal
// windows a run opens.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace velt::test {

// Types the text key by key; characters beyond ASCII go as text alone (no key of their own).
void digita(QWidget* w, const QString& texto);
// Clears the field first, then types.
void redigita(QWidget* w, const QString& texto);

// Answers the modal windows (a question, a preview) as they appear, noting each one it saw.
class Atendente : public QObject {
public:
    // Closes a dialog as its Cancel button does; other windows are left alone.
    static void recusa(QWidget* janela);

    explicit Atendente(std::function<void(QWidget*)> responde = {});

    std::function<void(QWidget*)> responde;  // empty: only notes the window
    QPointer<QWidget> dono;                  // never answered: the screen under test, modal itself
    QStringList vistos;                      // class names, in the order seen
    QStringList titulos;
    QList<bool> maximizadas;

private:
    QTimer timer_;
    QPointer<QWidget> ultimo_;  // the one being answered (its answer may run an event loop)
};

}  // namespace velt::test
