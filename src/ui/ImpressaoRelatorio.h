#pragma once

class QPrinter;
class QWidget;

namespace velt::render {
class RelatorioBandas;
}

namespace velt::ui {

// Prints the report on the printer, in the report's page layout.
void imprime(const render::RelatorioBandas& relatorio, QPrinter& impressora);
// The preview window, modal; printing from it goes to the chosen printer.
void visualiza(const render::RelatorioBandas& relatorio, QWidget* pai);

}  // namespace velt::ui
