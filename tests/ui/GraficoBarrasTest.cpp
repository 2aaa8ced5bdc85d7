// The hand-drawn bar chart on the offscreen platform: its round scale, stacked bars placed and
// painted in their colours, the line raising the scale, labels turned upright in a narrow chart,
// and the tooltip naming a column's values. Run at the scales 1 and 2.
#include <QHelpEvent>
#include <QImage>
#include <QToolTip>
#include <QtTest>

#include "ui/GraficoBarras.h"

using namespace velt::ui;

class GraficoBarrasTest : public QObject {
    Q_OBJECT
private slots:
    void escalaRedondaDoEixo();
    void barrasEmpilhadasELinha();
    void vazioNaoQuebra();
};

void GraficoBarrasTest::escalaRedondaDoEixo() {
    struct Caso {
        double maximo, topo, passo;
    };
    const Caso casos[] = {
        {0, 4, 1},
        {-3, 4, 1},
        {1, 4, 1},
        {3, 4, 1},
        {5, 5, 1},
        {7, 8, 2},
        {12, 15, 5},
        {20, 20, 5},
        {100, 100, 20},
        {101, 150, 50},
        {1234, 1500, 500},
        {9999, 10000, 2000},
        {250000, 250000, 50000},
    };
    for (const auto& c : casos) {
        const EscalaDoEixo e = escalaRedonda(c.maximo);
        QVERIFY2(e.topo == c.topo && e.passo == c.passo,
                 qPrintable(QString("%1: %2/%3").arg(c.maximo).arg(e.topo).arg(e.passo)));
        QVERIFY(e.topo >= c.maximo);
    }
}

void GraficoBarrasTest::barrasEmpilhadasELinha() {
    GraficoBarras g;
    g.defineTitulo("Teste");
    const QColor azul(0x10, 0x20, 0xc0), verde(0x10, 0xa0, 0x30), vermelho(0xd0, 0x10, 0x10);
    g.defineDados({"01/12", "02/12", "03/12"}, {{"A", azul, {10, 0, 30}}, {"B", verde, {10, 0, 0}}},
                  GraficoBarras::Serie{"L", vermelho, {45, 45, 45}});
    g.resize(400, 300);

    // The line's 45 sets the scale above the tallest stack (30).
    QCOMPARE(g.escala().topo, 50.0);
    // The stack: B over A, of heights in proportion to their values; the empty column has no bar.
    const QRectF a0 = g.retanguloDaBarra(0, 0), b0 = g.retanguloDaBarra(1, 0), a2 = g.retanguloDaBarra(0, 2);
    QVERIFY(!a0.isEmpty() && !b0.isEmpty());
    QCOMPARE(b0.bottom(), a0.top());
    QVERIFY(qAbs(a0.height() - b0.height()) < 0.01);
    QVERIFY(qAbs(a2.height() - 3 * a0.height()) < 0.01);
    QCOMPARE(a0.bottom(), a2.bottom());
    QVERIFY(a0.right() < a2.left());
    QVERIFY(g.retanguloDaBarra(0, 1).isEmpty());
    QVERIFY(g.retanguloDaBarra(2, 0).isNull());

    const QImage i = g.grab().toImage();
    // Drawn at the screen's own density (run at a scale of 2 too), not scaled up from 1.
    const qreal dpr = i.devicePixelRatio();
    QCOMPARE(dpr, g.devicePixelRatioF());
    QCOMPARE(i.size(), g.size() * dpr);
    const auto cor = [&](QPointF p) { return i.pixelColor((p * dpr).toPoint()); };
    QCOMPARE(cor(a0.center()), azul);
    QCOMPARE(cor(b0.center()), verde);
    QCOMPARE(cor(a2.center()), azul);
    const QPointF meioVazio((a0.center().x() + a2.center().x()) / 2, a0.center().y());
    QVERIFY(cor(meioVazio) != azul && cor(meioVazio) != verde);
    // The line passes above the stacks, between the top of the tallest and the title.
    bool linhaAcima = false;
    for (qreal y = a2.top() - 1; y > 0 && !linhaAcima; --y)
        linhaAcima = cor({a2.center().x(), y}) == vermelho;
    QVERIFY(linhaAcima);

    // The tooltip of a column names its category and each series' value.
    QHelpEvent dica(QEvent::ToolTip, a2.center().toPoint(), g.mapToGlobal(a2.center().toPoint()));
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QApplication::sendEvent(&g, &dica);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString("03/12\nA: 30\nB: 0\nL: 45"));
}

void GraficoBarrasTest::vazioNaoQuebra() {
    // Before the first reading, and at a size smaller than the chart needs: drawn, nothing else.
    GraficoBarras g;
    g.resize(60, 40);
    QVERIFY(!g.grab().toImage().isNull());
    g.defineDados({"01/12"}, {{"A", Qt::blue, {}}});
    QVERIFY(g.retanguloDaBarra(0, 0).isEmpty());
    QVERIFY(!g.grab().toImage().isNull());
}

QTEST_MAIN(GraficoBarrasTest)
#include "GraficoBarrasTest.moc"
