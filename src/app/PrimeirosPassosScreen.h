#pragma once
#include <QWidget>
#include <functional>
#include <vector>

#include "reference/PrimeirosPassos.h"

class QGridLayout;
class QLabel;

namespace velt::ui {

// "Primeiros passos": what a new database lacks before its first batch, in the order to load it,
// each step with its count of rows and a button to the screen that loads it. Counts are read
// again whenever the window becomes active, so it follows the clerk's work.
class PrimeirosPassosScreen : public QWidget {
    Q_OBJECT
public:
    using Conta = std::function<std::vector<PassoInicial>()>;
    using Abre = std::function<void(const QString& menu)>;
    PrimeirosPassosScreen(QWidget* principal, Conta conta, Abre abre);
    void atualiza();

protected:
    bool event(QEvent* e) override;

private:
    Conta conta_;
    Abre abre_;
    QGridLayout* grade_;
    QLabel* situacao_;
};

}  // namespace velt::ui
