/*
 * Tests the procedure import screen opened by mnuImpProcedimentos. It covers the screen's
 * controls, a full import of the five files escrevePasta writes, the folder remembered between
 * openings, the real folder dialog, missing files and a failed table clean-up. The folder chooser
 * is a lambda set in each test and cleared in cleanup. The chosen folder is also kept in the
 * screen's static pastaLembrada(), which outlives each window. Tests check the captured boxes, the
 * Msg_memo log, the enabled state of BtnImportar and BtnFechar, and row counts.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "TelaReferenciaApoio.h"
#include "fixtures/GeradorReferencia.h"
#include "reference/ui/DialogosReferencia.h"
#include "reference/ui/ImportaProcedimentoScreen.h"
#include "support/ui/CaixasCapturadas.h"
#include "support/ui/DialogoReal.h"

using namespace velt;
using test::clica;
using test::filho;

namespace {

// Writes the five files a complete import needs, each with CRLF lines. After import the tests
// expect 1 row in TB_RL_CID and 2 in TB_PROCEDIMENTO. arquivosFaltandoAvisam deletes one file to
// get the warning.
void escrevePasta(const std::filesystem::path& pasta) {
    using test::linhaNaoSus;
    using test::linhaProcedimento;
    test::escreveArquivo(pasta / "rl_procedimento_cid.txt",
                         test::linhasCrLf({"0301010072A000", "0301010072B001"}));
    test::escreveArquivo(pasta / "rl_procedimento_modalidade.txt", test::linhasCrLf({"030101007201"}));
    test::escreveArquivo(pasta / "rl_procedimento_registro.txt", test::linhasCrLf({"030101007201"}));
    test::escreveArquivo(pasta / "tb_procedimento_nsus.txt",
                         test::linhasCrLf({linhaNaoSus("0501010010", "x")}));
    test::escreveArquivo(
        pasta / "tb_procedimento.txt",
        test::linhasCrLf({linhaProcedimento("0301010072", "CONSULTA", 'M', "0000", "0130")}));
}

// The memo of a clean import: one line per file in the order read, each followed by a blank line,
// then the end marker.
const QString kMemoOk = QString::fromUtf8(
    "Importando Cid......OK!\n\nImportando Modalidade......OK!\n\nImportando Registro......OK!\n\n"
    "Importando Procedimento Não SUS......OK!\n\nImportando Procedimento......OK!\n\nFIM DA IMPORTAÇÃO!");

}  // namespace

class ImportaProcedimentoTest : public QObject {
    Q_OBJECT
private slots:
    // The chooser lambdas capture each test's TempDir by reference, so the hook must not outlive
    // the test.
    void cleanup() { ui::defineEscolhePasta({}); }
    void abrePeloMenuComSeusControles();
    void importaMostraOMemoEDeixaSoSair();
    void pastaLembradaAoReabrir();
    void pastaEscolhidaNoDialogoDeVerdade();
    void arquivosFaltandoAvisam();
    void falhaNaLimpezaDeixaOsDoisBotoesDesligados();
};

void ImportaProcedimentoTest::abrePeloMenuComSeusControles() {
    test::Ambiente amb;
    QVERIFY(amb.janela->acao("mnuImpProcedimentos")->isEnabled());
    auto* tela = amb.abre<ui::ImportaProcedimentoScreen>("mnuImpProcedimentos");
    QVERIFY(tela);
    QVERIFY(tela->isVisible());
    QVERIFY(!tela->isModal());
    QCOMPARE(tela->windowTitle(), QString::fromUtf8("Importação Procedimentos"));
    QCOMPARE(filho<QLabel*>(tela, "rotuloPasta")->text(),
             QString::fromUtf8("Diretório (Pasta dos arquivos MERIDAL)"));
    QCOMPARE(filho<QPushButton*>(tela, "BtnImportar")->text(), QString("Importar"));
    QCOMPARE(filho<QPushButton*>(tela, "BtnFechar")->text(), QString("Sair"));
    QVERIFY(filho<QLineEdit*>(tela, "ed_Arquivo")->text().isEmpty());
    filho<QPlainTextEdit*>(tela, "Msg_memo");
    filho<QProgressBar*>(tela, "Progresso");
    // A second choice of the entry brings back the open window: no second copy.
    auto* outra = amb.abre<ui::ImportaProcedimentoScreen>("mnuImpProcedimentos");
    QCOMPARE(outra, tela);
    QCOMPARE(amb.janela->findChildren<ui::ImportaProcedimentoScreen*>().size(), 1);
    // QPointer turns null when the widget is deleted, so QTRY_VERIFY waits until Sair has released
    // the screen.
    QPointer<QWidget> fechada(tela);
    clica(tela, "BtnFechar");
    QTRY_VERIFY(fechada.isNull());  // closed and released
}

void ImportaProcedimentoTest::importaMostraOMemoEDeixaSoSair() {
    test::Ambiente amb;
    test::TempDir pasta;
    escrevePasta(pasta.path());
    QString tituloPedido;
    ui::defineEscolhePasta([&](QWidget*, const QString& titulo) {
        tituloPedido = titulo;
        return QString::fromStdString(pasta.path().string());
    });
    test::CaixasCapturadas caixas;
    auto* tela = amb.abre<ui::ImportaProcedimentoScreen>("mnuImpProcedimentos");
    clica(tela, "botaoPasta");
    QCOMPARE(tituloPedido, QString("Pasta para ler os Arquivos"));
    QCOMPARE(filho<QLineEdit*>(tela, "ed_Arquivo")->text(), QString::fromStdString(pasta.path().string()));
    clica(tela, "BtnImportar");
    QVERIFY(caixas.caixas.empty());
    QCOMPARE(filho<QPlainTextEdit*>(tela, "Msg_memo")->toPlainText(), kMemoOk);
    QVERIFY(!filho<QPushButton*>(tela, "BtnImportar")->isEnabled());
    QVERIFY(filho<QPushButton*>(tela, "BtnFechar")->isEnabled());
    QCOMPARE(filho<QProgressBar*>(tela, "Progresso")->value(), 0);
    QCOMPARE(amb.banco.conta("TB_RL_CID"), 1LL);
    QCOMPARE(amb.banco.conta("TB_PROCEDIMENTO"), 2LL);
}

void ImportaProcedimentoTest::pastaLembradaAoReabrir() {
    test::Ambiente amb;
    test::TempDir pasta;
    escrevePasta(pasta.path());
    ui::defineEscolhePasta(
        [&](QWidget*, const QString&) { return QString::fromStdString(pasta.path().string()); });
    test::CaixasCapturadas caixas;
    auto* tela = amb.abre<ui::ImportaProcedimentoScreen>("mnuImpProcedimentos");
    clica(tela, "botaoPasta");
    // Closing the window and clearing the chooser leave only the static pastaLembrada() to carry
    // the folder. The second window therefore imports from it with an empty field and without
    // asking.
    tela->close();
    ui::defineEscolhePasta({});
    // The new window shows no folder but still reads the one chosen before.
    auto* nova = amb.abre<ui::ImportaProcedimentoScreen>("mnuImpProcedimentos");
    QVERIFY(filho<QLineEdit*>(nova, "ed_Arquivo")->text().isEmpty());
    clica(nova, "BtnImportar");
    QVERIFY(caixas.caixas.empty());
    QCOMPARE(filho<QPlainTextEdit*>(nova, "Msg_memo")->toPlainText(), kMemoOk);
}

void ImportaProcedimentoTest::arquivosFaltandoAvisam() {
    test::Ambiente amb;
    // A row present before the import. A count of 1 at the end, with an empty memo, shows the
    // warning comes before any import step.
    amb.banco.db().execute("insert into tb_procedimento values ('0301010072','ANTIGO','M','0001','0002')");
    test::TempDir pasta;
    escrevePasta(pasta.path());
    // Removing only this file makes it the single name listed in the warning.
    std::filesystem::remove(pasta / "tb_procedimento_nsus.txt");
    ui::defineEscolhePasta(
        [&](QWidget*, const QString&) { return QString::fromStdString(pasta.path().string()); });
    test::CaixasCapturadas caixas;
    auto* tela = amb.abre<ui::ImportaProcedimentoScreen>("mnuImpProcedimentos");
    clica(tela, "botaoPasta");
    clica(tela, "BtnImportar");
    QCOMPARE(caixas.caixas.size(), std::size_t(1));
    QCOMPARE(caixas.caixas[0].titulo, QString::fromUtf8("ATENÇÃO"));
    // The message names the one file missing, in the folder read.
    QCOMPARE(caixas.caixas[0].texto,
             QString::fromUtf8(
                 "ARQUIVOS NECESSÁRIO PARA A IMPORTAÇÃO NÃO ENCONTRADOS!\n\nNão encontrado(s) na pasta ") +
                 QString::fromStdString(pasta.path().string()) + ": tb_procedimento_nsus.txt");
    QVERIFY(!filho<QPushButton*>(tela, "BtnImportar")->isEnabled());
    QVERIFY(filho<QPushButton*>(tela, "BtnFechar")->isEnabled());
    QVERIFY(filho<QPlainTextEdit*>(tela, "Msg_memo")->toPlainText().isEmpty());
    QCOMPARE(amb.banco.conta("TB_PROCEDIMENTO"), 1LL);
    // A folder typed in the field is taken, and "Importar" is back for it.
    auto* campo = filho<QLineEdit*>(tela, "ed_Arquivo");
    QVERIFY(!campo->isReadOnly());
    campo->clear();
    QTest::keyClicks(campo, QString::fromStdString((pasta / "outra").string()));
    QVERIFY(filho<QPushButton*>(tela, "BtnImportar")->isEnabled());
    QCOMPARE(ui::ImportaProcedimentoScreen::pastaLembrada(),
             QString::fromStdString((pasta / "outra").string()));

    // Cancelling the folder browser empties the source folder: the files are looked for at the root.
    ui::defineEscolhePasta([](QWidget*, const QString&) { return QString(); });
    // The first screen is still open, so, as abrePeloMenuComSeusControles shows, this brings back
    // that same window; only the chooser's answer has changed.
    auto* outra = amb.abre<ui::ImportaProcedimentoScreen>("mnuImpProcedimentos");
    clica(outra, "botaoPasta");
    QVERIFY(ui::ImportaProcedimentoScreen::pastaLembrada().isEmpty());
    clica(outra, "BtnImportar");
    QCOMPARE(caixas.caixas.size(), std::size_t(2));
    QVERIFY(caixas.caixas[1].texto.startsWith(
        QString::fromUtf8("ARQUIVOS NECESSÁRIO PARA A IMPORTAÇÃO NÃO ENCONTRADOS!")));
}

void ImportaProcedimentoTest::falhaNaLimpezaDeixaOsDoisBotoesDesligados() {
    test::Ambiente amb;
    // A database exception raised by a before-delete trigger makes the clearing of tb_rl_cid fail.
    // The pre-inserted row shows the table is left as it was.
    amb.banco.db().execute("create exception e_sem_apagar 'protegido'");
    amb.banco.db().execute("insert into tb_rl_cid values ('0301010072','A000')");
    amb.banco.db().execute(
        "create trigger t_sem_apagar for tb_rl_cid before delete as begin exception e_sem_apagar; end");
    test::TempDir pasta;
    escrevePasta(pasta.path());
    ui::defineEscolhePasta(
        [&](QWidget*, const QString&) { return QString::fromStdString(pasta.path().string()); });
    test::CaixasCapturadas caixas;
    auto* tela = amb.abre<ui::ImportaProcedimentoScreen>("mnuImpProcedimentos");
    clica(tela, "botaoPasta");
    clica(tela, "BtnImportar");
    QCOMPARE(caixas.caixas.size(), std::size_t(1));
    QCOMPARE(caixas.caixas[0].titulo, QString("ERRO"));
    QCOMPARE(caixas.caixas[0].texto,
             QString("ERRO NA LIMPEZA DA TABELA DE PROCEDIMENTOS - REFAZER O PROCESSO"));
    // Unlike a missing file, a failed clean-up leaves both buttons disabled.
    QVERIFY(!filho<QPushButton*>(tela, "BtnImportar")->isEnabled());
    QVERIFY(!filho<QPushButton*>(tela, "BtnFechar")->isEnabled());
    QCOMPARE(amb.banco.conta("TB_RL_CID"), 1LL);
}

QTEST_MAIN(ImportaProcedimentoTest)
#include "ImportaProcedimentoTest.moc"

// The real folder browser, opening at the folder the screen shows, as a person uses it.
void ImportaProcedimentoTest::pastaEscolhidaNoDialogoDeVerdade() {
    test::Ambiente amb;
    test::TempDir pasta;
    // The files sit in a meridal subfolder, so only the folder the dialog returns, not the
    // starting one in the field, lets the import find them.
    std::filesystem::create_directory(pasta.path() / "meridal");
    escrevePasta(pasta.path() / "meridal");
    const QString qpasta = QString::fromStdString(pasta.path().string());
    test::CaixasCapturadas caixas;
    auto* tela = amb.abre<ui::ImportaProcedimentoScreen>("mnuImpProcedimentos");
    // The text in ed_Arquivo becomes the dialog's starting folder, checked below through
    // pastaInicial.
    filho<QLineEdit*>(tela, "ed_Arquivo")->setText(qpasta);
    test::RespondeDialogo resposta(0, qpasta + "/meridal");
    clica(tela, "botaoPasta");
    QVERIFY(resposta.visto.aberto);
    QCOMPARE(resposta.visto.titulo, QString("Pasta para ler os Arquivos"));
    QCOMPARE(resposta.visto.pastaInicial, qpasta);
    QCOMPARE(resposta.visto.modo, QFileDialog::Directory);
    QCOMPARE(filho<QLineEdit*>(tela, "ed_Arquivo")->text(), qpasta + "/meridal");
    clica(tela, "BtnImportar");
    QCOMPARE(filho<QPlainTextEdit*>(tela, "Msg_memo")->toPlainText(), kMemoOk);
}
