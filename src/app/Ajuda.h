#pragma once
#include <QString>

class QObject;
class QWidget;

namespace velt::ui {

// A short help page of a screen, found by the screen's caption (blanks at either end ignored):
// what the screen does and where it stands in the month's work. A caption without a page of its
// own gets the main window's page: the month's work in order.
struct PaginaAjuda {
    QString titulo;
    QString html;
};
PaginaAjuda paginaDeAjuda(const QString& legenda);

// Opens (or raises) the help window over `janela`, with the page of its caption.
QWidget* mostraAjuda(QWidget* janela);

// F1 anywhere in the program opens the help of the active window. Installed once per application.
void instalaAjuda(QObject* aplicacao);

}  // namespace velt::ui
