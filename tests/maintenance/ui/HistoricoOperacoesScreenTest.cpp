/*
 * Checks the operations history screen against four stored operations: three written through
 * RegistraOperacao under a pinned clock on 10, 12 and 14 April, and one inserted directly for
 * another workstation on the 11th. The slots share one database, data module and menu. abre opens
 * a screen through the menu action and takes the last match, so a screen left from an earlier slot
 * is not picked. mostradas reduces the grid to "moment operation" strings, so each filter result
 * is compared as an ordered list. The second slot exports the filtered rows to a workbook and
 * reads it back with python3 and openpyxl.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "data/DataModule.h"
#include "data/HistoricoOperacoes.h"
#include "maintenance/ui/HistoricoOperacoesScreen.h"
#include "maintenance/ui/Telas.h"
#include "support/Processo.h"
#include "support/TestDatabase.h"
#include "support/ui/Componentes.h"
#include "support/ui/DataModuleDeTeste.h"
#include "ui/Contexto.h"

using namespace velt;
namespace fs = std::filesystem;

using velt::test::clica;
using velt::test::filho;
using velt::test::MenuDeTeste;

class HistoricoOperacoesScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> banco_;
    // Written into tb_gestor as dirtrab; the exported workbook is expected in this folder.
    std::unique_ptr<test::TempDir> pasta_;
    std::unique_ptr<TDM> dm_;
    // Held by pointer so cleanupTestCase can destroy the menu and its screens before the ui
    // context loses its data module.
    std::unique_ptr<MenuDeTeste> menu_;

    ui::HistoricoOperacoesScreen* abre() {
        menu_->acoes["mnuManHistorico"]();
        auto telas = menu_->principal.findChildren<ui::HistoricoOperacoesScreen*>();
        return telas.isEmpty() ? nullptr : telas.last();
    }
    // The first column (the moment) and the operation of every row shown.
    static QStringList mostradas(ui::HistoricoOperacoesScreen* t) {
        // Row order is kept, so the newest-first sort is part of every comparison.
        QStringList v;
        for (int r = 0; r < t->grade->rowCount(); ++r)
            v << t->grade->item(r, 0)->text() + " " + t->grade->item(r, 3)->text();
        return v;
    }

private slots:
    void initTestCase() {
        banco_ = std::make_unique<test::TestDatabase>();
        pasta_ = std::make_unique<test::TempDir>();
        Database& db = banco_->db();
        // The dirtrab column points at pasta_, which is where geraPlanilha is expected to write.
        db.execute(
            "insert into tb_gestor (identificacao, estadual, uf, codmunic, dirtrab) values ('GESTOR', '0', "
            "'35', '355030', '" +
            pasta_->path().string() + "')");
        // Three operations of this workstation on three days, and one of another workstation.
        const DataHora dias[] = {{2012, 4, 10, 9, 0, 0}, {2012, 4, 12, 9, 0, 0}, {2012, 4, 14, 9, 0, 0}};
        // The import carries the counts 5 and 7 that appear in grid columns 8 and 9; the removal
        // also carries dias[0], which shows up as 10/04/2012 in the workbook's Geração column; the
        // load has no competence and the Falhou outcome, shown as "falhou".
        const Operacao ops[] = {
            {operacao::kImportacaoRemessa, Desfecho::Concluida, Competencia::deAAAAMM("201203"),
             "2000016201203", dias[0], 5, 7, "", ""},
            {operacao::kRemocaoRemessa,
             Desfecho::Concluida,
             Competencia::deAAAAMM("201203"),
             "2000016201203",
             dias[0],
             5,
             {},
             "",
             ""},
            {operacao::kCargaMunicipio, Desfecho::Falhou, {}, "", {}, 0, {}, "", "Erro"},
        };
        // Each operation is written with the clock pinned to its own day, so dt_operacao is fixed;
        // defineRelogio({}) then puts the normal clock back.
        for (int i = 0; i < 3; ++i) {
            const DataHora d = dias[i];
            defineRelogio([d] { return d; });
            Transaction tx(db);
            RegistraOperacao(tx, ops[i]);
            tx.commit();
        }
        defineRelogio({});
        // Placed on the 11th, between the others, so the workstation filter and the period filter
        // each have a row to pick out from the middle.
        db.execute(
            "insert into tb_historico_operacao (dt_operacao, no_estacao, no_operacao, dt_competencia, "
            "tp_desfecho) values ('2012-04-11 09:00:00', 'OUTRA', 'dbf', '201202', 'concluida')");
        dm_ = test::iniciaDataModule(*banco_, pasta_->path());
        QVERIFY(dm_);
        menu_ = std::make_unique<MenuDeTeste>();
        ui::registraTelasManutencao(*menu_);
    }
    void cleanupTestCase() {
        menu_.reset();
        ui::defineDataModule(nullptr);
    }

    // Opened from the menu: every row, newest first; each filter narrows the list.
    void listaEFiltra() {
        auto* t = abre();
        QVERIFY(t);
        const QStringList todas = {
            QString::fromUtf8("14/04/2012 09:00:00 Carga de municípios"),
            QString::fromUtf8("12/04/2012 09:00:00 Exclusão de remessa"),
            QString::fromUtf8("11/04/2012 09:00:00 Arquivo DBF"),
            QString::fromUtf8("10/04/2012 09:00:00 Importação de remessa"),
        };
        // Newest first: 14, 12, 11, 10 April.
        QCOMPARE(mostradas(t), todas);
        QCOMPARE(t->rotuloTotal->text(), QString("Total de Registros:  4"));
        // Row 3 is the oldest, the import; competence 201203 is shown as 03/2012.
        QCOMPARE(t->grade->item(3, 4)->text(), QString("03/2012"));
        QCOMPARE(t->grade->item(3, 8)->text(), QString("5"));
        QCOMPARE(t->grade->item(3, 9)->text(), QString("7"));
        QCOMPARE(t->grade->item(0, 7)->text(), QString("falhou"));

        // Competence 03/2012 matches the import and the removal, rows 3 and 1 of the full list.
        filho<QLineEdit*>(t, "campoCompetencia")->setText("03/2012");
        clica(t, "botaoFiltrar");
        QCOMPARE(mostradas(t), (QStringList{todas[1], todas[3]}));
        filho<QLineEdit*>(t, "campoCompetencia")->clear();

        auto* operacao = filho<QComboBox*>(t, "comboOperacao");
        // Combo items carry the operation code as data, so findData picks the DBF entry.
        operacao->setCurrentIndex(operacao->findData(QString(operacao::kDbf)));
        clica(t, "botaoFiltrar");
        QCOMPARE(mostradas(t), QStringList{todas[2]});
        operacao->setCurrentIndex(0);

        auto* estacao = filho<QComboBox*>(t, "comboEstacao");
        // Above 0, because index 0 is the entry the test returns to whenever it clears a filter.
        QVERIFY(estacao->findData(QString("OUTRA")) > 0);
        estacao->setCurrentIndex(estacao->findData(QString("OUTRA")));
        clica(t, "botaoFiltrar");
        QCOMPARE(mostradas(t), QStringList{todas[2]});
        estacao->setCurrentIndex(0);

        // Both ends of the period included.
        filho<QLineEdit*>(t, "campoDesde")->setText("11/04/2012");
        filho<QLineEdit*>(t, "campoAte")->setText("12/04/2012");
        clica(t, "botaoFiltrar");
        // The 11th and the 12th remain; the 10th and the 14th fall outside.
        QCOMPARE(mostradas(t), (QStringList{todas[1], todas[2]}));
        t->close();
    }

    // The rows shown go to a workbook in the work directory, read back by an independent reader.
    void planilha() {
        auto* t = abre();
        filho<QLineEdit*>(t, "campoCompetencia")->setText("03/2012");
        clica(t, "botaoFiltrar");
        // geraPlanilha returns the path of the workbook it wrote.
        const fs::path arquivo = t->geraPlanilha();
        QCOMPARE(arquivo.parent_path(), pasta_->path());
        QVERIFY(fs::exists(arquivo));
        // Prints the active sheet's title, then each row's first ten cells joined by |, with empty
        // cells as nothing.
        const auto s = test::executa({"/usr/bin/python3", "-c",
                                      "import openpyxl,sys\n"
                                      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                      "print(ws.title)\n"
                                      "for r in ws.iter_rows(values_only=True):\n"
                                      "    print('|'.join('' if v is None else str(v) for v in r[:10]))\n",
                                      arquivo.string()},
                                     pasta_->path());
        QCOMPARE(s.status, 0);
        const QStringList linhas = QString::fromUtf8(s.out.c_str()).split('\n');
        QCOMPARE(linhas.value(0), QString::fromUtf8("Histórico de operações"));
        QCOMPARE(linhas.value(1),
                 QString::fromUtf8("Data e hora|Estação|Usuário|Versão|Operação|Competência|Remessa|Geração|"
                                   "Resultado|Registros"));
        // The 03/2012 filter leaves two rows, the removal on the 12th first and the import after
        // it.
        QVERIFY2(linhas.value(2).startsWith("12/04/2012 09:00:00|"), qPrintable(linhas.value(2)));
        // In the workbook the competence stays as 201203, and Geração is the 10/04/2012 date the
        // removal carried.
        QVERIFY2(linhas.value(2).endsWith(QString::fromUtf8(
                     "|Exclusão de remessa|201203|2000016201203|10/04/2012 09:00:00|concluída|5")),
                 qPrintable(linhas.value(2)));
        QVERIFY2(linhas.value(3).contains(QString::fromUtf8("|Importação de remessa|")),
                 qPrintable(linhas.value(3)));
        QVERIFY2(linhas.value(5).startsWith("Gerado em - "), qPrintable(linhas.value(5)));
        t->close();
    }
};

QTEST_MAIN(HistoricoOperacoesScreenTest)
#include "HistoricoOperacoesScreenTest.moc"
