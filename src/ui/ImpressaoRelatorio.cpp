#include "ui/ImpressaoRelatorio.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "reports/render/RelatorioBandas.h"

namespace velt::ui {

void imprime(const render::RelatorioBandas& relatorio, QPrinter& impressora) {
    impressora.setDocName(relatorio.titulo);
    impressora.setPageLayout(relatorio.layout());
    QPainter p;
    if (!p.begin(&impressora)) return;
    relatorio.desenha(p, impressora);
    p.end();
}

void visualiza(const render::RelatorioBandas& relatorio, QWidget* pai) {
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPageLayout(relatorio.layout());
    QPrintPreviewDialog dlg(&impressora, pai);
    dlg.setObjectName(QStringLiteral("VisualizacaoRelatorio"));
    dlg.setWindowTitle(relatorio.titulo);
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                     [&relatorio](QPrinter* pr) { imprime(relatorio, *pr); });
    dlg.exec();
}

}  // namespace velt::ui
