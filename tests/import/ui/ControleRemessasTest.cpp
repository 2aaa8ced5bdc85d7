// The batch-control screens and the removal screen, driven as a person would, over a database
// filled by the establishment import; and their menu entries in the main window.
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include "app/MainWindow.h"
#include "data/DataModule.h"
#include "fixtures/GeradorRemessa.h"
#include "fixtures/ReferenciaMinima.h"
#include "import/Extracao.h"
#include "import/ImportaRemessa.h"
#include "import/ui/ConsultarRemessasScreen.h"
#include "import/ui/RemessasImportadasScreen.h"
#include "import/ui/RemessasRecebidasScreen.h"
#include "import/ui/RemoveRemessaScreen.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"
#include "support/ui/Atendente.h"
#include "support/ui/CaixasCapturadas.h"
#include "support/ui/Componentes.h"
#include "support/ui/DataModuleDeTeste.h"
#include "ui/Contexto.h"
#include "ui/ImpressaoRelatorio.h"

using namespace velt;
namespace fs = std::filesystem;
using test::clica;
using test::filho;
using test::redigita;

namespace {

// Returns the horizontal header text of each model column, left to right, so that captions can be
// compared as one list.
QStringList titulos(QTableView* g) {
    QStringList t;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        t << g->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return t;
}

// The rows of a grid as "field|field|...".
QStringList linhas(QTableView* g) {
    // Each cell is read through data() with the display role and turned into a string. An empty
    // cell leaves an empty field, so a row can read "2000016|201203|||1".
    QStringList r;
    QAbstractItemModel* m = g->model();
    for (int i = 0; i < m->rowCount(); ++i) {
        QStringList campos;
        for (int c = 0; c < m->columnCount(); ++c) campos << m->index(i, c).data().toString();
        r << campos.join('|');
    }
    return r;
}

QStringList textosDosRotulos(QWidget* w) {
    QStringList r;
    // findChildren searches recursively, so labels inside nested frames and group boxes are
    // included too.
    for (QLabel* l : w->findChildren<QLabel*>()) r << l->text();
    return r;
}

}  // namespace

// QtTest runs the private slots in declaration order over one database. Batches imported in
// importadas are what recebidas, reimprimeProtocolo, estatisticas and remocao find, so each test
// that adds rows deletes them again.
class ControleRemessasTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> banco_;
    // Holds the zips written by importa and the work folder under it; it is created once in
    // initTestCase.
    std::unique_ptr<test::TempDir> trab_;
    // The data module the screens use, built over banco_ and the temporary folder; cleanupTestCase
    // unregisters it.
    std::unique_ptr<TDM> dm_;
    // Shown parent for the screens under test. Screens created with new are owned by it unless
    // they destroy themselves on Sair.
    QWidget janela_;

    // The work folder handed to PreparaBancoImportacao; reprinted protocols are expected in its
    // Protocolos subfolder.
    fs::path dirtrab() const { return trab_->path() / "trab"; }

    // Imports batches through the real import run (competência 03/2012).
    void importa(const std::vector<test::GeradorRemessa>& remessas, std::time_t geracao) {
        // Each generator is zipped as "<remessa>.ZIP" with the batch password and the given time
        // as generation. All zips go through one run, and any question about replacing a stored
        // batch is answered yes. The import's result and the driver's messages are discarded.
        std::vector<fs::path> zips;
        for (const auto& g : remessas) {
            fs::path zip = trab_->path() / (g.remessa() + ".ZIP");
            test::ZipaComLibzip(zip, {{g.nomeArquivo(), g.conteudo(), {}}}, kSenhaRemessa, geracao);
            zips.push_back(zip);
        }
        OpcoesImportacao op;
        op.competencia = Competencia::deMMBarraAAAA("03/2012");
        op.localizada = Competencia::deAAAAMM("201203");
        op.arquivos = zips;
        op.perguntaSubstituicao = [](const std::string&) { return true; };
        test::ScriptedDriver d;
        ImportaRemessas(banco_->db(), d, op);
    }
    void linhaRemessa(const std::string& remessa, const DataHora& geracao, const std::string& cmpt,
                      const std::string& status) {
        // The same :g fills both the generation and arrival columns. A row added for 09/04/2012
        // 10:00:00 therefore lists "09/04/2012 10:00:00|09/04/2012 10:00:00".
        banco_->db()
            .prepare("insert into tb_estagio_remessa values (:r, :g, :g, :cmpt, :st)")
            .bind("r", remessa)
            .bind("g", geracao)
            .bind("cmpt", cmpt)
            .bind("st", status)
            .execute();
    }

private slots:
    void initTestCase() {
        // With the clock fixed, the arrival dates and statistics dates of everything imported here
        // read 15/04/2012 14:30:05.
        defineRelogio([] { return DataHora{2012, 4, 15, 14, 30, 5, 0}; });
        banco_ = std::make_unique<test::TestDatabase>();
        trab_ = std::make_unique<test::TempDir>();
        test::PreparaBancoImportacao(banco_->db(), dirtrab());
        dm_ = test::iniciaDataModule(*banco_, trab_->path());
        QVERIFY(dm_);
        janela_.show();
    }
    void cleanupTestCase() {
        // Restores the global data module and clock so that nothing set by this suite outlives it.
        ui::defineDataModule(nullptr);
        defineRelogio({});
    }

    // The four entries are live in the main window; three wait for the manager check, the
    // statistics do not and open modally.
    void entradasDoMenu() {
        ui::MainWindow w(dm_.get());
        int guardas = 0;
        bool passa = false;
        // The guard counts its calls and returns passa, so each case can first refuse and then
        // allow.
        ui::defineGuarda([&](QWidget*) {
            ++guardas;
            return passa;
        });
        struct Caso {
            const char* entrada;
            bool guardada;
            const char* titulo;
            bool modal;
        } casos[] = {
            {"mnuConsRemTodas", true, "Controle de Remessas Recebidas", false},
            {"mnuConsRemImportadas", true, "Controle de Remessas Importadas", false},
            {"mnuConsRemEstatistica", false, "Consultar Remessas Recebidas", true},
            {"mnuManRemoveRemessa", true, "Remove Remessa ", false},
        };
        // Finds the visible top-level window with the given title, or null.
        auto aberta = [](const char* titulo) -> QWidget* {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->isVisible() && t->windowTitle() == QString::fromUtf8(titulo)) return t;
            return nullptr;
        };
        for (const auto& c : casos) {
            QAction* a = w.acao(c.entrada);
            QVERIFY2(a && a->isEnabled(), c.entrada);
            // The manager check refuses: a guarded entry opens nothing.
            guardas = 0;
            passa = false;
            QString modalVisto;
            // A modal screen keeps trigger() from returning until it closes. This zero-delay timer
            // runs inside that modal loop, records the active modal's title and closes it.
            if (c.modal)
                QTimer::singleShot(0, [&modalVisto] {
                    if (QWidget* m = QApplication::activeModalWidget()) {
                        modalVisto = m->windowTitle();
                        m->close();
                    }
                });
            a->trigger();
            // Guarded entries consult the guard exactly once per trigger; the statistics entry
            // never does.
            QCOMPARE(guardas, c.guardada ? 1 : 0);
            // With the guard refusing, no window of that title may be open. Then the guard allows
            // and the entry is triggered again.
            if (c.guardada) {
                QVERIFY2(!aberta(c.titulo), c.entrada);
                passa = true;
                a->trigger();
            }
            if (c.modal) {
                QCOMPARE(modalVisto, QString::fromUtf8(c.titulo));
                continue;
            }
            QWidget* t = aberta(c.titulo);
            QVERIFY2(t, c.entrada);
            // The opened screen must not be modal; it is closed before the next entry.
            QVERIFY(!t->isModal());
            t->close();
        }
        ui::defineGuarda({});
    }

    void importadas() {
        test::CaixasCapturadas caixas;
        auto* t = new ui::RemessasImportadasScreen(&janela_);
        t->show();
        QCOMPARE(filho<QLabel*>(t, "rotuloCompetencia")->text(), QString::fromUtf8("Competência:"));
        auto* edit = filho<QLineEdit*>(t, "campoCompetencia");
        // "__/____" is the input mask shown over an empty competência.
        QCOMPARE(edit->displayText(), QString("__/____"));
        QCOMPARE(filho<QPushButton*>(t, "botaoExecutar")->text(), QString("Executar"));
        QCOMPARE(filho<QPushButton*>(t, "botaoSair")->text(), QString("Sair"));
        auto* grade = filho<QTableView*>(t, "DBGremessa");
        QVERIFY(grade->isVisible());
        QCOMPARE(titulos(grade),
                 QStringList({"CNES", "COMPETENCIA", "REMESSA TELMIRA", "DATA GERACAO", "STATUS"}));
        for (const char* l : {"STATUS:", "1 - Remessa Com Movimento", "2 - Remessa Sem Movimento"})
            QVERIFY2(textosDosRotulos(t).contains(QString::fromUtf8(l)), l);

        // Nothing stored yet: the box says so although no competência was typed.
        clica(t, "botaoExecutar");
        // Before anything is imported, Executar with an empty competência still shows the
        // not-found box.
        QCOMPARE(caixas.caixas.size(), std::size_t(1));
        QCOMPARE(caixas.caixas[0].titulo, QString::fromUtf8("ATENÇÃO"));
        QCOMPARE(caixas.caixas[0].texto,
                 QString::fromUtf8("NENHUMA REMESSA ENCONTRADA PARA ESTA COMPETÊNCIA!"));

        test::GeradorRemessa com(test::kCnesGerador, "201203");
        com.registro(test::InternacaoValida("201203"));
        test::GeradorRemessa sem(test::kCnesSemUti, "201203");
        sem.semMovimento();
        // One establishment sends a record (status 1) and the other declares no movement (status
        // 2), both generated 02/04/2012 08:30:00.
        importa({com, sem}, test::DataLocal(2012, 4, 2, 8, 30, 0));

        struct Caso {
            const char* texto;
            QStringList linhas;
            const char* mensagem;
        } casos[] = {
            {"", {"2000016|201203|||1", "2000024|201203|||2"}, nullptr},
            {"03/2012", {"2000016|201203|||1", "2000024|201203|||2"}, nullptr},
            {"02/2012", {}, "NENHUMA REMESSA ENCONTRADA PARA ESTA COMPETÊNCIA!"},
            {"13/2011", {}, "NENHUMA REMESSA ENCONTRADA PARA ESTA COMPETÊNCIA!"},
            {"05/2012", {}, "COMPETÊNCIA INVÁLIDA!"},
            {"00/2011", {}, "COMPETÊNCIA INVÁLIDA!"},
            {"05/0000", {}, "COMPETÊNCIA INVÁLIDA!"},
        };
        // An empty text and "03/2012" list both establishments; for these rows the batch-number
        // and generation columns come out empty. "02/2012" and "13/2011" are searched and find
        // nothing, while "05/2012", "00/2011" and "05/0000" are refused.
        for (const auto& c : casos) {
            caixas.caixas.clear();
            redigita(edit, c.texto);
            clica(t, "botaoExecutar");
            QCOMPARE(linhas(grade), c.linhas);
            QCOMPARE(caixas.textos(),
                     c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList{});
        }
        // Typing empties the grid; so does showing the screen again.
        redigita(edit, "03/2012");
        clica(t, "botaoExecutar");
        QCOMPARE(grade->model()->rowCount(), 2);
        // One Backspace leaves "03/201 " in the masked edit, and any edit empties the grid at
        // once.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(grade->model()->rowCount(), 0);
        clica(t, "botaoExecutar");
        QCOMPARE(grade->model()->rowCount(), 0);  // "03/201 " is not a month stored
        redigita(edit, "03/2012");
        clica(t, "botaoExecutar");
        // Hiding and showing the screen also empties the grid filled by the last search.
        t->hide();
        t->show();
        QCOMPARE(grade->model()->rowCount(), 0);
        QPointer<QWidget> p(t);
        clica(t, "botaoSair");
        // Sair destroys the screen. QTRY_VERIFY polls while processing events until the guarded
        // pointer is null.
        QTRY_VERIFY(!p);
    }

    void recebidas() {
        test::CaixasCapturadas caixas;
        auto* t = new ui::RemessasRecebidasScreen(&janela_);
        t->show();
        QCOMPARE(filho<QLabel*>(t, "rotuloCompetencia")->text(), QString::fromUtf8("Competência"));
        auto* edit = filho<QLineEdit*>(t, "campoCompetencia");
        auto* grade = filho<QTableView*>(t, "DBGremessa");
        auto* painel = filho<QFrame*>(t, "legenda");
        QCOMPARE(titulos(grade),
                 QStringList({"REMESSA", "DATA GERACAO", "DATA CHEGADA", "COMPETENCIA", "STATUS"}));
        QCOMPARE(
            textosDosRotulos(painel),
            QStringList({"STATUS", "1 - Remessa OK", "2 - Remessa c/algum Erro ", "3 - Remessa Substituida",
                         "OBS :As remessas com algum erro podem ser parcialmente importadas (caso das "
                         "regionais) Verifique pelo CNES "}));
        // The grid and the legend stay hidden until a search finds rows.
        QVERIFY(!grade->isVisible());
        QVERIFY(!painel->isVisible());

        // Nothing found and a refused competência leave them hidden.
        redigita(edit, "02/2012");
        clica(t, "botaoExecutar");
        redigita(edit, "00/2011");
        clica(t, "botaoExecutar");
        QCOMPARE(caixas.textos(),
                 QStringList({QString::fromUtf8("Nenhuma remessa encontrada para esta competência"),
                              QString::fromUtf8("Competência Inválida")}));
        // Focus returns to the competência edit. The check also accepts an inactive window, where
        // focus cannot be observed.
        QVERIFY(edit->hasFocus() || !t->isActiveWindow());
        QVERIFY(!grade->isVisible());

        redigita(edit, "03/2012");
        clica(t, "botaoExecutar");
        QVERIFY(grade->isVisible());
        QVERIFY(painel->isVisible());
        // Both rows carry the generation given to importa and the fixed clock as arrival date.
        QCOMPARE(linhas(grade),
                 QStringList({"2000016201203|02/04/2012 08:30:00|15/04/2012 14:30:05|201203|1",
                              "2000024201203|02/04/2012 08:30:00|15/04/2012 14:30:05|201203|1"}));
        // Once shown they stay, also when a later search finds nothing.
        caixas.caixas.clear();
        redigita(edit, "01/2012");
        clica(t, "botaoExecutar");
        QCOMPARE(caixas.textos(),
                 QStringList{QString::fromUtf8("Nenhuma remessa encontrada para esta competência")});
        QVERIFY(grade->isVisible());
        QCOMPARE(grade->model()->rowCount(), 0);
        t->close();
    }

    // "Reimprimir protocolo": the protocol of the batch selected, written again from the database
    // under the name the import gives it, announced and previewed; a batch not imported is said.
    void reimprimeProtocolo() {
        test::CaixasCapturadas caixas;
        QTimer previa;
        QStringList vistos;
        // Every 50 ms the timer looks for a preview dialog running modally, records it and rejects
        // it, so the reprint does not block the test.
        connect(&previa, &QTimer::timeout, [&] {
            if (auto* p = qobject_cast<ui::JanelaVisualizacao*>(QApplication::activeModalWidget())) {
                vistos << "previa";
                p->reject();
            }
        });
        previa.start(50);
        auto* t = new ui::RemessasRecebidasScreen(&janela_);
        t->show();
        auto* grade = filho<QTableView*>(t, "DBGremessa");
        auto* botao = filho<QPushButton*>(t, "botaoReimprimirProtocolo");
        QCOMPARE(botao->text(), QString("Reimprimir protocolo"));
        QVERIFY(!botao->isEnabled());
        redigita(filho<QLineEdit*>(t, "campoCompetencia"), "03/2012");
        clica(t, "botaoExecutar");
        QVERIFY(grade->model()->rowCount() >= 1);
        grade->setCurrentIndex(grade->model()->index(0, 0));
        QVERIFY(botao->isEnabled());
        const QString remessa = grade->model()->index(0, 0).data().toString();
        const fs::path pasta = dirtrab() / "Protocolos";
        std::error_code ec;
        // The folder is emptied first, so afterwards it holds exactly the one PDF this click
        // writes.
        fs::remove_all(pasta, ec);
        caixas.caixas.clear();
        clica(t, "botaoReimprimirProtocolo");
        std::vector<fs::path> pdfs;
        for (const auto& e : fs::directory_iterator(pasta)) pdfs.push_back(e.path());
        QCOMPARE(pdfs.size(), std::size_t(1));
        // The file name begins with "PT", the batch number and an underscore. Its size only shows
        // that something beyond an empty file was written.
        QVERIFY(QString::fromStdString(pdfs[0].filename().string()).startsWith("PT" + remessa + "_"));
        QVERIFY(fs::file_size(pdfs[0]) > 1000);
        QVERIFY(caixas.textos().contains(QString::fromUtf8("O relatório foi salvo na pasta ") +
                                         QString::fromStdString(pdfs[0].string())));
        QVERIFY(vistos.contains("previa"));

        // A batch row whose batch is not stored as imported (rejected): said, nothing written.
        linhaRemessa("2000099201203", DataHora{2012, 4, 2, 9, 0, 0}, "201203", "2");
        clica(t, "botaoExecutar");
        int linha = -1;
        for (int i = 0; i < grade->model()->rowCount(); ++i)
            if (grade->model()->index(i, 0).data().toString() == "2000099201203") linha = i;
        QVERIFY(linha >= 0);
        grade->setCurrentIndex(grade->model()->index(linha, 0));
        caixas.caixas.clear();
        clica(t, "botaoReimprimirProtocolo");
        QCOMPARE(caixas.textos(), QStringList{QString::fromUtf8(
                                      "A remessa 2000099201203 gerada em 02/04/2012 09:00:00 não está "
                                      "importada: foi recusada ou substituída.")});
        QCOMPARE(std::size_t(std::distance(fs::directory_iterator(pasta), fs::directory_iterator())),
                 std::size_t(1));
        banco_->db().execute("delete from tb_estagio_remessa where nu_remessa = '2000099201203'");
        t->close();
    }

    // A table of many batches: the grid opens with a block of rows and reads on as it scrolls.
    void gradeLeAoRolar() {
        {
            // The 2000 rows go in under one transaction, numbered 1000000201101 to 1001999201101,
            // all in competência 01/2011.
            Transaction tx(banco_->db());
            Statement ins =
                banco_->db().prepare("insert into tb_estagio_remessa values (:r, :g, :g, '201101', '1')");
            for (int i = 0; i < 2000; ++i)
                ins.bind("r", std::to_string(1000000 + i) + "201101")
                    .bind("g", DataHora{2011, 2, 1, 8, 0, 0})
                    .execute(tx);
            tx.commit();
        }
        auto* t = new ui::RemessasRecebidasScreen(&janela_);
        t->show();
        auto* grade = filho<QTableView*>(t, "DBGremessa");
        redigita(filho<QLineEdit*>(t, "campoCompetencia"), "01/2011");
        clica(t, "botaoExecutar");
        QVERIFY(QTest::qWaitForWindowExposed(t));
        const int primeiras = grade->model()->rowCount();
        // The first block must hold fewer rows than the table. Scrolling to the bottom must read
        // at least one more block, but not all of them.
        QVERIFY2(primeiras < 2000, qPrintable(QString::number(primeiras)));
        grade->scrollToBottom();
        QCoreApplication::processEvents();
        const int depois = grade->model()->rowCount();
        QVERIFY2(depois > primeiras && depois < 2000, qPrintable(QString::number(depois)));
        while (grade->model()->canFetchMore({})) grade->model()->fetchMore({});
        QCOMPARE(grade->model()->rowCount(), 2000);
        QCOMPARE(grade->model()->index(1999, 0).data().toString(), QString("1001999201101"));

        // A block that cannot be read: the rows shown stay, and the failure is told once.
        test::CaixasCapturadas caixas;
        // The search is run again, and then nu_status is renamed so that the next block's query
        // fails.
        clica(t, "botaoExecutar");
        const int mostradas = grade->model()->rowCount();
        banco_->db().execute("alter table tb_estagio_remessa alter column nu_status to nu_situacao");
        grade->scrollToBottom();
        QTRY_COMPARE(caixas.caixas.size(), std::size_t(1));
        QVERIFY(caixas.caixas[0].texto.contains("NU_STATUS", Qt::CaseInsensitive));
        // The error is shown once and names the missing column. The rows already loaded stay, and
        // the model stops offering more.
        QCOMPARE(grade->model()->rowCount(), mostradas);
        QVERIFY(!grade->model()->canFetchMore({}));
        // The column gets its name back and the 2000 rows are deleted, so the later tests see the
        // table as before.
        banco_->db().execute("alter table tb_estagio_remessa alter column nu_situacao to nu_status");
        t->close();
        banco_->db().execute("delete from tb_estagio_remessa where dt_competencia = '201101'");
    }

    void estatisticas() {
        test::CaixasCapturadas caixas;
        ui::ConsultarRemessasScreen t(&janela_);
        // The three colours are 0x00RRGGBB values, in order grid base, header frame and window
        // background: 0x00FF0000 becomes red (255,0,0), and so on.
        t.aplicaCores(0x00FF0000, 0x0000FF00, 0x000000FF);
        t.show();
        QVERIFY(t.isModal());
        QCOMPARE(t.palette().color(QPalette::Window), QColor(0, 0, 255));
        QCOMPARE(filho<QFrame*>(&t, "cabecalho")->palette().color(QPalette::Window), QColor(0, 255, 0));
        auto* grade = filho<QTableView*>(&t, "DBGRemessa");
        QCOMPARE(grade->palette().color(QPalette::Base), QColor(255, 0, 0));
        QCOMPARE(titulos(grade), QStringList({"Num. Remessa", "Data Remessa", "Data Compet.",
                                              "Quant Aten. Amb.", QString::fromUtf8("Quant. Internação"),
                                              "Quant Consolidados", "Total de Atendimentos",
                                              "Total de Registros lidos", "Total de Registros Inseridos"}));
        auto* grupo = filho<QGroupBox*>(&t, "rgbTpConsulta");
        QCOMPARE(grupo->title(), QString("Selecione o Tipo de Consulta"));
        const auto itens = grupo->findChildren<QRadioButton*>();
        QCOMPARE(itens.size(), 2);
        QCOMPARE(itens[0]->text(), QString::fromUtf8("Competência"));
        QCOMPARE(itens[1]->text(), QString::fromUtf8("Número Remessa"));
        QVERIFY(itens[0]->isChecked());
        auto* cmpt = filho<QLineEdit*>(&t, "mkedtDt_Competencia");
        auto* rem = filho<QLineEdit*>(&t, "mkedtNu_Remessa");
        QVERIFY(cmpt->isEnabled());
        QVERIFY(!rem->isEnabled());
        QCOMPARE(rem->maxLength(), 13);
        QCOMPARE(filho<QPushButton*>(&t, "btnExecutar")->text(), QString("Executar"));
        QCOMPARE(filho<QPushButton*>(&t, "botaoSair")->text(), QString("Sair"));

        redigita(cmpt, "03/2012");
        clica(&t, "btnExecutar");
        QStringList achadas = linhas(grade);
        // Sorted because the grid's row order is not checked here.
        achadas.sort();
        QCOMPARE(achadas.size(), 2);
        // Data Remessa shows the fixed clock. The counts 0|1|0|1 are no ambulatory records, the
        // one internação, no consolidados and one in total, as imported by importadas.
        QVERIFY2(achadas[0].startsWith("2000016201203|15/04/2012 14:30:05|201203|0|1|0|1|"),
                 qPrintable(achadas[0]));
        QVERIFY2(achadas[1].startsWith("2000024201203|15/04/2012 14:30:05|201203|"), qPrintable(achadas[1]));

        QTest::mouseClick(itens[1], Qt::LeftButton);
        QVERIFY(rem->isEnabled());
        QVERIFY(!cmpt->isEnabled());
        struct Caso {
            const char* texto;
            int linhas;
        } casos[] = {
            {"2000016201203", 1}, {"200001620120", 0}, {"2000016", 0}, {"2000024201203", 1}, {"", 0}};
        // Only the full 13-character number finds its row. A 12-character or 7-character prefix
        // finds none, and so does an empty edit, unlike the CLI's empty --remessa.
        for (const auto& c : casos) {
            redigita(rem, c.texto);
            clica(&t, "btnExecutar");
            QVERIFY2(grade->model()->rowCount() == c.linhas, c.texto);
        }
        QTest::mouseClick(itens[0], Qt::LeftButton);
        QVERIFY(cmpt->isEnabled());
        QVERIFY(!rem->isEnabled());
        // None of these searches, including those that find nothing, opens a message box on this
        // screen.
        QVERIFY(caixas.caixas.empty());
    }

    void remocao() {
        test::CaixasCapturadas caixas;
        // A rejected later generation of the stored batch: two rows of one number.
        linhaRemessa("2000016201203", DataHora{2012, 4, 9, 10, 0, 0}, "201203", "2");
        auto* t = new ui::RemoveRemessaScreen(&janela_);
        t->show();
        QCOMPARE(filho<QGroupBox*>(t, "grupoConsulta")->title(), QString("[ Consultar por:]"));
        auto* rbRem = filho<QRadioButton*>(t, "RbRemessa");
        auto* rbCmpt = filho<QRadioButton*>(t, "RbCmpt");
        QCOMPARE(rbRem->text(), QString("Remessa"));
        QCOMPARE(rbCmpt->text(), QString::fromUtf8("Competência"));
        QVERIFY(rbRem->isChecked());
        auto* notebook = filho<QStackedWidget*>(t, "Notebook1");
        QCOMPARE(notebook->currentIndex(), 0);
        auto* edtRem = filho<QLineEdit*>(t, "EdtRemessa");
        auto* msk = filho<QLineEdit*>(t, "MskCmpt");
        QCOMPARE(edtRem->maxLength(), 13);
        QVERIFY(textosDosRotulos(notebook->widget(0)).contains("Informe a Remessa"));
        QVERIFY(textosDosRotulos(notebook->widget(1)).contains(QString::fromUtf8("Informe a Competência")));
        auto* excluir = filho<QPushButton*>(t, "Excluir");
        QVERIFY(!excluir->isEnabled());
        for (const char* b : {"Consultar", "Excluir", "Limpar", "Sair"})
            QCOMPARE(filho<QPushButton*>(t, b)->text(), QString(b));
        auto* grade = filho<QTableView*>(t, "DBNCErro");
        QCOMPARE(titulos(grade), QStringList({"REMESSA", "DATA GERACAO", "DATA CHEGADA", "STATUS"}));
        QCOMPARE(grade->selectionBehavior(), QAbstractItemView::SelectRows);

        // By competência with nothing typed: nothing happens.
        QTest::mouseClick(rbCmpt, Qt::LeftButton);
        QCOMPARE(notebook->currentIndex(), 1);
        // With no competência typed, Consultar shows no box and leaves the grid empty.
        clica(t, "Consultar");
        QVERIFY(caixas.caixas.empty());
        QCOMPARE(grade->model()->rowCount(), 0);
        redigita(msk, "03/2012");
        clica(t, "Consultar");
        // Rows come by number and then generation, and each inserted row repeats its generation as
        // its arrival.
        QCOMPARE(linhas(grade), QStringList({"2000016201203|02/04/2012 08:30:00|15/04/2012 14:30:05|1",
                                             "2000016201203|09/04/2012 10:00:00|09/04/2012 10:00:00|2",
                                             "2000024201203|02/04/2012 08:30:00|15/04/2012 14:30:05|1"}));
        QVERIFY(excluir->isEnabled());
        // A search that finds nothing leaves "Excluir" enabled; with no row it refuses.
        redigita(msk, "02/2012");
        clica(t, "Consultar");
        QCOMPARE(caixas.textos(), QStringList{QString::fromUtf8("REMESSA NÃO ENCONTRADA!")});
        QVERIFY(excluir->isEnabled());
        caixas.caixas.clear();
        clica(t, "Excluir");
        QCOMPARE(caixas.textos(), QStringList{QString::fromUtf8("REMESSA INFORMADA INEXISTENTE!")});
        QVERIFY(msk->hasFocus() || !t->isActiveWindow());

        // By batch number: remove the rejected generation only.
        QTest::mouseClick(rbRem, Qt::LeftButton);
        QCOMPARE(notebook->currentIndex(), 0);
        redigita(edtRem, "2000016201203");
        clica(t, "Consultar");
        QCOMPARE(grade->model()->rowCount(), 2);
        // Row 1 is the rejected 09/04 generation (status 2).
        grade->selectRow(1);
        caixas.caixas.clear();
        // The question names the batch and its generation; Não removes nothing.
        caixas.respostas = {false};
        clica(t, "Excluir");
        QCOMPARE(caixas.caixas.size(), std::size_t(1));
        QVERIFY(caixas.caixas[0].pergunta);
        QVERIFY(caixas.textos()[0].contains("2000016201203"));
        QCOMPARE(grade->model()->rowCount(), 2);
        caixas.caixas.clear();
        caixas.respostas = {true};
        clica(t, "Excluir");
        // With Yes two boxes appear: the question and then the success message. One row of
        // 2000016201203 is left (the 02/04 generation), and its internação stays because nothing
        // was stored under 09/04.
        QCOMPARE(caixas.textos().size(), 2);
        QCOMPARE(caixas.textos()[1], QString::fromUtf8("REMESSA EXCLUÍDA COM SUCESSO!"));
        QCOMPARE(grade->model()->rowCount(), 0);  // "Limpar" follows
        QVERIFY(!excluir->isEnabled());
        QVERIFY(edtRem->text().isEmpty());
        QCOMPARE(banco_->conta("tb_estagio_remessa", "nu_remessa = '2000016201203'"), 1LL);
        QCOMPARE(banco_->conta("tb_internacao"), 1LL);

        // Empty edit: every batch row, by number and status; the first row is the one removed.
        clica(t, "Consultar");
        // The two remaining rows are 2000016201203 and 2000024201203. With no row selected,
        // Excluir takes the first, and that removes the stored internação.
        QCOMPARE(grade->model()->rowCount(), 2);
        caixas.caixas.clear();
        caixas.respostas = {true};
        clica(t, "Excluir");
        QCOMPARE(caixas.textos().value(1), QString::fromUtf8("REMESSA EXCLUÍDA COM SUCESSO!"));
        QCOMPARE(banco_->conta("tb_estagio_remessa"), 1LL);
        QCOMPARE(banco_->conta("tb_internacao"), 0LL);
        QCOMPARE(banco_->conta("tb_estagio_remessa_hosp"), 1LL);  // the batch without movement

        // "Limpar" empties the chosen edit and the grid, and disables "Excluir".
        QTest::mouseClick(rbCmpt, Qt::LeftButton);
        redigita(msk, "03/2012");
        clica(t, "Consultar");
        QVERIFY(excluir->isEnabled());
        // After the search has enabled Excluir, Limpar clears the competência mask back to
        // "__/____", empties the grid and disables Excluir again.
        clica(t, "Limpar");
        QVERIFY(!excluir->isEnabled());
        QCOMPARE(msk->displayText(), QString("__/____"));
        QCOMPARE(grade->model()->rowCount(), 0);
        QPointer<QWidget> p(t);
        clica(t, "Sair");
        QTRY_VERIFY(!p);
    }
};

// QTEST_MAIN supplies main with a QApplication. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(ControleRemessasTest)
#include "ControleRemessasTest.moc"
