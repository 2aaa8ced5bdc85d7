/*
 * Tests the DBF screen opened from the export menu. Confirma loads the individual and consolidated
 * grids for the typed competência. Gera Arquivo writes the .dbf under the working folder, but only
 * when individual rows are loaded and have not been written yet. The seed holds two attendances of
 * one competência, one of them ambulatory (modality 01, prontuário PR0002), plus a consolidated
 * record of that competência and one of an earlier competência. The slots run in declaration order
 * against the same data and menu.
 */
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "common/DataHora.h"
#include "data/DataModule.h"
#include "export/ui/CriaDbfScreen.h"
#include "export/ui/Telas.h"
#include "fixtures/GeradorArmazenado.h"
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

class CriaDbfScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> banco_;
    std::unique_ptr<test::TempDir> pasta_, trab_;
    std::unique_ptr<TDM> dm_;
    std::unique_ptr<MenuDeTeste> menu_;

    // The file name is the municipality prefix given to gestor followed by the competência.
    fs::path arquivo() const { return trab_->path() / "VELT02/310620201104.dbf"; }

    ui::CriaDbfScreen* abre() {
        menu_->acoes["mnuRelDbf"]();
        // Screens from earlier slots can still be children of the main window, so the last one
        // found is used.
        auto telas = menu_->principal.findChildren<ui::CriaDbfScreen*>();
        return telas.isEmpty() ? nullptr : telas.last();
    }

    static void competencia(ui::CriaDbfScreen* t, const char* mmaaaa) {
        auto* c = filho<QLineEdit*>(t, "cmpt");
        // selectAll makes the typed digits replace the competência already shown.
        c->selectAll();
        QTest::keyClicks(c, mmaaaa);
    }

private slots:
    void initTestCase() {
        defineRelogio([] { return DataHora{2011, 5, 10, 14, 3, 9}; });
        banco_ = std::make_unique<test::TestDatabase>();
        pasta_ = std::make_unique<test::TempDir>();
        trab_ = std::make_unique<test::TempDir>();
        {
            test::GeradorArmazenado g(banco_->db());
            g.gestor("2", "31", "310620", trab_->path().string());
            test::InternacaoArmazenada amb;
            amb.modalidade = "01";
            g.atendimento({}, {});
            test::PacienteArmazenado p;
            p.prontuario = "PR0002";
            // amb carries the same prontuário as p.
            amb.prontuario = p.prontuario;
            g.atendimento(p, amb);
            g.consolidado({});
            test::ConsolidadoArmazenado soConsolidado;
            // This competência has consolidated data only; soConsolidadosNaoGeraArquivo relies on
            // it.
            soConsolidado.competencia = "201103";
            g.consolidado(soConsolidado);
        }
        dm_ = test::iniciaDataModule(*banco_, pasta_->path());
        QVERIFY(dm_);
        menu_ = std::make_unique<MenuDeTeste>();
        ui::registraTelasExportacao(*menu_);
        menu_->principal.show();
    }
    void cleanupTestCase() {
        menu_.reset();
        ui::defineDataModule(nullptr);
        defineRelogio({});
    }

    // The menu entry opens the screen modally, the competência set to the current month, the
    // grids empty and the progress bar hidden.
    void abreComACompetenciaAtual() {
        QVERIFY(menu_->acoes.count("mnuRelDbf"));
        auto* t = abre();
        QVERIFY(t);
        QCOMPARE(t->windowTitle(), QString("Gera Dbf"));
        QVERIFY(t->isModal());
        QCOMPARE(filho<QLineEdit*>(t, "cmpt")->text(), QString("05/2011"));
        QCOMPARE(filho<QPushButton*>(t, "botaoConfirma")->text(), QString("Confirma"));
        QCOMPARE(filho<QPushButton*>(t, "botaoGeraArquivo")->text(), QString("Gera Arquivo"));
        QCOMPARE(filho<QPushButton*>(t, "botaoSair")->text(), QString("Sair"));
        QCOMPARE(filho<QTableView*>(t, "gradeIndividualizados")->model()->rowCount(), 0);
        // The individual grid has 34 columns and the consolidated grid 5; the tests below read the
        // individual columns by index.
        QCOMPARE(filho<QTableView*>(t, "gradeIndividualizados")->model()->columnCount(), 34);
        QCOMPARE(filho<QTableView*>(t, "gradeConsolidados")->model()->columnCount(), 5);
        QVERIFY(filho<QProgressBar*>(t, "progresso")->isHidden());
        // Nothing loaded yet: the file button does nothing.
        test::CaixasCapturadas caixas;
        clica(t, "botaoGeraArquivo");
        QVERIFY(caixas.caixas.empty());
        // Not even the output folder is created.
        QVERIFY(!fs::exists(trab_->path() / "VELT02"));
        clica(t, "botaoSair");
        QVERIFY(!t->isVisible());
    }

    // "Confirma" loads both grids; "Gera Arquivo" writes the file once, the second press finds the
    // individualized set at its end; "Confirma" again makes it write again.
    void confirmaEGeraUmaVez() {
        auto* t = abre();
        competencia(t, "042011");
        clica(t, "botaoConfirma");
        auto* g1 = filho<QTableView*>(t, "gradeIndividualizados");
        auto* g2 = filho<QTableView*>(t, "gradeConsolidados");
        // Both attendances of the competência are loaded; the consolidated record of the other
        // competência is not.
        QCOMPARE(g1->model()->rowCount(), 2);
        QCOMPARE(g2->model()->rowCount(), 1);
        QCOMPARE(g1->model()->headerData(0, Qt::Horizontal).toString(), QString("CO_CNES"));
        // By establishment, then modality: the ambulatory attendance first.
        QCOMPARE(g1->model()->data(g1->model()->index(0, 1)).toString(), QString("PR0002"));
        // Column 1 holds the prontuário and column 32 the modality, so row 0 being PR0002 with 01
        // shows the ordering by modality within the CNES.
        QCOMPARE(g1->model()->data(g1->model()->index(0, 32)).toString(), QString("01"));
        QCOMPARE(g1->model()->data(g1->model()->index(0, 3)).toString(), QString("05032011"));
        QCOMPARE(g2->model()->headerData(1, Qt::Horizontal).toString(), QString("CO_PROCEDIMENTO"));

        test::CaixasCapturadas caixas;
        clica(t, "botaoGeraArquivo");
        // The end says where the file went and offers its folder.
        QCOMPARE(caixas.caixas.size(), std::size_t(1));
        QVERIFY(caixas.textos()[0].startsWith(QString::fromUtf8("Fim geração DBF\n\n")));
        QVERIFY(caixas.textos()[0].endsWith(QString::fromStdString(arquivo().string())));
        QCOMPARE(caixas.caixas[0].pasta, QString::fromStdString(arquivo().parent_path().string()));
        QVERIFY(fs::exists(arquivo()));
        QVERIFY(filho<QProgressBar*>(t, "progresso")->isHidden());
        // The bar ends with the consolidated row count, 1, as its maximum.
        QCOMPARE(filho<QProgressBar*>(t, "progresso")->maximum(), 1);  // the consolidated set last

        // With the file removed, the second press is shown to write nothing: no box and no file.
        fs::remove(arquivo());
        clica(t, "botaoGeraArquivo");
        QCOMPARE(caixas.caixas.size(), std::size_t(1));
        QVERIFY(!fs::exists(arquivo()));

        clica(t, "botaoConfirma");
        clica(t, "botaoGeraArquivo");
        QCOMPARE(caixas.caixas.size(), std::size_t(2));
        QVERIFY(fs::exists(arquivo()));
        t->close();
    }

    // A competência with consolidated records only shows them and writes nothing; a wrong one
    // loads empty grids.
    void soConsolidadosNaoGeraArquivo() {
        auto* t = abre();
        // The earlier competência matches only the consolidated record, and month 13 is invalid
        // and loads nothing; neither writes a file.
        for (const char* c : {"032011", "132011"}) {
            competencia(t, c);
            clica(t, "botaoConfirma");
            QCOMPARE(filho<QTableView*>(t, "gradeIndividualizados")->model()->rowCount(), 0);
            QCOMPARE(filho<QTableView*>(t, "gradeConsolidados")->model()->rowCount(),
                     QString(c) == "032011" ? 1 : 0);
            test::CaixasCapturadas caixas;
            clica(t, "botaoGeraArquivo");
            QVERIFY(caixas.caixas.empty());
            QVERIFY(!fs::exists(trab_->path() / "VELT02/310620201103.dbf"));
        }
        t->close();
    }
};

QTEST_MAIN(CriaDbfScreenTest)
#include "CriaDbfScreenTest.moc"
