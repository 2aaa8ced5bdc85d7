/*
 * Drives the CNES registration screen through its own widgets and checks what it shows, what
 * message boxes it raises and what rows it writes. Each test builds a Tela fixture, which seeds a
 * manager row and opens the screen from its menu entry. The test then types into edits, clicks
 * buttons and compares widget visibility, captured box texts and table contents. Boxes are
 * captured by CaixasCapturadas, and the respostas list answers questions. The focus test is the
 * exception: it restores the real box and closes it from a timer.
 */
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include "TelaReferenciaApoio.h"
#include "reference/ui/CadastraCnesScreen.h"
#include "support/ui/Atendente.h"
#include "support/ui/CaixasCapturadas.h"

using namespace velt;
using test::clica;
using test::digita;
using test::filho;

namespace {

// Matches the exact caption, leading space included (" Sim", " Não"), read as UTF-8 so the
// accented one matches. qFatal ends the run when no caption matches, so callers never receive a
// null button.
QRadioButton* item(QWidget* tela, const char* texto) {
    for (auto* r : filho<QGroupBox*>(tela, "grupoLeitoUti")->findChildren<QRadioButton*>())
        if (r->text() == QString::fromUtf8(texto)) return r;
    qFatal("item ausente: %s", texto);
}

// Uses isHidden rather than isVisible, so a child the screen never hid counts as shown even when
// the test window is not on screen.
bool visivel(QWidget* tela, const char* nome) {
    return !filho<QWidget*>(tela, nome)->isHidden();
}

// Fixture used by the CadastraCnes tests. amb is declared before caixas, so it is built first and
// destroyed last.
struct Tela {
    test::Ambiente amb;
    test::CaixasCapturadas caixas;
    ui::CadastraCnesScreen* tela = nullptr;

    Tela() {
        // Seeded before the screen opens. The insert test later finds state 41 and municipality
        // 410690 from this row copied into the new establishment.
        amb.banco.db().execute("insert into tb_gestor values ('SECRETARIA', '2', '41', '410690', '/tmp')");
        tela = amb.abre<ui::CadastraCnesScreen>("mnuManInsereCnes");
        if (!tela) qFatal("a tela não abriu");
    }
    QLineEdit* edit(const char* nome) { return filho<QLineEdit*>(tela, nome); }
    // Clears the field first, so a CNES left over from an earlier look-up is not kept in front of
    // the new one.
    void consulta(const QString& cnes) {
        edit("campoCnes")->clear();
        digita(edit("campoCnes"), cnes);
        clica(tela, "botaoConsultar");
    }
    // Returns an empty string when no box was captured, so a comparison fails instead of reading
    // past an empty list.
    QString ultima() const { return caixas.caixas.empty() ? QString() : caixas.caixas.back().texto; }
    long long conta(const std::string& tabela, const std::string& where) {
        return amb.banco.conta(tabela, where);
    }
    QString valor(const std::string& sql) { return QString::fromLatin1(amb.banco.valor(sql)); }
};

}  // namespace

class CadastraCnesTest : public QObject {
    Q_OBJECT
private slots:
    void abreSoComCnesLeitosConsultarESair();
    void listaComCnesVazio();
    void seisDigitosInsereTambemEmTbCnes();
    void cnesInvalidoENaoPreenchido();
    void alteraComCnpjInvalidoNaoEfetua();
    void excluiDasDuasTabelas();
    void cnesNovoLevaOFocoAoCnpjDepoisDaCaixa();
    void gradeAparecesemMudarOTamanho();
};

// The title is compared exactly, with its double and trailing spaces. At first only the look-up
// widgets are shown and neither bed option is checked.
void CadastraCnesTest::abreSoComCnesLeitosConsultarESair() {
    Tela t;
    QCOMPARE(t.tela->windowTitle(), QString("Cadastra  CNES "));
    QVERIFY(!t.tela->isModal());
    for (const char* nome : {"campoCnes", "grupoLeitoUti", "botaoConsultar", "botaoSair"})
        QVERIFY2(visivel(t.tela, nome), nome);
    for (const char* nome :
         {"campoCnpj", "campoRazaoSocial", "botaoInserir", "botaoAlterar", "botaoExcluir", "DBNEnv"})
        QVERIFY2(!visivel(t.tela, nome), nome);
    QVERIFY(!item(t.tela, " Sim")->isChecked() && !item(t.tela, " Não")->isChecked());
    QCOMPARE(filho<QPushButton*>(t.tela, "botaoConsultar")->text(), QString("Consultar"));
    auto* grade = filho<QTableWidget*>(t.tela, "DBNEnv");
    QCOMPARE(grade->horizontalHeaderItem(0)->text(), QString("CNES"));
    QCOMPARE(grade->horizontalHeaderItem(1)->text(), QString("RAZAO_SOCIAL"));

    clica(t.tela, "botaoConsultar");  // empty CNES, empty table
    QCOMPARE(t.caixas.textos(), QStringList{"Não existem estabelecimentos cadastrados - importe o CNES"});
    QVERIFY(!visivel(t.tela, "DBNEnv"));

    // QPointer becomes null only when the widget is destroyed. QTRY_VERIFY keeps the event loop
    // running until that happens.
    QPointer<QWidget> fechada(t.tela);
    clica(t.tela, "botaoSair");
    QTRY_VERIFY(fechada.isNull());
}

// An empty CNES lists every establishment in the grid, whatever its bed flag, and raises no box.
void CadastraCnesTest::listaComCnesVazio() {
    Tela t;
    t.amb.banco.db().execute(
        "insert into tb_estabelecimento values ('2000016','11222333000181','CASA','CASA','41','410690','0')");
    t.amb.banco.db().execute(
        "insert into tb_estabelecimento values ('234567','11222333000181','LAR','LAR','41','410690','1')");
    clica(t.tela, "botaoConsultar");
    QVERIFY(t.caixas.caixas.empty());
    auto* grade = filho<QTableWidget*>(t.tela, "DBNEnv");
    QVERIFY(visivel(t.tela, "DBNEnv"));
    QCOMPARE(grade->rowCount(), 2);
    // The grid's row order is not part of the contract, so the codes are sorted before comparing.
    QStringList cnes{grade->item(0, 0)->text(), grade->item(1, 0)->text()};
    cnes.sort();
    QCOMPARE(cnes, (QStringList{"2000016", "234567"}));
    for (const char* nome : {"botaoInserir", "botaoAlterar", "botaoExcluir"})
        QVERIFY2(!visivel(t.tela, nome), nome);
}

// 234567 is checked as 0234567 but looked up and stored as typed; the new establishment is also a
// valid CNES.
void CadastraCnesTest::seisDigitosInsereTambemEmTbCnes() {
    Tela t;
    t.consulta("234567");
    QCOMPARE(t.caixas.textos(), QStringList{"Este CNES não está cadastrado"});
    for (const char* nome : {"campoCnpj", "campoRazaoSocial", "botaoInserir"})
        QVERIFY2(visivel(t.tela, nome), nome);
    for (const char* nome : {"botaoConsultar", "botaoAlterar", "botaoExcluir", "DBNEnv"})
        QVERIFY2(!visivel(t.tela, nome), nome);
    // hasFocus only means something while the window is active, so the check is skipped when the
    // test window never got activation.
    if (t.tela->isActiveWindow()) QVERIFY(t.edit("campoCnpj")->hasFocus());

    clica(t.tela, "botaoInserir");  // nothing typed: the CNPJ check comes first
    QCOMPARE(t.ultima(), QString("CNPJ invalido"));
    digita(t.edit("campoCnpj"), "11222333000181");
    clica(t.tela, "botaoInserir");
    // With a valid CNPJ, the empty razão social and the unchosen bed option still block the
    // insert, and nothing is written.
    QCOMPARE(t.ultima(), QString("Todos os campos devem ser informados"));
    QCOMPARE(t.conta("tb_estabelecimento", ""), 0LL);

    digita(t.edit("campoRazaoSocial"), QString::fromUtf8("hospital são josé"));
    item(t.tela, " Sim")->click();
    clica(t.tela, "botaoInserir");
    QCOMPARE(t.ultima(), QString("Insert efetuado"));
    // The CNES is stored as typed (six digits). The name is upper-cased and copied into
    // no_fantasia, and Sim becomes st_leito '1'.
    QCOMPARE(
        t.valor("select co_cnes || '|' || nu_cnpj || '|' || no_razao_social || '|' || no_fantasia || '|' "
                "|| co_estado_gestor || '|' || co_munic_gestor || '|' || st_leito from tb_estabelecimento"),
        QString::fromUtf8("234567|11222333000181|HOSPITAL SÃO JOSÉ|HOSPITAL SÃO JOSÉ|41|410690|1"));
    // A successful insert also adds the code to tb_cnes.
    QCOMPARE(t.conta("tb_cnes", "co_cnes = '234567'"), 1LL);
    // After the insert the screen returns to its opening state: CNES empty, only Consultar among
    // the action buttons.
    QVERIFY(t.edit("campoCnes")->text().isEmpty());
    for (const char* nome : {"campoCnpj", "campoRazaoSocial", "botaoInserir", "botaoAlterar", "botaoExcluir"})
        QVERIFY2(!visivel(t.tela, nome), nome);
    QVERIFY(visivel(t.tela, "botaoConsultar"));

    // Found now: the fields show the stored row.
    t.consulta("234567");
    QCOMPARE(t.edit("campoCnpj")->text(), QString("11222333000181"));
    QCOMPARE(t.edit("campoRazaoSocial")->text(), QString::fromUtf8("HOSPITAL SÃO JOSÉ"));
    QVERIFY(item(t.tela, " Sim")->isChecked());
    for (const char* nome : {"campoCnpj", "campoRazaoSocial", "botaoAlterar", "botaoExcluir"})
        QVERIFY2(visivel(t.tela, nome), nome);

    // An establishment already valid is not listed twice.
    t.amb.banco.db().execute("insert into tb_cnes values ('2000016')");
    // 2000016 has a tb_cnes row but no establishment, so the look-up opens the insert fields.
    t.consulta("2000016");
    digita(t.edit("campoCnpj"), "11222333000181");
    digita(t.edit("campoRazaoSocial"), "casa");
    clica(t.tela, "botaoInserir");
    QCOMPARE(t.ultima(), QString("Insert efetuado"));
    // A count of 1 shows the insert did not add a second tb_cnes row for a code already there.
    QCOMPARE(t.conta("tb_cnes", "co_cnes = '2000016'"), 1LL);
    // The bed choice on screen (" Sim" from the look-up before) is what goes in.
    QCOMPARE(t.conta("tb_estabelecimento", "co_cnes = '2000016' and st_leito = '1'"), 1LL);
}

void CadastraCnesTest::cnesInvalidoENaoPreenchido() {
    Tela t;
    // The message box is raised, the field is emptied, and the insert fields stay hidden.
    t.consulta("123456");  // 0123456 fails its check digit
    QCOMPARE(t.caixas.textos(), QStringList{"CNES INVALIDO"});
    QVERIFY(t.edit("campoCnes")->text().isEmpty());
    QVERIFY(!visivel(t.tela, "botaoInserir"));
    // A letter among the digits gives the same message.
    t.consulta("12A4567");
    QCOMPARE(t.ultima(), QString("CNES INVALIDO"));
}

// "Alterar" with an invalid CNPJ shows "CNPJ invalido" and then "Alteração não efetuada".
void CadastraCnesTest::alteraComCnpjInvalidoNaoEfetua() {
    Tela t;
    t.amb.banco.db().execute(
        "insert into tb_estabelecimento values ('2000016','11222333000181','CASA','CASA','41','410690','1')");
    t.consulta("2000016");
    QVERIFY(visivel(t.tela, "botaoAlterar"));
    t.edit("campoCnpj")->clear();
    // Differs from the stored CNPJ only in the last digit and fails the check. Both boxes appear
    // in this order, and the row keeps its old CNPJ.
    digita(t.edit("campoCnpj"), "11222333000182");
    clica(t.tela, "botaoAlterar");
    QCOMPARE(t.caixas.textos(), (QStringList{"CNPJ invalido", QString::fromUtf8("Alteração não efetuada")}));
    QCOMPARE(t.valor("select nu_cnpj from tb_estabelecimento"), QString("11222333000181"));

    digita(t.edit("campoCnpj"), "11444777000161");
    t.edit("campoRazaoSocial")->clear();
    digita(t.edit("campoRazaoSocial"), "casa nova");
    // Não is stored as st_leito '0'.
    item(t.tela, " Não")->click();
    clica(t.tela, "botaoAlterar");
    QCOMPARE(t.ultima(), QString::fromUtf8("Alteração efetuada"));
    QCOMPARE(t.valor("select nu_cnpj || '|' || no_razao_social || '|' || st_leito from tb_estabelecimento"),
             QString("11444777000161|CASA NOVA|0"));
    // A successful change resets the screen the same way a successful insert does, radio buttons
    // included.
    for (const char* nome : {"campoCnes", "campoCnpj", "campoRazaoSocial"})
        QVERIFY2(t.edit(nome)->text().isEmpty(), nome);
    QVERIFY(!item(t.tela, " Sim")->isChecked() && !item(t.tela, " Não")->isChecked());
    for (const char* nome :
         {"campoCnpj", "campoRazaoSocial", "botaoInserir", "botaoAlterar", "botaoExcluir", "DBNEnv"})
        QVERIFY2(!visivel(t.tela, nome), nome);
    QVERIFY(visivel(t.tela, "botaoConsultar"));
}

void CadastraCnesTest::excluiDasDuasTabelas() {
    Tela t;
    t.amb.banco.db().execute(
        "insert into tb_estabelecimento values ('2000016','11222333000181','CASA','CASA','41','410690','1')");
    t.amb.banco.db().execute("insert into tb_cnes values ('2000016')");
    t.amb.banco.db().execute("insert into tb_cnes values ('1234560')");
    t.consulta("2000016");
    // Emptying the CNES after a look-up makes Excluir refuse, and the screen falls back to its
    // look-up state.
    t.edit("campoCnes")->clear();
    clica(t.tela, "botaoExcluir");
    QCOMPARE(t.ultima(), QString("CNES tem que estar preenchido"));
    QVERIFY(!visivel(t.tela, "botaoAlterar"));

    digita(t.edit("campoCnes"), "2000016");
    // Asked first, naming the CNES; Não deletes nothing.
    t.caixas.respostas = {false};
    clica(t.tela, "botaoExcluir");
    // pergunta marks the captured box as a question rather than a notice.
    QVERIFY(t.caixas.caixas.back().pergunta);
    QVERIFY(t.ultima().contains("2000016"));
    QCOMPARE(t.conta("tb_estabelecimento", ""), 1LL);
    t.caixas.respostas = {true};
    clica(t.tela, "botaoExcluir");
    QCOMPARE(t.ultima(), QString("Delete efetuado"));
    QCOMPARE(t.conta("tb_estabelecimento", ""), 0LL);
    QCOMPARE(t.conta("tb_cnes", "co_cnes = '2000016'"), 0LL);
    // Only the deleted code's tb_cnes row goes; 1234560 stays.
    QCOMPARE(t.conta("tb_cnes", ""), 1LL);
    QVERIFY(t.edit("campoCnes")->text().isEmpty());
    for (const char* nome : {"campoCnpj", "campoRazaoSocial", "botaoExcluir"})
        QVERIFY2(!visivel(t.tela, nome), nome);
}

QTEST_MAIN(CadastraCnesTest)
#include "CadastraCnesTest.moc"

// With the real message box, closed as a person closes it: the focus stays where the step put it.
void CadastraCnesTest::cnesNovoLevaOFocoAoCnpjDepoisDaCaixa() {
    Tela t;
    // An empty interceptor lets the real QMessageBox appear.
    ui::defineInterceptador({});  // the real box this time
    t.tela->activateWindow();
    // Waiting for activation makes the later focus check meaningful.
    QVERIFY(QTest::qWaitForWindowActive(t.tela));
    QString vista;
    // The real box is modal and blocks inside consulta. The timer fires in the box's own event
    // loop after 200 ms, records its text and clicks its first button.
    QTimer::singleShot(200, t.tela, [&] {
        if (auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            vista = caixa->text();
            caixa->buttons().first()->click();
        }
    });
    t.consulta("2000016");
    QCOMPARE(vista, QString::fromUtf8("Este CNES não está cadastrado"));
    t.tela->activateWindow();  // the window system gives the screen back its activation
    QTRY_VERIFY(t.tela->isActiveWindow());
    // A short wait lets any queued focus change settle before focusWidget is read.
    QTest::qWait(100);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(t.edit("campoCnpj")));
}

// Showing the grid after Consultar must not resize the window, and the bed group must keep at
// least its hinted height.
void CadastraCnesTest::gradeAparecesemMudarOTamanho() {
    Tela t;
    t.amb.banco.db().execute(
        "insert into tb_estabelecimento (co_cnes, no_razao_social) values ('2000016', 'UM')");
    t.tela->show();
    // Lets the layout settle before the size is measured, so the comparison measures only the
    // effect of the grid.
    QApplication::processEvents();
    const QSize antes = t.tela->size();
    clica(t.tela, "botaoConsultar");
    QVERIFY(visivel(t.tela, "DBNEnv"));
    QApplication::processEvents();
    QCOMPARE(t.tela->size(), antes);
    QVERIFY(filho<QGroupBox*>(t.tela, "grupoLeitoUti")->height() >=
            filho<QGroupBox*>(t.tela, "grupoLeitoUti")->minimumSizeHint().height());
}
