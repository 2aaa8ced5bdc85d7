/*
 * Drives the manager screen and its three pickers through Qt Test over a test database. Each slot
 * builds its own database, opens `GestorScreen::abre` under a parent window, types with `digita`,
 * presses buttons by object name with `clica`, and reads shown boxes from `CaixasCapturadas`. The
 * checks cover the modality: the screen disables its parent and each picker disables the screen
 * until Copiar or Sair. On Atualizar the screen shows the same messages in the same order as
 * ValidaGestor and stores nothing on failure. The last slot checks the main window's guard and
 * clears the global guard and data module it set.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include "app/MainWindow.h"
#include "common/Cp1252.h"
#include "data/DataModule.h"
#include "gestor/Gestor.h"
#include "gestor/ui/GestorScreen.h"
#include "gestor/ui/SeletorDiretorio.h"
#include "gestor/ui/SeletorMunicipio.h"
#include "gestor/ui/SeletorUF.h"
#include "support/TestDatabase.h"
#include "support/ui/Atendente.h"
#include "support/ui/CaixasCapturadas.h"
#include "support/ui/Componentes.h"
#include "support/ui/DataModuleDeTeste.h"
#include "ui/Contexto.h"

using namespace velt;

using velt::test::clica;
using velt::test::digita;
using velt::test::filho;

namespace {

// Same text as the guard message in the non-UI tests: shown when a guarded command runs without a
// valid stored record.
const QString kGuarda =
    QString::fromUtf8("Cadastrar ou corrigir dados do gestor (opção \"Gestor\" no Menu Principal).");

// Four municipalities, two of them in SP, so the municipality picker's name search has neighbours
// to choose between. There is no '000000' row here.
void insereMunicipios(test::TestDatabase& banco) {
    for (const char* sql : {
             "insert into TB_MUNICIPIO (CO_MUNICIPIO, DS_MUNICIPIO, CO_SIGLA_ESTADO) values ('530010', "
             "'BRASILIA', 'DF')",
             "insert into TB_MUNICIPIO (CO_MUNICIPIO, DS_MUNICIPIO, CO_SIGLA_ESTADO) values ('355030', 'SAO "
             "PAULO', 'SP')",
             "insert into TB_MUNICIPIO (CO_MUNICIPIO, DS_MUNICIPIO, CO_SIGLA_ESTADO) values ('354780', "
             "'SANTO ANDRE', 'SP')",
             "insert into TB_MUNICIPIO (CO_MUNICIPIO, DS_MUNICIPIO, CO_SIGLA_ESTADO) values ('110020', "
             "'PORTO VELHO', 'RO')",
         })
        banco.db().execute(sql);
}

// The picker window of a given type open under the manager screen.
template <class T>
T* janelaAberta(QWidget* tela) {
    // Returns the first visible child of that type, or null. Pickers are hidden rather than
    // destroyed after Copiar or Sair, so skipping hidden ones finds the one just opened.
    for (T* j : tela->findChildren<T*>())
        if (j->isVisible()) return j;
    return nullptr;
}

}  // namespace

class GestorScreenTest : public QObject {
    Q_OBJECT
private slots:
    void primeiroUsoCriaARegistroEmMaiusculas();
    void gestorEstadualGravaMunicipio000000();
    void siglaDaUFRejeitada();
    void municipioDeOutraUF();
    void seletorDeUF();
    void seletorDeMunicipioBuscaONomeMaisProximo();
    void seletorDeDiretorio();
    void guardaLiberaOsComandosDepoisDoCadastro();
};

// First use with no stored row: every field is empty and the state box unchecked. The record is
// saved in upper case with estadual "2".
void GestorScreenTest::primeiroUsoCriaARegistroEmMaiusculas() {
    test::TestDatabase banco;
    insereMunicipios(banco);
    test::TempDir trabalho;
    QWidget principal;
    principal.show();
    test::CaixasCapturadas caixas;

    auto* tela = ui::GestorScreen::abre(banco.db(), &principal);
    QPointer<QWidget> vigia(tela);
    QCOMPARE(tela->windowTitle(), QString("Gestor"));
    QVERIFY(!principal.isEnabled());
    QVERIFY(tela->isEnabled());
    QVERIFY(tela->isVisible());
    for (const char* e : {"campoNome", "campoUF", "campoMunicipio", "campoDiretorio"})
        QCOMPARE(filho<QLineEdit*>(tela, e)->text(), QString());
    QVERIFY(!filho<QCheckBox*>(tela, "caixaEstadual")->isChecked());
    QVERIFY(filho<QLineEdit*>(tela, "campoMunicipio")->isEnabled());
    QVERIFY(!filho<QLineEdit*>(tela, "campoDiretorio")->isReadOnly());  // a typed folder is kept
    // Tab in reading order: each picker right after its field, the folder after the check box.
    {
        QStringList ordem;
        QWidget* w = filho<QWidget*>(tela, "campoNome");
        // Walks the focus chain ten times from the name field, skipping widgets that take no Tab
        // focus and top-level windows, and records each name. The expected list has exactly ten
        // entries.
        for (int i = 0; i < 10; ++i) {
            ordem << w->objectName();
            do w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus) || w->isWindow());
        }
        QCOMPARE(ordem, QStringList({"campoNome", "campoUF", "botaoTabelaUF", "campoMunicipio",
                                     "botaoTabelaMunicipios", "caixaEstadual", "campoDiretorio",
                                     "botaoLocalizar", "botaoAtualizar", "botaoSair"}));
    }
    QCOMPARE(tela->focusWidget(), filho<QWidget*>(tela, "campoNome"));
    QCOMPARE(filho<QToolButton*>(tela, "botaoTabelaUF")->toolTip(), QString("Tabela de UF's"));
    QCOMPARE(filho<QToolButton*>(tela, "botaoTabelaMunicipios")->toolTip(),
             QString::fromUtf8("Tabela de Municípios"));
    QCOMPARE(filho<QPushButton*>(tela, "botaoLocalizar")->toolTip(),
             QString::fromUtf8("Localizar Diretório de Trabalho"));
    QCOMPARE(filho<QLabel*>(tela, "rotuloMunicipio")->text(), QString::fromUtf8("Código IBGE do Município"));
    QCOMPARE(filho<QCheckBox*>(tela, "caixaEstadual")->text(), QString::fromUtf8("É gestor Estadual"));

    digita(filho<QWidget*>(tela, "campoNome"), QString::fromUtf8("secretaria de saúde do df"));
    digita(filho<QWidget*>(tela, "campoUF"), "53");
    digita(filho<QWidget*>(tela, "campoMunicipio"), "530010");
    // The work directory comes from the folder picker only.
    clica(tela, "botaoLocalizar");
    // While the folder picker is open the screen is disabled.
    auto* pastas = janelaAberta<ui::SeletorDiretorio>(tela);
    QVERIFY(pastas);
    QVERIFY(!tela->isEnabled());
    auto* arvore = filho<QTreeView*>(pastas, "DirectoryListBox1");
    auto* modelo = qobject_cast<QFileSystemModel*>(arvore->model());
    // Selecting the temp folder in the tree and pressing Copiar fills the folder field and
    // re-enables the screen.
    arvore->setCurrentIndex(modelo->index(QString::fromStdString(trabalho.path().string())));
    clica(pastas, "botaoCopiar");
    QVERIFY(tela->isEnabled());
    QCOMPARE(filho<QLineEdit*>(tela, "campoDiretorio")->text(),
             QString::fromStdString(trabalho.path().string()));

    // Valid data saves without any box, hides the screen and re-enables the parent.
    clica(tela, "botaoAtualizar");
    QVERIFY(caixas.caixas.empty());
    QVERIFY(!tela->isVisible());
    QVERIFY(principal.isEnabled());
    auto g = LeGestor(banco.db());
    QVERIFY(g.has_value());
    QCOMPARE(QString::fromStdString(cp1252::toUtf8(g->identificacao)),
             QString::fromUtf8("SECRETARIA DE SAÚDE DO DF"));
    QCOMPARE(QString::fromStdString(g->uf), QString("53"));
    QCOMPARE(QString::fromStdString(g->codmunic), QString("530010"));
    QCOMPARE(QString::fromStdString(g->estadual), QString("2"));
    QCOMPARE(QString::fromStdString(g->dirtrab), QString::fromStdString(trabalho.path().string()));
    QTRY_VERIFY(vigia.isNull());  // released after closing
}

// A state manager keeps no municipality: with the box checked, the "123" typed is stored as
// 000000.
void GestorScreenTest::gestorEstadualGravaMunicipio000000() {
    test::TestDatabase banco;
    insereMunicipios(banco);
    QWidget principal;
    test::CaixasCapturadas caixas;
    auto* tela = ui::GestorScreen::abre(banco.db(), &principal);
    digita(filho<QWidget*>(tela, "campoNome"), "SES");
    digita(filho<QWidget*>(tela, "campoUF"), "11");
    digita(filho<QWidget*>(tela, "campoMunicipio"), "123");
    filho<QLineEdit*>(tela, "campoDiretorio")->setText("/dados/velt");  // as the folder picker leaves it

    auto* caixa = filho<QCheckBox*>(tela, "caixaEstadual");
    // Clicks near the left edge at half height, where the check indicator is drawn.
    const QPoint indicador(6, caixa->height() / 2);
    // Three clicks in all: checking disables the municipality label, field and picker; unchecking
    // enables them again; the third click leaves the box checked for the save.
    QTest::mouseClick(caixa, Qt::LeftButton, {}, indicador);
    QVERIFY(caixa->isChecked());
    for (const char* w : {"rotuloMunicipio", "campoMunicipio", "botaoTabelaMunicipios"})
        QVERIFY2(!filho<QWidget*>(tela, w)->isEnabled(), w);
    QTest::mouseClick(caixa, Qt::LeftButton, {}, indicador);
    for (const char* w : {"rotuloMunicipio", "campoMunicipio", "botaoTabelaMunicipios"})
        QVERIFY2(filho<QWidget*>(tela, w)->isEnabled(), w);
    QTest::mouseClick(caixa, Qt::LeftButton, {}, indicador);

    clica(tela, "botaoAtualizar");
    QVERIFY(caixas.caixas.empty());
    auto g = LeGestor(banco.db());
    QVERIFY(g.has_value());
    QCOMPARE(QString::fromStdString(g->estadual), QString("1"));
    QCOMPARE(QString::fromStdString(g->codmunic), QString("000000"));

    // Opened again: the stored state manager, municipality disabled.
    auto* outra = ui::GestorScreen::abre(banco.db(), &principal);
    QVERIFY(filho<QCheckBox*>(outra, "caixaEstadual")->isChecked());
    QVERIFY(!filho<QWidget*>(outra, "campoMunicipio")->isEnabled());
    QVERIFY(!filho<QWidget*>(outra, "botaoTabelaMunicipios")->isEnabled());
    QCOMPARE(filho<QLineEdit*>(outra, "campoMunicipio")->text(), QString("000000"));
    QCOMPARE(filho<QLineEdit*>(outra, "campoNome")->text(), QString("SES"));
    clica(outra, "botaoSair");  // Sair: nothing written, main window back
    QVERIFY(principal.isEnabled());
}

// A sigla in the UF field brings up one "UF inválida." box. The screen stays open with the parent
// disabled, the typed text is kept, and no row is written.
void GestorScreenTest::siglaDaUFRejeitada() {
    test::TestDatabase banco;
    insereMunicipios(banco);
    QWidget principal;
    test::CaixasCapturadas caixas;
    auto* tela = ui::GestorScreen::abre(banco.db(), &principal);
    digita(filho<QWidget*>(tela, "campoNome"), "SMS BRASILIA");
    digita(filho<QWidget*>(tela, "campoUF"), "DF");
    digita(filho<QWidget*>(tela, "campoMunicipio"), "530010");
    filho<QLineEdit*>(tela, "campoDiretorio")->setText("/dados");
    clica(tela, "botaoAtualizar");
    QCOMPARE(caixas.textos(), QStringList{QString::fromUtf8("UF inválida.")});
    QVERIFY(tela->isVisible());
    QVERIFY(!principal.isEnabled());
    QCOMPARE(filho<QLineEdit*>(tela, "campoUF")->text(), QString("DF"));
    QCOMPARE(banco.conta("TB_GESTOR"), 0LL);

    // The state's IBGE code is what passes.
    filho<QLineEdit*>(tela, "campoUF")->clear();
    digita(filho<QWidget*>(tela, "campoUF"), "53");
    clica(tela, "botaoAtualizar");
    // The box count stays at one: the successful save adds no message.
    QCOMPARE(caixas.caixas.size(), std::size_t(1));
    QCOMPARE(banco.conta("TB_GESTOR"), 1LL);
}

// A municipality from another state is refused. The later attempts confirm the check order, for
// example "12345" as name with the folder still empty reports the identificação, since the name is
// checked first. No row is written at any point.
void GestorScreenTest::municipioDeOutraUF() {
    test::TestDatabase banco;
    insereMunicipios(banco);
    QWidget principal;
    test::CaixasCapturadas caixas;
    auto* tela = ui::GestorScreen::abre(banco.db(), &principal);
    digita(filho<QWidget*>(tela, "campoNome"), "SMS");
    digita(filho<QWidget*>(tela, "campoUF"), "53");
    digita(filho<QWidget*>(tela, "campoMunicipio"), "355030");
    filho<QLineEdit*>(tela, "campoDiretorio")->setText("/dados");
    clica(tela, "botaoAtualizar");
    QCOMPARE(caixas.textos(),
             QStringList{QString::fromUtf8("O código do município informado não pertence a UF")});
    QVERIFY(tela->isVisible());
    QCOMPARE(banco.conta("TB_GESTOR"), 0LL);

    filho<QLineEdit*>(tela, "campoMunicipio")->setText("000000");
    clica(tela, "botaoAtualizar");
    QCOMPARE(caixas.textos().last(), QString::fromUtf8("Código IBGE do município inválido."));
    filho<QLineEdit*>(tela, "campoDiretorio")->clear();
    filho<QLineEdit*>(tela, "campoMunicipio")->setText("530010");
    clica(tela, "botaoAtualizar");
    QCOMPARE(caixas.textos().last(), QString::fromUtf8("O diretório de trabalho deve ser informado."));
    filho<QLineEdit*>(tela, "campoNome")->setText("12345");
    clica(tela, "botaoAtualizar");
    QCOMPARE(caixas.textos().last(), QString::fromUtf8("Identificação do gestor não informada."));
    QCOMPARE(banco.conta("TB_GESTOR"), 0LL);
    // Closing the window directly also gives the parent back.
    tela->close();
    QVERIFY(principal.isEnabled());
}

// The UF picker lists the 27 states by name, ACRE first. It is modal over the screen.
void GestorScreenTest::seletorDeUF() {
    test::TestDatabase banco;
    QWidget principal;
    auto* tela = ui::GestorScreen::abre(banco.db(), &principal);
    clica(tela, "botaoTabelaUF");
    auto* uf = janelaAberta<ui::SeletorUF>(tela);
    QVERIFY(uf);
    QCOMPARE(uf->windowTitle(), QString("Tabela de UF's"));
    QVERIFY(!tela->isEnabled());
    QVERIFY(uf->isEnabled());
    auto* grade = filho<QTableWidget*>(uf, "gradeUF");
    QCOMPARE(grade->rowCount(), 27);
    QCOMPARE(grade->horizontalHeaderItem(0)->text(), QString("ESTADO"));
    QCOMPARE(grade->horizontalHeaderItem(1)->text(), QString("SIGLA DA UF"));
    QCOMPARE(grade->horizontalHeaderItem(2)->text(), QString::fromUtf8("CÓDIGO IBGE"));
    QCOMPARE(grade->item(0, 0)->text(), QString("ACRE"));
    // The three columns are read whole, without scrolling sideways.
    uf->show();
    QApplication::processEvents();
    QVERIFY(grade->viewport()->width() >= grade->horizontalHeader()->length());
    for (int c = 0; c < 3; ++c)
        QVERIFY(grade->columnWidth(c) >= grade->horizontalHeader()->sectionSizeHint(c));
    int df = -1;
    for (int i = 0; i < 27; ++i)
        if (grade->item(i, 1)->text() == "DF") df = i;
    QVERIFY(df >= 0);
    // Copiar from the DF row writes the IBGE code "53", not the sigla, which is the only form the
    // screen accepts.
    grade->setCurrentCell(df, 0);
    clica(uf, "botaoCopiar");
    QCOMPARE(filho<QLineEdit*>(tela, "campoUF")->text(), QString("53"));
    QVERIFY(tela->isEnabled());

    // "Sair" copies nothing; a double click copies like "Copiar".
    clica(tela, "botaoTabelaUF");
    uf = janelaAberta<ui::SeletorUF>(tela);
    QVERIFY(uf);
    // With ACRE selected, Sair leaves the earlier "53" in place.
    filho<QTableWidget*>(uf, "gradeUF")->setCurrentCell(0, 0);
    clica(uf, "botaoSair");
    QCOMPARE(filho<QLineEdit*>(tela, "campoUF")->text(), QString("53"));
    QVERIFY(tela->isEnabled());
    clica(tela, "botaoTabelaUF");
    uf = janelaAberta<ui::SeletorUF>(tela);
    // The window is waited on until exposed so the item rectangle is valid. A click then a double
    // click on ACRE's code cell copies "12" and hides the picker.
    QVERIFY(QTest::qWaitForWindowExposed(uf));
    grade = filho<QTableWidget*>(uf, "gradeUF");
    QRect r = grade->visualItemRect(grade->item(0, 2));
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(filho<QLineEdit*>(tela, "campoUF")->text(), QString("12"));
    QVERIFY(!uf->isVisible());
    tela->close();
}

// The municipalities sorted by name are BRASILIA, PORTO VELHO, SANTO ANDRE and SAO PAULO. The
// current row is the first name not below the search text. For example, "SA" selects SANTO ANDRE
// and "SAO" selects SAO PAULO, since "SANTO" < "SAO". "PORTO Z" selects SANTO ANDRE, the next name
// after it, and "ZZ" falls back to the last.
void GestorScreenTest::seletorDeMunicipioBuscaONomeMaisProximo() {
    test::TestDatabase banco;
    insereMunicipios(banco);
    QWidget principal;
    auto* tela = ui::GestorScreen::abre(banco.db(), &principal);
    clica(tela, "botaoTabelaMunicipios");
    auto* m = janelaAberta<ui::SeletorMunicipio>(tela);
    QVERIFY(m);
    QCOMPARE(m->windowTitle(), QString::fromUtf8("Tabela de Municípios"));
    QCOMPARE(filho<QLabel*>(m, "rotuloBusca")->text(),
             QString::fromUtf8("Digite as primeiras letras do nome que você está procurando"));
    QVERIFY(!tela->isEnabled());
    auto* grade = filho<QTableView*>(m, "gradeMunicipios");
    auto* busca = filho<QLineEdit*>(m, "campoBusca");
    QCOMPARE(busca->text(), QString());
    QCOMPARE(m->focusWidget(), static_cast<QWidget*>(busca));
    QCOMPARE(grade->model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Código IBGE"));
    QCOMPARE(grade->model()->headerData(1, Qt::Horizontal).toString(), QString("Nome"));
    // Name column of the current row.
    auto atual = [&] { return grade->model()->index(grade->currentIndex().row(), 1).data().toString(); };
    QCOMPARE(atual(), QString("BRASILIA"));  // first by name

    digita(busca, "sa");
    QCOMPARE(busca->text(), QString("SA"));  // the edit takes upper case
    QCOMPARE(atual(), QString("SANTO ANDRE"));
    digita(busca, "o");
    QCOMPARE(atual(), QString("SAO PAULO"));
    busca->clear();
    digita(busca, "PORTO Z");  // no such name: the next one in order
    QCOMPARE(atual(), QString("SANTO ANDRE"));
    busca->clear();
    digita(busca, "ZZ");  // past every name: the last one
    QCOMPARE(atual(), QString("SAO PAULO"));

    clica(m, "botaoCopiar");
    // Copiar writes the selected row's IBGE code into the screen's municipality field.
    QCOMPARE(filho<QLineEdit*>(tela, "campoMunicipio")->text(), QString("355030"));
    QVERIFY(tela->isEnabled());
    tela->close();
}

// The folder picker alone, with no remembered folder and two drives. The first drive is the one
// readable folder, and the second does not exist.
void GestorScreenTest::seletorDeDiretorio() {
    test::TempDir pasta;
    std::filesystem::create_directories(pasta / "VELT" / "trabalho");
    QString raiz = QString::fromStdString(pasta.path().string());
    QString inexistente = raiz + "/unidade-desligada";
    QWidget dono;
    test::CaixasCapturadas caixas;
    auto* sel = new ui::SeletorDiretorio(&dono, {}, QStringList{raiz, inexistente});
    QString copiado;
    QObject::connect(sel, &ui::SeletorDiretorio::copiado, [&](const QString& p) { copiado = p; });
    sel->show();
    QCOMPARE(sel->windowTitle(), QString::fromUtf8("Diretório de Trabalho"));
    auto* drives = filho<QComboBox*>(sel, "DriveComboBox1");
    QCOMPARE(drives->currentText(), raiz);
    QCOMPARE(sel->unidadeLembrada(), raiz);

    // Choosing the unreadable drive shows one error box and puts the combo back on the readable
    // drive.
    drives->setCurrentIndex(1);  // a drive that cannot be read
    QCOMPARE(caixas.textos(), QStringList{"Erro de Acesso ao Drive Escolhido"});
    QCOMPARE(drives->currentText(), raiz);

    auto* arvore = filho<QTreeView*>(sel, "DirectoryListBox1");
    auto* modelo = qobject_cast<QFileSystemModel*>(arvore->model());
    // The tree is rooted at the chosen drive. Selecting a folder writes its path into the
    // read-only path box, and Copiar emits `copiado` with it.
    QCOMPARE(modelo->filePath(arvore->rootIndex()), raiz);
    QString destino = raiz + "/VELT/trabalho";
    arvore->setCurrentIndex(modelo->index(destino));
    QCOMPARE(filho<QLineEdit*>(sel, "campoPasta")->text(), destino);
    QVERIFY(filho<QLineEdit*>(sel, "campoPasta")->isReadOnly());
    clica(sel, "botaoCopiar");
    QCOMPARE(copiado, destino);

    // Opening on the current work directory shows it at once, on its drive.
    auto* outro = new ui::SeletorDiretorio(&dono, destino, QStringList{inexistente, raiz});
    QCOMPARE(filho<QComboBox*>(outro, "DriveComboBox1")->currentText(), raiz);
    QCOMPARE(filho<QLineEdit*>(outro, "campoPasta")->text(), destino);
    delete outro;

    // Opened without a work directory inside the program's folder: the folder the tree highlights
    // is the one the path box reads, so Copiar never hands over a folder nobody sees chosen.
    const QString antes = QDir::currentPath();
    // The current directory is changed only around construction and restored right after, so what
    // the picker takes from it is read while being built.
    QDir::setCurrent(destino);
    auto* semPasta = new ui::SeletorDiretorio(&dono, {}, QStringList{raiz});
    QDir::setCurrent(antes);
    semPasta->show();
    auto* arvore2 = filho<QTreeView*>(semPasta, "DirectoryListBox1");
    auto* modelo2 = qobject_cast<QFileSystemModel*>(arvore2->model());
    // QFileSystemModel loads its tree asynchronously, so the test polls until the current index is
    // set.
    QTRY_VERIFY(arvore2->currentIndex().isValid());
    QCOMPARE(modelo2->filePath(arvore2->currentIndex()), destino);
    QCOMPARE(filho<QLineEdit*>(semPasta, "campoPasta")->text(), destino);
    QString copiado2;
    QObject::connect(semPasta, &ui::SeletorDiretorio::copiado, [&](const QString& p) { copiado2 = p; });
    clica(semPasta, "botaoCopiar");
    QCOMPARE(copiado2, destino);
}

// A data module on the test database and a program folder back the main window. `defineAcao` swaps
// the mnuCompactacao handler for a counter, so `abertos` shows whether the guard let the command
// run. mnuGestor itself stays enabled without a record, so the record can be created.
void GestorScreenTest::guardaLiberaOsComandosDepoisDoCadastro() {
    test::TestDatabase banco;
    insereMunicipios(banco);
    test::TempDir pastaPrograma;
    auto dm = test::iniciaDataModule(banco, pastaPrograma.path());
    QVERIFY(dm);
    test::CaixasCapturadas caixas;
    {
        ui::MainWindow janela(dm.get());
        int abertos = 0;
        // A guarded command standing for all of them (the guard runs before any handler).
        janela.defineAcao("mnuCompactacao", [&] { ++abertos; });
        QVERIFY(janela.acao("mnuGestor")->isEnabled());

        janela.acao("mnuCompactacao")->trigger();
        QCOMPARE(abertos, 0);
        // Without a record, the handler does not run and the guard box is shown.
        QCOMPARE(caixas.textos(), QStringList{kGuarda});

        janela.acao("mnuGestor")->trigger();
        auto* tela = janela.findChild<ui::GestorScreen*>();
        QVERIFY(tela);
        QVERIFY(!janela.isEnabled());
        digita(filho<QWidget*>(tela, "campoNome"), "sms");
        digita(filho<QWidget*>(tela, "campoUF"), "53");
        digita(filho<QWidget*>(tela, "campoMunicipio"), "530010");
        filho<QLineEdit*>(tela, "campoDiretorio")
            ->setText(QString::fromStdString(pastaPrograma.path().string()));
        clica(tela, "botaoAtualizar");
        QVERIFY(janela.isEnabled());
        // The one box is still the earlier guard message: the save added none.
        QCOMPARE(caixas.caixas.size(), std::size_t(1));

        janela.acao("mnuCompactacao")->trigger();
        QCOMPARE(abertos, 1);
        QCOMPARE(caixas.caixas.size(), std::size_t(1));

        // The record spoiled behind the screen's back closes the commands again.
        dm->db().execute("update TB_GESTOR set DIRTRAB = ''");
        janela.acao("mnuCompactacao")->trigger();
        QCOMPARE(abertos, 1);
        QCOMPARE(caixas.textos().last(), kGuarda);
    }
    // Cleared after the window is gone so the global guard and data module set during the run do
    // not outlive the test's database.
    ui::defineGuarda({});
    ui::defineDataModule(nullptr);
}

QTEST_MAIN(GestorScreenTest)
#include "GestorScreenTest.moc"
