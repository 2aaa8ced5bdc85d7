#pragma once

class QPrinter;
class QWidget;

namespace velt::render {
class RelatorioBandas;
}

namespace velt::ui {

// Prints the report on the printer, in the report's page layout (only the printer's page range
// when one was chosen); a report without pages prints nothing. False when the printer could not
// be started.
bool imprime(const render::RelatorioBandas& relatorio, QPrinter& impressora);

// The preview window, modal: zoom, page through, print from it to the chosen printer; maximised
// when asked.
void visualiza(const render::RelatorioBandas& relatorio, QWidget* pai, bool maximizada = false);

// Printing without preview: on the default printer, or on the one the user picks in the printer
// dialog when `comDialogo` (a cancelled dialog prints nothing and answers true). False when the
// printing failed, so the caller can say so.
bool imprimeSemVisualizar(const render::RelatorioBandas& relatorio, QWidget* pai, bool comDialogo = false);

}  // namespace velt::ui
