// The program's face: icons drawn from the bundled set at 1x and 2x, the menus' shortcuts, F1 help
// for the screen in front, and the look every window shares.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QtTest>

#include "app/Ajuda.h"
#include "app/MainWindow.h"
#include "reports/ui/NaoEnviaramScreen.h"
#include "ui/Aparencia.h"
#include "ui/Contexto.h"
#include "ui/Icones.h"

using namespace velt;

namespace {

// Drawn, at the size asked for in device pixels, and not blank.
bool desenhado(const QIcon& icone, qreal escala) {
    const QPixmap p = icone.pixmap(QSize(24, 24), escala);
    if (p.isNull() || p.width() != int(24 * escala)) return false;
    const QImage im = p.toImage();
    int opacos = 0;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) opacos += qAlpha(im.pixel(x, y)) > 128;
    return opacos > im.width();  // more than a hairline
}

QList<QAction*> entradasDosMenus(QMenuBar* barra) {
    QList<QAction*> r;
    std::function<void(QMenu*)> junta = [&](QMenu* m) {
        for (QAction* a : m->actions())
            if (a->menu())
                junta(a->menu());
            else if (!a->isSeparator())
                r << a;
    };
    for (QAction* a : barra->actions())
        if (a->menu()) junta(a->menu());
    return r;
}

}  // namespace

class AparenciaTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ui::aplicaAparencia(*qApp); }

    // Every tool-bar button and every entry inside a menu has an icon of the set, sharp at 1x and 2x;
    // the entries standing on the menu bar keep their caption alone.
    void iconesEmDuasEscalas() {
        ui::MainWindow w(nullptr);
        QVERIFY(ui::icone("no-such-icon").isNull());
        QVERIFY(desenhado(ui::iconeDoPrograma(), 1));
        QVERIFY(desenhado(w.windowIcon(), 2));
        for (QAction* a : w.barra()->actions()) {
            QVERIFY2(desenhado(a->icon(), 1) && desenhado(a->icon(), 2), qPrintable(a->toolTip()));
            // A short word under the icon; the hint stays whole.
            QVERIFY(!a->iconText().isEmpty() && a->iconText().size() <= 15);
            QVERIFY(a->toolTip().contains(a->iconText()));
        }
        QCOMPARE(w.barra()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        for (QAction* a : entradasDosMenus(w.menuBar()))
            QVERIFY2(desenhado(a->icon(), 1) && desenhado(a->icon(), 2), qPrintable(a->objectName()));
        for (QAction* a : w.menuBar()->actions())
            if (!a->menu()) QVERIFY2(a->icon().isNull(), qPrintable(a->objectName()));
    }

    void atalhosNosMenus() {
        ui::MainWindow w(nullptr);
        const std::pair<const char*, const char*> casos[] = {
            {"mnuImpEstabelecimento", "Ctrl+I"},
            {"mnuImpRegional", "Ctrl+Shift+I"},
            {"mnuCompactacao", "Ctrl+K"},
            {"mnuConsRemTodas", "Ctrl+E"},
            {"mnuConsRemImportadas", "Ctrl+Shift+E"},
            {"mnuRelErros", "Ctrl+R"},
            {"mnuRelAgravo", "Ctrl+Shift+R"},
            {"mnuRelTotalRegistros", "Ctrl+T"},
            {"mnuRelTotalAtendimentos", "Ctrl+Shift+T"},
            {"mnuConsNaoEnviaram", "Ctrl+N"},
            {"mnuManBackup", "Ctrl+B"},
            {"mnuSair", "Ctrl+Q"},
        };
        for (const auto& [nome, atalho] : casos)
            QCOMPARE(w.acao(nome)->shortcut().toString(), QString(atalho));
        // No two actions of the window answer the same keys.
        QStringList usados;
        for (QAction* a : w.findChildren<QAction*>())
            if (!a->shortcut().isEmpty()) usados << a->shortcut().toString();
        QCOMPARE(usados.size(), int(std::size(casos)));
        usados.removeDuplicates();
        QCOMPARE(usados.size(), int(std::size(casos)));

        // The shortcut runs its entry from the main window.
        ui::defineGuarda({});
        int chamadas = 0;
        w.defineAcao("mnuConsNaoEnviaram", [&] { ++chamadas; });
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(chamadas, 1);
    }

    // Pages found by the screen's caption; a screen without a page of its own still gets the month.
    void paginasDeAjuda() {
        const struct {
            const char* legenda;
            const char* titulo;
            const char* trecho;
        } casos[] = {
            {" Importa Remessa", "Importação de remessas de estabelecimento", "protocolo em PDF"},
            {"Estabelecimentos que não enviaram a VELT", "Estabelecimentos que não enviaram",
             "cobrar o envio"},
            {"VELT02 - Veltaria - 9.9", "VELT02", "F1 em qualquer tela"},
            {"Tabela de UF's", "Tabela de UF's", "O trabalho do mês"},
        };
        for (const auto& c : casos) {
            const ui::PaginaAjuda p = ui::paginaDeAjuda(QString::fromUtf8(c.legenda));
            QCOMPARE(p.titulo, QString::fromUtf8(c.titulo));
            QVERIFY2(p.html.contains(QString::fromUtf8(c.trecho)), c.legenda);
            QVERIFY(p.html.contains(QString::fromUtf8("Compactação (Ctrl+K)")));
        }
    }

    // F1 in a screen opens that screen's help; F1 again in the help leaves the one window.
    void f1AbreAjudaDaTela() {
        ui::MainWindow w(nullptr);
        auto* tela = new ui::NaoEnviaramScreen(&w);
        tela->show();
        QVERIFY(QTest::qWaitForWindowExposed(tela));
        QWidget* campo = tela->findChild<QLineEdit*>("MaskEdit1");
        QTest::keyClick(campo, Qt::Key_F1);
        QDialog* ajuda = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == "JanelaAjuda" && t->isVisible()) ajuda = qobject_cast<QDialog*>(t);
        QVERIFY(ajuda);
        QCOMPARE(ajuda->windowTitle(), QString::fromUtf8("Ajuda - Estabelecimentos que não enviaram"));
        QVERIFY(
            ajuda->findChild<QTextBrowser*>()->toPlainText().contains(QString::fromUtf8("cobrar o envio")));
        QTest::keyClick(ajuda->findChild<QTextBrowser*>(), Qt::Key_F1);
        int abertas = 0;
        for (QWidget* t : QApplication::topLevelWidgets())
            abertas += t->objectName() == "JanelaAjuda" && t->isVisible();
        QCOMPARE(abertas, 1);
        // F1 in the main window: its page.
        QTest::keyClick(&w, Qt::Key_F1);
        QCOMPARE(ajuda->windowTitle(), QString::fromUtf8("Ajuda - VELT02"));
        ajuda->findChild<QPushButton*>("btnSair")->click();
        tela->close();
    }

    // One look: margins and spacing from the style, grids with alternating rows and readable.
    void umaAparencia() {
        QCOMPARE(qApp->style()->pixelMetric(QStyle::PM_LayoutLeftMargin), ui::kMargem);
        QCOMPARE(qApp->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing), ui::kEspaco);
        for (const auto& [texto, larga] :
             {std::pair{"Sair", true}, std::pair{"Executar", true}, std::pair{"...", false}}) {
            QPushButton b(QString::fromUtf8(texto));
            QCOMPARE(b.sizeHint().width() >= ui::kLarguraBotao, larga);
        }
        QTableWidget grade(2, 2);
        grade.show();
        QVERIFY(grade.alternatingRowColors());
        // A grid coloured from VELCores.txt keeps its colour on the alternate rows, a shade darker.
        QTableWidget colorida(2, 2);
        QPalette p = colorida.palette();
        p.setColor(QPalette::Base, QColor(0xff, 0xff, 0xc0));
        colorida.setPalette(p);
        colorida.show();
        QCOMPARE(colorida.palette().color(QPalette::AlternateBase), QColor(0xff, 0xff, 0xc0).darker(106));
        // The grid is made readable: a column as wide as its text.
        const QString longo = QString::fromUtf8("Hospital Municipal São José dos Campos Gerais");
        grade.setItem(0, 0, new QTableWidgetItem(longo));
        QTRY_VERIFY(grade.columnWidth(0) >= grade.fontMetrics().horizontalAdvance(longo));
    }
};

QTEST_MAIN(AparenciaTest)
#include "AparenciaTest.moc"
