#pragma once
#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

namespace velt::ui {

// The scale of a value axis: from zero to `topo` in steps of `passo`, both round (1, 2 or 5 times
// a power of ten, never below 1: the charts count things).
struct EscalaDoEixo {
    double topo = 4;
    double passo = 1;
};
EscalaDoEixo escalaRedonda(double maximo);

// A small bar chart drawn by hand: a title, a value axis with round ticks, one column of bars per
// category (stacked when there are several series, the first at the bottom), an optional line
// across the categories, and a legend under it. It is drawn at each paint in the widget's own
// coordinates, so that it stays sharp on a screen scaled up. Hovering a column shows its values.
class GraficoBarras : public QWidget {
    Q_OBJECT
public:
    struct Serie {
        QString nome;
        QColor cor;
        std::vector<double> valores;  // one per category
    };

    explicit GraficoBarras(QWidget* parent = nullptr);

    void defineTitulo(const QString& titulo);
    // The categories, left to right, with the series drawn over them; `linha` empty for none.
    void defineDados(const QStringList& categorias, std::vector<Serie> barras,
                     std::optional<Serie> linha = std::nullopt);

    const QString& titulo() const { return titulo_; }
    const QStringList& categorias() const { return categorias_; }
    const std::vector<Serie>& barras() const { return barras_; }
    const std::optional<Serie>& linha() const { return linha_; }
    EscalaDoEixo escala() const;
    // Where the bar of series `serie` over category `categoria` is drawn at the widget's present
    // size (empty when its value is zero).
    QRectF retanguloDaBarra(int serie, int categoria) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

private:
    struct Geometria;
    Geometria geometria() const;
    QRectF retanguloDaBarra(const Geometria& g, int serie, int categoria) const;
    int categoriaEm(const QPointF& p) const;

    QString titulo_;
    QStringList categorias_;
    std::vector<Serie> barras_;
    std::optional<Serie> linha_;
};

}  // namespace velt::ui
