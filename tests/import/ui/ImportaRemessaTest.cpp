/*
 * Tests the establishment batch import screen. It covers the controls, the Localizar check of the
 * competência and the file choice, a full run with its protocol and summary, and the question
 * about replacing a batch already imported. It also covers cancelling while another connection
 * holds the numbering rows, when the progress bar appears, and the per-file summary. Archives are
 * built with the batch generator, zipped with kSenhaRemessa, and the clock is fixed at 2012-04-15
 * 14:30:05. The slots share one database and run in declaration order, so every run after the full
 * one meets a batch already stored.
 */
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <fstream>
#include <functional>

#include "data/DataModule.h"
#include "fixtures/GeradorRemessa.h"
#include "fixtures/ReferenciaMinima.h"
#include "import/Extracao.h"
#include "import/ImportaRemessa.h"
#include "import/ui/DlgRemessa.h"
#include "import/ui/ImportaRemessaScreen.h"
#include "import/ui/OKBottomDlg.h"
#include "support/TestDatabase.h"
#include "support/ui/Atendente.h"
#include "support/ui/CaixasCapturadas.h"
#include "support/ui/Componentes.h"
#include "support/ui/DataModuleDeTeste.h"
#include "support/ui/DialogoReal.h"
#include "ui/AbreArquivo.h"
#include "ui/Contexto.h"
#include "ui/ImpressaoRelatorio.h"

using namespace velt;
using velt::ui::ImportaRemessaScreen;
namespace fs = std::filesystem;

using velt::test::Atendente;
using velt::test::digita;
using velt::test::filho;

namespace {}  // namespace

// The database, temporary folder, data module and parent window are built once in initTestCase and
// shared by every slot; each test opens its own screen.
class ImportaRemessaTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> banco_;
    // Temporary root for the working folder and for every archive the tests write.
    std::unique_ptr<test::TempDir> trab_;
    std::unique_ptr<TDM> dm_;
    // Parent of each screen; an open screen disables it and closing the screen enables it again.
    QWidget janela_;

    fs::path dirtrab() const { return trab_->path() / "trab"; }

    // Builds a batch for kCnesGerador and 201203 with one internação and one consolidado record,
    // zips it with kSenhaRemessa and stamps the entry with geracao. The suffix changes only the
    // archive's name; the file inside keeps the generator's name, which is why each suffixed
    // archive meets the already stored 2000016201203.VLT.
    fs::path zipCorreto(std::time_t geracao, const std::string& sufixo = "") {
        test::GeradorRemessa g(test::kCnesGerador, "201203");
        g.registro(test::InternacaoValida("201203")).registro(test::ConsolidadoValido("201203"));
        fs::path zip = trab_->path() / ("2000016201203" + sufixo + ".ZIP");
        test::ZipaComLibzip(zip, {{g.nomeArquivo(), g.conteudo(), {}}}, kSenhaRemessa, geracao);
        return zip;
    }

    // Creates and shows a screen under janela_; closing it deletes it, as the QPointer check in
    // controlesEJanelaPrincipal shows.
    ImportaRemessaScreen* abre() {
        auto* t = new ImportaRemessaScreen(&janela_);
        t->show();
        return t;
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);  // remembered choices go to a test folder
        QSettings("VELT02", "VELT02").clear();
        // This fixed moment gives 04152012_143005 in these protocol names, month before day,
        // unlike the regional screen's names.
        defineRelogio([] { return DataHora{2012, 4, 15, 14, 30, 5, 0}; });
        banco_ = std::make_unique<test::TestDatabase>();
        trab_ = std::make_unique<test::TempDir>();
        test::PreparaBancoImportacao(banco_->db(), dirtrab());
        dm_ = test::iniciaDataModule(*banco_, trab_->path());
        QVERIFY(dm_);
        janela_.show();
    }
    void cleanupTestCase() {
        ui::defineDataModule(nullptr);
        ui::defineSeletorArquivos({});
        defineRelogio({});
    }

    void controlesEJanelaPrincipal() {
        auto* t = abre();
        // The title keeps its leading space.
        QCOMPARE(t->windowTitle(), QString(" Importa Remessa"));
        QCOMPARE(filho<QLabel*>(t, "rotuloCompetencia")->text(), QString::fromUtf8("Competência:"));
        QCOMPARE(filho<QPushButton*>(t, "botaoLocalizar")->text(), QString("Localizar"));
        QCOMPARE(filho<QPushButton*>(t, "botaoLocalizar")->toolTip(),
                 QString::fromUtf8("Localizar arquivo(s) de VEL (*.ZIP) para integração"));
        QCOMPARE(filho<QPushButton*>(t, "botaoExecutar")->text(), QString("Executar"));
        QCOMPARE(filho<QPushButton*>(t, "botaoSair")->text(), QString("Sair"));
        QVERIFY(filho<QListWidget*>(t, "listaArquivos")->count() == 0);
        QVERIFY(!filho<QProgressBar*>(t, "progresso")->isVisible());
        QVERIFY(!filho<QListWidget*>(t, "listaDaPasta")->isVisible());
        filho<QLabel*>(t, "barraDeStatus");
        // An empty competência shows the input mask's placeholders.
        QCOMPARE(filho<QLineEdit*>(t, "campoCompetencia")->displayText(), QString("__/____"));
        QVERIFY(!janela_.isEnabled());
        QPointer<ImportaRemessaScreen> p(t);
        QTest::mouseClick(filho<QPushButton*>(t, "botaoSair"), Qt::LeftButton);
        QTRY_VERIFY(!p);
        QVERIFY(janela_.isEnabled());
    }

    void localizarChecaCompetenciaEEscolheArquivos() {
        test::CaixasCapturadas caixas;
        QString titulo, filtro;
        // Returned by the selector hook by reference, so reassigning it changes what the next
        // Localizar receives.
        QStringList escolha = {"/x/a201203.ZIP", "/x/b201203.ZIP"};
        ui::defineSeletorArquivos([&](QWidget*, const QString& t, const QString& f) {
            titulo = t;
            filtro = f;
            return escolha;
        });
        auto* t = abre();
        auto* edit = filho<QLineEdit*>(t, "campoCompetencia");
        // Each value is refused with one box, and titulo stays empty, so the selector is never
        // reached. The values are: a month after the clock's April 2012, month zero, year zero and
        // a one-digit month.
        for (const char* ruim : {"05/2012", "00/2012", "03/0000", "3/2012"}) {
            edit->clear();
            digita(edit, ruim);
            // Captured boxes are cleared per attempt so that each attempt must produce exactly one
            // box.
            caixas.caixas.clear();
            QTest::mouseClick(filho<QPushButton*>(t, "botaoLocalizar"), Qt::LeftButton);
            QCOMPARE(caixas.textos(), QStringList{QString::fromUtf8("Competência Inválida")});
            QVERIFY(titulo.isEmpty());
        }
        edit->clear();
        digita(edit, "03/2012");
        QTest::mouseClick(filho<QPushButton*>(t, "botaoLocalizar"), Qt::LeftButton);
        QCOMPARE(titulo, QString::fromUtf8("Localização de Arquivo(s) de VELT compactados"));
        // "03/2012" becomes 201203, so the filter matches any archive name ending in that
        // competência.
        QCOMPARE(filtro, QString("Arquivos VELT |*201203.ZIP"));
        QCOMPARE(filho<QListWidget*>(t, "listaArquivos")->count(), 2);
        escolha = {};  // cancelled: the list stays
        QTest::mouseClick(filho<QPushButton*>(t, "botaoLocalizar"), Qt::LeftButton);
        QCOMPARE(filho<QListWidget*>(t, "listaArquivos")->count(), 2);
        escolha = {"/x/c201203.ZIP"};  // confirmed: the list is replaced
        QTest::mouseClick(filho<QPushButton*>(t, "botaoLocalizar"), Qt::LeftButton);
        QCOMPARE(filho<QListWidget*>(t, "listaArquivos")->count(), 1);
        t->close();
    }

    void executarSemArquivos() {
        test::CaixasCapturadas caixas;
        auto* t = abre();
        digita(filho<QLineEdit*>(t, "campoCompetencia"), "03/2012");
        QTest::mouseClick(filho<QPushButton*>(t, "botaoExecutar"), Qt::LeftButton);
        // With an empty list, Executar only warns and starts nothing.
        QCOMPARE(caixas.textos(), QStringList{"Nenhum arquivo foi selecionado"});
        // Focus is expected back on the list; the check passes without it when the screen is not
        // the active window, since focus is not given then.
        QVERIFY(filho<QListWidget*>(t, "listaArquivos")->hasFocus() || !t->isActiveWindow());
        t->close();
    }

    // The real dialog, in a folder of archives named in either case, as a person picks them.
    void localizarPeloDialogoListaAsRemessasDaCompetencia() {
        test::CaixasCapturadas caixas;
        // With no selector hook the screen opens the real file dialog.
        ui::defineSeletorArquivos({});
        const fs::path pasta = trab_->path() / "recebidas";
        fs::create_directories(pasta);
        const fs::path zip = zipCorreto(test::DataLocal(2012, 4, 2, 8, 30, 0));
        // The folder holds the same batch under an upper-case and a lower-case name, an archive
        // for another competência and a text file.
        fs::copy_file(zip, pasta / "2000016201203.ZIP");
        fs::copy_file(zip, pasta / "2000024201203.zip");
        fs::copy_file(zip, pasta / "2000016201202.ZIP");
        std::ofstream(pasta / "2000016201203.txt") << "x";
        const QString qpasta = QString::fromStdString(pasta.string());
        auto* t = abre();
        digita(filho<QLineEdit*>(t, "campoCompetencia"), "03/2012");
        // Captures what the dialog showed and answers it by choosing the lower-case archive inside
        // qpasta.
        test::RespondeDialogo resposta(2, qpasta + "/2000024201203.zip", qpasta);
        QTest::mouseClick(filho<QPushButton*>(t, "botaoLocalizar"), Qt::LeftButton);
        QVERIFY(resposta.visto.aberto);
        QCOMPARE(resposta.visto.titulo, QString::fromUtf8("Localização de Arquivo(s) de VELT compactados"));
        QCOMPARE(resposta.visto.filtros, QStringList{"Arquivos VELT (*201203.ZIP)"});
        // Only the two 201203 archives are offered, whatever the case of .zip; the 201202 archive
        // and the text file are filtered out.
        QCOMPARE(resposta.visto.arquivos, QStringList({"2000016201203.ZIP", "2000024201203.zip"}));
        QCOMPARE(filho<QListWidget*>(t, "listaArquivos")->count(), 1);
        // The list keeps the full path of the chosen file.
        QCOMPARE(filho<QListWidget*>(t, "listaArquivos")->item(0)->text(), qpasta + "/2000024201203.zip");
        t->close();
    }

    void execucaoCompletaComProtocoloEResumo() {
        test::CaixasCapturadas caixas;
        const fs::path zip = zipCorreto(test::DataLocal(2012, 4, 2, 8, 30, 0));
        ui::defineSeletorArquivos([&](QWidget*, const QString&, const QString&) {
            return QStringList{QString::fromStdString(zip.string())};
        });
        Atendente atendente;
        // Previews are rejected so the run can go on without waiting for a person.
        atendente.responde = [](QWidget* m) {
            if (auto* p = qobject_cast<ui::JanelaVisualizacao*>(m)) p->reject();
        };
        auto* t = abre();
        digita(filho<QLineEdit*>(t, "campoCompetencia"), "03/2012");
        QTest::mouseClick(filho<QPushButton*>(t, "botaoLocalizar"), Qt::LeftButton);
        // By the time this click returns, the protocol, the stored internação and the open summary
        // are all in place.
        QTest::mouseClick(filho<QPushButton*>(t, "botaoExecutar"), Qt::LeftButton);

        QVERIFY(atendente.vistos.contains("velt::ui::JanelaVisualizacao"));
        // PT, the batch's base name, 04152012 and 143005 from the fixed clock.
        const fs::path pdf = dirtrab() / "Protocolos" / "PT2000016201203_04152012_143005.pdf";
        QVERIFY(fs::exists(pdf));
        // A size above 1000 bytes shows the PDF has content and is not just an empty file.
        QVERIFY(fs::file_size(pdf) > 1000);
        // The box names the protocol's full path.
        QVERIFY(caixas.textos().contains(QString::fromUtf8("O relatório foi salvo na pasta ") +
                                         QString::fromStdString(pdf.string())));
        QCOMPARE(banco_->conta("tb_internacao"), 1LL);

        ui::TOKBottomDlg* resumo = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<ui::TOKBottomDlg*>(w); d && d->isVisible()) resumo = d;
        QVERIFY(resumo && resumo->isVisible());
        QVERIFY(resumo->windowHandle() && t->windowHandle());
        // The summary is transient for the screen's own window.
        QCOMPARE(resumo->windowHandle()->transientParent(), t->windowHandle());
        QCOMPARE(resumo->windowTitle(), QString("VELT02"));
        QCOMPARE(filho<QLabel*>(resumo, "Label1")->text(), QString::fromUtf8("Importação concluída..."));
        QCOMPARE(filho<QLabel*>(resumo, "Label2")->text(), QString("   1 arquivo(s) selecionado(s)"));
        QCOMPARE(filho<QLabel*>(resumo, "Label6")->text(), QString("   1 arquivo(s) importado(s)"));
        QCOMPARE(filho<QLabel*>(resumo, "Label8")->text(),
                 QString("   0 arquivo(s) de erros (*.err) gerado(s)"));
        QCOMPARE(filho<QLabel*>(resumo, "Label9")->text(),
                 QString("   0 arquivo(s) de agravo (*.agr) gerado(s)"));
        // While the summary is open, the screen is disabled, its bar hidden and its status text
        // empty.
        QVERIFY(!t->isEnabled());
        QVERIFY(!filho<QProgressBar*>(t, "progresso")->isVisible());
        QVERIFY(filho<QLabel*>(t, "barraDeStatus")->text().isEmpty());
        QTest::mouseClick(filho<QPushButton*>(resumo, "OKBtn"), Qt::LeftButton);
        QTRY_VERIFY(t->isEnabled());
        // Once the summary is dismissed, the screen no longer reports a run in progress.
        QVERIFY(!t->executando());
        t->close();
    }

    // The full run already stored this batch, so this suffixed archive, holding the same
    // 2000016201203.VLT, brings up the replacement question.
    void substituicaoPelaTela() {
        test::CaixasCapturadas caixas;
        const fs::path zip = zipCorreto(test::DataLocal(2012, 4, 9, 9, 0, 0), "_nova");
        ui::defineSeletorArquivos([&](QWidget*, const QString&, const QString&) {
            return QStringList{QString::fromStdString(zip.string())};
        });
        QString editado;
        Atendente atendente;
        atendente.responde = [&](QWidget* m) {
            if (auto* d = qobject_cast<ui::TDlgRemessa*>(m)) {
                editado = filho<QLineEdit*>(d, "campoArquivo")->text();
                QTest::mouseClick(filho<QPushButton*>(d, "OKBtn"), Qt::LeftButton);
            } else if (auto* p = qobject_cast<ui::JanelaVisualizacao*>(m)) {
                p->reject();
            }
        };
        // Starting from false, a true answer afterwards proves that OK set it.
        ui::TDlgRemessa::defineResposta(false);
        auto* t = abre();
        digita(filho<QLineEdit*>(t, "campoCompetencia"), "03/2012");
        QTest::mouseClick(filho<QPushButton*>(t, "botaoLocalizar"), Qt::LeftButton);
        QTest::mouseClick(filho<QPushButton*>(t, "botaoExecutar"), Qt::LeftButton);
        // The question shows the extracted name, padded with spaces on both sides.
        QCOMPARE(editado, QString("       2000016201203.VLT    "));
        QVERIFY(ui::TDlgRemessa::resposta());
        // After replacement, staging holds one row with status '3' and one with '1'.
        QCOMPARE(banco_->conta("tb_estagio_remessa", "nu_status = '3'"), 1LL);
        QCOMPARE(banco_->conta("tb_estagio_remessa", "nu_status = '1'"), 1LL);
        // Closes any visible summary so the screen can be enabled again.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<ui::TOKBottomDlg*>(w); d && d->isVisible()) d->close();
        QTRY_VERIFY(t->isEnabled());
        t->close();
        ui::TDlgRemessa::defineResposta(false);
    }

    // Each case sets the static answer, shows a dialog, closes it one way, and checks the answer
    // afterwards. OK and Enter make it true, NÃO and Esc make it false. Closing by the frame
    // leaves the earlier answer as it was, as the two "moldura" cases show from both starting
    // values.
    void perguntaDeSubstituicao() {
        struct Caso {
            const char* nome;
            bool antes;
            std::function<void(ui::TDlgRemessa&)> fecha;
            bool depois;
        } casos[] = {
            {"SIM", false,
             [](ui::TDlgRemessa& d) { QTest::mouseClick(filho<QPushButton*>(&d, "OKBtn"), Qt::LeftButton); },
             true},
            {"NAO", true,
             [](ui::TDlgRemessa& d) {
                 QTest::mouseClick(filho<QPushButton*>(&d, "CancelBtn"), Qt::LeftButton);
             },
             false},
            {"Esc", true, [](ui::TDlgRemessa& d) { QTest::keyClick(&d, Qt::Key_Escape); }, false},
            {"Enter", false,
             [](ui::TDlgRemessa& d) { QTest::keyClick(filho<QPushButton*>(&d, "OKBtn"), Qt::Key_Return); },
             true},
            {"moldura com SIM", true, [](ui::TDlgRemessa& d) { d.close(); }, true},
            {"moldura com NAO", false, [](ui::TDlgRemessa& d) { d.close(); }, false},
        };
        for (auto& c : casos) {
            ui::TDlgRemessa::defineResposta(c.antes);
            // A dialog with no parent, for the file 1234567201203.VLT.
            ui::TDlgRemessa d(nullptr, "1234567201203.VLT");
            QCOMPARE(d.windowTitle(), QString("VELT02"));
            QCOMPARE(filho<QPushButton*>(&d, "CancelBtn")->text(), QString::fromUtf8("NÃO"));
            d.show();
            // Waits until the window is exposed so the key and mouse events reach it.
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            c.fecha(d);
            QVERIFY2(!d.isVisible(), c.nome);
            QVERIFY2(ui::TDlgRemessa::resposta() == c.depois, c.nome);
        }
        ui::TDlgRemessa::defineResposta(false);
    }

    // Another workstation holds the numbering counters: the screen shows that it waits, stays
    // alive, and "Cancelar" stops the run with nothing of the batch stored and its file kept.
    void esperaPorOutraEstacaoCancelavel() {
        test::CaixasCapturadas caixas;
        const fs::path zip = zipCorreto(test::DataLocal(2012, 4, 11, 10, 0, 0), "_espera");
        ui::defineSeletorArquivos([&](QWidget*, const QString&, const QString&) {
            return QStringList{QString::fromStdString(zip.string())};
        });
        // Sets the wait to 60 for this test; it is set to 10 once the run ends.
        Transaction::defineEsperaPorTrava(60);
        // A second connection to the same database, used to hold rows the import needs.
        auto outra = Database::attach(banco_->db().params());
        auto segura = std::make_unique<Transaction>(*outra);
        // Updating the SEQ_PAC and SEQ_INT rows to their own values keeps them locked by this open
        // transaction until rollback, so the import must wait for them.
        segura->execute("update tb_controle set valor = valor where campo in ('SEQ_PAC', 'SEQ_INT')");
        // Staging row count before the run, compared at the end.
        const long long antes = banco_->conta("tb_estagio_remessa");

        QString aviso;
        // The Executar click returns only when the run ends, so this timer, firing every 50 ms
        // during that run, acts on the windows the run opens.
        QTimer vigia;
        vigia.setInterval(50);
        connect(&vigia, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                // The replacement question gets OK, since the batch is already stored, so the run
                // goes on to the locked rows.
                if (w->objectName() == "TDlgRemessa" || qobject_cast<ui::TDlgRemessa*>(w)) {
                    if (w->isVisible()) QTest::mouseClick(filho<QPushButton*>(w, "OKBtn"), Qt::LeftButton);
                } else if (auto* p = qobject_cast<QProgressDialog*>(w);
                           p && p->objectName() == "EsperaTrava" && p->isVisible() && aviso.isEmpty()) {
                    aviso = p->labelText();
                    for (auto* b : p->findChildren<QPushButton*>())
                        if (b->text() == "Cancelar") QTest::mouseClick(b, Qt::LeftButton);
                }
            }
        });
        vigia.start();
        auto* t = abre();
        digita(filho<QLineEdit*>(t, "campoCompetencia"), "03/2012");
        QTest::mouseClick(filho<QPushButton*>(t, "botaoLocalizar"), Qt::LeftButton);
        QElapsedTimer relogio;
        relogio.start();
        QTest::mouseClick(filho<QPushButton*>(t, "botaoExecutar"), Qt::LeftButton);
        // The timer is stopped and the locks released only after the run ends, then the wait is
        // set back.
        vigia.stop();
        segura->rollback();
        Transaction::defineEsperaPorTrava(10);

        QVERIFY2(aviso.startsWith(QString::fromUtf8("Aguardando outra estação")), qPrintable(aviso));
        // The run must end within 20000 ms of the click.
        QVERIFY(relogio.elapsed() < 20000);
        QVERIFY2(caixas.textos().contains(QString::fromUtf8(
                     "A importação foi cancelada enquanto aguardava outra estação: nada da remessa "
                     "2000016201203 foi gravado; selecione de novo o arquivo compactado para importá-la.")),
                 qPrintable(caixas.textos().join(" | ")));
        // The cancelled run left staging at its earlier count.
        QCOMPARE(banco_->conta("tb_estagio_remessa"), antes);
        // Nothing of the run stays behind: the archive, selected again, imports the batch.
        QVERIFY(!fs::exists(dirtrab() / "VELT02" / "201203" / "2000016201203.VLT"));
        QTRY_VERIFY(t->isEnabled());
        QVERIFY(!t->executando());
        t->close();
        // Leaves the static answer false for later tests.
        ui::TDlgRemessa::defineResposta(false);
    }

    // The bar appears with the run itself, never for a run its checks refuse.
    void barraDeProgressoSoDepoisDasChecagens() {
        QStringList vistos;
        ImportaRemessaScreen* t = nullptr;
        // Sees each box the screen raises and appends " [barra]" when the progress bar is visible
        // at that moment; it returns false for every box.
        ui::defineInterceptador([&](const ui::Caixa& c) {
            vistos << c.texto + (filho<QProgressBar*>(t, "progresso")->isVisible() ? " [barra]" : "");
            return false;
        });
        const fs::path zip = zipCorreto(test::DataLocal(2012, 4, 3, 8, 30, 0), "_barra");
        ui::defineSeletorArquivos([&](QWidget*, const QString&, const QString&) {
            return QStringList{QString::fromStdString(zip.string())};
        });
        Atendente atendente;
        atendente.responde = [](QWidget* m) {
            if (auto* p = qobject_cast<ui::JanelaVisualizacao*>(m)) p->reject();
            // Previews and the replacement question are both rejected, so the run needs no person
            // to go on.
            if (auto* d = qobject_cast<ui::TDlgRemessa*>(m)) d->reject();
        };
        t = abre();
        // With no competência typed, this click must be refused with the first box.
        QTest::mouseClick(filho<QPushButton*>(t, "botaoExecutar"), Qt::LeftButton);  // no competência
        digita(filho<QLineEdit*>(t, "campoCompetencia"), "03/2012");
        // With a competência but an empty list, this click must be refused with the second box.
        QTest::mouseClick(filho<QPushButton*>(t, "botaoExecutar"), Qt::LeftButton);  // no archive
        QTest::mouseClick(filho<QPushButton*>(t, "botaoLocalizar"), Qt::LeftButton);
        QTest::mouseClick(filho<QPushButton*>(t, "botaoExecutar"), Qt::LeftButton);  // a run
        ui::defineInterceptador({});
        // At least three boxes: the two refusals plus at least one during the run.
        QVERIFY(vistos.size() >= 3);
        // The two refusals carry no tag, so the bar was still hidden when they appeared.
        QCOMPARE(vistos[0], QString::fromUtf8("Competência Inválida.\nInforme uma competência válida."));
        QCOMPARE(vistos[1], QString("Nenhum arquivo foi selecionado"));
        // Every box raised during the run carries the tag, so the bar is shown once the checks
        // pass.
        for (int i = 2; i < vistos.size(); ++i)
            QVERIFY2(vistos[i].endsWith(" [barra]"), qPrintable(vistos[i]));
        // The bar is hidden again once the run ends.
        QVERIFY(!filho<QProgressBar*>(t, "progresso")->isVisible());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<ui::TOKBottomDlg*>(w); d && d->isVisible()) d->close();
        QTRY_VERIFY(t->isEnabled());
        t->close();
    }

    // Unchecked (and remembered so), the run saves each protocol without a box or a preview, and
    // its summary lists every file with its outcome and opens a file's protocol.
    void semAbrirCadaProtocoloOResumoListaCadaArquivo() {
        test::CaixasCapturadas caixas;
        const fs::path zip = zipCorreto(test::DataLocal(2012, 4, 12, 9, 0, 0), "_outra");
        // Plain text under a batch-like .ZIP name, so this archive cannot be extracted.
        const fs::path quebrado = trab_->path() / "2000099201203.ZIP";
        std::ofstream(quebrado) << "isto nao e um zip";
        ui::defineSeletorArquivos([&](QWidget*, const QString&, const QString&) {
            return QStringList{QString::fromStdString(zip.string()),
                               QString::fromStdString(quebrado.string())};
        });
        QStringList abertos;
        ui::defineAbridor([&](const QString& c) {
            abertos << c;
            return true;
        });
        Atendente atendente;
        atendente.responde = [&](QWidget* m) {
            // The batch is already stored, so the replacement question is accepted to let the good
            // archive import.
            if (auto* d = qobject_cast<ui::TDlgRemessa*>(m))
                QTest::mouseClick(filho<QPushButton*>(d, "OKBtn"), Qt::LeftButton);
            else if (auto* p = qobject_cast<ui::JanelaVisualizacao*>(m))
                p->reject();
        };
        auto* t = abre();
        auto* cada = filho<QCheckBox*>(t, "abreCadaProtocolo");
        QVERIFY(cada->isChecked());  // the default keeps a box and a preview for each protocol
        // Unchecking, closing and reopening shows that the choice survives between screens.
        cada->setChecked(false);
        t->close();
        t = abre();
        QVERIFY(!filho<QCheckBox*>(t, "abreCadaProtocolo")->isChecked());
        digita(filho<QLineEdit*>(t, "campoCompetencia"), "03/2012");
        QTest::mouseClick(filho<QPushButton*>(t, "botaoLocalizar"), Qt::LeftButton);
        QTest::mouseClick(filho<QPushButton*>(t, "botaoExecutar"), Qt::LeftButton);

        // With the box unchecked, no preview and no "saved" box appear for the protocol.
        QVERIFY(!atendente.vistos.contains("velt::ui::JanelaVisualizacao"));
        for (const QString& texto : caixas.textos())
            QVERIFY2(!texto.startsWith(QString::fromUtf8("O relatório foi salvo")), qPrintable(texto));
        ui::TOKBottomDlg* resumo = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<ui::TOKBottomDlg*>(w); d && d->isVisible()) resumo = d;
        QVERIFY(resumo);
        QCOMPARE(filho<QLabel*>(resumo, "LabelNaoDescompactados")->text(),
                 QString::fromUtf8("   1 arquivo(s) não descompactado(s)"));
        auto* lista = filho<QTableWidget*>(resumo, "listaRemessas");
        QCOMPARE(lista->rowCount(), 2);
        // The unreadable archive is listed first although it was selected second; the good one
        // appears under its extracted .VLT name.
        QCOMPARE(lista->item(0, 0)->text(), QString("2000099201203.ZIP"));
        QVERIFY(lista->item(0, 1)->text().startsWith(QString::fromUtf8("não descompactada")));
        QCOMPARE(lista->item(1, 0)->text(), QString("2000016201203.VLT"));
        QCOMPARE(lista->item(1, 1)->text(), QString("importada"));
        const QString pdf = lista->item(1, 2)->text();
        // Only the prefix and extension of the protocol name are checked.
        QVERIFY(pdf.startsWith("PT2000016201203_") && pdf.endsWith(".pdf"));
        QVERIFY(fs::exists(dirtrab() / "Protocolos" / pdf.toStdString()));

        // The protocol button is enabled only on the row that has a protocol.
        lista->setCurrentCell(0, 0);
        QVERIFY(!filho<QPushButton*>(resumo, "botaoAbrirProtocolo")->isEnabled());
        lista->setCurrentCell(1, 0);
        QVERIFY(filho<QPushButton*>(resumo, "botaoAbrirProtocolo")->isEnabled());
        QTest::mouseClick(filho<QPushButton*>(resumo, "botaoAbrirProtocolo"), Qt::LeftButton);
        QTest::mouseClick(filho<QPushButton*>(resumo, "botaoAbrirPasta"), Qt::LeftButton);
        // Two requests: the protocol file first, then the Protocolos folder.
        QCOMPARE(abertos.size(), 2);
        QVERIFY(abertos[0].endsWith("/Protocolos/" + pdf));
        QVERIFY(abertos[1].endsWith("/Protocolos"));

        resumo->close();
        QTRY_VERIFY(t->isEnabled());
        // Checking the box again before closing leaves the remembered choice at its default for
        // later runs.
        filho<QCheckBox*>(t, "abreCadaProtocolo")->setChecked(true);
        t->close();
        // Removes the recording opener.
        ui::defineAbridor({});
    }
};

QTEST_MAIN(ImportaRemessaTest)
#include "ImportaRemessaTest.moc"
