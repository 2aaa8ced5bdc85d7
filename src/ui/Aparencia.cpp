#include "ui/Aparencia.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTableView>
#include <algorithm>

#include "ui/GradeLegivel.h"

namespace velt::ui {
namespace {

// Fusion, with the program's margins and spacing.
class Estilo : public QProxyStyle {
public:
    Estilo() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int pixelMetric(PixelMetric m, const QStyleOption* op, const QWidget* w) const override {
        switch (m) {
            case PM_LayoutLeftMargin:
            case PM_LayoutTopMargin:
            case PM_LayoutRightMargin:
            case PM_LayoutBottomMargin:
                return kMargem;
            case PM_LayoutHorizontalSpacing:
            case PM_LayoutVerticalSpacing:
                return kEspaco;
            default:
                return QProxyStyle::pixelMetric(m, op, w);
        }
    }

    // Buttons with a word on them share one least width, so a row of them reads as one set; "..."
    // and icon-only buttons keep their own size.
    QSize sizeFromContents(ContentsType tipo, const QStyleOption* op, const QSize& conteudo,
                           const QWidget* w) const override {
        QSize s = QProxyStyle::sizeFromContents(tipo, op, conteudo, w);
        if (tipo == CT_PushButton)
            if (const auto* b = qstyleoption_cast<const QStyleOptionButton*>(op); b && b->text.size() > 3)
                s.setWidth(std::max(s.width(), kLarguraBotao));
        return s;
    }
};

// A grid painted in a colour of VELCores.txt keeps it on every row: the alternate rows are a shade
// of it, not the style's grey.
void alternadaDaCor(QAbstractItemView* grade) {
    const QColor base = grade->palette().color(QPalette::Base);
    if (base == QApplication::palette().color(QPalette::Base)) return;
    const QColor alternada = base.darker(106);
    if (grade->palette().color(QPalette::AlternateBase) == alternada) return;
    QPalette p = grade->palette();
    p.setColor(QPalette::AlternateBase, alternada);
    grade->setPalette(p);
}

// Gives every grid the look as it is polished for its first showing.
class Aparencia : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override {
        if (e->type() == QEvent::Polish || e->type() == QEvent::PaletteChange)
            if (auto* grade = qobject_cast<QAbstractItemView*>(alvo)) {
                if (e->type() == QEvent::Polish) {
                    grade->setAlternatingRowColors(true);
                    // Columns to their contents and numbers to the right, where a screen has not
                    // done it already.
                    tornaLegivel(qobject_cast<QTableView*>(grade));
                }
                alternadaDaCor(grade);
            }
        return QObject::eventFilter(alvo, e);
    }
};

}  // namespace

void aplicaAparencia(QApplication& app) {
    QApplication::setStyle(new Estilo);
    if (app.findChild<QObject*>(QStringLiteral("aparencia"), Qt::FindDirectChildrenOnly)) return;
    auto* filtro = new Aparencia(&app);
    filtro->setObjectName(QStringLiteral("aparencia"));
    app.installEventFilter(filtro);
}

}  // namespace velt::ui
