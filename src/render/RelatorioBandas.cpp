/*
 * Lays a banded report out in millimetres and draws it with a QPainter. percorre walks the body,
 * taken from the bands added up front or from a source, and decides where pages break; paginas
 * counts pages and desenha draws them by passing different callbacks to it. When a repeating band
 * uses "{paginas}", drawing first makes a full counting pass, so the body is read twice. salvaPdf
 * sends the PDF writer's bytes through an adapter into an ArquivoAtomico and concludes the file
 * only once drawing has ended without a write error. linhasDeTexto flattens the same bands into
 * rows of text for exports without pages.
 */
#include "render/RelatorioBandas.h"

#include <QIODevice>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "common/ArquivoAtomico.h"

namespace velt::render {

Banda& Banda::texto(double x, double y, double largura, double alt, const QString& t, double pontos,
                    bool negrito, Qt::Alignment al) {
    // The rectangle stays in band-relative millimetres; scaling and the band's vertical offset are
    // applied only when the band is drawn.
    textos.push_back(Texto{QRectF(x, y, largura, alt), t, pontos, negrito, al});
    return *this;
}

Banda& Banda::textoFixo(double x, double y, double largura, double alt, const QString& t, double pontos) {
    // The trailing true sets fixa, which desenhaBanda turns into the monospace family; the text is
    // always regular weight and left-aligned, vertically centred.
    textos.push_back(
        Texto{QRectF(x, y, largura, alt), t, pontos, false, Qt::AlignLeft | Qt::AlignVCenter, true});
    return *this;
}

Banda& Banda::linha(double x1, double y1, double x2, double y2) {
    linhas.emplace_back(x1, y1, x2, y2);
    return *this;
}

// Orientation swaps the sheet's sides: A4 (210 × 297 mm) in landscape with margem 10 gives an
// alturaUtil of 210 − 20 = 190.
double RelatorioBandas::alturaUtil() const {
    QSizeF folha = tamanho.size(QPageSize::Millimeter);
    double altura = orientacao == QPageLayout::Portrait ? folha.height() : folha.width();
    return altura - 2 * margem;
}

// Same swap as alturaUtil: A4 in landscape with margem 10 gives a larguraUtil of 297 − 20 = 277.
double RelatorioBandas::larguraUtil() const {
    QSizeF folha = tamanho.size(QPageSize::Millimeter);
    double largura = orientacao == QPageLayout::Portrait ? folha.width() : folha.height();
    return largura - 2 * margem;
}

namespace {

// The bands added up front, handed over as a source.
class FonteVetor : public FonteBandas {
public:
    // Keeps only a reference, so the vector must outlive the source; percorre and linhasDeTexto
    // build it on their own stack over corpo_ for the length of their call.
    explicit FonteVetor(const std::vector<Banda>& bandas) : bandas_(bandas) {}
    void inicia() override { i_ = 0; }
    bool proxima(Banda& b) override {
        if (i_ >= bandas_.size()) return false;
        // The band is copied into the caller's slot and the vector is left untouched, so inicia
        // can start again from band 0.
        b = bandas_[i_++];
        return true;
    }

private:
    const std::vector<Banda>& bandas_;
    std::size_t i_ = 0;
};

// Only the total is looked for: "{pagina}" is known as each page begins, while "{paginas}" needs a
// full pass over the body first.
bool temTotal(const Banda& b) {
    for (const auto& t : b.textos)
        if (t.texto.contains(QStringLiteral("{paginas}"))) return true;
    return false;
}

// Millimetres to device units of the painter's device.
struct Escala {
    double porMm;
    // y0 is the band's top on the page in millimetres and is added before scaling; at 300 dpi
    // (≈11.81 units/mm), a text at y 2 in a band at y0 8 lands at 10 mm, which is ≈118.1 units.
    QRectF r(const QRectF& mm, double y0) const {
        return QRectF(mm.x() * porMm, (y0 + mm.y()) * porMm, mm.width() * porMm, mm.height() * porMm);
    }
};

// Lines are drawn before texts, so texts paint over them; placeholders are replaced at each
// drawing, so one band serves every page.
void desenhaBanda(QPainter& p, const Escala& e, const Banda& b, double y0, int pagina, int total) {
    for (const auto& l : b.linhas)
        p.drawLine(
            QLineF(l.x1() * e.porMm, (y0 + l.y1()) * e.porMm, l.x2() * e.porMm, (y0 + l.y2()) * e.porMm));
    for (const auto& t : b.textos) {
        QFont f(t.fixa ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(t.pontos);
        f.setBold(t.negrito);
        // Without shaping there are no ligatures: "fi" stays two letters a reader of the PDF finds.
        f.setStyleStrategy(QFont::PreferNoShaping);
        p.setFont(f);
        QString s = t.texto;
        s.replace(QStringLiteral("{pagina}"), QString::number(pagina));
        s.replace(QStringLiteral("{paginas}"), QString::number(total));
        // TextSingleLine prints line breaks inside the text as spaces, keeping each text on a
        // single row of the band.
        p.drawText(e.r(t.area, y0), int(t.alinhamento) | Qt::TextSingleLine, s);
    }
}

}  // namespace

// When none of the three repeating bands asks for the total, desenha skips the counting pass and
// passes 0 as the total.
bool RelatorioBandas::usaTotal() const {
    return temTotal(cabecalhoPagina) || temTotal(cabecalhoColunas) || temTotal(rodapePagina);
}

int RelatorioBandas::percorre(const std::function<bool(int)>& novaPagina,
                              const std::function<void(const Banda&, double)>& banda) const {
    FonteVetor vetor(corpo_);
    // The vector source is built on every call but is used only when no source has been set.
    FonteBandas& fonte = fonte_ ? *fonte_ : static_cast<FonteBandas&>(vetor);
    fonte.inicia();
    const double topoCorpo = cabecalhoPagina.altura + cabecalhoColunas.altura;
    // For example, a header of 20, a column header of 6, a footer of 8 and an alturaUtil of 277
    // let body bands run from y 26 up to 269.
    const double limite = alturaUtil() - rodapePagina.altura;
    int pagina = 0;
    // With imprimeSemCorpo, page 1 opens before any band is read, so an empty body still gives one
    // page with its headers and footer; otherwise the first band opens page 1 and an empty body
    // gives 0.
    if (imprimeSemCorpo && !novaPagina(++pagina)) return pagina;
    double y = topoCorpo;
    Banda b;
    while (fonte.proxima(b)) {
        if (pagina == 0 && !novaPagina(++pagina)) return pagina;
        // A band taller than a whole page still goes on a page of its own rather than looping.
        if (y + b.altura > limite && y > topoCorpo) {
            if (!novaPagina(++pagina)) return pagina;
            y = topoCorpo;
            // Bands repeated by the source go under the new headers ahead of the pending band and
            // push it down; they are not checked against limite themselves.
            for (const Banda& extra : fonte.aoQuebrarPagina(b)) {
                banda(extra, y);
                y += extra.altura;
            }
        }
        banda(b, y);
        y += b.altura;
    }
    // When novaPagina refused a page, the value returned is that refused page's number.
    return pagina;
}

int RelatorioBandas::paginas() const {
    // Both callbacks accept every page and draw nothing, so the count costs a full read of the
    // body.
    return percorre([](int) { return true; }, [](const Banda&, double) {});
}

// Restarts the source and reads at most one band; any later drawing restarts it again through
// percorre's inicia.
bool RelatorioBandas::semPaginas() const {
    if (imprimeSemCorpo) return false;
    if (!fonte_) return corpo_.empty();
    fonte_->inicia();
    Banda b;
    return !fonte_->proxima(b);
}

void RelatorioBandas::desenha(QPainter& p, QPagedPaintDevice& dispositivo, int primeira, int ultima) const {
    // The device's own resolution: a millimetre is resolution / 25.4 units; the page layout's
    // margins already offset the painter.
    desenha(p, dispositivo.logicalDpiY() / 25.4, primeira, ultima, [&] { dispositivo.newPage(); });
}

void RelatorioBandas::desenha(QPainter& p, double unidadesPorMm, int primeira, int ultima,
                              const std::function<void()>& novaPagina) const {
    const Escala e{unidadesPorMm};
    const int total = usaTotal() ? paginas() : 0;
    const double rodapeY = alturaUtil() - rodapePagina.altura;
    // A bound of zero or less is open: primeira 0 with ultima 3 draws pages 1 to 3.
    auto desenhada = [&](int n) { return (primeira <= 0 || n >= primeira) && (ultima <= 0 || n <= ultima); };
    int atual = 0;
    bool algumaDesenhada = false;
    // The footer goes down only when the next page begins, or after the loop ends, because only
    // then is the page known to be complete.
    auto fechaPagina = [&] {
        if (atual > 0 && desenhada(atual)) desenhaBanda(p, e, rodapePagina, rodapeY, atual, total);
    };
    percorre(
        [&](int n) {
            fechaPagina();
            atual = n;
            // Past the last page asked for, the rest of the body is not even read.
            if (ultima > 0 && n > ultima) return false;
            if (!desenhada(n)) return true;
            // novaPagina runs only between two drawn pages: with primeira 3, pages 1 and 2 are
            // laid out silently and page 3 goes on the device's already-open first page.
            if (algumaDesenhada) novaPagina();
            algumaDesenhada = true;
            desenhaBanda(p, e, cabecalhoPagina, 0, n, total);
            desenhaBanda(p, e, cabecalhoColunas, cabecalhoPagina.altura, n, total);
            return true;
        },
        [&](const Banda& b, double y) {
            if (desenhada(atual)) desenhaBanda(p, e, b, y, atual, total);
        });
    // When the layout stopped past ultima, the last wanted page's footer was already drawn as the
    // refused page began, and the refused page must not get a footer.
    if (!(ultima > 0 && atual > ultima)) fechaPagina();
}

QPageLayout RelatorioBandas::layout() const {
    // The margins live in the page layout, so the painter's origin already sits inside them,
    // matching desenha's coordinates.
    return QPageLayout(tamanho, orientacao, QMarginsF(margem, margem, margem, margem),
                       QPageLayout::Millimeter);
}

namespace {

// The PDF writer's output handed to the whole-file writer, which keeps the bytes under a name of
// its own until they are all on disk. A failed write is kept and said once the drawing ends (the
// PDF writer does not look at what write returns).
class SaidaInteira : public QIODevice {
public:
    explicit SaidaInteira(ArquivoAtomico& arquivo) : arquivo_(arquivo) {}
    const std::optional<ErroArquivo>& falha() const { return falha_; }

protected:
    // The device only writes; any read fails.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* dados, qint64 n) override {
        // After the first failure every later write fails at once, so the error kept is the first
        // one.
        if (falha_) return -1;
        try {
            arquivo_.escreve(dados, std::size_t(n));
        } catch (const ErroArquivo& e) {
            falha_ = e;
            return -1;
        }
        return n;
    }

private:
    ArquivoAtomico& arquivo_;
    std::optional<ErroArquivo> falha_;
};

}  // namespace

// The PDF writer and the painter live in an inner scope, so drawing is finished before any
// recorded write failure is checked and conclui is called; any exception before conclui leaves the
// destination as it was.
void RelatorioBandas::salvaPdf(const QString& arquivo) const {
    const std::filesystem::path destino(arquivo.toStdString());
    auto falhou = [&](const std::string& motivo) {
        return std::runtime_error("Não foi possível gravar o relatório " + motivo);
    };
    try {
        ArquivoAtomico saida(destino);
        SaidaInteira dispositivo(saida);
        // Unbuffered sends each write straight to writeData, so a failure is recorded as soon as
        // it happens.
        dispositivo.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        {
            QPdfWriter pdf(&dispositivo);
            pdf.setTitle(titulo);
            pdf.setCreator(QStringLiteral("VELT02"));
            // 300 units per inch, so desenha's scale comes to 300 / 25.4 units per millimetre.
            pdf.setResolution(300);
            pdf.setPageLayout(layout());
            QPainter p;
            if (!p.begin(&pdf)) throw falhou(destino.string());
            desenha(p, pdf);
            p.end();
        }
        // The stored write error is rethrown as an ErroArquivo so the handler below turns it into
        // the same runtime_error as the other failures.
        if (dispositivo.falha()) throw *dispositivo.falha();
        saida.conclui();
    } catch (const ErroArquivo& e) {
        // Errors from opening, writing and concluding the file all leave as std::runtime_error
        // carrying the ErroArquivo's message.
        throw falhou(e.what());
    }
}

}  // namespace velt::render

namespace velt::render {
namespace {

// The rows of texts of a band, each left to right.
void linhasDaBanda(const Banda& b, std::vector<QStringList>& saida, bool semPaginas) {
    // Blank texts are dropped, and so are page placeholders in the repeating bands, which have no
    // page to number.
    std::vector<const Texto*> textos;
    for (const Texto& t : b.textos)
        if (!t.texto.trimmed().isEmpty() &&
            !(semPaginas && (t.texto.contains("{pagina}") || t.texto.contains("{paginas}"))))
            textos.push_back(&t);
    // Tops more than 1 mm apart sort by top, and closer ones sort left to right; the stable sort
    // keeps texts with equal keys in the order they were added.
    std::stable_sort(textos.begin(), textos.end(), [](const Texto* a, const Texto* c) {
        if (std::abs(a->area.top() - c->area.top()) > 1.0) return a->area.top() < c->area.top();
        return a->area.left() < c->area.left();
    });
    // The start value is far from any real top, so each band's first text opens a new row even
    // when saida already holds rows from earlier bands.
    double topo = -1e9;
    for (const Texto* t : textos) {
        // Each text is compared with the top of its row's first text, not with the previous text's
        // top: tops 0, 0.8 and 1.6 make the rows {0, 0.8} and {1.6}.
        if (saida.empty() || std::abs(t->area.top() - topo) > 1.0) {
            saida.emplace_back();
            topo = t->area.top();
        }
        saida.back() << t->texto.trimmed();
    }
}

}  // namespace

std::vector<QStringList> RelatorioBandas::linhasDeTexto() const {
    std::vector<QStringList> saida;
    // The placeholders in the headers and footer are dropped rather than replaced, and the body
    // source is read from its start, just as a drawing reads it.
    linhasDaBanda(cabecalhoPagina, saida, true);
    linhasDaBanda(cabecalhoColunas, saida, true);
    FonteVetor vetor(corpo_);
    FonteBandas& fonte = fonte_ ? *fonte_ : static_cast<FonteBandas&>(vetor);
    fonte.inicia();
    Banda b;
    while (fonte.proxima(b)) linhasDaBanda(b, saida, false);
    linhasDaBanda(rodapePagina, saida, true);
    return saida;
}

}  // namespace velt::render
