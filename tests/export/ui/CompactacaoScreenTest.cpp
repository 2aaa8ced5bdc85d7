/*
 * Drives the compaction screen and the VLT-to-Excel screen through the export menu, against a
 * database seeded with a manager, one attendance, one consolidated record and a control row. The
 * clock is fixed so the backup file name can be predicted. QtTest runs the slots in declaration
 * order, and gerarExcelDoArquivo reads the VLT and the workbook that
 * executarCompactaComPlanilhaELimpaATela writes, so that order must stay. Message boxes are
 * captured by CaixasCapturadas, whose respostas answer the questions in turn. Each compaction run
 * also starts a backup whose box arrives later, hence the timed waits.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "common/DataHora.h"
#include "data/DataModule.h"
#include "export/ui/CompactacaoScreen.h"
#include "export/ui/GerarExcelScreen.h"
#include "export/ui/Telas.h"
#include "fixtures/GeradorArmazenado.h"
#include "support/TestDatabase.h"
#include "support/ui/CaixasCapturadas.h"
#include "support/ui/Componentes.h"
#include "support/ui/DataModuleDeTeste.h"
#include "support/ui/DialogoReal.h"
#include "ui/Contexto.h"

using namespace velt;
namespace fs = std::filesystem;

using velt::test::filho;
using velt::test::MenuDeTeste;

class CompactacaoScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> banco_;
    // pasta_ is handed to the data module; trab_ is the working folder given to the manager, and
    // the output folders and Backups are created under it.
    std::unique_ptr<test::TempDir> pasta_, trab_;
    std::unique_ptr<TDM> dm_;
    std::unique_ptr<MenuDeTeste> menu_;

    // The folder where the compaction of the test competência writes its VLT, ZIP and xlsx files.
    fs::path sus() const { return trab_->path() / "VELT02/201104/SUS"; }

private slots:
    void initTestCase() {
        // The backup name checked in executarCompactaComPlanilhaELimpaATela is built from this
        // fixed time.
        defineRelogio([] { return DataHora{2011, 5, 10, 14, 3, 9}; });
        banco_ = std::make_unique<test::TestDatabase>();
        pasta_ = std::make_unique<test::TempDir>();
        trab_ = std::make_unique<test::TempDir>();
        {
            test::GeradorArmazenado g(banco_->db());
            // The "310620" passed here reappears as the first six digits of every output file
            // name.
            g.gestor("2", "31", "310620", trab_->path().string());
            g.atendimento({}, {});
            g.consolidado({});
            g.controle("2000040", "201104", "2");
        }
        dm_ = test::iniciaDataModule(*banco_, pasta_->path());
        // A QVERIFY failure in initTestCase skips every test slot.
        QVERIFY(dm_);
        menu_ = std::make_unique<MenuDeTeste>();
        ui::registraTelasExportacao(*menu_);
        menu_->principal.show();
    }
    void cleanupTestCase() {
        menu_.reset();  // waits for the backups still running
        // The data module is cleared only after the menu, and with it the running backups, are
        // gone.
        ui::defineDataModule(nullptr);
        defineRelogio({});
    }

    // The screen opens as a child of the main window, which stays disabled until Sair deletes the
    // screen.
    void menuAbreATelaComAJanelaPrincipalDesabilitada() {
        QVERIFY(menu_->acoes.count("mnuCompactacao"));
        QVERIFY(menu_->acoes.count("mnuRelExcel"));
        menu_->acoes["mnuCompactacao"]();
        auto* t = menu_->principal.findChild<ui::CompactacaoScreen*>();
        QVERIFY(t);
        QCOMPARE(t->windowTitle(), QString::fromUtf8("Compactação"));
        QVERIFY(!menu_->principal.isEnabled());
        QVERIFY(t->isEnabled());
        // The empty input mask shows its placeholders around the slash.
        QCOMPARE(filho<QLineEdit*>(t, "campoCompetencia")->displayText(), QString("__/____"));
        QVERIFY(
            filho<QCheckBox*>(t, "ChkExecel")
                ->text()
                .startsWith(QString::fromUtf8("Selecione para gerar planilha excel com todos os registros")));
        // The caption is read whole: wrapped over lines within a window of a small screen.
        auto* marca = filho<QCheckBox*>(t, "ChkExecel");
        // With the window at most 640 wide and the caption wider than the checkbox, the checkbox
        // must reserve height for at least three lines of text rather than clip it.
        QVERIFY(t->width() <= 640);
        QVERIFY(marca->fontMetrics().horizontalAdvance(marca->text()) > marca->width());
        QVERIFY(marca->hasHeightForWidth());
        QVERIFY(marca->height() >= marca->heightForWidth(marca->width()));
        QVERIFY(marca->heightForWidth(marca->width()) >= 3 * marca->fontMetrics().height());
        const QSize antes = t->size();
        // A 200-character status text must not resize the window.
        filho<QLabel*>(t, "StatusBar1")->setText(QString(200, 'X'));
        QApplication::processEvents();
        QCOMPARE(t->size(), antes);
        filho<QLabel*>(t, "StatusBar1")->clear();
        QPointer<ui::CompactacaoScreen> p(t);
        QTest::mouseClick(filho<QPushButton*>(t, "botaoSair"), Qt::LeftButton);
        // QTRY_VERIFY waits for the deferred delete that nulls the QPointer.
        QTRY_VERIFY(!p);
        QVERIFY(menu_->principal.isEnabled());
    }

    void executarCompactaComPlanilhaELimpaATela() {
        test::CaixasCapturadas caixas;
        auto* t = new ui::CompactacaoScreen(&menu_->principal);
        // WA_DeleteOnClose makes the close() at the end destroy the screen.
        t->setAttribute(Qt::WA_DeleteOnClose);
        t->show();
        auto* edit = filho<QLineEdit*>(t, "campoCompetencia");
        edit->setFocus();
        // Typing from position 0 fills the month and then the year digits of the mask.
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, "042011");
        filho<QCheckBox*>(t, "ChkExecel")->setChecked(true);
        QTest::mouseClick(filho<QPushButton*>(t, "botaoExecutar"), Qt::LeftButton);

        QStringList esperado{
            "Integracao efetuada com sucesso", QString::fromUtf8("Compactação concluída"),
            QString::fromUtf8("Planilha Excel gerada com sucesso no mesmo diretório da compactação")};
        // One box at the end, the run's texts in it, then the archive to send, with its folder.
        QCOMPARE(caixas.caixas.size(), std::size_t(1));
        // The box text is the run's messages separated by blank lines; the first three must be
        // these, in this order, and no backup message may be among them.
        const QStringList partes = caixas.textos()[0].split("\n\n");
        QCOMPARE(partes.mid(0, 3), esperado);
        QVERIFY(!caixas.textos()[0].contains("Backup"));
        QVERIFY(caixas.textos()[0].endsWith(QString::fromUtf8("Arquivo para enviar:\n") +
                                            QString::fromStdString((sus() / "310620201104.ZIP").string())));
        QCOMPARE(caixas.caixas[0].pasta, QString::fromStdString(sus().string()));
        QVERIFY(fs::exists(sus() / "310620201104.VLT"));
        QVERIFY(fs::exists(sus() / "310620201104.ZIP"));
        QVERIFY(fs::exists(sus() / "310620201104.xlsx"));
        // "/" is the text of an emptied mask, so the field was reset after the run.
        QCOMPARE(edit->text(), QString("/"));
        QVERIFY(!filho<QCheckBox*>(t, "ChkExecel")->isChecked());
        QVERIFY(filho<QLabel*>(t, "StatusBar1")->text().isEmpty());
        QVERIFY(filho<QPushButton*>(t, "botaoExecutar")->isEnabled());
        // The backup's own box comes when it has ended, naming the file that exists by then.
        const fs::path gbk = trab_->path() / "Backups/VELT02_05102011_140309.gbk";
        // The backup ends asynchronously, and up to 60 seconds are allowed for its box.
        QTRY_COMPARE_WITH_TIMEOUT(caixas.caixas.size(), std::size_t(2), 60000);
        QCOMPARE(caixas.textos()[1],
                 QString::fromUtf8("Foi gerado um Backup da base no local e nome abaixo \n") +
                     QString::fromStdString(gbk.string()));
        QCOMPARE(caixas.caixas[1].icone, Driver::Icone::Informacao);
        QVERIFY(fs::exists(gbk));

        // Again: both overwrite questions, titled "Atenção"; No to the archive stops the run.
        caixas.caixas.clear();
        // The first answer is Yes to overwriting the VLT, the second No to overwriting the
        // archive.
        caixas.respostas = {true, false};
        QTest::keyClicks(edit, "042011");
        QTest::mouseClick(filho<QPushButton*>(t, "botaoExecutar"), Qt::LeftButton);
        // The result is two questions plus the final box, which holds only the integration message
        // because no archive was made.
        QCOMPARE(caixas.caixas.size(), size_t(3));
        QVERIFY(caixas.caixas[0].pergunta);
        QCOMPARE(caixas.caixas[0].titulo, QString::fromUtf8("Atenção"));
        QCOMPARE(caixas.caixas[0].texto, QString::fromUtf8("Sobrepõe arquivo existente: ") +
                                             QString::fromStdString((sus() / "310620201104.VLT").string()) +
                                             "?");
        QVERIFY(caixas.caixas[1].pergunta);
        QCOMPARE(caixas.caixas[2].texto, QString("Integracao efetuada com sucesso"));  // no archive to name
        QCOMPARE(edit->text(), QString("04/2011"));  // a stopped run leaves the competência typed
        t->close();
    }

    void competenciaInvalida() {
        test::CaixasCapturadas caixas;
        auto* t = new ui::CompactacaoScreen(&menu_->principal);
        t->setAttribute(Qt::WA_DeleteOnClose);
        t->show();
        auto* edit = filho<QLineEdit*>(t, "campoCompetencia");
        // Month 13 fails validation, and the field is emptied after the message.
        QTest::keyClicks(edit, "132011");
        QTest::mouseClick(filho<QPushButton*>(t, "botaoExecutar"), Qt::LeftButton);
        QVERIFY(caixas.textos().value(0).startsWith(
            QString::fromUtf8("Competência Inválida.\nInforme uma competência válida.")));
        QCOMPARE(edit->text(), QString("/"));
        // The backup still runs; its box comes when it has ended.
        QTRY_COMPARE_WITH_TIMEOUT(caixas.caixas.size(), std::size_t(2), 60000);
        QVERIFY(caixas.textos()[1].startsWith("Foi gerado um Backup da base no local e nome abaixo \n"));
        t->close();
    }

    void gerarExcelDoArquivo() {
        test::CaixasCapturadas caixas;
        menu_->acoes["mnuRelExcel"]();
        auto* t = menu_->principal.findChild<ui::GerarExcelScreen*>();
        QVERIFY(t);
        // The Excel screen opens modally, unlike the compaction screen above.
        QVERIFY(t->isModal());
        QCOMPARE(t->windowTitle(), QString("Gerar Excel a partir do Arquivo .VLT"));
        {
            // The real dialog lists the transmission files in either case, opening where the field points.
            test::TempDir pasta;
            for (const char* n : {"A.VLT", "b.vlt", "c.txt"}) test::escreveArquivo(pasta.path() / n, "x");
            const QString qpasta = QString::fromStdString(pasta.path().string());
            filho<QLineEdit*>(t, "FeRestaurar")->setText(qpasta + "/A.VLT");
            // RespondeDialogo answers the real file dialog with b.vlt and records what the dialog
            // showed.
            test::RespondeDialogo r(2, qpasta + "/b.vlt");
            QTest::mouseClick(filho<QPushButton*>(t, "FeRestaurarBotao"), Qt::LeftButton);
            QCOMPARE(r.visto.pastaInicial, qpasta);
            // c.txt is left out while the lower-case name is kept, so the filter ignores case.
            QCOMPARE(r.visto.arquivos, QStringList({"A.VLT", "b.vlt"}));
            QCOMPARE(r.visto.titulo, QString("Selecione o Arquivo .VLT"));
            QCOMPARE(filho<QLineEdit*>(t, "FeRestaurar")->text(), qpasta + "/b.vlt");
            filho<QLineEdit*>(t, "FeRestaurar")->clear();
            t->activateWindow();
            // The dialog held activation, so the screen is activated again before the next clicks.
            QVERIFY(QTest::qWaitForWindowActive(t));
        }
        QTest::mouseClick(filho<QPushButton*>(t, "botaoGerarExcel"), Qt::LeftButton);
        // With the field empty, there is a single warning and focus goes back to the field;
        // nothing is written.
        QCOMPARE(caixas.textos(), QStringList{"Indique onde esta o seu Arquivo de .VLT"});
        auto* fe = filho<QLineEdit*>(t, "FeRestaurar");
        QTRY_VERIFY(fe->hasFocus());
        fe->setText(QString::fromStdString((sus() / "310620201104.VLT").string()));
        // The compaction's workbook of the same name is there: asked first; Não leaves it alone.
        const QString planilha = QString::fromStdString((sus() / "310620201104.xlsx").string());
        caixas.respostas = {false};
        QTest::mouseClick(filho<QPushButton*>(t, "botaoGerarExcel"), Qt::LeftButton);
        // The boxes are the earlier warning plus the overwrite question; answering No leaves the
        // workbook alone and shows nothing more.
        QCOMPARE(caixas.caixas.size(), std::size_t(2));
        QVERIFY(caixas.caixas[1].pergunta);
        QVERIFY(caixas.textos()[1].contains(planilha));
        caixas.respostas = {true};
        QTest::mouseClick(filho<QPushButton*>(t, "botaoGerarExcel"), Qt::LeftButton);
        // Answering Yes gives the question and the success box, four in all; the success box
        // offers the VLT's folder.
        QCOMPARE(caixas.caixas.size(), std::size_t(4));
        QVERIFY(caixas.textos()[3].startsWith(
            QString::fromUtf8("Planilha gerada com sucesso no mesmo diretório do arquivo .VLT")));
        QVERIFY(caixas.textos()[3].contains(planilha));
        QCOMPARE(caixas.caixas[3].pasta, QString::fromStdString(sus().string()));
        QVERIFY(fs::exists(sus() / "310620201104.xlsx"));
        QPointer<ui::GerarExcelScreen> p(t);
        QTest::mouseClick(filho<QPushButton*>(t, "botaoSair"), Qt::LeftButton);
        QTRY_VERIFY(!p);
    }
};

QTEST_MAIN(CompactacaoScreenTest)
#include "CompactacaoScreenTest.moc"
