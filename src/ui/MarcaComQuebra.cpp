/*
 * Draws a check box whose caption wraps to the widget's width and tells layouts the height that
 * the wrapping needs. The indicator's width plus its label spacing is taken off the widget's
 * width, and the caption is measured and drawn with word wrap in what is left. heightForWidth,
 * sizeHint and minimumSizeHint all go through that measurement.
 */
#include "ui/MarcaComQuebra.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace velt::ui {

namespace {
constexpr int kLarguraPreferida = 440;  // the caption's width when nothing narrows it
constexpr int kLarguraMinima = 220;
}  // namespace

MarcaComQuebra::MarcaComQuebra(QWidget* pai) : QCheckBox(pai) {
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // This lets a layout ask heightForWidth at the width it gives, so a narrower box gets more
    // lines.
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
}

int MarcaComQuebra::larguraDaMarca() const {
    QStyleOptionButton o;
    o.initFrom(this);
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, &o, this) +
           style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &o, this);
}

QRect MarcaComQuebra::areaDoTexto(int largura) const {
    // At least 1 pixel, so a width narrower than the indicator still measures; the 100000 height
    // leaves the text unbounded downward.
    const int livre = std::max(1, largura - larguraDaMarca());
    return fontMetrics().boundingRect(QRect(0, 0, livre, 100000), Qt::TextWordWrap | Qt::AlignLeft, text());
}

int MarcaComQuebra::heightForWidth(int largura) const {
    QStyleOptionButton o;
    o.initFrom(this);
    const int marca = style()->pixelMetric(QStyle::PM_IndicatorHeight, &o, this);
    // The taller of the indicator and the wrapped text, plus 4 pixels.
    return std::max(marca, areaDoTexto(largura).height()) + 4;
}

QSize MarcaComQuebra::sizeHint() const {
    // The caption's single-line width, capped at 440, so a long caption asks for 440 pixels and
    // wraps.
    const int largura =
        std::min(kLarguraPreferida, larguraDaMarca() + fontMetrics().horizontalAdvance(text()) + 2);
    return {largura, heightForWidth(largura)};
}

QSize MarcaComQuebra::minimumSizeHint() const {
    return {kLarguraMinima, heightForWidth(kLarguraMinima)};
}

void MarcaComQuebra::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionButton o;
    initStyleOption(&o);
    // The text is cleared so the style draws no caption of its own; it is drawn below with
    // wrapping.
    o.text.clear();
    QStyleOptionButton marca = o;
    marca.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &o, this);
    // Moved 2 pixels from the top so the indicator sits by the first line, not in the middle of a
    // tall box.
    marca.rect.moveTop(2);
    p.drawPrimitive(QStyle::PE_IndicatorCheckBox, marca);
    QRect texto = rect().adjusted(larguraDaMarca(), 0, 0, 0);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(texto, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text());
    if (hasFocus()) {
        QStyleOptionFocusRect foco;
        foco.initFrom(this);
        foco.rect = texto.intersected(rect()).adjusted(-1, 0, 0, 0);
        // The focus frame covers only the wrapped text's height, not the whole widget.
        foco.rect.setHeight(areaDoTexto(width()).height() + 1);
        p.drawPrimitive(QStyle::PE_FrameFocusRect, foco);
    }
}

}  // namespace velt::ui
