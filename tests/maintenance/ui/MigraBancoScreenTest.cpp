/*
 * Exercises the screen that imports an old-format database into the current one. initTestCase
 * builds an old database, VELT.GDB, with one movement and small tables, and shows the main window
 * at a fixed geometry so that the modal screen's placement can be checked against it. The slots
 * share the menu and the old database: the first three slots only open the screen, pick a folder
 * or hit errors, and the last one runs the import and checks the copied rows. abre opens the
 * screen through the menu action and returns the newest match.
 */
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "common/Cp1252.h"
#include "data/DataModule.h"
#include "maintenance/BancoAntigo.h"
#include "maintenance/ui/MigraBancoScreen.h"
#include "maintenance/ui/Telas.h"
#include "support/TestDatabase.h"
#include "support/ui/CaixasCapturadas.h"
#include "support/ui/Componentes.h"
#include "support/ui/DataModuleDeTeste.h"
#include "ui/Contexto.h"

using namespace velt;
namespace fs = std::filesystem;

using velt::test::clica;
using velt::test::filho;
using velt::test::MenuDeTeste;

class MigraBancoScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> banco_;
    // velhoDir_ holds the old VELT.GDB built in initTestCase and is also the folder picked in the
    // dialog slot.
    std::unique_ptr<test::TempDir> pasta_, velhoDir_;
    std::unique_ptr<TDM> dm_;
    std::unique_ptr<MenuDeTeste> menu_;

    ui::MigraBancoScreen* abre() {
        menu_->acoes["mnuManMigra"]();
        auto telas = menu_->principal.findChildren<ui::MigraBancoScreen*>();
        return telas.isEmpty() ? nullptr : telas.last();
    }

private slots:
    void initTestCase() {
        banco_ = std::make_unique<test::TestDatabase>();
        pasta_ = std::make_unique<test::TempDir>();
        velhoDir_ = std::make_unique<test::TempDir>();
        {
            // The block ends the helper, and fecha closes the old database before any screen tries
            // to read it.
            test::BancoAntigo velho(velhoDir_->path() / "VELT.GDB");
            velho.movimento("2000016", "1", "2", DataHora{2011, 5, 2});
            velho.tabelasPequenas();
            velho.fecha();
        }
        dm_ = test::iniciaDataModule(*banco_, pasta_->path());
        QVERIFY(dm_);
        menu_ = std::make_unique<MenuDeTeste>();
        ui::registraTelasManutencao(*menu_);
        // With a 1000x700 main window the screen is expected at width 1000 and height 620, 50
        // below the main window's top.
        menu_->principal.setGeometry(20, 30, 1000, 700);
        // Shown before any screen opens, since the screen's expected geometry is read from this
        // window.
        menu_->principal.show();
    }
    void cleanupTestCase() {
        menu_.reset();
        ui::defineDataModule(nullptr);
    }

    // The screen as it opens: banner, preset path, status text, the user of velt.ini and an empty
    // hidden password, the animation hidden.
    void abreComOsTextosIniciais() {
        QVERIFY(menu_->acoes.count("mnuManMigra"));
        auto* t = abre();
        QVERIFY(t);
        QVERIFY(t->isModal());
        // Sized on the main window: its width and left edge, 80 less in height, 50 lower.
        QCOMPARE(t->geometry(), QRect(menu_->principal.x(), menu_->principal.y() + 50, 1000, 620));
        QCOMPARE(filho<QLabel*>(t, "faixaTitulo")->text(),
                 QString::fromUtf8("                IMPORTAÇÃO  - Importa Versão 4.0.2.1 / 4.0.2.2"));
        QCOMPARE(filho<QLineEdit*>(t, "campoBancoAntigo")->text(),
                 QString("C:\\Arquivos de programas\\TELMIRA\\VEL02V4.0\\DB\\VEL02.GDB"));
        QCOMPARE(filho<QLabel*>(t, "rotuloSituacao")->text(), QString::fromUtf8("Diretório "));
        QCOMPARE(filho<QLineEdit*>(t, "EditUsuario")->text(), QString("SYSDBA"));
        QCOMPARE(filho<QLineEdit*>(t, "EditSenha")->text(), QString());
        QCOMPARE(filho<QLineEdit*>(t, "EditSenha")->echoMode(), QLineEdit::Password);
        QCOMPARE(filho<QPushButton*>(t, "botaoOk")->text(), QString("Ok"));
        QVERIFY(filho<QProgressBar*>(t, "animacao")->isHidden());
        t->close();
    }

    // The folder button asks for a folder and puts the old database's name after it.
    void botaoDaPasta() {
        auto* t = abre();
        const QString pasta = QString::fromStdString(velhoDir_->path().string());
        // After 300 ms the active modal widget should be the folder dialog; if it is not, the
        // lambda returns and the field check below fails instead.
        QTimer::singleShot(300, [pasta] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            QCOMPARE(d->windowTitle(), QString("Informe o Caminho do Banco de Dados"));
            d->setDirectory(pasta);
            static_cast<QDialog*>(d)->accept();
        });
        clica(t, "botaoPasta");
        // The screen appends the old database's fixed name to the chosen folder.
        QCOMPARE(filho<QLineEdit*>(t, "campoBancoAntigo")->text(), pasta + "/VELT.GDB");
        t->close();
    }

    // A missing old database: the error box, the screen stays open and nothing changes.
    void falhaDeixaATelaAberta() {
        auto* t = abre();
        filho<QLineEdit*>(t, "campoBancoAntigo")
            ->setText(QString::fromStdString((velhoDir_->path() / "NADA.GDB").string()));
        // Boxes are captured only from here, after the screen is open.
        test::CaixasCapturadas caixas;
        clica(t, "botaoOk");
        // Exactly one box, naming the missing file.
        QCOMPARE(caixas.caixas.size(), std::size_t(1));
        QVERIFY(caixas.caixas[0].texto.contains("NADA.GDB"));
        QVERIFY(t->isVisible());
        // The path the screen starts with (a drive letter, read by the engine as a host): said in
        // Portuguese first, the engine's own text after it.
        filho<QLineEdit*>(t, "campoBancoAntigo")
            ->setText("C:\\Arquivos de programas\\TELMIRA\\VEL02V4.0\\DB\\VEL02.GDB");
        clica(t, "botaoOk");
        QCOMPARE(caixas.caixas.size(), std::size_t(2));
        QVERIFY2(caixas.caixas[1].texto.startsWith(
                     QString::fromUtf8("O arquivo do banco de dados não foi encontrado: C:\\Arquivos")),
                 qPrintable(caixas.caixas[1].texto));
        // The animation is hidden again after the failed attempt.
        QVERIFY(filho<QProgressBar*>(t, "animacao")->isHidden());
        t->close();
    }

    // "Ok" copies the tables, shows "Fim Importação" and closes the screen.
    void okMigraEFecha() {
        auto* t = abre();
        // The screen may be deleted when it closes; QPointer then turns null, and the visibility
        // check accepts either outcome.
        QPointer<ui::MigraBancoScreen> vivo(t);
        filho<QLineEdit*>(t, "campoBancoAntigo")
            ->setText(QString::fromStdString((velhoDir_->path() / "VELT.GDB").string()));
        test::CaixasCapturadas caixas;
        clica(t, "botaoOk");
        QCOMPARE(caixas.textos(), QStringList{QString::fromUtf8("Fim Importação")});
        QVERIFY(!vivo || !vivo->isVisible());
        Database& db = dm_->db();
        auto st = db.prepare("select identificacao from tb_gestor");
        Cursor c = st.open();
        QVERIFY(c.next());
        // identificacao is stored in CP1252 and converted to UTF-8 before the comparison.
        QCOMPARE(QString::fromStdString(cp1252::toUtf8(c.text("identificacao"))),
                 QString::fromUtf8("SECRETARIA MUNICIPAL D'ÁGUA BOA"));
        c.close();
        // One row, from the single movement written to the old database in initTestCase.
        QCOMPARE(banco_->conta("TB_MOVIMENTO"), 1LL);
    }
};

// Generates main with an application object and runs the slots above.
QTEST_MAIN(MigraBancoScreenTest)
#include "MigraBancoScreenTest.moc"
