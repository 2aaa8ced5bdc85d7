/*
 * Checks the mnuImpMunicipios entry, which asks for one file and imports it into TB_MUNICIPIO
 * without a screen of its own. The file chooser is a lambda in every test except the last, which
 * answers the system's QFileDialog. Results are read from captured message boxes and row counts.
 */
#include <QFileDialog>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include "TelaReferenciaApoio.h"
#include "fixtures/GeradorReferencia.h"
#include "reference/ui/DialogosReferencia.h"
#include "support/ui/CaixasCapturadas.h"
#include "support/ui/DialogoReal.h"

using namespace velt;

class ImportaMunicipioTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { ui::defineEscolheArquivo({}); }
    void entradaSemGuardaImportaOArquivoEscolhido();
    void cancelarNaoFazNada();
    void linhaRecusadaMostraSuaMensagem();
    void arquivoEscolhidoNoDialogoDeVerdade();
};

void ImportaMunicipioTest::entradaSemGuardaImportaOArquivoEscolhido() {
    test::Ambiente amb;
    int guardas = 0;
    // A manager check that always refuses: this entry must not ask it.
    ui::defineGuarda([&](QWidget*) {
        ++guardas;
        return false;
    });
    int dialogos = 0;
    ui::defineEscolheArquivo([&](QWidget*) {
        ++dialogos;
        return QString::fromStdString(test::dadoReferencia("municipios.csv").string());
    });
    test::CaixasCapturadas caixas;
    QVERIFY(amb.janela->acao("mnuImpMunicipios")->isEnabled());
    amb.janela->acao("mnuImpMunicipios")->trigger();
    // Zero guard calls and exactly one chooser call show the entry goes straight to the file
    // choice.
    QCOMPARE(guardas, 0);
    QCOMPARE(dialogos, 1);
    QCOMPARE(caixas.textos(), QStringList{QString::fromUtf8("Fim importação Municípios")});
    // The row count expected from the reference municipios.csv; the name is compared after trim.
    QCOMPARE(amb.banco.conta("TB_MUNICIPIO"), 5602LL);
    QCOMPARE(QString::fromStdString(amb.banco.valor(
                 "select trim(ds_municipio) from tb_municipio where co_municipio = '110001'")),
             QString("ALTA FLORESTA D'OESTE"));
    // Puts back the empty guard hook that Ambiente installs, since cleanup only clears the file
    // chooser.
    ui::defineGuarda({});
}

void ImportaMunicipioTest::cancelarNaoFazNada() {
    test::Ambiente amb;
    amb.banco.db().execute(
        "insert into tb_municipio (co_municipio, ds_municipio) values ('999999', 'ANTIGO')");
    // An empty path is the chooser's cancel. No box appears, and the row inserted beforehand is
    // the only one left.
    ui::defineEscolheArquivo([](QWidget*) { return QString(); });
    test::CaixasCapturadas caixas;
    amb.janela->acao("mnuImpMunicipios")->trigger();
    QVERIFY(caixas.caixas.empty());
    QCOMPARE(amb.banco.conta("TB_MUNICIPIO"), 1LL);
}

void ImportaMunicipioTest::linhaRecusadaMostraSuaMensagem() {
    test::Ambiente amb;
    amb.banco.db().execute(
        "insert into tb_municipio (co_municipio, ds_municipio) values ('999999', 'ANTIGO')");
    test::TempDir pasta;
    // A header line, then the same code 110001 twice. The duplicate yields the error box, and the
    // table ends with one row, as it had before the import.
    test::escreveArquivo(pasta / "m.csv", test::linhasCrLf({"CO;DS;UF", "110001;A;RO", "110001;B;RO"}));
    ui::defineEscolheArquivo([&](QWidget*) { return QString::fromStdString((pasta / "m.csv").string()); });
    test::CaixasCapturadas caixas;
    amb.janela->acao("mnuImpMunicipios")->trigger();
    QCOMPARE(
        caixas.textos(),
        QStringList{QString::fromUtf8("Erro na Importação da Tabela de Municípios - Refazer o processo")});
    QCOMPARE(amb.banco.conta("TB_MUNICIPIO"), 1LL);
}

QTEST_MAIN(ImportaMunicipioTest)
#include "ImportaMunicipioTest.moc"

// The system's file-open dialog itself, over the main window, as a person picks the file.
void ImportaMunicipioTest::arquivoEscolhidoNoDialogoDeVerdade() {
    test::Ambiente amb;
    test::TempDir pasta;
    // leia.txt is written beside the CSV so the listing check sees that the dialog shows both
    // files.
    std::filesystem::copy_file(test::dadoReferencia("municipios.csv"), pasta / "MUNICIPIOS.CSV");
    test::escreveArquivo(pasta / "leia.txt", "x");
    const QString qpasta = QString::fromStdString(pasta.path().string());
    amb.janela->show();
    // The main window must be exposed so the dialog has a native window to be transient for.
    QVERIFY(QTest::qWaitForWindowExposed(amb.janela.get()));
    test::CaixasCapturadas caixas;
    QWindow* dona = nullptr;
    test::RespondeDialogo resposta(2, qpasta + "/MUNICIPIOS.CSV", qpasta);
    QTimer espia;
    // The dialog runs modally inside trigger(), so a 5 ms timer polls the active modal widget. It
    // records the window a QFileDialog is transient for, which must be the main window.
    connect(&espia, &QTimer::timeout, this, [&] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); d && d->windowHandle())
            dona = d->windowHandle()->transientParent();
    });
    espia.start(5);
    amb.janela->acao("mnuImpMunicipios")->trigger();
    QVERIFY(resposta.visto.aberto);
    QCOMPARE(resposta.visto.arquivos, QStringList({"MUNICIPIOS.CSV", "leia.txt"}));
    QCOMPARE(resposta.visto.modo, QFileDialog::ExistingFile);
    QVERIFY(dona);
    QCOMPARE(dona, amb.janela->windowHandle());
    QCOMPARE(caixas.textos(), QStringList{QString::fromUtf8("Fim importação Municípios")});
    QCOMPARE(amb.banco.conta("TB_MUNICIPIO"), 5602LL);
}
