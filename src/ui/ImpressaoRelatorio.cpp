#include "ui/ImpressaoRelatorio.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "reports/render/RelatorioBandas.h"

namespace velt::ui {

bool imprime(const render::RelatorioBandas& relatorio, QPrinter& impressora) {
    // A report without pages prints nothing: not even a blank sheet.
    if (relatorio.semPaginas()) return true;
    impressora.setDocName(relatorio.titulo);
    impressora.setPageLayout(relatorio.layout());
    int primeira = 0, ultima = 0;
    if (impressora.printRange() == QPrinter::PageRange) {
        primeira = impressora.fromPage();
        ultima = impressora.toPage();
    }
    QPainter p;
    if (!p.begin(&impressora)) return false;
    relatorio.desenha(p, impressora, primeira, ultima);
    return p.end();
}

void visualiza(const render::RelatorioBandas& relatorio, QWidget* pai, bool maximizada) {
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPageLayout(relatorio.layout());
    QPrintPreviewDialog dlg(&impressora, pai);
    dlg.setObjectName(QStringLiteral("VisualizacaoRelatorio"));
    dlg.setWindowTitle(relatorio.titulo);
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                     [&relatorio](QPrinter* pr) { imprime(relatorio, *pr); });
    if (maximizada) dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
    dlg.exec();
}

bool imprimeSemVisualizar(const render::RelatorioBandas& relatorio, QWidget* pai, bool comDialogo) {
    QPrinter impressora(QPrinter::HighResolution);
    if (comDialogo) {
        impressora.setPageLayout(relatorio.layout());
        QPrintDialog dlg(&impressora, pai);
        dlg.setObjectName(QStringLiteral("DialogoImpressora"));
        if (dlg.exec() != QDialog::Accepted) return true;
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        // Without a printer the job would silently go nowhere.
        return false;
    }
    return imprime(relatorio, impressora);
}

}  // namespace velt::ui
