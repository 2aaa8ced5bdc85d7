/*
 * Checks the main window. It covers the menu captions, their order and status tips, and the
 * tool-bar tooltips. It checks that every menu entry is enabled and runs the handler hooked with
 * defineAcao, behind the check set with defineGuarda. It checks that the tool bar follows
 * BARRA.Txt and writes it back when toggled. It also covers the status-bar panels with a fixed
 * clock, the caption and the about box.
 */
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QtTest>

#include "app/AboutBox.h"
#include "app/MainWindow.h"
#include "common/DataHora.h"
#include "data/DataModule.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

using namespace velt;

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void menuCaptionsInOrder();
    void everyEntryHasItsScreen();
    void toolBarFollowsBarraAndToggles();
    void toolBarHiddenWhenStartUpFailed();
    void statusBarPanelsAndClock();
    void captionAndAboutBox();
};

// Separators are skipped so the lists hold captions only, mnemonic ampersands included.
static QStringList legendas(const QList<QAction*>& acoes) {
    QStringList out;
    for (QAction* a : acoes)
        if (!a->isSeparator()) out << a->text();
    return out;
}

void MainWindowTest::menuCaptionsInOrder() {
    ui::MainWindow w(nullptr);
    // Captions are compared exactly, with their ampersands, in menu-bar order.
    QCOMPARE(legendas(w.menuBar()->actions()),
             QStringList({"&Importação", "&Compactação", "&Relatórios", "Co&nsultas", "&Gestor",
                          "&Manutenção", "&Sobre", "Sai&r"}));
    auto* imp = w.findChild<QMenu*>("mnuImportacao");
    QVERIFY(imp);
    QCOMPARE(legendas(imp->actions()),
             QStringList({"&Estabelecimento", "&Regional", "&Procedimentos", "&CNES Local", "CNES &Válidos",
                          "CNES A&desão", "C&ID", "&Operadoras", "&Alta", "&Municípios"}));
    auto* cons = w.findChild<QMenu*>("mnuConsultas");
    QVERIFY(cons);
    // Only the first entry is checked here because it opens the submenu whose captions follow.
    QCOMPARE(cons->actions().first()->text(), QString("&Remessas Recebidas"));
    QCOMPARE(legendas(w.findChild<QMenu*>("mnuConsRemessas")->actions()),
             QStringList({"&Todas", "&Importadas", "E&statistica"}));
    // Compared character for character, including the double space and the trailing space inside
    // two captions.
    QCOMPARE(
        legendas(w.findChild<QMenu*>("mnuManutencao")->actions()),
        QStringList({"&Backup do Banco", "&Restore do Banco", "Barra de  &Ferramentas", "Remo&ve Remessa",
                     "&Insere CNES ", "&Migração da Versão 4.0.2", "&Histórico de operações"}));
    QCOMPARE(w.acao("mnuImpEstabelecimento")->statusTip(),
             QString("IMPORTAÇÃO - Remessas de Estabelecimento"));
    QCOMPARE(w.acao("mnuConsNaoEnviaram")->statusTip(),
             QString("CONSULTA - Estabelecimentos que não enviaram a VEL"));
    QCOMPARE(w.acao("mnuSair")->statusTip(), QString("Encerra o Aplicativo"));
    QCOMPARE(w.findChild<QMenu*>("mnuRelatorios")->menuAction()->statusTip(), QString("RELATÓRIOS"));

    QStringList dicas;
    for (QAction* a : w.barra()->actions()) dicas << a->toolTip();
    // Tooltips follow the buttons' order on the bar.
    QCOMPARE(dicas, QStringList({"Importa Estabelecimento", "Importa Regional", "Importa Procedimentos",
                                 "Importa CNES", "Importa CID", "Importa Operadoras", "Compactação",
                                 "Relatórios de Erros", "Relatório de Notificação de Agravo", "Backup",
                                 "Restauração do Backup"}));
    // The two report buttons that run nothing are not shown.
    QVERIFY(!w.findChild<QAction*>("btnRelatorioInternacao"));
    QVERIFY(!w.findChild<QAction*>("btnRelatorioVels"));
}

void MainWindowTest::everyEntryHasItsScreen() {
    ui::MainWindow w(nullptr);
    ui::defineGuarda({});  // the window installs the manager check; this test sets its own below
    // Every entry of the menus has its screen hooked, so every one is live.
    for (QAction* a : w.findChildren<QAction*>())
        if (a->objectName().startsWith("mnu") && !a->menu())
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));

    // A screen that hooks an entry replaces what it runs.
    int chamadas = 0;
    // defineAcao replaces the entry's handler; the counter proves the new one ran.
    w.defineAcao("mnuRelTotalAtendimentos", [&] { ++chamadas; });
    QVERIFY(w.acao("mnuRelTotalAtendimentos")->isEnabled());
    w.acao("mnuRelTotalAtendimentos")->trigger();
    QCOMPARE(chamadas, 1);
    // A tool-bar button runs its menu entry's handler, whichever is hooked now.
    w.defineAcao("mnuRelAgravo", [&] { ++chamadas; });
    QVERIFY(w.findChild<QAction*>("btnRelatorioAgravo")->isEnabled());
    w.findChild<QAction*>("btnRelatorioAgravo")->trigger();
    QCOMPARE(chamadas, 2);

    // A guarded entry runs only when the manager check lets it through.
    bool libera = false;
    // The check receives a widget and returns whether the entry may run; while it returns false,
    // the trigger does nothing and the count stays 2.
    ui::defineGuarda([&](QWidget*) { return libera; });
    w.acao("mnuRelTotalAtendimentos")->trigger();
    QCOMPARE(chamadas, 2);
    libera = true;
    w.acao("mnuRelTotalAtendimentos")->trigger();
    QCOMPARE(chamadas, 3);
    // An empty check lets every entry through again, so later tests are not blocked.
    ui::defineGuarda({});
}

void MainWindowTest::toolBarFollowsBarraAndToggles() {
    test::TestDatabase t;
    test::TempDir dir;
    // TestDatabase writes a velt.ini into dir, so the data module can start from that folder.
    t.escreveVeltIni(dir.path());
    // BARRA.Txt holding False, with a CRLF ending, makes the window start with its tool bar
    // hidden.
    test::escreveArquivo(dir / "BARRA.Txt", "False\r\n");
    test::ScriptedDriver driver;
    TDM dm(dir.path());
    QVERIFY(dm.DataModuleCreate(driver));
    ui::MainWindow w(&dm);
    w.show();
    QVERIFY(!w.barra()->isVisible());
    w.acao("mnuManBarra")->trigger();
    QVERIFY(w.barra()->isVisible());
    // Each toggle rewrites the file with the new state and the same CRLF ending.
    QCOMPARE(QString::fromStdString(test::leArquivo(dir / "BARRA.Txt")), QString("True\r\n"));
    w.acao("mnuManBarra")->trigger();
    QVERIFY(!w.barra()->isVisible());
    QCOMPARE(QString::fromStdString(test::leArquivo(dir / "BARRA.Txt")), QString("False\r\n"));
}

void MainWindowTest::toolBarHiddenWhenStartUpFailed() {
    test::TempDir dir;  // no velt.ini
    test::ScriptedDriver driver;
    TDM dm(dir.path());
    // Without velt.ini, start-up fails, yet the window must still open, with its tool bar hidden.
    QVERIFY(!dm.DataModuleCreate(driver));
    ui::MainWindow w(&dm);
    w.show();
    QVERIFY(w.isVisible());
    QVERIFY(!w.barra()->isVisible());
}

void MainWindowTest::statusBarPanelsAndClock() {
    // A fixed clock gives the date and time panels known text.
    defineRelogio([] { return DataHora{2026, 3, 9, 8, 7, 6, 0}; });
    ui::MainWindow w(nullptr);
    QCOMPARE(w.painel(0)->text(), QString("Mensagem"));
    QCOMPARE(w.painel(4)->text(), QString("Atualização Em 22/04/2016"));
    // The hint panel is 680 pixels wide where the screen has room; on a narrow screen it gives
    // way so the date, the time and the update note stay whole.
    w.resize(1366, 768);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // On a wide screen the hint panel takes its full width.
    QVERIFY(w.painel(1)->width() >= 680);
    w.resize(1024, 768);
    QApplication::processEvents();
    // On a narrow screen the date, time and update panels must each get at least the width of
    // their text.
    for (int i : {2, 3, 4}) QVERIFY(w.painel(i)->width() >= w.painel(i)->sizeHint().width());
    // A status tip sent to the window lands in panel 1.
    QStatusTipEvent dica("GESTOR");
    QApplication::sendEvent(&w, &dica);
    // Refreshes the date and time panels now from the fixed clock.
    w.atualizaRelogio();
    QCOMPARE(w.painel(1)->text(), QString("GESTOR"));
    QCOMPARE(w.painel(2)->text(), QString("09/03/2026"));
    QCOMPARE(w.painel(3)->text(), QString("08:07:06"));
    // Clears the fixed clock so later tests are not affected.
    defineRelogio({});
}

void MainWindowTest::captionAndAboutBox() {
    ui::MainWindow w(nullptr);
    w.show();
    // The caption carries the program's version, the same one the about box shows.
    QCOMPARE(w.windowTitle(), QString("VELT02 - Veltaria - 1.0.5.0"));
    w.acao("mnuSobre")->trigger();
    ui::TAboutBox* box = nullptr;
    for (QWidget* tw : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<ui::TAboutBox*>(tw)) box = b;
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QString("Sobre"));
    QCOMPARE(box->findChild<QLabel*>("Version")->text(), QString("1.0.5.0"));
    // The main window stays disabled while the about box is open; accepting the box enables it
    // again.
    QVERIFY(!w.isEnabled());
    box->accept();
    QVERIFY(w.isEnabled());
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
