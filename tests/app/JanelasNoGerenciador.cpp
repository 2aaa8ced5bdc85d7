// What a window manager decides, checked under a real one (tests/app/com-gerenciador.sh starts
// Xvfb with openbox): a screen left open beside the main window stays above it when the main
// window is clicked, and choosing its menu entry again brings the open one back, never a second.
#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QWindow>
#include <QtTest>

#include "app/MainWindow.h"
#include "reports/ui/MovimentoPorFonteScreen.h"

using namespace velt;

namespace {

// The client windows bottom to top, as the window manager stacks them.
QList<WId> pilha() {
    QProcess p;
    p.start("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    if (!p.waitForFinished(5000)) return {};
    QList<WId> ids;
    const QString saida = QString::fromLocal8Bit(p.readAllStandardOutput());
    static const QRegularExpression hexa("0x[0-9a-fA-F]+");
    for (auto it = hexa.globalMatch(saida); it.hasNext();)
        ids << WId(it.next().captured().toULongLong(nullptr, 16));
    return ids;
}

// The X window the manager lists for a top-level widget (its own, or the frame's client).
bool acima(QWidget* a, QWidget* b) {
    const QList<WId> p = pilha();
    const qsizetype ia = p.indexOf(a->winId()), ib = p.indexOf(b->winId());
    return ia >= 0 && ib >= 0 && ia > ib;
}

QList<ui::MovimentoPorFonteScreen*> abertas() {
    QList<ui::MovimentoPorFonteScreen*> r;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<ui::MovimentoPorFonteScreen*>(w); t && t->isVisible()) r << t;
    return r;
}

}  // namespace

class JanelasNoGerenciador : public QObject {
    Q_OBJECT
private slots:
    void telaFicaSobreAJanelaEVoltaAoSerEscolhida() {
        ui::MainWindow w(nullptr);
        w.setGeometry(0, 0, 1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.acao("mnuConsMovFonte")->isEnabled());

        w.acao("mnuConsMovFonte")->trigger();
        QTRY_COMPARE(abertas().size(), 1);
        ui::MovimentoPorFonteScreen* tela = abertas().first();
        QVERIFY(QTest::qWaitForWindowExposed(tela));
        QVERIFY(tela->windowHandle()->transientParent() == w.windowHandle());
        QTRY_VERIFY(acima(tela, &w));

        // A click on the main window's empty area: the screen stays in sight above it.
        w.raise();
        w.activateWindow();
        QTest::qWait(300);
        QTRY_VERIFY(w.isActiveWindow());
        QVERIFY2(acima(tela, &w), "a tela foi para trás da janela principal");

        // Minimised and chosen again: the same screen comes back, on top; no second copy.
        tela->showMinimized();
        QTest::qWait(300);
        w.acao("mnuConsMovFonte")->trigger();
        QTest::qWait(300);
        QCOMPARE(abertas().size(), 1);
        QCOMPARE(abertas().first(), tela);
        QTRY_VERIFY(!tela->isMinimized());
        QTRY_VERIFY(acima(tela, &w));
        QTRY_VERIFY(tela->isActiveWindow());

        tela->close();
        QTRY_COMPARE(abertas().size(), 0);
        // Closed, the entry opens a fresh one.
        w.acao("mnuConsMovFonte")->trigger();
        QTRY_COMPARE(abertas().size(), 1);
        QVERIFY(abertas().first() != nullptr);
        abertas().first()->close();
    }
};

QTEST_MAIN(JanelasNoGerenciador)
#include "JanelasNoGerenciador.moc"
