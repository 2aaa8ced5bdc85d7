/*
 * Tests the read-only look-up screens that the main window opens from its menu. One Ambiente,
 * loaded with the reference tables, is built in initTestCase and shared by every test. Triggering
 * an action opens a modal dialog and blocks, so each test first queues checks with quandoAbrir.
 * Those checks run inside the dialog's event loop and then reject it, which lets trigger return.
 * F2 opens the general search window as a second modal, handled by a nested quandoAbrir. coluna
 * fetches every pending row before reading, because the grids load their models in blocks.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>

#include "TelaReferenciaApoio.h"
#include "reference/BancoDasConsultas.h"
#include "reference/ui/ConsultaCidScreen.h"
#include "reference/ui/ConsultaCnesAdesaoScreen.h"
#include "reference/ui/ConsultaCnesLocalScreen.h"
#include "reference/ui/ConsultaCnesValidosScreen.h"
#include "reference/ui/ConsultaMunicipiosScreen.h"
#include "reference/ui/ConsultaOperadorasScreen.h"
#include "reference/ui/ConsultaProcedimentosScreen.h"
#include "reference/ui/ModeloConsulta.h"
#include "reference/ui/PesquisaGeralScreen.h"
#include "support/ui/Atendente.h"
#include "support/ui/CaixasCapturadas.h"
#include "ui/OrdenaGrade.h"

using namespace velt;
using test::clica;
using test::digita;
using test::filho;

namespace {

// Runs `f` on the modal window that the next step opens, then closes it.
void quandoAbrir(std::function<void(QDialog*)> f) {
    // A zero-delay timer fires in the next event loop to run, which is the modal dialog's own
    // loop. A failing QCOMPARE inside f only returns from f, so the dialog is still rejected and
    // trigger returns.
    QTimer::singleShot(0, [f] {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Aborts instead of waiting forever when the step opened no modal dialog.
        if (!w) qFatal("nenhuma janela modal aberta");
        f(w);
        w->reject();
    });
}

// Reads the horizontal header captions from the model, in column order.
QStringList titulos(QTableView* grade) {
    QStringList t;
    for (int c = 0; c < grade->model()->columnCount(); ++c)
        t << grade->model()->headerData(c, Qt::Horizontal).toString();
    return t;
}

QStringList coluna(QTableView* grade, int c) {
    QStringList v;
    auto* m = grade->model();
    while (m->canFetchMore({})) m->fetchMore({});
    // Values are trimmed, so padded cells compare equal to plain strings.
    for (int r = 0; r < m->rowCount(); ++r) v << m->index(r, c).data().toString().trimmed();
    return v;
}

}  // namespace

class ConsultasScreenTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cadaConsultaAbrePeloMenu();
    void cidAbreRolaEFiltra();
    void cnesValidoForaDaLista();
    void adesaoTeclasEMensagens();
    void municipioF2EscolheLinhaEOrdenaPorColuna();
    void cnesLocalF2NaoFazNada();
    void janelaDePesquisaComAspasETeclado();

private:
    // Held by pointer, so its lifetime runs from initTestCase to cleanupTestCase and spans every
    // test.
    std::unique_ptr<test::Ambiente> amb_;
};

void ConsultasScreenTest::initTestCase() {
    amb_ = std::make_unique<test::Ambiente>();
    test::carregaReferenciasDasConsultas(amb_->banco.db());
    // Inside the offscreen platform's 800 x 600 screen, where screens are kept in view.
    amb_->janela->setGeometry(40, 30, 700, 500);
}

void ConsultasScreenTest::cleanupTestCase() {
    amb_.reset();
}

// Every look-up from its menu entry: captions, title panel, label, hints in both spellings, grid
// titles, the always-disabled buttons and the size given by the main window.
void ConsultasScreenTest::cadaConsultaAbrePeloMenu() {
    const QString precione = "Digite o valor da chave ou Precione a tecla <F2>";
    const QString pressione = "Digite o valor da chave ou Pressione a tecla <F2>";
    const QString esta = QString::fromUtf8(
        "Clique Aqui Para Abrir a Tabela - Para visualizar todos os registros o valor da chave deve está "
        "vazio");
    const QString estar =
        "Clique Aqui Para Abrir a Tabela - Para visualizar todos os registros o valor da chave deve estar "
        "vazio";
    // Expected appearance of one look-up screen. cadastro picks the geometry rule, and sombreada
    // says whether the grid uses the SombraLinhas delegate.
    struct Caso {
        const char* entrada;
        const char* classe;
        QString legenda, painel, rotulo, dica, dicaBotao;
        QStringList colunas;
        bool cadastro;  // Incluir/Alterar/Deletar/Listar
        bool sombreada;
    };
    // Converts UTF-8 literals with accents; plain ASCII captions are passed without it.
    const auto u = [](const char* s) { return QString::fromUtf8(s); };
    const std::vector<Caso> casos{
        {"mnuConsProcedimentos",
         "velt::ui::ConsultaProcedimentosScreen",
         "Consulta Procedimentos",
         "          CADASTRO DE PROCEDIMENTOS",
         u("Digite a Descrição"),
         precione,
         esta,
         {u("Cód.Procedimento"), u("Descrição"), "Sexo", "Tipo Registro"},
         false,
         true},
        {"mnuConsCid",
         "velt::ui::ConsultaCidScreen",
         "Consulta CID",
         "          CADASTRO DE CID",
         u("Digite a Descrição"),
         precione,
         esta,
         {u("Cód.CID"), u("Descrição"), "Agravo", "Categoria", "Opc", "Sub.Categoria"},
         false,
         true},
        {"mnuConsOperadoras",
         "velt::ui::ConsultaOperadorasScreen",
         "Consulta Operadora",
         "          CADASTRO DE OPERADORAS",
         u("Digite a Descrição"),
         precione,
         esta,
         {u("Cód.Operadora"), "Nome Fantasia", u("Razão Social"), "Nr.Operadora", u("Dt.Inclusão")},
         false,
         true},
        {"mnuConsCnesValidos",
         "velt::ui::ConsultaCnesValidosScreen",
         u("Consulta CNES Válidos"),
         u("          CONSULTA CNES VÁLIDOS"),
         u("Digite o código"),
         precione,
         esta,
         {u("CNES VÁLIDOS")},
         false,
         false},
        {"mnuConsCnesLocal",
         "velt::ui::ConsultaCnesLocalScreen",
         "Consulta CNES Local",
         "          CONSULTA CNES LOCAL",
         u("Digite o código"),
         precione,
         esta,
         {"CNES local", u("RAZÃO SOCIAL"), "NOME FANTASIA", "POSSUI LEITO UTI "},
         false,
         false},
        {"mnuConsMunicipios",
         "velt::ui::ConsultaMunicipiosScreen",
         u("Municípios"),
         u("                CADASTRO DE MUNICÍPIOS"),
         "Digite o Valor da Chave",
         pressione,
         estar,
         {"IBGE", "UF", "NOME"},
         true,
         true},
        {"mnuConsCnesAdesao",
         "velt::ui::ConsultaCnesAdesaoScreen",
         "Consultar Cnes Adesao",
         u("                Consulta de CNES Adesão"),
         "Digite o Valor da Chave",
         pressione,
         estar,
         {"CNES", "Regra", "CMPT Inicial", "CMPT Final"},
         true,
         false},
    };
    // Read once, after initTestCase has placed the main window.
    const QRect principal = amb_->janela->geometry();
    for (const auto& k : casos) {
        QAction* a = amb_->janela->acao(k.entrada);
        QVERIFY2(a && a->isEnabled(), k.entrada);
        bool visto = false;
        // visto proves the checks ran during trigger, so the action really opened its screen as a
        // modal dialog.
        quandoAbrir([&](QDialog* w) {
            visto = true;
            QCOMPARE(w->metaObject()->className(), k.classe);
            QCOMPARE(w->windowTitle(), k.legenda);
            QCOMPARE(filho<QLabel*>(w, "painelTitulo")->text(), k.painel);
            QCOMPARE(filho<QLabel*>(w, "rotuloFiltro")->text(), k.rotulo);
            QCOMPARE(filho<QLineEdit*>(w, "NOME")->toolTip(), k.dica);
            QCOMPARE(filho<QToolButton*>(w, "botaoPesquisar")->toolTip(), k.dicaBotao);
            QCOMPARE(filho<QPushButton*>(w, "botaoSair")->text(), QString("&Sair"));
            auto* grade = filho<QTableView*>(w, "gradeConsulta");
            QCOMPARE(titulos(grade), k.colunas);
            QCOMPARE(grade->model()->rowCount(), 0);  // empty until a search
            QCOMPARE(dynamic_cast<ui::SombraLinhas*>(grade->itemDelegate()) != nullptr, k.sombreada);
            // Record buttons that could never be used are not shown at all.
            for (const char* n : {"BitBtn2", "BitBtn3", "BitBtn4", "BitBtn5"})
                QVERIFY2(!w->findChild<QPushButton*>(n), n);
            // If the main window keeps 40, 30, 700 x 500, a cadastro screen sits at 46, 82, 700 x
            // 480 and the others at 40, 80, 700 x 420.
            const QRect esperado = k.cadastro ? QRect(principal.left() + 6, principal.top() + 52,
                                                      principal.width(), principal.height() - 20)
                                              : QRect(principal.left(), principal.top() + 50,
                                                      principal.width(), principal.height() - 80);
            QCOMPARE(w->geometry(), esperado);
        });
        a->trigger();
        QVERIFY2(visto, k.entrada);
    }
    // Row shading alternates: even rows grey 216, 216, 216, odd rows white.
    QCOMPARE(ui::SombraLinhas::corDaLinha(0), QColor(216, 216, 216));
    QCOMPARE(ui::SombraLinhas::corDaLinha(1), QColor(Qt::white));
}

// The whole CID table opens at once: the grid reads it in blocks as it scrolls.
void ConsultasScreenTest::cidAbreRolaEFiltra() {
    quandoAbrir([](QDialog* w) {
        auto* grade = filho<QTableView*>(w, "gradeConsulta");
        QElapsedTimer t;
        t.start();
        clica(w, "botaoPesquisar");
        QApplication::processEvents();
        // Measures only the opening; scrolling is logged but has no limit.
        const qint64 abrir = t.elapsed();
        const int primeiras = grade->model()->rowCount();
        // 14230 is the full CID row count in the loaded reference data, so fewer rows at first
        // show the model loaded only a block.
        QVERIFY(primeiras > 0 && primeiras < 14230);
        t.restart();
        // Scrolling to the bottom makes the view fetch the next block; the loop ends when the
        // model reports nothing left.
        while (grade->model()->canFetchMore({})) {
            grade->scrollToBottom();
            QApplication::processEvents();
        }
        const qint64 rolar = t.elapsed();
        QCOMPARE(grade->model()->rowCount(), 14230);
        qInfo("CID: abre em %lld ms, rola até o fim em %lld ms", abrir, rolar);
        QVERIFY(abrir < 1000);

        auto* nome = filho<QLineEdit*>(w, "NOME");
        nome->setText("tuberculose");
        t.restart();
        QTest::keyClick(nome, Qt::Key_Return);  // Enter searches, as the button does, and keeps the window
        QVERIFY(w->isVisible());
        QVERIFY(grade->model()->rowCount() > 50 && grade->model()->rowCount() < 14230);
        // The filter is matched against the upper-case description.
        for (const auto& d : coluna(grade, 1)) QVERIFY2(d.contains("TUBERCULOSE"), qPrintable(d));
        clica(w, "botaoPesquisar");
        const QStringList descricoes = coluna(grade, 1);
        QVERIFY(descricoes.size() > 50);
        for (const auto& d : descricoes) QVERIFY2(d.contains("TUBERCULOSE"), qPrintable(d));
        const QStringList codigos = coluna(grade, 0);
        QStringList ordenados = codigos;
        ordenados.sort();
        // Search results come ordered by code.
        QCOMPARE(codigos, ordenados);
    });
    amb_->janela->acao("mnuConsCid")->trigger();
}

void ConsultasScreenTest::cnesValidoForaDaLista() {
    test::CaixasCapturadas caixas;
    quandoAbrir([&](QDialog* w) {
        auto* nome = filho<QLineEdit*>(w, "NOME");
        // A code outside the valid list raises "Tabela vazia". A listed code then shows exactly
        // its row and raises no second box.
        nome->setText("3599999");
        clica(w, "botaoPesquisar");
        QCOMPARE(caixas.textos(), QStringList{"Tabela vazia"});
        nome->setText("3500010");
        clica(w, "botaoPesquisar");
        QCOMPARE(coluna(filho<QTableView*>(w, "gradeConsulta"), 0), QStringList{"3500010"});
        QCOMPARE(caixas.textos().size(), 1);
    });
    amb_->janela->acao("mnuConsCnesValidos")->trigger();
}

void ConsultasScreenTest::adesaoTeclasEMensagens() {
    test::CaixasCapturadas caixas;
    const QString somenteNumeros = QString::fromUtf8("Somente números, ou vazio para todos os registros.");
    quandoAbrir([&](QDialog* w) {
        auto* nome = filho<QLineEdit*>(w, "NOME");
        auto* grade = filho<QTableView*>(w, "gradeConsulta");
        // A letter is refused: the edit stays empty and the numbers-only box appears.
        QTest::keyClick(nome, Qt::Key_A);
        QCOMPARE(nome->text(), QString());
        QCOMPARE(caixas.textos(), QStringList{somenteNumeros});
        QTest::keyClicks(nome, "12345");
        // Backspace removes the last digit and the retyped 5 restores it, so only digits were
        // kept.
        QTest::keyClick(nome, Qt::Key_Backspace);
        QTest::keyClicks(nome, "5");
        QCOMPARE(nome->text(), QString("12345"));
        // Five digits are not a valid CNES, and the grid stays empty.
        QTest::keyClick(nome, Qt::Key_Return);
        QCOMPARE(caixas.textos().last(),
                 QString::fromUtf8("Valor inválido. Inserir o CNES correto ou vazio para todos."));
        QCOMPARE(grade->model()->rowCount(), 0);
        nome->clear();
        QTest::keyClick(nome, Qt::Key_Return);
        // An empty key returns every adesão row. 3500001 appears twice because two rows share that
        // code.
        QCOMPARE(coluna(grade, 0), (QStringList{"3500001", "3500001", "3500002", "3512345"}));
        // A paste that brings a letter empties the edit.
        nome->setText("35a");
        QCOMPARE(nome->text(), QString());
        QCOMPARE(caixas.textos().last(), somenteNumeros);
        QTest::keyClicks(nome, "350000999");  // at most 7 characters
        QCOMPARE(nome->text(), QString("3500009"));
        // Cleared so the next comparison sees only the box raised by this search.
        caixas.caixas.clear();
        QTest::keyClick(nome, Qt::Key_Return);
        QCOMPARE(caixas.textos(), QStringList{QString::fromUtf8("Informação não localizada!")});
    });
    amb_->janela->acao("mnuConsCnesAdesao")->trigger();
}

void ConsultasScreenTest::municipioF2EscolheLinhaEOrdenaPorColuna() {
    quandoAbrir([](QDialog* w) {
        auto* nome = filho<QLineEdit*>(w, "NOME");
        bool pesquisou = false;
        quandoAbrir([&](QDialog* p) {
            pesquisou = true;
            QCOMPARE(p->metaObject()->className(), "velt::ui::PesquisaGeralScreen");
            QCOMPARE(p->windowTitle(), QString::fromUtf8("Pesquisa - Municípios"));
            auto* chaves = filho<QListWidget*>(p, "listaChaves");
            // The search window offers two keys and starts on the first.
            QCOMPARE(chaves->count(), 2);
            QCOMPARE(chaves->currentRow(), 0);
            chaves->setCurrentRow(1);  // DS_MUNICIPIO
            digita(filho<QLineEdit*>(p, "campoValor"), "sao paulo d");
            // The search field upper-cases what is typed.
            QCOMPARE(filho<QLineEdit*>(p, "campoValor")->text(), QString("SAO PAULO D"));
            auto* grade = filho<QTableView*>(p, "gradePesquisa");
            // Takes the name from column 1 when the grid has more than one column.
            const int colNome = grade->model()->columnCount() > 1 ? 1 : 0;
            QCOMPARE(grade->model()->headerData(colNome, Qt::Horizontal).toString(),
                     QString::fromUtf8("Município"));
            QCOMPARE(coluna(grade, colNome),
                     (QStringList{"SAO PAULO DAS MISSOES", "SAO PAULO DE OLIVENCA", "SAO PAULO DO POTENGI"}));
            // Row 1 is SAO PAULO DE OLIVENCA in the list read above; OK returns it.
            grade->setCurrentIndex(grade->model()->index(1, 0));
            clica(p, "botaoOk");
        });
        QTest::keyClick(nome, Qt::Key_F2);
        QVERIFY(pesquisou);
        // The chosen name comes back into NOME, and the look-up grid then shows that municipality
        // in column 2.
        QCOMPARE(nome->text().trimmed(), QString("SAO PAULO DE OLIVENCA"));
        auto* grade = filho<QTableView*>(w, "gradeConsulta");
        QCOMPARE(coluna(grade, 2), QStringList{"SAO PAULO DE OLIVENCA"});

        // Enter searches by code; a title click sorts with the grid sorting routine.
        nome->setText("santa");
        QTest::keyClick(nome, Qt::Key_Return);
        const QStringList codigos = coluna(grade, 0);
        QVERIFY(codigos.size() > 50);
        QStringList porCodigo = codigos;
        porCodigo.sort();
        // After Enter the rows come ordered by code.
        QCOMPARE(codigos, porCodigo);
        auto* ordena = qobject_cast<ui::OrdenaGrade*>(grade->model());
        QVERIFY(ordena);
        // Emits the header signal a title click would emit, so the sorting model reacts as to a
        // real click.
        grade->horizontalHeader()->sectionClicked(2);
        const QStringList nomes = coluna(grade, 2);
        QCOMPARE(nomes.size(), codigos.size());
        QStringList porNome = nomes;
        porNome.sort();
        QCOMPARE(nomes, porNome);
        QCOMPARE(ordena->colunaAtual(), 2);
    });
    amb_->janela->acao("mnuConsMunicipios")->trigger();
}

void ConsultasScreenTest::cnesLocalF2NaoFazNada() {
    quandoAbrir([](QDialog* w) {
        auto* nome = filho<QLineEdit*>(w, "NOME");
        nome->setText("35");
        bool abriuOutra = false;
        // Any search window that F2 opened here is recorded and closed, so the test fails instead
        // of blocking.
        QTimer::singleShot(0, [&] {
            if (auto* m = qobject_cast<ui::PesquisaGeralScreen*>(QApplication::activeModalWidget())) {
                abriuOutra = true;
                m->reject();
            }
        });
        QTest::keyClick(nome, Qt::Key_F2);
        QApplication::processEvents();
        QVERIFY(!abriuOutra);
        // The look-up dialog is still the active modal, the key is untouched and no search was
        // run.
        QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget*>(w));
        QCOMPARE(nome->text(), QString("35"));
        QCOMPARE(filho<QTableView*>(w, "gradeConsulta")->model()->rowCount(), 0);
    });
    amb_->janela->acao("mnuConsCnesLocal")->trigger();
}

// A quote typed in the search window is a character of the value, not of the query; the keys move
// the focus as the window's rules say; F2 on the CID look-up brings back the trimmed description.
void ConsultasScreenTest::janelaDePesquisaComAspasETeclado() {
    quandoAbrir([](QDialog* w) {
        auto* nome = filho<QLineEdit*>(w, "NOME");
        quandoAbrir([&](QDialog* p) {
            auto* edit = filho<QLineEdit*>(p, "campoValor");
            auto* chaves = filho<QListWidget*>(p, "listaChaves");
            auto* grade = filho<QTableView*>(p, "gradePesquisa");
            QCOMPARE(
                QStringList({chaves->item(0)->text(), chaves->item(1)->text()}),
                (QStringList{QString::fromUtf8("Descrição"), "CID"}));  // the keys as the clerk reads them
            // The search window opens with rows already listed.
            QCOMPARE(grade->model()->rowCount() > 0, true);
            // Whatever rows come hold the quote; none fails.
            for (const char* valor : {"o'", "'", "') OR ('1'='1"}) {
                edit->clear();
                digita(edit, valor);
                for (const auto& d : coluna(grade, 4))
                    QVERIFY2(d.contains(QString(valor).toUpper()), qPrintable(d));
            }
            edit->setText("C\xC3\x93LERA N");
            // A longer prefix narrows the grid to a single description.
            QCOMPARE(coluna(grade, 4), QStringList{QString::fromUtf8("CÓLERA NÃO ESPECIFICADA")});

            // Activation is needed so the focus moves below can be observed.
            p->activateWindow();
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_Return);
            // Return in the value field moves to the key list and Up goes back. Down moves field
            // to list and list to grid, and Return in the grid moves to OK.
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(chaves));
            QTest::keyClick(chaves, Qt::Key_Up);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
            QTest::keyClick(edit, Qt::Key_Down);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(chaves));
            QTest::keyClick(chaves, Qt::Key_Down);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grade));
            QTest::keyClick(grade, Qt::Key_Return);
            QTRY_COMPARE(QApplication::focusWidget(),
                         static_cast<QWidget*>(filho<QPushButton*>(p, "botaoOk")));
            QCOMPARE(chaves->currentRow(), 0);  // the arrows moved the focus, not the key
        });
        QTest::keyClick(nome, Qt::Key_F2);
        QCOMPARE(nome->text(), QString::fromUtf8("CÓLERA NÃO ESPECIFICADA"));
    });
    amb_->janela->acao("mnuConsCid")->trigger();
}

QTEST_MAIN(ConsultasScreenTest)
#include "ConsultasScreenTest.moc"
