#pragma once
#include <QDialog>

class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;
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
// when asked. A report read from a source (a file of any size) is previewed one page at a time
// (JanelaVisualizacao): only the page on screen is drawn. A report of bands given up front (a
// page or a few) is shown in Qt's preview.
void visualiza(const render::RelatorioBandas& relatorio, QWidget* pai, bool maximizada = false);

// Printing without preview: on the default printer, or on the one the user picks in the printer
// dialog when `comDialogo` (a cancelled dialog prints nothing and answers true). False when the
// printing failed, so the caller can say so.
bool imprimeSemVisualizar(const render::RelatorioBandas& relatorio, QWidget* pai, bool comDialogo = false);

// The page-at-a-time preview: the page on screen is laid out from the start of the report and
// drawn alone, so memory does not grow with the report.
class JanelaVisualizacao : public QDialog {
    Q_OBJECT
public:
    JanelaVisualizacao(const render::RelatorioBandas& relatorio, QWidget* pai);
    int pagina() const { return pagina_; }
    int paginas() const { return paginas_; }
    double zoom() const { return zoom_; }
    void mostraPagina(int n);
    void defineZoom(double zoom);

private:
    void desenhaPagina();
    void imprimeDaVisualizacao();

    const render::RelatorioBandas& relatorio_;
    int pagina_ = 1, paginas_ = 0;
    double zoom_ = 1.0;
    QLabel* folha_;
    QLabel* posicao_;
    QScrollArea* rolagem_;
};

}  // namespace velt::ui
