// File dialogs, Qt's own Portuguese texts, the screens' place over the main window and the tool
// bar's width: what a person meets before any screen's own work.
#include <QAbstractFileIconProvider>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QtTest>
#include <fstream>

#include "app/AboutBox.h"
#include "app/MainWindow.h"
#include "support/TestDatabase.h"
#include "support/ui/DialogoReal.h"
#include "ui/DialogoArquivo.h"
#include "ui/Traducao.h"

using namespace velt;
namespace fs = std::filesystem;

namespace {

// One byte of content is enough; the tests only need the names to exist on disk.
void criaArquivo(const fs::path& p) {
    std::ofstream(p) << "x";
}

}  // namespace

class JanelasTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(ui::carregaTraducoes(*qApp)); }
    void filtrosDasTelasViramFiltrosDoQt();
    void dialogoListaAsRemessasEmQualquerCaixa();
    void dialogoComVariosPadroesEPastaInicial();
    void dialogoDeSalvarAceitaNomeNovo();
    void dialogosFalamPortugues();
    void telaAbertaPeloMenuFicaSobreAJanelaECentrada();
    void telaModalAbertaPeloMenuTambem();
    void barraMostraTodosOsBotoes();
};

// Each old-style "description|patterns|description|patterns" string becomes Qt name filters.
// Spaces around patterns are trimmed, ";" becomes a space, and a trailing empty pair is dropped. A
// description with no pattern gets "(*)". An empty description leaves the bare pattern, and an
// empty string gives no filter.
void JanelasTest::filtrosDasTelasViramFiltrosDoQt() {
    struct Caso {
        const char* antigo;
        QStringList qt;
    } casos[] = {
        {"Arquivos VELT |*202011.ZIP", {"Arquivos VELT (*202011.ZIP)"}},
        {"Arquivos de Erros de VELT |E*.txt", {"Arquivos de Erros de VELT (E*.txt)"}},
        {"Arquivos VELT |35?????202011.ZIP", {"Arquivos VELT (35?????202011.ZIP)"}},
        {"Texto |*.txt;*.csv|Todos |*.*", {"Texto (*.txt *.csv)", "Todos (*.*)"}},
        {"Planilha| *.xls ; *.xlsx |", {"Planilha (*.xls *.xlsx)"}},
        {"Só a descrição", {"Só a descrição (*)"}},
        {"|*.VLT", {"*.VLT"}},
        {"", {}},
    };
    for (const auto& c : casos) QCOMPARE(ui::filtrosQt(QString::fromUtf8(c.antigo)), c.qt);
}

void JanelasTest::dialogoListaAsRemessasEmQualquerCaixa() {
    test::TempDir dir;
    // Only the first three names both end in 202011 and are .zip files; the others and the folder
    // test what the listing must leave out.
    for (const char* n : {"2000016202011.ZIP", "3000001202011.zip", "3000002202011.Zip", "2000016202010.ZIP",
                          "2000016202011.VLT", "leia-me.txt"})
        criaArquivo(dir / n);
    // A folder whose name contains the pattern text, to show folders are not listed among the
    // matches.
    fs::create_directory(dir / "antigas202011.ZIP.d");
    const QString pasta = QString::fromStdString(dir.path().string());
    // RespondeDialogo answers the dialog with the given path and records in visto what the dialog
    // showed.
    test::RespondeDialogo resposta(3, pasta + "/3000001202011.zip");
    QStringList escolhidos =
        ui::pedeArquivos(nullptr, ui::PedidoArquivo{ui::PedidoArquivo::Modo::AbrirVarios, "Localizar", pasta,
                                                    "Arquivos VELT |*202011.ZIP", "zip", "OpenDialog1"});
    QVERIFY(resposta.visto.aberto);
    // The pattern is matched without regard to letter case, so .zip and .Zip are listed beside
    // .ZIP.
    QCOMPARE(resposta.visto.arquivos,
             QStringList({"2000016202011.ZIP", "3000001202011.zip", "3000002202011.Zip"}));
    QCOMPARE(resposta.visto.filtros, QStringList({"Arquivos VELT (*202011.ZIP)"}));
    // AbrirVarios maps to Qt's ExistingFiles mode, the multi-selection open dialog.
    QCOMPARE(resposta.visto.modo, QFileDialog::ExistingFiles);
    QCOMPARE(escolhidos, QStringList({pasta + "/3000001202011.zip"}));
}

void JanelasTest::dialogoComVariosPadroesEPastaInicial() {
    test::TempDir dir;
    fs::create_directory(dir / "sub");
    for (const char* n : {"a.TXT", "b.csv", "c.xls"}) criaArquivo(dir / "sub" / n);
    const QString sub = QString::fromStdString((dir / "sub").string());
    // A field holding a file opens the dialog in that file's folder.
    test::RespondeDialogo resposta(2, QString());
    QString escolhido = ui::pedeArquivo(nullptr, ui::PedidoArquivo{ui::PedidoArquivo::Modo::Abrir, "T",
                                                                   sub + "/b.csv", "Texto |*.txt;*.CSV"});
    QVERIFY(escolhido.isEmpty());  // cancelled
    // The starting value is a file inside sub, so the dialog opens in sub itself.
    QCOMPARE(resposta.visto.pasta, sub);
    // "*.txt;*.CSV" matches a.TXT and b.csv in any case; c.xls matches neither pattern.
    QCOMPARE(resposta.visto.arquivos, QStringList({"a.TXT", "b.csv"}));
}

void JanelasTest::dialogoDeSalvarAceitaNomeNovo() {
    test::TempDir dir;
    criaArquivo(dir / "VELT02.FDB");
    const QString pasta = QString::fromStdString(dir.path().string());
    test::RespondeDialogo resposta(1, pasta + "/NOVO.FDB");
    QString escolhido = ui::pedeArquivo(
        nullptr, ui::PedidoArquivo{ui::PedidoArquivo::Modo::Salvar, QString(), pasta + "/VELT02.FDB"});
    // Salvar mode opens the dialog in AcceptSave, which accepts a name that does not exist yet.
    QCOMPARE(resposta.visto.aceite, QFileDialog::AcceptSave);
    QCOMPARE(escolhido, pasta + "/NOVO.FDB");
    QVERIFY(!fs::exists(dir / "NOVO.FDB"));  // naming it creates nothing
}

void JanelasTest::dialogosFalamPortugues() {
    test::TempDir dir;
    test::RespondeDialogo resposta(0, QString());
    ui::pedeArquivo(nullptr, ui::PedidoArquivo{ui::PedidoArquivo::Modo::Abrir, "T",
                                               QString::fromStdString(dir.path().string())});
    // The mnemonic ampersand is stripped before comparing, since the button text may carry one.
    QCOMPARE(resposta.visto.botaoCancelar.remove('&'), QString("Cancelar"));
    // This works only because initTestCase installed Qt's Portuguese catalogue.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Cancelar"));

    // The kinds and dates of the listing in Portuguese, whatever the system's language.
    fs::create_directory(dir / "sub");
    criaArquivo(dir / "a.zip");
    QFileDialog d;
    // preparaDialogo configures a dialog built here, so its icon provider and internal model can
    // be inspected directly.
    ui::preparaDialogo(d, ui::PedidoArquivo{ui::PedidoArquivo::Modo::Abrir, "T",
                                            QString::fromStdString(dir.path().string())});
    QCOMPARE(d.iconProvider()->type(QFileInfo(QString::fromStdString((dir / "sub").string()))),
             QString("Pasta"));
    QCOMPARE(d.iconProvider()->type(QFileInfo(QString::fromStdString((dir / "a.zip").string()))),
             QString("Arquivo ZIP"));
    // The dialog's QFileSystemModel is found as a child, and its indexes are mapped through the
    // dialog's proxy model.
    auto* modelo = d.findChild<QFileSystemModel*>();
    QVERIFY(modelo && d.proxyModel());
    auto data = [&] {
        // Column 3 of QFileSystemModel is the modification date.
        const QModelIndex fonte = modelo->index(QString::fromStdString((dir / "a.zip").string()), 3);
        return d.proxyModel()->mapFromSource(fonte).data().toString();
    };
    // Read as the model learns the file (the listing is filled in the background).
    QTRY_VERIFY2(QRegularExpression("^\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}$").match(data()).hasMatch(),
                 qPrintable(data()));
}

// The about box opened from the menu must be transient for the main window and centred over it
// within 40 pixels.
void JanelasTest::telaAbertaPeloMenuFicaSobreAJanelaECentrada() {
    ui::MainWindow w(nullptr);
    w.setGeometry(100, 80, 700, 500);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The about box has no owner of its own (the main window is disabled while it is open).
    w.acao("mnuSobre")->trigger();
    ui::TAboutBox* box = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<ui::TAboutBox*>(t); b && b->isVisible()) box = b;
    QVERIFY(box);
    // The main window is disabled while the box is open and enabled again once it closes.
    QVERIFY(!w.isEnabled());
    QVERIFY(box->windowHandle());
    QCOMPARE(box->windowHandle()->transientParent(), w.windowHandle());
    QVERIFY((box->geometry().center() - w.geometry().center()).manhattanLength() < 40);
    box->close();
    QVERIFY(w.isEnabled());
}

void JanelasTest::telaModalAbertaPeloMenuTambem() {
    ui::MainWindow w(nullptr);
    w.setGeometry(60, 40, 640, 480);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QWindow* dona = nullptr;
    QWindow* donaDaPropria = nullptr;
    QPoint centro;
    QPoint posicaoDada;
    // The hooked entry opens two dialogs: one owned by the window and left to be placed, and one
    // with no owner placed at 5,5.
    w.defineAcao("mnuRelDbf", [&] {
        QDialog tela(&w);
        tela.resize(300, 200);
        QDialog propria(nullptr);  // placed by its screen: keeps its place, gets the owner
        propria.setGeometry(5, 5, 100, 100);
        // A zero-delay timer runs inside tela.exec's event loop, so the measures are taken while
        // the dialog is on screen. accept then ends exec, and trigger returns.
        QTimer::singleShot(0, &tela, [&] {
            dona = tela.windowHandle() ? tela.windowHandle()->transientParent() : nullptr;
            centro = tela.geometry().center();
            propria.show();
            posicaoDada = propria.geometry().topLeft();
            donaDaPropria = propria.windowHandle() ? propria.windowHandle()->transientParent() : nullptr;
            tela.accept();
        });
        tela.exec();
    });
    // trigger runs the handler synchronously, so every value is filled when the checks below run.
    w.acao("mnuRelDbf")->trigger();
    QCOMPARE(dona, w.windowHandle());
    QVERIFY((centro - w.geometry().center()).manhattanLength() < 40);
    // A dialog that was given its own position keeps it, yet still gets the main window as its
    // owner.
    QCOMPARE(posicaoDada, QPoint(5, 5));
    QCOMPARE(donaDaPropria, w.windowHandle());
}

void JanelasTest::barraMostraTodosOsBotoes() {
    // Checked at two common screen widths.
    for (QSize tela : {QSize(1024, 768), QSize(1366, 768)}) {
        ui::MainWindow w(nullptr);
        w.barra()->show();
        w.resize(tela);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The tool bar carries 11 buttons, the same count as the tooltips listed in
        // MainWindowTest.
        QCOMPARE(w.barra()->actions().size(), 11);
        for (QAction* a : w.barra()->actions()) {
            QWidget* botao = w.barra()->widgetForAction(a);
            QVERIFY2(botao && botao->isVisible(), qPrintable(a->toolTip()));
            // Each button must lie wholly inside the bar, not clipped at its edge.
            QVERIFY(w.barra()->rect().contains(botao->geometry()));
        }
        // The extension button is the one Qt's tool bar shows when actions do not fit; absent or
        // hidden, nothing spilled.
        auto* mais = w.barra()->findChild<QToolButton*>("qt_toolbar_ext_button");
        QVERIFY(!mais || !mais->isVisible());
    }
}

QTEST_MAIN(JanelasTest)
#include "JanelasTest.moc"
