// The totals, attendance and source-of-payment screens on the offscreen platform, found by their
// component names, over a database filled by the establishment import.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include "common/SenhaZip.h"
#include "data/DataModule.h"
#include "fixtures/GeradorRemessa.h"
#include "fixtures/ReferenciaMinima.h"
#include "import/ImportaRemessa.h"
#include "reports/PdfTexto.h"
#include "reports/ui/AtendimentosPorCnesScreen.h"
#include "reports/ui/FonteRemuneracaoAltaScreen.h"
#include "reports/ui/MovimentoPorFonteScreen.h"
#include "reports/ui/QuantidadePorFonteScreen.h"
#include "reports/ui/SeletorPesquisa.h"
#include "reports/ui/Telas.h"
#include "reports/ui/TotaisPorCnesScreen.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"
#include "support/ui/Atendente.h"
#include "support/ui/CaixasCapturadas.h"
#include "support/ui/Componentes.h"
#include "support/ui/DataModuleDeTeste.h"
#include "ui/AbreArquivo.h"

using namespace velt;
namespace fs = std::filesystem;
using velt::test::filho;
using namespace velt::test;

namespace {

// Keeps every entry of pasta whose filename begins with prefixo, since rfind from position 0 only
// matches at the start. A missing folder yields an empty list instead of letting
// directory_iterator throw. The order is whatever the directory iterator gives, so callers here
// only count results or read the single entry.
std::vector<fs::path> arquivosCom(const fs::path& pasta, const std::string& prefixo) {
    std::vector<fs::path> r;
    if (!fs::exists(pasta)) return r;
    for (const auto& e : fs::directory_iterator(pasta))
        if (e.path().filename().string().rfind(prefixo, 0) == 0) r.push_back(e.path());
    return r;
}

}  // namespace

// The private slots run in declaration order over one shared database, imported once in
// initTestCase, plus one working folder, data module and menu. The one-file counts at the end of
// the slots hold only because each filename prefix is written by a single slot.
class TotaisTelasTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> banco_;
    // Root of the temporary tree. The "origem" folder holds the zipped batches, and dirtrab() is
    // the working folder given to PreparaBancoImportacao, where workbooks, the Protocolos PDF and
    // the TbAuxMov files are expected.
    std::unique_ptr<test::TempDir> trab_;
    // The recorder appends every path or folder it is given, and checks read abertos_.last() for
    // the most recent opening.
    QStringList abertos_;  // files and folders handed to the desktop
    std::unique_ptr<TDM> dm_;
    // Holds the main window, principal, and the actions map keyed by menu name, filled by
    // registraTelasRelatorios and triggered by abreModal or directly.
    test::MenuDeTeste menu_;

    fs::path dirtrab() const { return trab_->path() / "trab"; }

    // March 2012: the hospital with a hospitalisation, an ambulatory attendance and consolidated
    // 10; the clinic with consolidated 7 only.
    void importa() {
        // Three records for kCnesGerador in 201203, giving 1 hospitalisation, 1 ambulatory and 10
        // consolidated, so 12 attendances for the hospital.
        GeradorRemessa hosp(kCnesGerador, "201203");
        hosp.registro(test::InternacaoValida("201203"))
            .registro(test::AmbulatorialValido("201203"))
            .registro(test::ConsolidadoValido("201203").com(CampoRemessa::Quantidade, "000010"));
        // One consolidated record of quantity 7 for kCnesSemUti, which is why the clinic shows a
        // single row in the totals.
        GeradorRemessa clinica(kCnesSemUti, "201203");
        clinica.registro(test::ConsolidadoValido("201203").com(CampoRemessa::Quantidade, "000007"));
        // ZipaComLibzip writes into this folder, so it is created before either archive.
        fs::create_directories(trab_->path() / "origem");
        OpcoesImportacao op;
        // The import is driven for March 2012 in both forms, MM/AAAA for competencia and AAAAMM
        // for localizada.
        op.competencia = Competencia::deMMBarraAAAA("03/2012");
        op.localizada = Competencia::deAAAAMM("201203");
        // Each generator becomes its own password-protected archive named after its remessa and
        // stamped 1 April 2012 08:00. Every path is queued in op.arquivos, so one import call
        // handles both.
        for (auto* g : {&hosp, &clinica}) {
            const fs::path zip = trab_->path() / "origem" / (g->remessa() + ".ZIP");
            test::ZipaComLibzip(zip, {{g->nomeArquivo(), g->conteudo(), {}}}, kSenhaRemessa,
                                test::DataLocal(2012, 4, 1, 8, 0, 0));
            op.arquivos.push_back(zip);
        }
        test::ScriptedDriver driver;
        const auto r = ImportaRemessas(banco_->db(), driver, op);
        // One import counted per archive, so both establishments' data are in the database before
        // the screens run.
        QCOMPARE(r.contadores.importados, 2);
    }

    // Schedules a zero-delay timer before triggering the action, so the timer runs on the event
    // loop's next pass, which is the screen's own loop when the action blocks in one. The lambda
    // captures locals by reference, so it must fire before abreModal returns. Any failed QCOMPARE
    // or QVERIFY inside usa only returns from usa, and the screen is still rejected afterwards.
    template <typename T>
    T* abreModal(const char* acao, Atendente& a, const std::function<void(T*)>& usa) {
        T* achada = nullptr;
        QTimer::singleShot(0, [&] {
            achada = menu_.principal.findChild<T*>();
            // Guarded by QPointer because usa may close or destroy the screen, for instance
            // through a Sair button. Rejecting only a live screen ends its loop without touching
            // freed memory.
            QPointer<T> aberta(achada);
            a.dono = achada;
            usa(achada);
            if (aberta) aberta->reject();  // also when a check failed half-way
        });
        // at() throws for an unregistered action name instead of silently inserting one.
        menu_.acoes.at(acao)();
        // The pointer may already refer to a closed screen; the callers here ignore it.
        return achada;
    }

private slots:
    void initTestCase() {
        // The clock is fixed first because every generated filename takes its stamp from it.
        // 2012-04-15 14:30:05 becomes "120415143005" (yy MM dd HH mm ss), as in
        // TotalRegistros120415143005.xlsx.
        defineRelogio([] { return DataHora{2012, 4, 15, 14, 30, 5, 0}; });
        banco_ = std::make_unique<test::TestDatabase>();
        trab_ = std::make_unique<test::TempDir>();
        // The database is prepared with the working folder before the import fills it, and the
        // data module is started only after the import.
        test::PreparaBancoImportacao(banco_->db(), dirtrab());
        importa();
        dm_ = test::iniciaDataModule(*banco_, trab_->path());
        QVERIFY(dm_);
        ui::registraTelasRelatorios(menu_);
        menu_.principal.show();
        // The desktop's programs stand in: what would be opened is recorded.
        ui::defineAbridor([this](const QString& c) {
            abertos_ << c;
            return true;
        });
    }
    void cleanupTestCase() {
        // Every global hook set in initTestCase is cleared again, so nothing outlives the test
        // object.
        ui::defineAbridor({});
        ui::defineDataModule(nullptr);
        defineRelogio({});
    }

    // The selector's filter: the first of its field groups that holds something, the second
    // competência only with the second CNES.
    void seletorEscolheOPrimeiroQueVale() {
        QWidget tela;
        // The selector is built on a bare widget, so its filter logic is checked without any
        // report screen.
        ui::SeletorPesquisa s;
        s.cria(&tela, "Pesquisa", false);
        // Fields are listed in edit order: cnes, cmpt, cmpt1, cnes1. In the second case everything
        // is filled and the CNES still wins, with no competência. In the fourth case 03/2012 with
        // 2000024 gives CnesCompetencia and "201203". A half-filled second group gives Nenhuma.
        const struct {
            const char *cnes, *cmpt, *cmpt1, *cnes1;
            TipoPesquisaCnes tipo;
            const char *cnesEsperado, *cmptEsperada;
        } casos[] = {
            {"2000016", "", "", "", TipoPesquisaCnes::Cnes, "2000016", ""},
            {"2000016", "05/2012", "03/2012", "2000024", TipoPesquisaCnes::Cnes, "2000016", ""},
            {"", "05/2012", "", "", TipoPesquisaCnes::Competencia, "", "201205"},
            {"", "", "03/2012", "2000024", TipoPesquisaCnes::CnesCompetencia, "2000024", "201203"},
            {"", "", "03/2012", "", TipoPesquisaCnes::Nenhuma, "", ""},
            {"", "", "", "2000024", TipoPesquisaCnes::Nenhuma, "", ""},
            {"", "", "", "", TipoPesquisaCnes::Nenhuma, "", ""},
        };
        for (const auto& c : casos) {
            s.edtCnes->setText(c.cnes);
            s.MkeCmpt->setText(c.cmpt);
            s.MkeCmpt1->setText(c.cmpt1);
            s.edtCnes1->setText(c.cnes1);
            const FiltroCnes f = s.filtro();
            // The four inputs joined by "|" name the failing case in the message.
            const QByteArray caso = QByteArray(c.cnes) + "|" + c.cmpt + "|" + c.cmpt1 + "|" + c.cnes1;
            QVERIFY2(f.tipo() == c.tipo, caso.constData());
            QCOMPARE(QString::fromStdString(f.cnes), QString(c.cnesEsperado));
            // A filter without a competência compares as the empty string.
            QCOMPARE(QString::fromStdString(f.competencia ? f.competencia->aaaamm() : ""),
                     QString(c.cmptEsperada));
        }
    }

    void menuTemAsCincoTelas() {
        for (const char* a : {"mnuRelTotalRegistros", "mnuRelTotalAtendimentos", "mnuRelFonteRemuAlta",
                              "mnuRelAtendFonte", "mnuConsMovFonte"})
            QVERIFY2(menu_.acoes.count(a), a);
    }

    void totaisPesquisaFaixasImpressaoEPlanilha() {
        // After the screen closes, its titulos must hold only the one print that found rows.
        Atendente atendente(Atendente::recusa);
        abreModal<ui::TotaisPorCnesScreen>(
            "mnuRelTotalRegistros", atendente, [&](ui::TotaisPorCnesScreen* t) {
                QCOMPARE(t->windowTitle(), QString::fromUtf8("Total de registros por CNES"));
                QCOMPARE(filho<QGroupBox*>(t, "grupoPesquisa")->title(),
                         QString::fromUtf8("Selecione o Tipo de Pesquisa"));
                auto* cnes = filho<QLineEdit*>(t, "edtCnes");
                auto* cmpt = filho<QLineEdit*>(t, "MkeCmpt");
                auto* cmpt1 = filho<QLineEdit*>(t, "MkeCmpt1");
                auto* cnes1 = filho<QLineEdit*>(t, "edtCnes1");
                // At start only the CNES edit is enabled; each choice enables its fields and clears the
                // others.
                QVERIFY(cnes->isEnabled() && !cmpt->isEnabled() && !cmpt1->isEnabled() &&
                        !cnes1->isEnabled());
                // The letter is dropped and the digits kept, leaving "200".
                QTest::keyClicks(cnes, "20a0");
                QCOMPARE(cnes->text(), QString("200"));  // digits only
                filho<QRadioButton*>(t, "RadioItem1")->click();
                // Moving to competência disables and empties the CNES edit.
                QVERIFY(!cnes->isEnabled() && cmpt->isEnabled() && cnes->text().isEmpty());
                filho<QRadioButton*>(t, "RadioItem2")->click();
                QVERIFY(cmpt1->isEnabled() && cnes1->isEnabled() && !cmpt->isEnabled());
                // Back on CNES with the edit cleared, so the search that follows has no filter.
                filho<QRadioButton*>(t, "RadioItem0")->click();

                {
                    // Boxes are captured only while this object lives. Both empty-state messages
                    // appear in click order before any search.
                    test::CaixasCapturadas caixas;
                    test::clica(t, "botaoImprimir");
                    test::clica(t, "botaoGerarExcel");
                    QCOMPARE(caixas.textos(),
                             QStringList({QString::fromUtf8("Não existem resultados para impressão."),
                                          QString::fromUtf8("Não há informações para gerar Excel.")}));
                }
                test::clica(t, "botaoPesquisar");  // nothing typed: every row
                auto* g = filho<QTableWidget*>(t, "gradeTotais");
                // Four rows: the hospital's three records and the clinic's one. The hidden column
                // 4 carries each establishment's record count, "3" for the hospital.
                QCOMPARE(g->rowCount(), 4);
                QVERIFY(g->isColumnHidden(4));
                QCOMPARE(g->horizontalHeaderItem(3)->text(), QString("Quantidade"));
                QCOMPARE(filho<QLabel*>(t, "rotuloTotal")->text(), QString("Total de Registros:  4"));
                QCOMPARE(g->item(0, 0)->text(), QString(kCnesGerador));
                QCOMPARE(g->item(0, 4)->text(), QString("3"));  // the hospital's records of every kind
                // Bands by establishment: the hospital's three rows, then the clinic's in the other colour.
                QCOMPARE(g->item(2, 1)->background().color(), QColor(159, 193, 244));
                QCOMPARE(g->item(3, 1)->background().color(), QColor(0, 128, 192));

                // CNES plus competência for the clinic in 03/2012 leaves only its consolidated
                // row.
                filho<QRadioButton*>(t, "RadioItem2")->click();
                QTest::keyClicks(cmpt1, "032012");
                QTest::keyClicks(cnes1, kCnesSemUti);
                test::clica(t, "botaoPesquisar");
                QCOMPARE(g->rowCount(), 1);
                QCOMPARE(g->item(0, 2)->text(), QString("AMB. CONS."));

                // The single print that finds rows. The atendente built with recusa records its
                // title, which is checked after the screen closes.
                test::clica(t, "botaoImprimir");
                {
                    test::CaixasCapturadas caixas;
                    test::clica(t, "botaoGerarExcel");
                    // The box names the workbook and offers its folder; the workbook was opened first.
                    QCOMPARE(caixas.caixas.size(), std::size_t(1));
                    QVERIFY(caixas.textos()[0].startsWith(QString::fromUtf8("Excel Gerado com Sucesso!\n")));
                    QVERIFY(caixas.textos()[0].contains("TotalRegistros120415143005.xlsx"));
                    QCOMPARE(caixas.caixas[0].pasta,
                             QDir(QString::fromStdString(dirtrab().string())).absolutePath());
                    QVERIFY(abertos_.last().endsWith("TotalRegistros120415143005.xlsx"));
                }
                {
                    // A desktop with no program for workbooks: the clerk is told, naming the file.
                    test::CaixasCapturadas caixas;
                    // The opener now reports failure, which yields two boxes with the failure
                    // message first. The recorder is restored right after so later openings are
                    // logged again.
                    ui::defineAbridor([](const QString&) { return false; });
                    test::clica(t, "botaoGerarExcel");
                    ui::defineAbridor([this](const QString& c) {
                        abertos_ << c;
                        return true;
                    });
                    QCOMPARE(caixas.caixas.size(), std::size_t(2));
                    QVERIFY(caixas.textos()[0].startsWith(
                        QString::fromUtf8("Não foi possível abrir o arquivo ")));
                    QVERIFY(caixas.textos()[0].contains(".xlsx"));
                }
                // Neither the failed opening nor the exports leave the screen disabled.
                QVERIFY(t->isEnabled());
            });
        QCOMPARE(atendente.titulos, QStringList{QString("Total de Registros")});
        const auto planilhas = arquivosCom(dirtrab(), "TotalRegistros");
        QCOMPARE(int(planilhas.size()), 1);
        QCOMPARE(planilhas[0].filename().string(), std::string("TotalRegistros120415143005.xlsx"));
    }

    void atendimentosAvisosPlanilhaESair() {
        Atendente atendente(Atendente::recusa);
        // Placeholder auxiliary files that the screen is expected to remove by the time it has
        // closed, as the final checks confirm.
        test::escreveArquivo(dirtrab() / "TbAuxMov.DB", "x");
        test::escreveArquivo(dirtrab() / "TbAuxMov2.DB", "x");
        QPointer<ui::AtendimentosPorCnesScreen> tela;
        abreModal<ui::AtendimentosPorCnesScreen>(
            "mnuRelTotalAtendimentos", atendente, [&](ui::AtendimentosPorCnesScreen* t) {
                tela = t;
                QCOMPARE(t->windowTitle(), QString::fromUtf8("Relatório de Atendimentos por CNES"));
                // Print and workbook stay disabled until a search returns rows.
                QVERIFY(!filho<QPushButton*>(t, "BtnImprimir")->isEnabled());
                QVERIFY(!filho<QPushButton*>(t, "BtnExcel")->isEnabled());
                {
                    test::CaixasCapturadas caixas;
                    // A CNES with no attendances gives the AVISO box and clears the edit.
                    QTest::keyClicks(filho<QLineEdit*>(t, "edtCnes"), kCnesSoLocal);
                    test::clica(t, "BtnExecutar");
                    QCOMPARE(caixas.caixas.size(), std::size_t(1));
                    QCOMPARE(caixas.caixas[0].titulo, QString("AVISO"));
                    QCOMPARE(caixas.caixas[0].texto, QString("NENHUM REGISTRO ENCONTRADO!"));
                    QVERIFY(filho<QLineEdit*>(t, "edtCnes")->text().isEmpty());
                }
                filho<QRadioButton*>(t, "RadioItem1")->click();
                QTest::keyClicks(filho<QLineEdit*>(t, "MkeCmpt"), "032012");
                test::clica(t, "BtnExecutar");
                auto* g = filho<QTableWidget*>(t, "DBGMovimento");
                // One row per establishment for 03/2012.
                QCOMPARE(g->rowCount(), 2);
                QStringList primeira;
                for (int c = 0; c < 6; ++c) primeira << g->item(0, c)->text();
                // Hospital row: CNES, competência, 1 ambulatory, 1, the consolidated 10, and the
                // total 12 = 1 + 1 + 10.
                QCOMPARE(primeira, QStringList({kCnesGerador, "201203", "1", "1", "10", "12"}));
                QCOMPARE(g->horizontalHeaderItem(2)->text(), QString::fromUtf8("Atendimento Ambulatórial"));
                QVERIFY(filho<QPushButton*>(t, "BtnExcel")->isEnabled());
                {
                    test::CaixasCapturadas caixas;
                    test::clica(t, "BtnExcel");
                    QCOMPARE(caixas.caixas.size(), std::size_t(1));
                    QCOMPARE(caixas.caixas[0].titulo, QString("SUCESSO"));
                    QVERIFY(caixas.caixas[0].texto.startsWith("EXCEL GERADO COM SUCESSO!\n"));
                    QVERIFY(caixas.caixas[0].texto.contains("TotalAtendimentos"));
                    QVERIFY(!caixas.caixas[0].pasta.isEmpty());
                    QVERIFY(abertos_.last().contains("TotalAtendimentos"));
                    // The workbook clears the screen.
                    QCOMPARE(g->rowCount(), 0);
                    QVERIFY(!filho<QPushButton*>(t, "BtnExcel")->isEnabled());
                    // The masked edit keeps its separator, so '/' is removed before checking that
                    // it is empty.
                    QVERIFY(filho<QLineEdit*>(t, "MkeCmpt")->text().remove('/').trimmed().isEmpty());
                }
                // A search by CNES, then the preview, which clears the screen too.
                filho<QRadioButton*>(t, "RadioItem0")->click();
                QTest::keyClicks(filho<QLineEdit*>(t, "edtCnes"), kCnesGerador);
                test::clica(t, "BtnExecutar");
                QCOMPARE(g->rowCount(), 1);
                // The preview clears the screen, which disables printing again.
                test::clica(t, "BtnImprimir");
                QVERIFY(!filho<QPushButton*>(t, "BtnImprimir")->isEnabled());
                // Sair only hides the screen; abreModal then rejects it, since the QPointer is
                // still alive.
                test::clica(t, "BtnSair");
                QVERIFY(!t->isVisible());
            });
        QCOMPARE(atendente.titulos, QStringList{QString("Total de Atendimentos")});
        // A single TotalAtendimentos workbook, from the one export.
        QCOMPARE(int(arquivosCom(dirtrab(), "TotalAtendimentos").size()), 1);
        QVERIFY(!fs::exists(dirtrab() / "TbAuxMov.DB"));
        QVERIFY(!fs::exists(dirtrab() / "TbAuxMov2.DB"));
    }

    void movimentoPorFonte() {
        // Triggered without abreModal, so this action returns at once and the screen is looked up
        // afterwards.
        menu_.acoes.at("mnuConsMovFonte")();
        auto* t = menu_.principal.findChild<ui::MovimentoPorFonteScreen*>();
        QVERIFY(t);
        QCOMPARE(t->windowTitle(), QString::fromUtf8("Movimento por Fonte de Remuneração"));
        QStringList legenda;
        for (auto* l : t->findChildren<QLabel*>())
            if (l->text().size() > 2 && l->text()[0].isDigit()) legenda << l->text();
        QCOMPARE(legenda.size(), 8);
        // Legend texts are compared exactly as the screen shows them, spacing included.
        QVERIFY(legenda.contains(QString::fromUtf8("4 - Financiado com recurso prórpio da SES")));
        QVERIFY(legenda.contains(QString::fromUtf8("5 -  Financiado com recurso próprio da SMS")));
        auto* g = filho<QTableWidget*>(t, "DBGMovimento");
        // The grid stays hidden until a search succeeds.
        QVERIFY(!g->isVisible());
        QCOMPARE(g->columnCount(), 10);
        QCOMPARE(g->horizontalHeaderItem(7)->text(), QString("8"));
        auto* cmpt = filho<QLineEdit*>(t, "campoCompetencia");
        {
            test::CaixasCapturadas caixas;
            // 05/2012 has nothing imported, so the search is refused and the grid stays hidden.
            QTest::keyClicks(cmpt, "052012");
            test::clica(t, "botaoExecutar");
            QCOMPARE(caixas.textos(), QStringList{QString::fromUtf8("Competência Inválida")});
            QVERIFY(!g->isVisible());
        }
        cmpt->clear();
        QTest::keyClicks(cmpt, "032012");
        test::clica(t, "botaoExecutar");
        QVERIFY(g->isVisible());
        QCOMPARE(g->rowCount(), 2);
        QCOMPARE(g->item(0, 2)->text(), QString("12"));  // source 2: 1 + 1 + 10
        // The clinic's consolidated 7 appears in the last column of its row.
        QCOMPARE(g->item(1, 9)->text(), QString("7"));
        // Every column, sources 8 and 9 and TOTAL included, is seen whole at the screen's own size
        // without scrolling sideways, the CNES not cut.
        QTRY_VERIFY(g->columnWidth(0) >= g->fontMetrics().horizontalAdvance(g->item(0, 0)->text()));
        QVERIFY2(
            g->horizontalHeader()->length() <= g->viewport()->width(),
            qPrintable(QString("%1 > %2").arg(g->horizontalHeader()->length()).arg(g->viewport()->width())));
        // A maximum of 0 means the horizontal scroll bar cannot move, so every column fits the
        // viewport.
        QCOMPARE(g->horizontalScrollBar()->maximum(), 0);
        QPointer<QWidget> p(t);
        test::clica(t, "botaoSair");
        // The screen is destroyed after Sair, possibly deferred, so the check waits until the
        // guarded pointer becomes null.
        QTRY_VERIFY(!p);
    }

    void quantidadePorFonteEPdf() {
        Atendente atendente(Atendente::recusa);
        abreModal<ui::QuantidadePorFonteScreen>(
            "mnuRelAtendFonte", atendente, [&](ui::QuantidadePorFonteScreen* t) {
                auto* mes = filho<QComboBox*>(t, "cbMes");
                QCOMPARE(mes->currentText(), QString("Todos"));
                QCOMPARE(mes->itemText(3), QString::fromUtf8("Março"));
                {
                    test::CaixasCapturadas caixas;
                    // This CNES is refused with the correction message before any search runs.
                    QTest::keyClicks(filho<QLineEdit*>(t, "MkEdtCnes"), "2000017");
                    test::clica(t, "btnExecutar");
                    QCOMPARE(caixas.textos(), QStringList{QString::fromUtf8(
                                                  "CNES inválido, favor corrigir para realizar a consulta")});
                }
                filho<QLineEdit*>(t, "MkEdtCnes")->clear();
                QTest::keyClicks(filho<QLineEdit*>(t, "MkEdtCnes"), kCnesGerador);
                // March 2012 for the hospital: one row, whose total of 12 matches the attendance
                // screen.
                mes->setCurrentIndex(3);
                filho<QComboBox*>(t, "CbAno")->setEditText("2012");
                test::clica(t, "btnExecutar");
                auto* g = filho<QTableWidget*>(t, "DBGRemessa");
                QCOMPARE(g->rowCount(), 1);
                QCOMPARE(g->item(0, 3)->text(), QString::fromUtf8("Particular - Pessoa Física"));
                QCOMPARE(filho<QLabel*>(t, "lblTotal")->text(), QString("12"));
                test::CaixasCapturadas caixas;
                test::clica(t, "BtnImprimir");
                // The PDF goes to Protocolos under the working folder, named with the fixed clock
                // stamp; the box quotes its full path.
                const fs::path pdf = dirtrab() / "Protocolos" / "AtendimTpRemu120415143005.PDF";
                QCOMPARE(
                    caixas.textos(),
                    QStringList{QString::fromStdString("O relatório foi salvo na pasta " + pdf.string())});
                QVERIFY(fs::exists(pdf));
                // The first page's text is compacted, so the grid row appears as a single spaced
                // line.
                const std::string texto = test::compacta(test::paginasPdf(pdf).at(0));
                QVERIFY2(texto.find("201203 Particular - Pessoa Física 12") != std::string::npos,
                         texto.c_str());
            });
        QCOMPARE(atendente.titulos.size(), 1);
    }

    void fonteAltaPedeOGestorEVisualiza() {
        Atendente atendente(Atendente::recusa);
        abreModal<ui::FonteRemuneracaoAltaScreen>(
            "mnuRelFonteRemuAlta", atendente, [&](ui::FonteRemuneracaoAltaScreen* t) {
                QCOMPARE(t->windowTitle(),
                         QString::fromUtf8("Total de Atendimentos Por Fonte de Remuneração x Alta"));
                QCOMPARE(filho<QGroupBox*>(t, "grupoPesquisa")->title(),
                         QString::fromUtf8(
                             "Selecione o Tipo de Pesquisa, para todos clique em imprimir sem preencher"));
                bool perguntou = false;
                // The guard is consulted when printing; returning false stops the first print.
                // Once the guard is cleared, the second print goes on and yields the one title
                // checked below, compared exactly, spacing included.
                ui::defineGuarda([&](QWidget*) {
                    perguntou = true;
                    return false;
                });
                test::clica(t, "botaoImprimir");
                QVERIFY(perguntou);
                ui::defineGuarda({});
                test::clica(t, "botaoImprimir");
            });
        QCOMPARE(atendente.titulos,
                 QStringList{QString::fromUtf8("Total de Atendimentos Por Fonte de  Remuneração x Alta")});
    }
};

// QTEST_MAIN creates the QApplication and runs the slots. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TotaisTelasTest)
#include "TotaisTelasTest.moc"
