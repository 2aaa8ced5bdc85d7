#pragma once
#include <QDialog>

#include "reports/ui/SeletorPesquisa.h"

class QPushButton;

namespace velt::ui {

// Attendances per source of payment and kind of discharge, printed; the manager check runs when
// the report is asked for.
// TFrmFonteRemuAlta
class FonteRemuneracaoAltaScreen : public QDialog {
    Q_OBJECT
public:
    explicit FonteRemuneracaoAltaScreen(QWidget* pai);

private:
    void imprime();

    SeletorPesquisa seletor_;
    QPushButton *botaoImprimir, *botaoSair;
};

}  // namespace velt::ui
