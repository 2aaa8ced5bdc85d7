/*
 * Drives the regional import screen through its widgets against a prepared test database, with the
 * clock fixed at 2012-04-15 14:30:05 so that protocol file names can be predicted. Each test opens
 * a screen under janela_ and installs hooks for the archive selector, the file opener and the
 * dialog responder. It then types a competência, clicks Processar, and checks the summary dialog,
 * the database counts and the Protocolos folder. Qt runs the slots in declaration order, and they
 * share one database and one working folder. Tests that change global hooks or static dialog
 * answers set them back before they end.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <fstream>
#include <functional>

#include "data/DataModule.h"
#include "fixtures/GeradorRemessa.h"
#include "fixtures/ReferenciaMinima.h"
#include "import/RegionalFixture.h"
#include "import/ui/DlgRegional.h"
#include "import/ui/DlgRemessa.h"
#include "import/ui/ImportaRegionalScreen.h"
#include "import/ui/OKBottomDlg.h"
#include "import/ui/Telas.h"
#include "support/TestDatabase.h"
#include "support/ui/Atendente.h"
#include "support/ui/CaixasCapturadas.h"
#include "support/ui/Componentes.h"
#include "support/ui/DataModuleDeTeste.h"
#include "ui/AbreArquivo.h"
#include "ui/Contexto.h"
#include "ui/ImpressaoRelatorio.h"

using namespace velt;
using velt::test::Atendente;
using velt::test::digita;
using velt::test::filho;
using velt::ui::ImportaRegionalScreen;
namespace fs = std::filesystem;

namespace {

// Walks every top-level widget and returns the first visible regional summary dialog, or nullptr
// when none is shown, so a test can find the summary a run left open.
ui::TOKBottomDlg1* resumoAberto() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<ui::TOKBottomDlg1*>(w); d && d->isVisible()) return d;
    return nullptr;
}

}  // namespace

// The database, temporary folder, data module and parent window are built once in initTestCase and
// shared by every slot; only the screen itself is created per test.
class ImportaRegionalTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> banco_;
    // Temporary root that holds the working folder and the per-test archive folders; it lives
    // until the whole suite ends.
    std::unique_ptr<test::TempDir> trab_;
    // Data module started on the test database; initTestCase fails when it cannot be created.
    std::unique_ptr<TDM> dm_;
    // Parent of each screen; tests check that an open screen disables it and that closing the
    // screen enables it again.
    QWidget janela_;

    // Working folder handed to the database setup; runs are expected to write their protocols in
    // its Protocolos subfolder.
    fs::path dirtrab() const { return trab_->path() / "trab"; }

    // Writes one archive, always named 35ABCDE201203.ZIP, holding one valid internação line for
    // 201203 and stamped with the given time. Because the name is fixed, each call takes its own
    // subfolder, and two calls with different times give the same batch generated twice.
    fs::path zipRegional(std::time_t geracao, const std::string& pasta) {
        const fs::path o = trab_->path() / pasta;
        fs::create_directories(o);
        return test::GeradorRegional::arquivo(
            o, "35ABCDE201203.ZIP", "201203",
            {test::GeradorRegional::linha(test::InternacaoValida("201203"), test::kCnesGerador, "201203")},
            geracao);
    }

    // Creates and shows a screen parented to janela_; the screen deletes itself when closed, as
    // controles proves with a QPointer, so callers close it and never delete it.
    ImportaRegionalScreen* abre() {
        auto* t = new ImportaRegionalScreen(&janela_);
        t->show();
        return t;
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);  // remembered choices go to a test folder
        // Clears remembered choices so the "Abrir cada protocolo" box starts at its default every
        // time the suite runs.
        QSettings("VELT02", "VELT02").clear();
        // This fixed moment becomes the 15042012_143005 part of regional protocol names, day
        // before month.
        defineRelogio([] { return DataHora{2012, 4, 15, 14, 30, 5, 0}; });
        banco_ = std::make_unique<test::TestDatabase>();
        trab_ = std::make_unique<test::TempDir>();
        test::PreparaBancoImportacao(banco_->db(), dirtrab());
        dm_ = test::iniciaDataModule(*banco_, trab_->path());
        QVERIFY(dm_);
        janela_.show();
    }
    void cleanupTestCase() {
        // Clears the global hooks so nothing installed by this suite stays active after it.
        ui::defineDataModule(nullptr);
        ui::defineSeletorRegionais({});
        defineRelogio({});
    }

    void menuAbreATela() {
        test::MenuDeTeste menu;
        ui::registraTelasImportacao(menu);
        // The action must be registered under this exact name; calling it is expected to leave a
        // visible screen among the top-level windows.
        QVERIFY(menu.acoes.count("mnuImpRegional"));
        menu.acoes["mnuImpRegional"]();
        ImportaRegionalScreen* t = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<ImportaRegionalScreen*>(w); f && f->isVisible()) t = f;
        QVERIFY(t);
        t->close();
    }

    void controles() {
        auto* t = abre();
        QCOMPARE(t->windowTitle(), QString("Importa Regional"));
        QCOMPARE(filho<QLabel*>(t, "rotuloCompetencia")->text(), QString::fromUtf8("Competência:"));
        QCOMPARE(filho<QLabel*>(t, "rotuloArquivos")->text(), QString("Arquivos Processados"));
        QCOMPARE(filho<QLineEdit*>(t, "campoCompetencia")->toolTip(),
                 QString::fromUtf8("Entre com a competência formato MM/AAAA"));
        QCOMPARE(filho<QPushButton*>(t, "botaoProcessar")->text(), QString("Processar"));
        QCOMPARE(filho<QPushButton*>(t, "botaoSair")->text(), QString("Sair"));
        filho<QListWidget*>(t, "listaArquivos");
        filho<QProgressBar*>(t, "progresso");
        filho<QLabel*>(t, "barraDeStatus");
        QVERIFY(!filho<QListWidget*>(t, "listaDaPasta")->isVisible());
        // While the screen is open the parent window is disabled; after Sair the screen is deleted
        // and the parent is enabled again.
        QVERIFY(!janela_.isEnabled());
        QPointer<ImportaRegionalScreen> p(t);
        test::clica(t, "botaoSair");
        // Deletion happens later in the event loop, so the check retries until the pointer clears.
        QTRY_VERIFY(!p);
        QVERIFY(janela_.isEnabled());
    }

    void competenciaRecusada() {
        test::CaixasCapturadas caixas;
        bool dialogo = false;
        ui::defineSeletorRegionais([&](QWidget*, const QString&) {
            dialogo = true;
            return QStringList{};
        });
        auto* t = abre();
        // The clock is in April 2012, so May 2012 is refused with a single box, and the run stops
        // before it reaches the selector hook.
        digita(filho<QLineEdit*>(t, "campoCompetencia"), "05/2012");
        test::clica(t, "botaoProcessar");
        QCOMPARE(caixas.textos(), QStringList{QString::fromUtf8("Competência Inválida")});
        QVERIFY(!dialogo);
        t->close();
    }

    // A run through the screen, then the same file generated again: the question "OK" replaces it.
    void execucaoSubstituicaoEResumo() {
        test::CaixasCapturadas caixas;
        fs::path zip = zipRegional(test::DataLocal(2012, 4, 2), "a");
        QString filtro;
        // The hook records the filter it receives and offers the one archive; it reads zip by
        // reference, so reassigning zip later changes the next run's choice.
        ui::defineSeletorRegionais([&](QWidget*, const QString& f) {
            filtro = f;
            return QStringList{QString::fromStdString(zip.string())};
        });
        QString editado;
        ImportaRegionalScreen* t = nullptr;
        bool livreDuranteExecucao = true;
        Atendente atendente;
        // Receives the windows the run opens. It first notes whether either button of the screen
        // was enabled at that moment, then accepts a replacement question after reading its file
        // field, and rejects report previews.
        atendente.responde = [&](QWidget* m) {
            // Nothing can start a second run while one goes on.
            if (t && (filho<QPushButton*>(t, "botaoProcessar")->isEnabled() ||
                      filho<QPushButton*>(t, "botaoSair")->isEnabled()))
                livreDuranteExecucao = false;
            if (auto* d = qobject_cast<ui::TDlgRegional*>(m)) {
                editado = filho<QLineEdit*>(d, "campoArquivo")->text();
                QTest::mouseClick(filho<QPushButton*>(d, "OKBtn"), Qt::LeftButton);
            } else if (auto* p = qobject_cast<ui::JanelaVisualizacao*>(m)) {
                p->reject();
            }
        };
        t = abre();
        digita(filho<QLineEdit*>(t, "campoCompetencia"), "03/2012");
        test::clica(t, "botaoProcessar");
        // "03/2012" becomes 201203 in the filter; the five ? stand for the characters between the
        // 35 prefix and the competência.
        QCOMPARE(filtro, QString("Arquivos VELT |35?????201203.ZIP"));
        QCOMPARE(filho<QListWidget*>(t, "listaArquivos")->count(), 1);
        QCOMPARE(banco_->conta("tb_internacao"), 1LL);
        // Protocol name: PT, the archive's base name, then 15042012 and 143005 taken from the
        // fixed clock.
        QVERIFY(fs::exists(dirtrab() / "Protocolos" / "PT35ABCDE201203_15042012_143005.pdf"));

        auto* resumo = resumoAberto();
        QVERIFY(resumo);
        QCOMPARE(resumo->windowTitle(), QString("VELT02"));
        QCOMPARE(filho<QLabel*>(resumo, "Label1")->text(), QString::fromUtf8("Importação concluída..."));
        QCOMPARE(filho<QLabel*>(resumo, "Label2")->text(), QString("    1 arquivo(s) selecionado(s)"));
        QCOMPARE(filho<QLabel*>(resumo, "Label3")->text(),
                 QString::fromUtf8("    1 arquivo(s) importado(s) sem erros (importação total da remessa)"));
        QCOMPARE(
            filho<QLabel*>(resumo, "Label6")->text(),
            QString::fromUtf8("    0 arquivo(s) importado(s) com erros (importação parcial da remessa)"));
        QCOMPARE(filho<QLabel*>(resumo, "Label4")->text(), QString("    0 arquivo(s) de erro(s) gerado(s)"));
        QCOMPARE(filho<QLabel*>(resumo, "Label5")->text(), QString("    0 arquivo(s) de agravo gerado(s)"));
        // The screen stays disabled while its summary is open and is enabled again once OK closes
        // it.
        QVERIFY(!t->isEnabled());
        test::clica(resumo, "OKBtn");
        QTRY_VERIFY(t->isEnabled());

        // The establishment import's answer stays apart from this one.
        ui::TDlgRemessa::defineResposta(false);
        ui::TDlgRegional::defineResposta(false);
        // Same name and same batch, generated three days later into folder b, so the next click
        // brings up the replacement question.
        zip = zipRegional(test::DataLocal(2012, 4, 5), "b");
        test::clica(t, "botaoProcessar");
        // The question shows the extracted file name, .ZIP replaced by .VLT, padded with spaces on
        // both sides.
        QCOMPARE(editado, QString("       35ABCDE201203.VLT    "));
        QVERIFY(ui::TDlgRegional::resposta());
        QVERIFY(!ui::TDlgRemessa::resposta());
        // After replacement, staging holds one row with status '3' and one with '1', while
        // internações stay at one, so the batch is replaced and not added a second time.
        QCOMPARE(banco_->conta("tb_estagio_remessa", "nu_status = '3'"), 1LL);
        QCOMPARE(banco_->conta("tb_estagio_remessa", "nu_status = '1'"), 1LL);
        QCOMPARE(banco_->conta("tb_internacao"), 1LL);
        QVERIFY(atendente.vistos.contains("velt::ui::TDlgRegional"));
        QVERIFY(livreDuranteExecucao);
        // The second run may leave its summary open; closing it is what enables the screen again.
        if (auto* r = resumoAberto()) r->close();
        QTRY_VERIFY(t->isEnabled());
        t->close();
        // Leaves the static answer false for any later test.
        ui::TDlgRegional::defineResposta(false);
    }

    // Unchecked (and remembered so), the run saves each protocol without a box or a preview; its
    // summary counts the archive it could not read and lists every archive and file with what
    // became of it, opening a file's protocol and its folder.
    void semAbrirCadaProtocoloOResumoListaCadaArquivo() {
        test::CaixasCapturadas caixas;
        const fs::path o = trab_->path() / "c";
        fs::create_directories(o);
        const fs::path zip = test::GeradorRegional::arquivo(
            o, "35FGHIJ201203.ZIP", "201203",
            {test::GeradorRegional::linha(test::InternacaoValida("201203"), test::kCnesGerador, "201203")},
            test::DataLocal(2012, 4, 6));
        const fs::path quebrado = o / "35QUEBR201203.ZIP";
        // Plain text under a .ZIP name, so this archive cannot be extracted.
        std::ofstream(quebrado) << "isto nao e um zip";
        ui::defineSeletorRegionais([&](QWidget*, const QString&) {
            return QStringList{QString::fromStdString(quebrado.string()),
                               QString::fromStdString(zip.string())};
        });
        QStringList abertos;
        // Records each path the summary asks to open instead of opening it, and reports success.
        ui::defineAbridor([&](const QString& c) {
            abertos << c;
            return true;
        });
        Atendente atendente;
        atendente.responde = [](QWidget* m) {
            if (auto* p = qobject_cast<ui::JanelaVisualizacao*>(m)) p->reject();
        };
        auto* t = abre();
        auto* cada = filho<QCheckBox*>(t, "abreCadaProtocolo");
        QCOMPARE(cada->text(), QString("Abrir cada protocolo"));
        QVERIFY(cada->isChecked());  // the default keeps a box and a preview for each protocol
        // Unchecking, closing and reopening shows that the choice survives between screens.
        cada->setChecked(false);
        t->close();
        t = abre();
        QVERIFY(!filho<QCheckBox*>(t, "abreCadaProtocolo")->isChecked());
        digita(filho<QLineEdit*>(t, "campoCompetencia"), "03/2012");
        test::clica(t, "botaoProcessar");

        // With the box unchecked, no preview window and no "saved" box appear for the protocol.
        QVERIFY(!atendente.vistos.contains("velt::ui::JanelaVisualizacao"));
        for (const QString& texto : caixas.textos())
            QVERIFY2(!texto.startsWith(QString::fromUtf8("O relatório foi salvo")), qPrintable(texto));
        auto* resumo = resumoAberto();
        QVERIFY(resumo);
        QCOMPARE(filho<QLabel*>(resumo, "LabelNaoDescompactados")->text(),
                 QString::fromUtf8("    1 arquivo(s) não descompactado(s)"));
        auto* lista = filho<QTableWidget*>(resumo, "listaRemessas");
        // One row per selected archive: the unreadable one under its own .ZIP name, the good one
        // under its extracted .VLT name with its protocol file in column 2.
        QCOMPARE(lista->rowCount(), 2);
        QCOMPARE(lista->item(0, 0)->text(), QString("35QUEBR201203.ZIP"));
        QVERIFY(lista->item(0, 1)->text().startsWith(QString::fromUtf8("não descompactada")));
        QCOMPARE(lista->item(1, 0)->text(), QString("35FGHIJ201203.VLT"));
        QCOMPARE(lista->item(1, 1)->text(), QString("importada"));
        const QString pdf = lista->item(1, 2)->text();
        QCOMPARE(pdf, QString("PT35FGHIJ201203_15042012_143005.pdf"));
        QVERIFY(fs::exists(dirtrab() / "Protocolos" / pdf.toStdString()));

        // The protocol button is enabled only on a row that has a protocol.
        lista->setCurrentCell(0, 0);
        QVERIFY(!filho<QPushButton*>(resumo, "botaoAbrirProtocolo")->isEnabled());
        lista->setCurrentCell(1, 0);
        QVERIFY(filho<QPushButton*>(resumo, "botaoAbrirProtocolo")->isEnabled());
        test::clica(resumo, "botaoAbrirProtocolo");
        test::clica(resumo, "botaoAbrirPasta");
        // Two requests: the protocol file first, then the Protocolos folder.
        QCOMPARE(abertos.size(), 2);
        QVERIFY(abertos[0].endsWith("/Protocolos/" + pdf));
        QVERIFY(abertos[1].endsWith("/Protocolos"));
        resumo->close();
        QTRY_VERIFY(t->isEnabled());
        // Removes the recording opener before the next run.
        ui::defineAbridor({});

        // Checked, each protocol is shown as it is saved and the summary names only what was not
        // wholly imported: the archive that could not be read.
        filho<QCheckBox*>(t, "abreCadaProtocolo")->setChecked(true);
        // A third archive under a new name, stamped one day after the previous one.
        const fs::path outro = test::GeradorRegional::arquivo(
            o, "35KLMNO201203.ZIP", "201203",
            {test::GeradorRegional::linha(test::InternacaoValida("201203"), test::kCnesGerador, "201203")},
            test::DataLocal(2012, 4, 7));
        std::ofstream(quebrado) << "isto nao e um zip";
        ui::defineSeletorRegionais([&](QWidget*, const QString&) {
            return QStringList{QString::fromStdString(outro.string()),
                               QString::fromStdString(quebrado.string())};
        });
        atendente.vistos.clear();
        test::clica(t, "botaoProcessar");
        // With the box checked again, the preview window comes back for the saved protocol.
        QVERIFY(atendente.vistos.contains("velt::ui::JanelaVisualizacao"));
        resumo = resumoAberto();
        QVERIFY(resumo);
        lista = filho<QTableWidget*>(resumo, "listaRemessas");
        // Only the unreadable archive is listed; the archive imported in full gets no row in this
        // mode.
        QCOMPARE(lista->rowCount(), 1);
        QCOMPARE(lista->item(0, 0)->text(), QString("35QUEBR201203.ZIP"));
        resumo->close();
        QTRY_VERIFY(t->isEnabled());
        t->close();
    }
};

QTEST_MAIN(ImportaRegionalTest)
#include "ImportaRegionalTest.moc"
