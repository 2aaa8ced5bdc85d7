#pragma once
#include <QCheckBox>

namespace velt::ui {

// A check box whose caption wraps over as many lines as the width given it needs, so a long
// caption is read whole in a narrow window; clicking anywhere on the caption toggles it.
class MarcaComQuebra : public QCheckBox {
public:
    explicit MarcaComQuebra(QWidget* pai = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largura) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint& p) const override { return rect().contains(p); }

private:
    int larguraDaMarca() const;  // the indicator with its spacing
    QRect areaDoTexto(int largura) const;
};

}  // namespace velt::ui
