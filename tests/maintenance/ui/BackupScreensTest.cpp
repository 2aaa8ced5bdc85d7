/*
 * Drives the backup and restore screens through the maintenance menu against a test database, with
 * message boxes captured instead of shown. The slots share one database, data module, menu and
 * destination folder, and QtTest runs them in declaration order. The first slot writes Backup.gbk
 * into destino_, and the two restore slots after it read that file, so moving or dropping the
 * first slot breaks them. Each slot opens its screen from a menu action, fills fields found by
 * object name, clicks botaoExecutar, and checks the box texts, the log panel, files on disk and
 * table rows. The last two slots count 10 ms timer ticks during the click to show the event loop
 * keeps running while the external service works.
 */
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "data/DataModule.h"
#include "maintenance/ui/BackupScreen.h"
#include "maintenance/ui/RestauraBancoScreen.h"
#include "maintenance/ui/Telas.h"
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

class BackupScreensTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> banco_;
    // pasta_ is the work folder given to the data module; destino_ lives for the whole run so that
    // Backup.gbk, written by the first slot, is still there for the restore slots.
    std::unique_ptr<test::TempDir> pasta_, destino_;
    // Created by iniciaDataModule; every database check in the slots goes through its db().
    std::unique_ptr<TDM> dm_;
    // registraTelasManutencao fills acoes with one callable per menu name; screens open as
    // children of principal, where findChild looks for them.
    MenuDeTeste menu_;

private slots:
    // The single marker row '7654321' is inserted before the data module starts, so a later backup
    // and restore can be proven by reading that exact value back.
    void initTestCase() {
        banco_ = std::make_unique<test::TestDatabase>();
        pasta_ = std::make_unique<test::TempDir>();
        destino_ = std::make_unique<test::TempDir>();
        banco_->db().execute("insert into tb_cnes values ('7654321')");
        dm_ = test::iniciaDataModule(*banco_, pasta_->path());
        QVERIFY(dm_);
        ui::registraTelasManutencao(menu_);
    }
    // Detaches the ui context from the data module before the unique_ptr members release dm_.
    void cleanupTestCase() { ui::defineDataModule(nullptr); }

    // Three clicks in a row: an empty destination gives one warning, a missing folder gives a
    // second box, and a real folder runs the backup.
    void backupSemPastaAvisaEDepoisGrava() {
        test::CaixasCapturadas caixas;
        QVERIFY(menu_.acoes.count("mnuManBackup"));
        menu_.acoes["mnuManBackup"]();
        auto* t = menu_.principal.findChild<ui::BackupScreen*>();
        QVERIFY(t);
        QCOMPARE(t->windowTitle(), QString("Backup do Banco"));
        auto* banco = filho<QLineEdit*>(t, "FeBanco");
        QCOMPARE(banco->text(), QString::fromStdString(banco_->arquivo().string()));
        QTest::mouseClick(filho<QPushButton*>(t, "botaoExecutar"), Qt::LeftButton);
        QCOMPARE(caixas.textos(), QStringList{QString::fromUtf8("Indique onde irá Gravar o Backup")});
        QVERIFY(dm_->db().attached());  // nothing closed for a missing field
        // A folder that is not there is named as chosen; nothing is written.
        const QString semPasta = QString::fromStdString((destino_->path() / "nao-existe").string());
        filho<QLineEdit*>(t, "DeCaminho")->setText(semPasta);
        QTest::mouseClick(filho<QPushButton*>(t, "botaoExecutar"), Qt::LeftButton);
        QCOMPARE(caixas.textos().value(1),
                 QString::fromUtf8("A pasta escolhida para gravar o backup não existe: ") + semPasta);
        // Dropping the missing-folder box keeps the indexes stable: after the successful run,
        // textos() holds the first warning at 0 and the success message at 1.
        caixas.caixas.pop_back();

        filho<QLineEdit*>(t, "DeCaminho")->setText(QString::fromStdString(destino_->path().string()));
        QTest::mouseClick(filho<QPushButton*>(t, "botaoExecutar"), Qt::LeftButton);
        QCOMPARE(caixas.textos().value(1), QString("Backup Efetuado com Sucesso"));
        // The backup always lands under the fixed name Backup.gbk inside the chosen folder.
        QVERIFY(fs::exists(destino_->path() / "Backup.gbk"));
        // The service's lines, without the tool's own prefix.
        QVERIFY(!filho<QPlainTextEdit*>(t, "quadroLog")->toPlainText().isEmpty());
        QVERIFY(!filho<QPlainTextEdit*>(t, "quadroLog")->toPlainText().contains("gbak:"));
        // The next access reattaches by itself.
        QVERIFY(!dm_->db().attached());
        {
            // Reading the marker row back shows the data survived the backup; the block ends the
            // statement and cursor before the screen closes.
            auto st = dm_->db().prepare("select co_cnes from tb_cnes");
            auto c = st.open();
            QVERIFY(c.next());
            QCOMPARE(QString::fromStdString(c.text("co_cnes")), QString("7654321"));
        }
        t->close();
    }

    // Depends on the Backup.gbk written by the previous slot. The boxes pile up as 0 missing-file
    // warning, 1 question answered no, 2 question answered yes, 3 success.
    void restoreSobreBancoExistente() {
        test::CaixasCapturadas caixas;
        menu_.acoes["mnuManRestore"]();
        auto* t = menu_.principal.findChild<ui::RestauraBancoScreen*>();
        QVERIFY(t);
        QCOMPARE(t->windowTitle(), QString::fromUtf8("Restauração do Banco"));
        QTest::mouseClick(filho<QPushButton*>(t, "botaoExecutar"), Qt::LeftButton);
        QCOMPARE(caixas.textos(), QStringList{"Indique onde esta o seu Arquivo de Backup"});

        // Emptying the table first means the '7654321' row seen at the end can only have come from
        // the backup.
        dm_->db().execute("delete from tb_cnes");
        filho<QLineEdit*>(t, "FeBackup")
            ->setText(QString::fromStdString((destino_->path() / "Backup.gbk").string()));
        filho<QLineEdit*>(t, "FeBanco")->setText(QString::fromStdString(banco_->arquivo().string()));
        // The label holds the & mnemonic, so the exact text includes it.
        QCOMPARE(filho<QPushButton*>(t, "botaoExecutar")->text(), QString("&Restaurar"));
        // Over the live database: a question naming it; Não leaves everything as it was.
        caixas.respostas = {false};
        QTest::mouseClick(filho<QPushButton*>(t, "botaoExecutar"), Qt::LeftButton);
        // Box 0 is the earlier missing-file warning and box 1 is the new question.
        QCOMPARE(caixas.textos().size(), 2);
        QVERIFY(caixas.caixas[1].pergunta);
        QVERIFY(caixas.textos()[1].contains(QString::fromStdString(banco_->arquivo().string())));
        QVERIFY(caixas.textos()[1].contains("Backup.gbk"));
        {
            auto st = dm_->db().prepare("select count(*) as n from tb_cnes");
            auto c = st.open();
            QVERIFY(c.next());
            QCOMPARE(c.integer("n"), std::int64_t{0});  // the rows deleted above are still gone
        }
        caixas.respostas = {true};
        QTest::mouseClick(filho<QPushButton*>(t, "botaoExecutar"), Qt::LeftButton);
        // Index 3 because box 2 is the repeated question, this time answered yes.
        QCOMPARE(caixas.textos().value(3), QString::fromUtf8("Restauração Efetuada com Sucesso"));
        QVERIFY(!filho<QPlainTextEdit*>(t, "quadroLog")->toPlainText().isEmpty());
        auto st = dm_->db().prepare("select co_cnes from tb_cnes");
        auto c = st.open();
        QVERIFY(c.next());
        QCOMPARE(QString::fromStdString(c.text("co_cnes")), QString("7654321"));
        t->close();
    }

    // A backup cut short leaves the database the program uses as it was, and says so.
    void restoreDeBackupTruncadoNaoTocaNoBanco() {
        // The table already holds the restored '7654321'; adding '1111111' makes 2 rows, which a
        // restore of the good backup would bring back to 1.
        test::CaixasCapturadas caixas;
        menu_.acoes["mnuManRestore"]();
        auto* t = menu_.principal.findChild<ui::RestauraBancoScreen*>();
        QVERIFY(t);
        const std::string bom = test::leArquivo(destino_->path() / "Backup.gbk");
        // Only the first half of the bytes is kept, so a 10,000-byte backup becomes a 5,000-byte
        // file.
        test::escreveArquivo(destino_->path() / "truncado.gbk", bom.substr(0, bom.size() / 2));
        dm_->db().execute("insert into tb_cnes values ('1111111')");
        filho<QLineEdit*>(t, "FeBackup")
            ->setText(QString::fromStdString((destino_->path() / "truncado.gbk").string()));
        filho<QLineEdit*>(t, "FeBanco")->setText(QString::fromStdString(banco_->arquivo().string()));
        caixas.respostas = {true};  // replace the live database
        QTest::mouseClick(filho<QPushButton*>(t, "botaoExecutar"), Qt::LeftButton);
        // Both fields are filled, so there is no warning: box 0 is the question and box 1 the
        // error.
        QCOMPARE(caixas.textos().size(), 2);
        QVERIFY(caixas.caixas[0].pergunta);
        QVERIFY2(caixas.textos()[1].startsWith(
                     QString::fromUtf8("A restauração falhou e o banco de dados não foi alterado.")),
                 qPrintable(caixas.textos()[1]));
        QCOMPARE(caixas.caixas[1].icone, Driver::Icone::Erro);
        auto st = dm_->db().prepare("select count(*) as n from tb_cnes");
        auto c = st.open();
        QVERIFY(c.next());
        // Still 2 rows, so the failed restore did not replace the live database.
        QCOMPARE(c.integer("n"), std::int64_t{2});
        t->close();
    }

    // The "..." buttons open the real dialogs where their fields point: the database file to
    // back up, the folder for the backup, and for the restore a database that need not exist.
    void botoesDeProcurarAbremOsDialogosCertos() {
        // None of the dialogs below may raise a message box; checked at the end of the slot.
        test::CaixasCapturadas caixas;
        test::TempDir pasta;
        // The files only need to exist so the dialog lists them; their content is irrelevant.
        test::escreveArquivo(pasta.path() / "VELT02.FDB", "x");
        test::escreveArquivo(pasta.path() / "Backup.gbk", "x");
        fs::create_directory(pasta.path() / "copias");
        const QString qpasta = QString::fromStdString(pasta.path().string());

        menu_.acoes["mnuManBackup"]();
        auto* b = menu_.principal.findChild<ui::BackupScreen*>();
        QVERIFY(b);
        filho<QLineEdit*>(b, "FeBanco")->setText(qpasta + "/VELT02.FDB");
        {
            // The checks below read r.visto: the folder the dialog opened in, its accept mode and
            // the files it listed.
            test::RespondeDialogo r(2, qpasta + "/VELT02.FDB");
            QTest::mouseClick(filho<QPushButton*>(b, "FeBancoBotao"), Qt::LeftButton);
            QCOMPARE(r.visto.pastaInicial, qpasta);
            QCOMPARE(r.visto.aceite, QFileDialog::AcceptOpen);
            // Both files of the folder, in name order, and not the copias subfolder.
            QCOMPARE(r.visto.arquivos, QStringList({"Backup.gbk", "VELT02.FDB"}));
        }
        filho<QLineEdit*>(b, "DeCaminho")->setText(qpasta);
        {
            test::RespondeDialogo r(0, qpasta + "/copias");
            QTest::mouseClick(filho<QPushButton*>(b, "DeCaminhoBotao"), Qt::LeftButton);
            QCOMPARE(r.visto.pastaInicial, qpasta);
            // The backup destination is chosen as a folder, not a file.
            QCOMPARE(r.visto.modo, QFileDialog::Directory);
        }
        // The folder picked in the dialog is written back into DeCaminho.
        QCOMPARE(filho<QLineEdit*>(b, "DeCaminho")->text(), qpasta + "/copias");
        b->close();

        menu_.acoes["mnuManRestore"]();
        auto* t = menu_.principal.findChild<ui::RestauraBancoScreen*>();
        QVERIFY(t);
        {
            test::RespondeDialogo r(2, qpasta + "/NOVO.FDB", qpasta);
            QTest::mouseClick(filho<QPushButton*>(t, "FeBancoBotao"), Qt::LeftButton);
            // The restore target is picked in save mode because the database may not exist yet.
            QCOMPARE(r.visto.aceite, QFileDialog::AcceptSave);
        }
        QCOMPARE(filho<QLineEdit*>(t, "FeBanco")->text(), qpasta + "/NOVO.FDB");
        // Picking the name only fills the field; no file is created.
        QVERIFY(!fs::exists(pasta.path() / "NOVO.FDB"));
        {
            test::RespondeDialogo r(1, qpasta + "/Backup.gbk", qpasta);
            QTest::mouseClick(filho<QPushButton*>(t, "FeBackupBotao"), Qt::LeftButton);
            QCOMPARE(r.visto.aceite, QFileDialog::AcceptOpen);
        }
        QCOMPARE(filho<QLineEdit*>(t, "FeBackup")->text(), qpasta + "/Backup.gbk");
        t->close();
        QVERIFY(caixas.textos().isEmpty());
    }

    // Each restore's log is its own; the window answers all along, to the service's very end.
    void restoreNovoComLogProprioEJanelaQueResponde() {
        // Each tick records the largest gap between ticks: with ticks at 10 and 20 ms and the loop
        // then blocked until 450 ms, maiorPausa becomes 430 and the 400 ms check fails.
        test::CaixasCapturadas caixas;
        test::TempDir pasta;
        menu_.acoes["mnuManRestore"]();
        auto* t = menu_.principal.findChild<ui::RestauraBancoScreen*>();
        QVERIFY(t);
        auto* memo = filho<QPlainTextEdit*>(t, "quadroLog");
        // Text from an earlier run, which the restore must clear before writing its own log.
        memo->setPlainText("linha de uma vez anterior");
        filho<QLineEdit*>(t, "FeBackup")
            ->setText(QString::fromStdString((destino_->path() / "Backup.gbk").string()));
        // NOVO.FDB does not exist, so no overwrite question comes up and the only box is the
        // success message.
        filho<QLineEdit*>(t, "FeBanco")
            ->setText(QString::fromStdString((pasta.path() / "NOVO.FDB").string()));
        QElapsedTimer relogio;
        qint64 ultimo = 0, maiorPausa = 0;
        int batidas = 0;
        QTimer batida;
        connect(&batida, &QTimer::timeout, this, [&] {
            maiorPausa = std::max(maiorPausa, relogio.elapsed() - ultimo);
            ultimo = relogio.elapsed();
            ++batidas;
        });
        relogio.start();
        batida.start(10);
        QTest::mouseClick(filho<QPushButton*>(t, "botaoExecutar"), Qt::LeftButton);
        // The gap from the last tick to the end of the click counts too, so a block right at the
        // end is not missed.
        maiorPausa = std::max(maiorPausa, relogio.elapsed() - ultimo);  // up to the click's very end
        batida.stop();
        QCOMPARE(caixas.textos(), QStringList{QString::fromUtf8("Restauração Efetuada com Sucesso")});
        QVERIFY(fs::exists(pasta.path() / "NOVO.FDB"));
        QVERIFY(!memo->toPlainText().contains("linha de uma vez anterior"));
        QVERIFY(!memo->toPlainText().trimmed().isEmpty());
        QVERIFY(!memo->toPlainText().contains("gbak:"));
        QVERIFY(batidas > 0);
        QVERIFY2(maiorPausa < 400, qPrintable(QString("pausa de %1 ms").arg(maiorPausa)));
        // The exit button is enabled again once the restore is over.
        QVERIFY(filho<QPushButton*>(t, "botaoSair")->isEnabled());
        t->close();
    }

    // The window keeps answering through the whole backup, its service's winding down included.
    void backupComJanelaQueResponde() {
        // Same tick measure as the restore slot, plus two flags sampled on each tick: the main
        // window must stay disabled throughout and this screen enabled.
        test::CaixasCapturadas caixas;
        test::TempDir pasta;
        menu_.acoes["mnuManBackup"]();
        auto* t = menu_.principal.findChild<ui::BackupScreen*>();
        QVERIFY(t);
        filho<QLineEdit*>(t, "DeCaminho")->setText(QString::fromStdString(pasta.path().string()));
        QElapsedTimer relogio;
        qint64 ultimo = 0, maiorPausa = 0;
        int batidas = 0;
        QTimer batida;
        bool principalLivre = false, telaPresa = false;
        connect(&batida, &QTimer::timeout, this, [&] {
            maiorPausa = std::max(maiorPausa, relogio.elapsed() - ultimo);
            ultimo = relogio.elapsed();
            ++batidas;
            // No other command while the service holds the database; this screen stays open.
            principalLivre = principalLivre || menu_.principal.isEnabled();
            telaPresa = telaPresa || !t->isEnabled();
        });
        relogio.start();
        batida.start(10);
        QTest::mouseClick(filho<QPushButton*>(t, "botaoExecutar"), Qt::LeftButton);
        const qint64 total = relogio.elapsed();
        maiorPausa = std::max(maiorPausa, total - ultimo);  // up to the click's very end
        batida.stop();
        QCOMPARE(caixas.textos(), QStringList{"Backup Efetuado com Sucesso"});
        QVERIFY(fs::exists(pasta.path() / "Backup.gbk"));
        QVERIFY(batidas > 0);
        QVERIFY(!principalLivre);
        QVERIFY(!telaPresa);
        // Once the backup ends, the main window is enabled again.
        QVERIFY(menu_.principal.isEnabled());
        QVERIFY2(maiorPausa < 400,
                 qPrintable(QString("pausa de %1 ms em %2 ms de backup").arg(maiorPausa).arg(total)));
        t->close();
    }
};

// Generates main with an application object and runs the slots above.
QTEST_MAIN(BackupScreensTest)
#include "BackupScreensTest.moc"
