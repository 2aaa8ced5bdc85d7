/*
 * Tests the CNES adesão import screen against a temporary folder holding two adesão files and a
 * CSV file. The drive list, the QFileSystemModel folder tree and the file list of the chosen
 * folder feed the import button. A file with another name is refused with a not-found box and
 * writes nothing to tb_proj_saude. The accepted file loads its row.
 */
#include <QFileSystemModel>
#include <QListWidget>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include "TelaReferenciaApoio.h"
#include "fixtures/GeradorCadastro.h"
#include "reference/ui/ImportaCnesAdesaoScreen.h"
#include "support/ui/CaixasCapturadas.h"

using namespace velt;
using test::filho;

class CnesAdesaoScreenTest : public QObject {
    Q_OBJECT
private slots:
    void unidadesPastasEArquivos();
};

// The drive list, the folder tree and the text files of the chosen folder; only
// TERMOSADESAOCNES.txt (any case) is imported.
void CnesAdesaoScreenTest::unidadesPastasEArquivos() {
    test::Ambiente amb;
    QVERIFY(amb.janela->acao("mnuImpCnesAdesao")->isEnabled());
    test::TempDir pasta;
    fixtures::escreveAdesao(pasta / "termosadesaocnes.txt", {{"1000001", "0914", "202001", "202112"}});
    fixtures::escreveAdesao(pasta / "outro.TXT", {{"1000002", "0915", "202001", "202112"}});
    test::escreveArquivo(pasta / "planilha.csv", "x\r\n");
    test::CaixasCapturadas caixas;

    ui::ImportaCnesAdesaoScreen tela(amb.janela.get());
    tela.show();
    auto* unidades = filho<QListWidget*>(&tela, "listaUnidades");
    // The first drive listed is the root, "/".
    QVERIFY(unidades->count() >= 1);
    QCOMPARE(unidades->item(0)->text(), QString("/"));

    auto* arvore = filho<QTreeView*>(&tela, "DirectoryListBox1");
    auto* modelo = qobject_cast<QFileSystemModel*>(arvore->model());
    QVERIFY(modelo);
    // Setting the tree's current index moves the screen into that folder. The file list is read
    // right after, so it refills at once.
    arvore->setCurrentIndex(modelo->index(QString::fromStdString(pasta.path().string())));
    auto* arquivos = filho<QListWidget*>(&tela, "FileListBox1");
    QStringList nomes;
    for (int i = 0; i < arquivos->count(); ++i) nomes << arquivos->item(i)->text();
    // The CSV file is left out, and the .TXT extension is matched regardless of case.
    QCOMPARE(nomes, (QStringList{"outro.TXT", "termosadesaocnes.txt"}));

    auto* importa = filho<QToolButton*>(&tela, "iMPORTA");
    QCOMPARE(importa->toolTip(), QString::fromUtf8("Confirma Importação"));
    QCOMPARE(filho<QToolButton*>(&tela, "botaoSair")->toolTip(), QString("Sair"));
    importa->click();  // nothing chosen
    arquivos->setCurrentRow(0);
    importa->click();  // another file
    // Both refusals name the expected file in upper case, whether no file or the wrong file was
    // chosen.
    QCOMPARE(caixas.textos(),
             (QStringList{QString::fromUtf8("Arquivo não encontrado TERMOSADESAOCNES.txt"),
                          QString::fromUtf8("Arquivo não encontrado TERMOSADESAOCNES.txt")}));
    QCOMPARE(amb.banco.conta("tb_proj_saude"), 0LL);

    arquivos->setCurrentRow(1);
    importa->click();
    QCOMPARE(caixas.textos().last(), QString::fromUtf8("Importação de CNES adesão concluído com sucesso!"));
    // nu_cnes and co_regra concatenated: "1000001" and "0914" from the fixture line.
    QCOMPARE(amb.banco.valor("select nu_cnes || co_regra from tb_proj_saude"), std::string("10000010914"));

    // A drive that cannot be opened is reported and the tree stays where it was.
    unidades->addItem("/unidade-que-nao-existe");
    unidades->setCurrentRow(unidades->count() - 1);
    // A real mouse click on the item runs the screen's click handling, which a current-row change
    // alone may not trigger.
    QTest::mouseClick(unidades->viewport(), Qt::LeftButton, {},
                      unidades->visualItemRect(unidades->item(unidades->count() - 1)).center());
    QCOMPARE(caixas.textos().last(), QString::fromUtf8("Não é possível abrir o driver selecionado."));
    QCOMPARE(tela.pastaAtual(), QString::fromStdString(pasta.path().string()));
}

QTEST_MAIN(CnesAdesaoScreenTest)
#include "CnesAdesaoScreenTest.moc"
