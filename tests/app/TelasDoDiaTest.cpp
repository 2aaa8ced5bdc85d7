// What a clerk meets all day on every screen: masked fields that take the first digit wherever
// they were clicked, one copy of each screen raised when chosen again and closed by Esc, the
// "Primeiros passos" window of a database without reference data, and the previews' exports read
// back by independent readers.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <fstream>
#include <tuple>

#include "app/MainWindow.h"
#include "app/PrimeirosPassosScreen.h"
#include "data/DataModule.h"
#include "gestor/ui/GestorScreen.h"
#include "render/RelatorioBandas.h"
#include "reports/PlanilhaLinhas.h"
#include "reports/ui/MovimentoPorFonteScreen.h"
#include "support/Processo.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"
#include "support/ui/CaixasCapturadas.h"
#include "ui/CampoComMascara.h"
#include "ui/Contexto.h"
#include "ui/ExportaRelatorio.h"
#include "ui/ImpressaoRelatorio.h"

using namespace velt;
namespace fs = std::filesystem;

namespace {

// Checks everyday screen behaviour through the real widgets and the main window's actions. Masked
// line edits rely on a cursor rule installed once on the application before any test. Screens are
// opened by triggering menu actions and are counted among the visible top-level windows with the
// helper here. The sample report built below feeds the export tests, whose files are read back by
// pdftotext, by raw RTF text search and by openpyxl in a Python process. The preview test drives
// its modal window from zero-delay timers, because visualiza returns only once that window closes.
// The global spreadsheet writer and data module are set inside a test and cleared before it ends.
QList<QWidget*> visiveis(const char* classe) {
    QList<QWidget*> r;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits(classe)) r << w;
    return r;
}

// A sample report whose page header holds {pagina}/{paginas} placeholders, and two detail rows.
// The second row has a leading-zero code and a name with braces, which each export must keep as
// text or escape.
render::RelatorioBandas relatorioDeExemplo() {
    render::RelatorioBandas r;
    r.titulo = QString::fromUtf8("Movimento por Fonte de Remuneração");
    r.cabecalhoPagina.altura = 10;
    r.cabecalhoPagina.texto(0, 0, 150, 6, r.titulo, 12, true);
    r.cabecalhoPagina.texto(150, 0, 40, 6, "{pagina}/{paginas}");
    r.cabecalhoColunas.altura = 6;
    r.cabecalhoColunas.texto(0, 0, 30, 5, "CNES")
        .texto(30, 0, 100, 5, "Prestador")
        .texto(130, 0, 30, 5, "Total");
    for (const auto& [cnes, nome, total] :
         {std::tuple{"2000016", "Hospital São José", "58"}, std::tuple{"0234567", "Clínica {Centro}", "7"}}) {
        render::Banda b;
        b.altura = 5;
        b.texto(0, 0, 30, 5, cnes).texto(30, 0, 100, 5, QString::fromUtf8(nome)).texto(130, 0, 30, 5, total);
        r.detalhe(b);
    }
    return r;
}

}  // namespace

class TelasDoDiaTest : public QObject {
    Q_OBJECT
private slots:
    // Installed on the application object, so every field created by the tests below gets the
    // rule.
    void initTestCase() { ui::instalaCursorNoInicioDosCamposVazios(qApp); }

    // A click anywhere in an empty masked field starts at its first position; a filled one keeps
    // the cursor where the click fell.
    void cliqueNoCampoVazioComecaNoInicio() {
        // Three masks with '_' as the blank: month/year, year/month and a full date.
        for (const char* mascara : {"99/9999;_", "9999/99;_", "99/99/9999;_"}) {
            QWidget janela;
            auto* campo = new QLineEdit(&janela);
            campo->setInputMask(mascara);
            campo->resize(160, 24);
            janela.show();
            QVERIFY(QTest::qWaitForWindowExposed(&janela));
            QVERIFY(ui::campoComMascaraVazio(campo));
            // x 140 lies near the right end of the 160-wide field, far from the first position.
            QTest::mouseClick(campo, Qt::LeftButton, {}, QPoint(140, 12));
            QCOMPARE(campo->cursorPosition(), 0);
            QTest::keyClicks(campo, "122020");
            QVERIFY2(!ui::campoComMascaraVazio(campo), mascara);
            // Once the separators and blanks are removed, only the typed digits remain, in order.
            QCOMPARE(QString(campo->text()).remove('/').remove(' '), QString("122020"));
            QTest::mouseClick(campo, Qt::LeftButton, {}, QPoint(140, 12));
            // A filled field keeps the cursor where the click fell.
            QVERIFY(campo->cursorPosition() > 0);
        }
        QLineEdit semMascara;
        // A field without a mask never counts as an empty masked field.
        QVERIFY(!ui::campoComMascaraVazio(&semMascara));
    }

    // Chosen again, the entry shows the open screen instead of a second one; Esc closes it, and
    // then the entry opens a fresh one.
    void telaUnicaFechadaPorEsc() {
        // This screen opens without a data module.
        ui::MainWindow w(nullptr);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.acao("mnuConsMovFonte")->trigger();
        QCOMPARE(visiveis("velt::ui::MovimentoPorFonteScreen").size(), 1);
        QWidget* tela = visiveis("velt::ui::MovimentoPorFonteScreen").first();
        // Minimised, so the second trigger must restore the existing screen rather than open
        // another.
        tela->showMinimized();
        w.acao("mnuConsMovFonte")->trigger();
        QCOMPARE(visiveis("velt::ui::MovimentoPorFonteScreen").size(), 1);
        QCOMPARE(visiveis("velt::ui::MovimentoPorFonteScreen").first(), tela);
        QVERIFY(!tela->isMinimized());
        QVERIFY(tela->windowHandle() && tela->windowHandle()->transientParent() == w.windowHandle());

        // The pointer becomes null if Esc deletes the screen, so the check accepts either a
        // deleted or a hidden screen.
        QPointer<QWidget> vivo(tela);
        tela->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(tela));
        // Esc goes to the focused child if there is one, otherwise to the screen itself.
        QTest::keyClick(tela->focusWidget() ? tela->focusWidget() : tela, Qt::Key_Escape);
        QTRY_VERIFY(!vivo || !vivo->isVisible());
        w.acao("mnuConsMovFonte")->trigger();
        QCOMPARE(visiveis("velt::ui::MovimentoPorFonteScreen").size(), 1);
        // Closed so that it does not count among the visible screens in later tests.
        visiveis("velt::ui::MovimentoPorFonteScreen").first()->close();
    }

    // A database without reference data opens "Primeiros passos" with the steps in loading order,
    // each with its count; a button opens its screen; a complete database opens no such window.
    void primeirosPassosAteOBancoFicarPronto() {
        test::TestDatabase t;
        test::TempDir dir;
        t.escreveVeltIni(dir.path());
        test::ScriptedDriver driver;
        TDM dm(dir.path());
        QVERIFY(dm.DataModuleCreate(driver));
        // Screens opened from the steps use this global module, which is cleared at the end of the
        // test.
        ui::defineDataModule(&dm);
        // Held for the whole test, so the boxes raised by the screens are captured.
        test::CaixasCapturadas caixas;
        {
            ui::MainWindow w(&dm);
            w.show();
            // The window may open after show returns, hence the retrying check.
            QTRY_VERIFY(w.primeirosPassos() && w.primeirosPassos()->isVisible());
            QWidget* passos = w.primeirosPassos();
            QCOMPARE(passos->windowTitle(), QString("Primeiros passos"));
            QStringList botoes;
            for (auto* b : passos->findChildren<QPushButton*>())
                if (b->objectName().startsWith("passo_")) botoes << b->objectName().mid(6);
            QCOMPARE(botoes,
                     QStringList({"mnuImpMunicipios", "mnuGestor", "mnuImpProcedimentos", "mnuImpCid",
                                  "mnuImpOperadoras", "mnuImpAlta", "mnuImpCnesLocal", "mnuImpCnesValidos"}));
            auto linhas = [&](const char* menu) {
                return passos->findChild<QLabel*>(QString("linhas_") + menu)->text();
            };
            QCOMPARE(linhas("mnuImpMunicipios"), QString("falta carregar"));

            dm.db().execute("insert into tb_municipio values ('355030', 'SAO PAULO', 'SP', 1)");
            dm.db().execute("insert into tb_municipio values ('530010', 'BRASILIA', 'DF', 2)");
            // atualiza counts again: two municipalities give "2 linha(s)", and 7 of the 8 steps
            // are still missing.
            static_cast<ui::PrimeirosPassosScreen*>(passos)->atualiza();
            QCOMPARE(linhas("mnuImpMunicipios"), QString("2 linha(s) carregada(s)"));
            QVERIFY(passos->findChild<QLabel*>("situacao")->text().startsWith("Faltam 7 de 8"));

            // The step's button opens its screen, as its menu entry does; chosen again, the window
            // comes back rather than a second one.
            passos->findChild<QPushButton*>("passo_mnuGestor")->click();
            QTRY_VERIFY(w.findChild<ui::GestorScreen*>());
            w.findChild<ui::GestorScreen*>()->close();
            // Reopening brings the existing window back, so only one is visible.
            w.abrePrimeirosPassos(true);
            QCOMPARE(visiveis("velt::ui::PrimeirosPassosScreen").size(), 1);
        }
        // Fills the seven remaining reference tables, so a new main window has no steps left to
        // show.
        for (const char* linha :
             {"insert into tb_gestor values ('SMS', '1', '35', '355030', '/tmp')",
              "insert into tb_procedimento values ('0301010072', 'CONSULTA', 'I', '0', '130')",
              "insert into tb_cid values ('A000', '', '', '', 'COLERA', 'I', 'N')",
              "insert into tb_operadora values ('1', '2', 'OPERADORA', '', '')",
              "insert into tb_tipo_alta values ('11', 'ALTA CURADO', null)",
              "insert into tb_estabelecimento values ('2000016', '', 'HOSPITAL', '', '35', '355030', '1')",
              "insert into tb_cnes values ('2000016')"})
            dm.db().execute(linha);
        {
            ui::MainWindow w(&dm);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // A short wait gives a deferred opening time to happen before checking that none did.
            QTest::qWait(50);
            QVERIFY(!w.primeirosPassos());
        }
        ui::defineDataModule(nullptr);
    }

    // The three exports of a preview, each read back by a reader of its own.
    void exportacoesDoRelatorio() {
        test::TempDir dir;
        const render::RelatorioBandas r = relatorioDeExemplo();
        const QString pdf = QString::fromStdString((dir / "r.pdf").string());
        const QString rtf = QString::fromStdString((dir / "r.rtf").string());
        const QString xlsx = QString::fromStdString((dir / "r.xlsx").string());
        ui::exportaRelatorio(r, ui::FormatoExportacao::Pdf, pdf);
        // pdftotext with "-" writes the extracted text to standard output, keeping the layout.
        auto texto = test::executa({"/usr/bin/pdftotext", "-layout", pdf.toStdString(), "-"}, dir.path());
        QCOMPARE(texto.status, 0);
        QVERIFY(QString::fromStdString(texto.out).contains(QString::fromUtf8("Hospital São José")));

        ui::exportaRelatorio(r, ui::FormatoExportacao::RichText, rtf);
        std::ifstream f(rtf.toStdString(), std::ios::binary);
        const std::string conteudo((std::istreambuf_iterator<char>(f)), {});
        QVERIFY(conteudo.rfind("{\\rtf1\\ansi", 0) == 0);
        QVERIFY(conteudo.find("2000016\\tab Hospital S\\u227?o Jos\\u233?\\tab 58\\par") !=
                std::string::npos);
        QVERIFY(conteudo.find("Cl\\u237?nica \\{Centro\\}") != std::string::npos);  // braces escaped
        QVERIFY(conteudo.find("{pagina}") == std::string::npos);  // page numbers belong to pages

        // With no spreadsheet writer set, the export must throw.
        ui::defineGravadorPlanilha({});
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 ui::exportaRelatorio(r, ui::FormatoExportacao::Planilha, xlsx));
        ui::defineGravadorPlanilha(&SalvaPlanilhaLinhas);
        ui::exportaRelatorio(r, ui::FormatoExportacao::Planilha, xlsx);
        // Prints each row joined by '|' using repr, so text cells show quotes and numbers do not:
        // "58" is read back as the number 58.
        const char* leitor =
            "import sys, openpyxl\n"
            "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
            "for row in ws.iter_rows(values_only=True):\n"
            "    print('|'.join('' if v is None else repr(v) for v in row))\n";
        auto celulas = test::executa({"/usr/bin/python3", "-c", leitor, xlsx.toStdString()}, dir.path());
        QCOMPARE(celulas.status, 0);
        const QStringList linhas = QString::fromStdString(celulas.out).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(linhas.contains(QString::fromUtf8("2000016|'Hospital São José'|58")), celulas.out.c_str());
        // A code with a leading zero stays a text.
        QVERIFY2(linhas.contains(QString::fromUtf8("'0234567'|'Clínica {Centro}'|7")), celulas.out.c_str());
        // Cleared so that later tests start without a writer.
        ui::defineGravadorPlanilha({});
    }

    // The one preview of every report: opens inside the screen at the page's width, pages, zooms and
    // comes back to the width; each export button writes its file, read back by a reader of its own.
    void visualizacaoPaginaAmpliaEExporta() {
        ui::defineGravadorPlanilha(&SalvaPlanilhaLinhas);
        test::TempDir dir;
        test::CaixasCapturadas caixas;
        render::RelatorioBandas r = relatorioDeExemplo();
        // 80 rows of height 5 on top of the sample force a second page.
        for (int i = 0; i < 80; ++i) {  // enough lines for a second page
            render::Banda b;
            b.altura = 5;
            r.detalhe(b.texto(0, 0, 30, 5, QString::number(3000000 + i)));
        }
        const QString pdf = QString::fromStdString((dir / "r.pdf").string());
        const QString rtf = QString::fromStdString((dir / "r.rtf").string());
        const QString xlsx = QString::fromStdString((dir / "r.xlsx").string());
        QStringList textos, posicoes;
        bool aberta = false, cabe = false;
        QList<double> larguras;  // the sheet's width over the visible width: opening, zoomed, fitted
        // visualiza blocks in the preview's modal loop, so the checks are queued to run inside
        // that loop.
        QTimer::singleShot(0, [&] {
            auto* j = qobject_cast<ui::JanelaVisualizacao*>(QApplication::activeModalWidget());
            if (!j) return;
            aberta = true;
            // The window must fit within the screen's available area.
            cabe = j->screen()->availableGeometry().contains(j->geometry());
            auto* folha = j->findChild<QLabel*>("folha");
            auto* area = j->findChild<QScrollArea*>();
            // The sheet's width over the viewport's width is about 1 when the page is fitted to
            // the width.
            auto proporcao = [&] { return double(folha->width()) / area->viewport()->width(); };
            auto clica = [&](const char* nome) { j->findChild<QAction*>(nome)->trigger(); };
            auto posicao = [&] { posicoes << j->findChild<QLabel*>("lblPagina")->text(); };
            larguras << proporcao();
            clica("btnAmpliar");
            larguras << proporcao();
            clica("btnLargura");
            larguras << proporcao();
            posicao();
            clica("btnUltima");
            posicao();
            clica("btnAnterior");
            posicao();
            for (const auto& [nome, arquivo] : {std::pair{"exportaPdf", pdf}, std::pair{"exportaRtf", rtf},
                                                std::pair{"exportaPlanilha", xlsx}}) {
                auto* b = j->findChild<QAction*>(nome);
                // A missing action is skipped; the comparison of textos then reports it.
                if (!b) continue;
                textos << b->text();
                // Each export opens a modal file dialog; this nested timer picks the file and
                // accepts it once the dialog is up.
                QTimer::singleShot(0, [arquivo] {
                    if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                        d->selectFile(arquivo);
                        QMetaObject::invokeMethod(d, "accept");  // as its Save button does
                    }
                });
                b->trigger();
            }
            // Closing the preview ends the modal loop, so visualiza returns.
            clica("btnSair");
        });
        ui::visualiza(r, nullptr);
        QVERIFY(aberta);
        QVERIFY(cabe);
        QCOMPARE(textos, QStringList({"Documento PDF", "Formato RichText", "Planilha Excel"}));
        QCOMPARE(larguras.size(), 3);
        QVERIFY2(larguras[0] > 0.85 && larguras[0] <= 1.0, qPrintable(QString::number(larguras[0])));
        // Zooming must widen the sheet by more than 20% over its opening width.
        QVERIFY(larguras[1] > larguras[0] * 1.2);
        QVERIFY2(larguras[2] > 0.85 && larguras[2] <= 1.0, qPrintable(QString::number(larguras[2])));
        QCOMPARE(posicoes,
                 QStringList({QString::fromUtf8("página 1 de 2"), QString::fromUtf8("página 2 de 2"),
                              QString::fromUtf8("página 1 de 2")}));

        auto texto = test::executa({"/usr/bin/pdftotext", "-layout", pdf.toStdString(), "-"}, dir.path());
        QCOMPARE(texto.status, 0);
        QVERIFY(QString::fromStdString(texto.out).contains(QString::fromUtf8("Hospital São José")));
        // 3000079, the last added row, lies on page 2, so the export covers every page.
        QVERIFY(QString::fromStdString(texto.out).contains("3000079"));
        std::ifstream f(rtf.toStdString(), std::ios::binary);
        const std::string conteudo((std::istreambuf_iterator<char>(f)), {});
        QVERIFY(conteudo.rfind("{\\rtf1\\ansi", 0) == 0);
        QVERIFY(conteudo.find("3000079\\par") != std::string::npos);
        const char* leitor =
            "import sys, openpyxl\n"
            "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
            "for row in ws.iter_rows(values_only=True):\n"
            "    print('|'.join('' if v is None else repr(v) for v in row))\n";
        auto celulas = test::executa({"/usr/bin/python3", "-c", leitor, xlsx.toStdString()}, dir.path());
        QCOMPARE(celulas.status, 0);
        QVERIFY2(QString::fromStdString(celulas.out).contains(QString::fromUtf8("'Hospital São José'")),
                 celulas.out.c_str());
        // Each file written is announced with its path.
        QCOMPARE(caixas.textos().filter(QString::fromUtf8("Relatório exportado")).size(), 3);
        ui::defineGravadorPlanilha({});
    }
};

QTEST_MAIN(TelasDoDiaTest)
#include "TelasDoDiaTest.moc"
