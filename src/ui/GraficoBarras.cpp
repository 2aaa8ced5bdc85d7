/*
 * Draws a stacked bar chart with an optional line series, a value axis, category labels, a legend
 * and a tooltip per category. Each paint and each hit test recomputes the layout through
 * geometria, which takes the scale from escala (the tallest stack or line point, rounded by
 * escalaRedonda), reserves space for title and legend, and decides whether category labels stand
 * upright. retanguloDaBarra and categoriaEm work from that same layout, so drawing and tooltips
 * agree; defineTitulo and defineDados only store their input and ask for a repaint, nothing being
 * cached.
 */
#include "ui/GraficoBarras.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace velt::ui {

namespace {

constexpr qreal kMargem = 6;
constexpr qreal kAmostra = 12;        // the side of a legend's colour square
constexpr qreal kVao = 4;             // between a piece and the next
constexpr qreal kLarguraBarra = 0.6;  // of the column's width

// Rounded to a whole number with Brazilian grouping, e.g. 12345.6 gives "12.346".
QString numero(double v) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(qint64(std::llround(v)));
}

QFont fonteDoTitulo(const QFont& base) {
    QFont f = base;
    f.setBold(true);
    return f;
}

}  // namespace

// Worked numbers: 37 gives a raw step of 7.4, rounded to 10, top 40; 1200 gives 240, factor 2.4,
// step 500, top 1500; 3 gives step 0.1, raised to 1, top 3 lifted to 4.
EscalaDoEixo escalaRedonda(double maximo) {
    // Zero, negative and NaN maxima all fail this test and give the default scale.
    if (!(maximo > 0)) return {};
    // About five steps, each 1, 2 or 5 times a power of ten.
    const double bruto = maximo / 5;
    const double potencia = std::pow(10.0, std::floor(std::log10(bruto)));
    const double f = bruto / potencia;
    double passo = (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * potencia;
    passo = std::max(passo, 1.0);
    // The small epsilon keeps a maximum already on a step (40 with step 10) from being pushed one
    // step higher by floating-point error.
    double topo = std::ceil(maximo / passo - 1e-9) * passo;
    // A chart of a few units keeps some height above its bars.
    if (passo == 1 && topo < 4) topo = 4;
    return {topo, passo};
}

// The layout of one paint or hit test, rebuilt on each call from the widget's size, font and data.
struct GraficoBarras::Geometria {
    QRectF titulo;
    QRectF area;  // the bars and the line; the value axis on its left edge
    qreal larguraRotulosEixo = 0;
    bool rotulosDeitados = false;  // the category labels turned upright when they do not fit
    qreal baseRotulos = 0;         // the top of the category labels
    struct ItemLegenda {
        QRectF amostra;
        QPointF texto;  // baseline
        QString nome;
        QColor cor;
        bool linha = false;
    };
    std::vector<ItemLegenda> legenda;
    EscalaDoEixo escala;
};

GraficoBarras::GraficoBarras(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void GraficoBarras::defineTitulo(const QString& titulo) {
    titulo_ = titulo;
    update();
}

void GraficoBarras::defineDados(const QStringList& categorias, std::vector<Serie> barras,
                                std::optional<Serie> linha) {
    categorias_ = categorias;
    barras_ = std::move(barras);
    linha_ = std::move(linha);
    updateGeometry();
    update();
}

EscalaDoEixo GraficoBarras::escala() const {
    // Only positive parts stack, as retanguloDaBarra draws a negative value as zero height; line
    // values count as they are, and values past the last category are ignored.
    double maximo = 0;
    for (int c = 0; c < categorias_.size(); ++c) {
        double pilha = 0;
        for (const auto& s : barras_)
            if (c < int(s.valores.size())) pilha += std::max(0.0, s.valores[c]);
        maximo = std::max(maximo, pilha);
        if (linha_ && c < int(linha_->valores.size())) maximo = std::max(maximo, linha_->valores[c]);
    }
    return escalaRedonda(maximo);
}

GraficoBarras::Geometria GraficoBarras::geometria() const {
    Geometria g;
    g.escala = escala();
    const QFontMetricsF fm(font());
    const QFontMetricsF fmTitulo(fonteDoTitulo(font()));
    // All layout happens inside the widget's rectangle less kMargem on each side.
    const QRectF todo = QRectF(rect()).adjusted(kMargem, kMargem, -kMargem, -kMargem);

    qreal topo = todo.top();
    if (!titulo_.isEmpty()) {
        g.titulo = QRectF(todo.left(), topo, todo.width(), fmTitulo.height());
        topo = g.titulo.bottom() + kVao;
    }

    // The legend: one entry per series, in rows as wide as the chart, centred.
    std::vector<Geometria::ItemLegenda> itens;
    for (const auto& s : barras_) itens.push_back({{}, {}, s.nome, s.cor, false});
    if (linha_) itens.push_back({{}, {}, linha_->nome, linha_->cor, true});
    std::vector<std::vector<qreal>> linhas(1);  // widths of the entries, row by row
    std::vector<qreal> largurasLinha(1, 0);
    // Entries run left to right 3*kVao apart; one that would overflow the row starts a new row,
    // though a row's first entry is placed even when wider than the chart.
    for (const auto& i : itens) {
        const qreal w = kAmostra + kVao + fm.horizontalAdvance(i.nome);
        const qreal com = largurasLinha.back() + (linhas.back().empty() ? 0 : 3 * kVao) + w;
        if (!linhas.back().empty() && com > todo.width()) {
            linhas.emplace_back();
            largurasLinha.push_back(0);
        }
        largurasLinha.back() += (linhas.back().empty() ? 0 : 3 * kVao) + w;
        linhas.back().push_back(w);
    }
    const qreal alturaLinhaLegenda = std::max(fm.height(), kAmostra) + 2;
    const qreal alturaLegenda = itens.empty() ? 0 : alturaLinhaLegenda * qreal(linhas.size());
    // The legend sits on the bottom edge; the plot area takes what is left between title and
    // legend.
    const qreal topoLegenda = todo.bottom() - alturaLegenda;
    std::size_t k = 0;
    for (std::size_t l = 0; l < linhas.size(); ++l) {
        // Each row is centred by splitting its spare width equally on both sides.
        qreal x = todo.left() + (todo.width() - largurasLinha[l]) / 2;
        const qreal y = topoLegenda + alturaLinhaLegenda * qreal(l);
        for (qreal w : linhas[l]) {
            auto& i = itens[k++];
            i.amostra = QRectF(x, y + (alturaLinhaLegenda - kAmostra) / 2, kAmostra, kAmostra);
            i.texto = QPointF(x + kAmostra + kVao, y + (alturaLinhaLegenda - fm.height()) / 2 + fm.ascent());
            x += w + 3 * kVao;
        }
    }
    g.legenda = std::move(itens);

    // The value axis's labels on the left; the category labels under the bars, upright when
    // side by side they would not fit.
    for (double v = 0; v <= g.escala.topo + 1e-9; v += g.escala.passo)
        g.larguraRotulosEixo = std::max(g.larguraRotulosEixo, fm.horizontalAdvance(numero(v)));
    // The plot starts after the widest tick label (from 0 up to the top) plus a gap.
    const qreal esquerda = todo.left() + g.larguraRotulosEixo + kVao;
    qreal maiorRotulo = 0;
    for (const auto& c : categorias_) maiorRotulo = std::max(maiorRotulo, fm.horizontalAdvance(c));
    const int n = std::max<int>(1, int(categorias_.size()));
    const qreal coluna = (todo.right() - esquerda) / n;
    // Labels stand upright when the widest one plus a gap exceeds one column, e.g. a 90-pixel
    // label in 80-pixel columns; the label band is then as tall as that label is wide.
    g.rotulosDeitados = maiorRotulo + kVao > coluna;
    const qreal alturaRotulos = g.rotulosDeitados ? maiorRotulo : fm.height();
    const qreal baixo = topoLegenda - kVao - alturaRotulos - kVao;
    // Half a line above the top so that the top tick's label is not cut.
    g.area = QRectF(QPointF(esquerda, topo + fm.height() / 2), QPointF(todo.right(), baixo));
    g.baseRotulos = g.area.bottom() + kVao;
    return g;
}

QRectF GraficoBarras::retanguloDaBarra(int serie, int categoria) const {
    return retanguloDaBarra(geometria(), serie, categoria);
}

// Bars take kLarguraBarra of their column, centred: a 100-pixel column gives a 60-pixel bar
// starting 20 pixels in. Its base is the sum of earlier series' positive values at that category,
// so series stack in the order given; an out-of-range index or missing value gives an empty or
// zero-height rectangle.
QRectF GraficoBarras::retanguloDaBarra(const Geometria& g, int serie, int categoria) const {
    if (serie < 0 || serie >= int(barras_.size()) || categoria < 0 || categoria >= categorias_.size())
        return {};
    const qreal coluna = g.area.width() / qreal(categorias_.size());
    const qreal escalaY = g.area.height() / g.escala.topo;
    qreal base = 0;
    for (int s = 0; s < serie; ++s)
        if (categoria < int(barras_[s].valores.size())) base += std::max(0.0, barras_[s].valores[categoria]);
    const double v =
        categoria < int(barras_[serie].valores.size()) ? std::max(0.0, barras_[serie].valores[categoria]) : 0;
    const qreal x = g.area.left() + coluna * (qreal(categoria) + (1 - kLarguraBarra) / 2);
    return QRectF(x, g.area.bottom() - (base + v) * escalaY, coluna * kLarguraBarra, v * escalaY);
}

int GraficoBarras::categoriaEm(const QPointF& p) const {
    if (categorias_.isEmpty()) return -1;
    const Geometria g = geometria();
    if (!g.area.contains(p)) return -1;
    // The clamp keeps a point on the area's right edge, which contains counts as inside, from
    // giving index n.
    const int c = int((p.x() - g.area.left()) / (g.area.width() / qreal(categorias_.size())));
    return std::clamp<int>(c, 0, int(categorias_.size()) - 1);
}

QSize GraficoBarras::sizeHint() const {
    return {420, 260};
}

QSize GraficoBarras::minimumSizeHint() const {
    return {240, 220};
}

void GraficoBarras::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Needed because the widget declares opaque painting: every pixel is filled before drawing.
    p.fillRect(rect(), palette().color(QPalette::Base));
    const Geometria g = geometria();
    const QFontMetricsF fm(font());
    const QColor texto = palette().color(QPalette::Text);

    if (!titulo_.isEmpty()) {
        p.setFont(fonteDoTitulo(font()));
        p.setPen(texto);
        p.drawText(g.titulo, Qt::AlignHCenter | Qt::AlignVCenter,
                   QFontMetricsF(p.font()).elidedText(titulo_, Qt::ElideRight, g.titulo.width()));
        p.setFont(font());
    }
    // When the widget is too small for a plot area, only the title is drawn.
    if (g.area.height() <= 0 || g.area.width() <= 0) return;

    // The grid at each tick, its value on the left.
    const qreal escalaY = g.area.height() / g.escala.topo;
    QColor grade = palette().color(QPalette::Mid);
    grade.setAlpha(90);
    for (double v = 0; v <= g.escala.topo + 1e-9; v += g.escala.passo) {
        const qreal y = g.area.bottom() - v * escalaY;
        // The zero line is drawn in the text colour, the other ticks in a translucent mid tone.
        p.setPen(QPen(v == 0 ? texto : grade, 1));
        p.drawLine(QPointF(g.area.left(), y), QPointF(g.area.right(), y));
        p.setPen(texto);
        p.drawText(QRectF(g.area.left() - kVao - g.larguraRotulosEixo, y - fm.height() / 2,
                          g.larguraRotulosEixo, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, numero(v));
    }

    const int n = int(categorias_.size());
    const qreal coluna = n > 0 ? g.area.width() / n : 0;
    for (int s = 0; s < int(barras_.size()); ++s)
        for (int c = 0; c < n; ++c) {
            const QRectF r = retanguloDaBarra(g, s, c);
            // Zero-height bars are skipped.
            if (!r.isEmpty()) p.fillRect(r, barras_[s].cor);
        }

    if (linha_ && n > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath caminho;
        std::vector<QPointF> pontos;
        // Points sit at column centres and stop at the shorter of categories and values, so the
        // line does not run past missing data.
        for (int c = 0; c < n && c < int(linha_->valores.size()); ++c)
            pontos.emplace_back(g.area.left() + coluna * (c + 0.5),
                                g.area.bottom() - linha_->valores[c] * escalaY);
        for (std::size_t i = 0; i < pontos.size(); ++i)
            i == 0 ? caminho.moveTo(pontos[i]) : caminho.lineTo(pontos[i]);
        p.setPen(QPen(linha_->cor, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(caminho);
        p.setBrush(linha_->cor);
        for (const auto& pt : pontos) p.drawEllipse(pt, 2.5, 2.5);
        p.setBrush(Qt::NoBrush);
        p.setRenderHint(QPainter::Antialiasing, false);
    }

    p.setPen(texto);
    for (int c = 0; c < n; ++c) {
        const qreal meio = g.area.left() + coluna * (c + 0.5);
        if (g.rotulosDeitados) {
            // Read from the bottom up, its end against the axis.
            p.save();
            // After turning by -90 degrees, x runs upward; drawing at minus the text's width puts
            // its end at the translate point just under the axis, and the ascent and descent shift
            // centres the text's height on the column's middle.
            p.translate(meio + fm.ascent() / 2 - fm.descent() / 2, g.baseRotulos);
            p.rotate(-90);
            p.drawText(QPointF(-fm.horizontalAdvance(categorias_[c]), 0), categorias_[c]);
            p.restore();
        } else {
            p.drawText(QRectF(meio - coluna / 2, g.baseRotulos, coluna, fm.height()), Qt::AlignHCenter,
                       categorias_[c]);
        }
    }

    for (const auto& i : g.legenda) {
        if (i.linha) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(i.cor, 2));
            const qreal y = i.amostra.center().y();
            p.drawLine(QPointF(i.amostra.left(), y), QPointF(i.amostra.right(), y));
            p.setBrush(i.cor);
            p.drawEllipse(i.amostra.center(), 2.5, 2.5);
            p.setBrush(Qt::NoBrush);
            p.setRenderHint(QPainter::Antialiasing, false);
        } else {
            p.fillRect(i.amostra, i.cor);
        }
        p.setPen(texto);
        p.drawText(i.texto, i.nome);
    }
}

bool GraficoBarras::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* h = static_cast<QHelpEvent*>(e);
        const int c = categoriaEm(h->pos());
        // Outside the plot area the tooltip is hidden and the event marked ignored, yet reported
        // as handled.
        if (c < 0) {
            QToolTip::hideText();
            e->ignore();
            return true;
        }
        QStringList linhas{categorias_[c]};
        for (const auto& s : barras_)
            if (c < int(s.valores.size())) linhas << QString("%1: %2").arg(s.nome, numero(s.valores[c]));
        if (linha_ && c < int(linha_->valores.size()))
            linhas << QString("%1: %2").arg(linha_->nome, numero(linha_->valores[c]));
        QToolTip::showText(h->globalPos(), linhas.join('\n'), this);
        return true;
    }
    return QWidget::event(e);
}

}  // namespace velt::ui
