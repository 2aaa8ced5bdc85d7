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

// The preview window of every report and of the protocol (JanelaVisualizacao), modal: opens at the
// page's width; zoom, page through, print from it to the chosen printer, export; maximised when
// asked.
void visualiza(const render::RelatorioBandas& relatorio, QWidget* pai, bool maximizada = false);

// Printing without preview: on the default printer, or on the one the user picks in the printer
// dialog when `comDialogo` (a cancelled dialog prints nothing and answers true). False when the
// printing failed, so the caller can say so.
bool imprimeSemVisualizar(const render::RelatorioBandas& relatorio, QWidget* pai, bool comDialogo = false);

// The preview, one page at a time: the page on screen is laid out from the start of the report and
// drawn alone, so memory does not grow with the report (one read from a file of any size).
class JanelaVisualizacao : public QDialog {
    Q_OBJECT
public:
    JanelaVisualizacao(const render::RelatorioBandas& relatorio, QWidget* pai);
    int pagina() const { return pagina_; }
    int paginas() const { return paginas_; }
    double zoom() const { return zoom_; }
    void mostraPagina(int n);
    void defineZoom(double zoom);
    // The zoom at which the page fills the width of the scrolling area.
    void ajustaLargura();

private:
    void desenhaPagina();
    double zoomDaLargura(int larguraDaArea) const;
    void imprimeDaVisualizacao();

    const render::RelatorioBandas& relatorio_;
    int pagina_ = 1, paginas_ = 0;
    double zoom_ = 1.0;
    QLabel* folha_;
    QLabel* posicao_;
    QScrollArea* rolagem_;
};

}  // namespace velt::ui
