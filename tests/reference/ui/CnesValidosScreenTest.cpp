/*
 * Tests the screen that imports valid CNES codes for a typed competência. The competência field is
 * masked as month/year, and an impossible month gives an ERRO box and leaves only the mask's
 * slash. The folder comes from a replaceable chooser hook. The progress bar counts the file's
 * lines, and tb_cnes keeps what an earlier import took when a later one finds nothing.
 */
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "TelaReferenciaApoio.h"
#include "fixtures/GeradorCadastro.h"
#include "reference/ui/DialogosReferencia.h"
#include "reference/ui/ImportaCnesValidosScreen.h"
#include "support/ui/CaixasCapturadas.h"

using namespace velt;
using test::clica;
using test::filho;

class CnesValidosScreenTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test and removes the folder hook. The hook installed in
    // importaACompetenciaDigitada captures locals by reference, and those locals are gone when the
    // test ends.
    void cleanup() { ui::defineEscolhePasta({}); }
    void competenciaInvalidaELimpaEFocada();
    void importaACompetenciaDigitada();
};

void CnesValidosScreenTest::competenciaInvalidaELimpaEFocada() {
    test::Ambiente amb;
    test::CaixasCapturadas caixas;
    QVERIFY(amb.janela->acao("mnuImpCnesValidos")->isEnabled());
    auto* tela = amb.abre<ui::ImportaCnesValidosScreen>("mnuImpCnesValidos");
    QVERIFY(tela);
    QCOMPARE(tela->windowTitle(), QString::fromUtf8("Importação dos CNES Válidos"));
    QCOMPARE(filho<QPushButton*>(tela, "botaoImportar")->text(), QString("Importar"));
    QCOMPARE(filho<QPushButton*>(tela, "botaoSair")->text(), QString("Sair"));
    auto* cmpt = filho<QLineEdit*>(tela, "campoCompetencia");
    // The mask inserts the slash after the month, and month 13 passes the mask.
    QTest::keyClicks(cmpt, "132012");
    QCOMPARE(cmpt->text(), QString("13/2012"));
    clica(tela, "botaoImportar");
    QCOMPARE(caixas.caixas.size(), std::size_t(1));
    QCOMPARE(caixas.caixas[0].titulo, QString("ERRO"));
    QCOMPARE(caixas.caixas[0].texto, QString::fromUtf8("INFORME UMA COMPETÊNCIA VÁLIDA!"));
    // The rejected competência is cleared back to the mask's bare slash, ready for another try.
    QCOMPARE(cmpt->text(), QString("/"));
    QVERIFY(filho<QPushButton*>(tela, "botaoImportar")->isEnabled());
    QVERIFY(filho<QPushButton*>(tela, "botaoSair")->isEnabled());
}

void CnesValidosScreenTest::importaACompetenciaDigitada() {
    test::Ambiente amb;
    amb.banco.db().execute("insert into tb_gestor values ('SECRETARIA', '1', '35', '000000', '/tmp')");
    test::TempDir pasta;
    fixtures::escreveCnesVal(pasta / "CNESVAL.txt",
                             {{"1000001", "355030", "202012"}, {"1000002", "410690", "202012"}});
    QString titulo;
    // Stands in for the folder dialog: it records the dialog title and answers with the temporary
    // folder.
    ui::defineEscolhePasta([&](QWidget*, const QString& t) {
        titulo = t;
        return QString::fromStdString(pasta.path().string());
    });
    test::CaixasCapturadas caixas;
    auto* tela = amb.abre<ui::ImportaCnesValidosScreen>("mnuImpCnesValidos");
    clica(tela, "botaoPasta");
    QCOMPARE(titulo, QString("Pasta para ler o Arquivo"));
    QCOMPARE(filho<QLineEdit*>(tela, "ed_Arquivo")->text(), QString::fromStdString(pasta.path().string()));
    QTest::keyClicks(filho<QLineEdit*>(tela, "campoCompetencia"), "122020");
    clica(tela, "botaoImportar");
    QCOMPARE(caixas.textos(), QStringList{QString::fromUtf8("CONCLUÍDO COM SUCESSO!")});
    QCOMPARE(caixas.caixas[0].titulo, QString("SUCESSO"));
    auto* barra = filho<QProgressBar*>(tela, "Progresso");
    // The bar's maximum equals the two lines in the file, but only one line ends up in tb_cnes.
    QCOMPARE(barra->maximum(), 2);
    QCOMPARE(barra->value(), 2);
    QCOMPARE(amb.banco.conta("tb_cnes"), 1LL);

    // Another competência: nothing to take, the list stays and the bar empties.
    filho<QLineEdit*>(tela, "campoCompetencia")->clear();
    QTest::keyClicks(filho<QLineEdit*>(tela, "campoCompetencia"), "112020");
    clica(tela, "botaoImportar");
    QCOMPARE(caixas.textos().last(),
             QString::fromUtf8("ARQUIVO NÃO IMPORTADO! VERIFIQUE A COMPETÊNCIA/PASTA INFORMADA"));
    // The bar goes back to 0 after a failed import, and tb_cnes keeps the row from the first run.
    QCOMPARE(barra->value(), 0);
    QCOMPARE(amb.banco.conta("tb_cnes"), 1LL);
    QVERIFY(filho<QPushButton*>(tela, "botaoImportar")->isEnabled());
}

QTEST_MAIN(CnesValidosScreenTest)
#include "CnesValidosScreenTest.moc"
