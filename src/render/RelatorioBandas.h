#pragma once
#include <QFont>
#include <QLineF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;

// The banded report engine every printed report of the program draws with.
//
// A report is made of bands, horizontal strips measured in millimetres:
//   - the page header (cabecalhoPagina) and the column header (cabecalhoColunas), at the top of
//     every page, the first included;
//   - the body: detail bands and group footers in print order, laid out page after page; a band
//     that does not fit what is left of a page begins the next one;
//   - the page footer (rodapePagina), at the foot of every page.
// In the page header, column header and page footer, "{pagina}" becomes the page number and
// "{paginas}" the number of pages.
//
// The body comes either from bands added up front (detalhe, rodapeGrupo: small reports such as
// the import protocol) or from a FonteBandas that hands them over one at a time while the pages
// are laid out, so a report over a large file never holds the file: each drawing (the PDF, the
// printer, the preview) reads the source again from its start.
//
// Output: salvaPdf here (QtGui alone, so the command line writes PDFs); the preview window and the
// printer are in ui/ImpressaoRelatorio.h (visualiza, imprime, imprimeSemVisualizar).
//
// A report in a few lines:
//     RelatorioBandas r;
//     r.titulo = "Total de registros";  r.tamanho = QPageSize(QPageSize::Letter);
//     r.cabecalhoPagina.altura = 20;
//     r.cabecalhoPagina.texto(0, 0, r.larguraUtil(), 8, r.titulo, 13, true, Qt::AlignHCenter);
//     r.rodapePagina.altura = 8;
//     r.rodapePagina.texto(0, 2, r.larguraUtil(), 5, "página {pagina} de {paginas}");
//     for (const auto& l : linhas) {
//         Banda b;
//         b.altura = 5;
//         r.detalhe(b.texto(0, 0, 60, 5, l.nome));
//     }
//     r.rodapeGrupo(total);
//     r.salvaPdf(arquivo);  // or ui::visualiza(r, janela), ui::imprimeSemVisualizar(r, janela)
// A source is read by one drawing at a time (copies of a report share it).
namespace velt::render {

// A text placed in a band; positions and sizes in millimetres from the band's top-left corner.
struct Texto {
    QRectF area;
    QString texto;
    double pontos = 9;
    bool negrito = false;
    Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    bool fixa = false;  // a fixed-width font, for texts whose columns come from fixed positions
};

// A horizontal strip of the page: texts and lines (millimetres, relative to the band).
struct Banda {
    double altura = 0;  // millimetres
    std::vector<Texto> textos;
    std::vector<QLineF> linhas;

    Banda& texto(double x, double y, double largura, double altura, const QString& t, double pontos = 9,
                 bool negrito = false, Qt::Alignment al = Qt::AlignLeft | Qt::AlignVCenter);
    // A text in the fixed-width font.
    Banda& textoFixo(double x, double y, double largura, double altura, const QString& t, double pontos = 8);
    Banda& linha(double x1, double y1, double x2, double y2);
};

// The body of a report handed over band by band, in print order.
class FonteBandas {
public:
    virtual ~FonteBandas() = default;
    // Goes back to the first band; called before every drawing and every count of pages.
    virtual void inicia() = 0;
    // The next band of the body (a detail or a group footer); false when there is none left.
    virtual bool proxima(Banda& banda) = 0;
    // Called when `pendente` (the band the last proxima handed over) does not fit and begins a
    // new page, after that page's headers:
    // bands to print first at the top of the new body (a record's identification repeated above
    // its continuation lines, say). None by default.
    virtual std::vector<Banda> aoQuebrarPagina(const Banda& pendente) {
        (void)pendente;
        return {};
    }
};

// A banded report: its paper, its margins, its bands that stand on every page, and its body.
class RelatorioBandas {
public:
    QString titulo;                    // document title of the PDF and of the preview window
    QPageSize tamanho{QPageSize::A4};  // QPageSize::Letter for Letter paper
    QPageLayout::Orientation orientacao = QPageLayout::Portrait;
    double margem = 10;  // millimetres on every side
    // False: a report whose body has no band has no page at all (prints nothing).
    bool imprimeSemCorpo = true;

    Banda cabecalhoPagina;
    Banda cabecalhoColunas;
    Banda rodapePagina;

    // Bands added up front, in print order (ignored once a source is set).
    void detalhe(Banda b) { corpo_.push_back(std::move(b)); }
    void rodapeGrupo(Banda b) { corpo_.push_back(std::move(b)); }
    // The body read from a source while the pages are laid out.
    void defineFonte(std::shared_ptr<FonteBandas> fonte) { fonte_ = std::move(fonte); }
    bool temFonte() const { return fonte_ != nullptr; }

    // The number of pages (lays the body out without drawing it).
    int paginas() const;
    // True when the report has no page: no body band and imprimeSemCorpo false. Reads one band only.
    bool semPaginas() const;
    // Draws every page on a paged device whose painter is already active and whose page layout is
    // layout(). `primeira`..`ultima` (1-based, inclusive; 0 for no limit) restrict the pages
    // drawn; the others are laid out without being drawn.
    void desenha(QPainter& p, QPagedPaintDevice& dispositivo, int primeira = 0, int ultima = 0) const;
    // The same on any device: `unidadesPorMm` device units make a millimetre, the painter's
    // origin is the top-left corner inside the margins, and `novaPagina` runs between two pages
    // drawn. The body is read no further than the last page asked for (a preview's page 1 does
    // not read the whole of a large file).
    void desenha(QPainter& p, double unidadesPorMm, int primeira, int ultima,
                 const std::function<void()>& novaPagina) const;

    // The page layout every device gets: the size, the orientation and the margins.
    QPageLayout layout() const;
    // Width and height of the printable area in millimetres (inside the margins).
    double larguraUtil() const;
    double alturaUtil() const;

    // Writes the PDF file (fonts embedded), whole or not at all; throws std::runtime_error when it
    // cannot be written.
    void salvaPdf(const QString& arquivo) const;

    // The report as lines of text, for the exports that carry no page (rich text, workbook): the
    // page header and the column header once, then every body band, then the page footer once
    // (its page numbers left out). A band gives one line per row of texts (texts whose tops lie
    // within a millimetre), each line its texts left to right, trimmed.
    std::vector<QStringList> linhasDeTexto() const;

private:
    std::vector<Banda> corpo_;
    std::shared_ptr<FonteBandas> fonte_;

    // Lays the body out page by page: `novaPagina` at the start of every page with its number,
    // `banda` for each body band with its top in millimetres inside the margins. Returns the pages.
    // Stops when `novaPagina` answers false.
    int percorre(const std::function<bool(int)>& novaPagina,
                 const std::function<void(const Banda&, double)>& banda) const;
    bool usaTotal() const;
};

}  // namespace velt::render
