/*
 * Renders a banded report onto a paged Qt device. paginacao splits the body bands into pages by
 * height, reserving room on every page for the page header, the column header and the page footer;
 * desenha then draws each page in that order, with the footer fixed to the bottom of the usable
 * area. Coordinates stay in millimetres until drawing, when Escala converts them to device units.
 * salvaPdf sets up a QPdfWriter with the report's layout and hands it to desenha.
 */
#include "reports/render/RelatorioBandas.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <stdexcept>

namespace velt::render {

// Returns the band itself so calls can be chained, as the report builders do.
Banda& Banda::texto(double x, double y, double largura, double alt, const QString& t, double pontos,
                    bool negrito, Qt::Alignment al) {
    textos.push_back(Texto{QRectF(x, y, largura, alt), t, pontos, negrito, al});
    return *this;
}

Banda& Banda::linha(double x1, double y1, double x2, double y2) {
    linhas.emplace_back(x1, y1, x2, y2);
    return *this;
}

// Page height in millimetres (the width when landscape) less the top and bottom margins; e.g. A4
// portrait gives 297 − 2 × 10 = 277 mm.
double RelatorioBandas::alturaUtil() const {
    QSizeF folha = tamanho.size(QPageSize::Millimeter);
    double altura = orientacao == QPageLayout::Portrait ? folha.height() : folha.width();
    return altura - 2 * margem;
}

std::vector<std::vector<const Banda*>> RelatorioBandas::paginacao() const {
    // Body space per page; e.g. 277 mm less a 14 mm header, an 8 mm column header and an 8 mm
    // footer leaves 247 mm.
    double livre = alturaUtil() - cabecalhoPagina.altura - cabecalhoColunas.altura - rodapePagina.altura;
    std::vector<std::vector<const Banda*>> paginas(1);
    double usado = 0;
    for (const auto& c : corpo_) {
        // A page break happens only when the band would overflow and the current page already
        // holds something, so a band taller than the free space still goes alone on a page. With
        // no body at all there is still one empty page, so the headers and footer print.
        if (usado + c.banda.altura > livre && !paginas.back().empty()) {
            paginas.emplace_back();
            usado = 0;
        }
        paginas.back().push_back(&c.banda);
        usado += c.banda.altura;
    }
    return paginas;
}

// Runs the whole pagination again to count the pages.
int RelatorioBandas::paginas() const {
    return int(paginacao().size());
}

namespace {

// Millimetres to device units of the painter's device.
struct Escala {
    double porMm;
    QRectF r(const QRectF& mm, double x0, double y0) const {
        return QRectF((x0 + mm.x()) * porMm, (y0 + mm.y()) * porMm, mm.width() * porMm, mm.height() * porMm);
    }
};

// Lines are drawn first, then texts. The placeholders are replaced on each call, so the same band
// shows each page's own numbers.
void desenhaBanda(QPainter& p, const Escala& e, const Banda& b, double x0, double y0, int pagina, int total) {
    for (const auto& l : b.linhas)
        p.drawLine(QLineF((x0 + l.x1()) * e.porMm, (y0 + l.y1()) * e.porMm, (x0 + l.x2()) * e.porMm,
                          (y0 + l.y2()) * e.porMm));
    for (const auto& t : b.textos) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(t.pontos);
        f.setBold(t.negrito);
        p.setFont(f);
        QString s = t.texto;
        s.replace(QStringLiteral("{pagina}"), QString::number(pagina));
        s.replace(QStringLiteral("{paginas}"), QString::number(total));
        // TextSingleLine keeps each text on one line inside its area.
        p.drawText(e.r(t.area, x0, y0), int(t.alinhamento) | Qt::TextSingleLine, s);
    }
}

}  // namespace

void RelatorioBandas::desenha(QPainter& p, QPagedPaintDevice& dispositivo) const {
    // The device's own resolution: a millimetre is resolution / 25.4 units.
    Escala e{dispositivo.logicalDpiY() / 25.4};
    auto pags = paginacao();
    const double x0 = 0, topo = 0;  // the page layout's margins already offset the painter
    // The footer has a fixed position at the bottom of the usable area, whatever the height of the
    // page's body.
    const double rodapeY = alturaUtil() - rodapePagina.altura;
    for (std::size_t i = 0; i < pags.size(); ++i) {
        // newPage is called only between pages, because the device is already on its first page
        // when drawing starts.
        if (i > 0) dispositivo.newPage();
        int n = int(i) + 1, total = int(pags.size());
        double y = topo;
        desenhaBanda(p, e, cabecalhoPagina, x0, y, n, total);
        y += cabecalhoPagina.altura;
        desenhaBanda(p, e, cabecalhoColunas, x0, y, n, total);
        y += cabecalhoColunas.altura;
        for (const Banda* b : pags[i]) {
            desenhaBanda(p, e, *b, x0, y, n, total);
            y += b->altura;
        }
        desenhaBanda(p, e, rodapePagina, x0, rodapeY, n, total);
    }
}

QPageLayout RelatorioBandas::layout() const {
    return QPageLayout(tamanho, orientacao, QMarginsF(margem, margem, margem, margem),
                       QPageLayout::Millimeter);
}

void RelatorioBandas::salvaPdf(const QString& arquivo) const {
    {
        // Opening the file for writing first lets a failure be reported with QFile's reason text;
        // the inner scope closes the file before QPdfWriter opens the same path.
        QFile teste(arquivo);
        if (!teste.open(QIODevice::WriteOnly))
            throw std::runtime_error("Não foi possível criar o arquivo " + arquivo.toStdString() + ": " +
                                     teste.errorString().toStdString());
    }
    QPdfWriter pdf(arquivo);
    pdf.setTitle(titulo);
    pdf.setCreator(QStringLiteral("VELT02"));
    // desenha derives its millimetre scale from the device's logical dpi, so this resolution sets
    // that scale.
    pdf.setResolution(300);
    // Set before the painter begins, since the first page is opened with this layout.
    pdf.setPageLayout(layout());
    QPainter p;
    if (!p.begin(&pdf))
        throw std::runtime_error("Não foi possível gravar o arquivo " + arquivo.toStdString());
    desenha(p, pdf);
    p.end();
}

}  // namespace velt::render
