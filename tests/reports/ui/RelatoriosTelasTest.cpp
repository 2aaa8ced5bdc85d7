// The reports' screens on the offscreen platform, found by their component names.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "data/DataModule.h"
#include "fixtures/GeradorArmazenado.h"
#include "fixtures/GeradorRemessa.h"
#include "fixtures/ReferenciaMinima.h"
#include "import/ArquivoErros.h"
#include "render/RelatorioBandas.h"
#include "reports/PdfTexto.h"
#include "reports/pdf/RelatoriosArquivo.h"
#include "reports/ui/PacienteDiaScreen.h"
#include "reports/ui/TelaArquivosRelatorio.h"
#include "reports/ui/Telas.h"
#include "support/TestDatabase.h"
#include "support/ui/Atendente.h"
#include "support/ui/CaixasCapturadas.h"
#include "support/ui/Componentes.h"
#include "support/ui/DataModuleDeTeste.h"
#include "ui/ImpressaoRelatorio.h"

using namespace velt;
namespace fs = std::filesystem;
using velt::test::Atendente;
using velt::test::digita;
using velt::test::filho;

// Drives the report screens through the menu on the offscreen platform, finding widgets by their
// object names. initTestCase fixes the clock at 15/04/2012 14:30:05, builds the database, working
// folder and data module, registers the screens into menu_ and replaces the file chooser with a
// lambda that records its title, filter and folder and returns escolha_. The helpers write error
// files (arquivoErros), open a screen from a menu action (abre), feed the chooser then press
// Localizar (escolhe) and press Sair and wait for the screen to be destroyed (fecha). The slots
// share one database and working folder, so files and rows stored by an earlier slot are still
// there for later ones; cleanupTestCase resets the global hooks it set.
class RelatoriosTelasTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> banco_;
    // Temporary root; the screens' working folder is its "trab" subfolder.
    std::unique_ptr<test::TempDir> trab_;
    std::unique_ptr<TDM> dm_;
    // Holds the main window and the menu actions the screens register, by name.
    test::MenuDeTeste menu_;
    // Arguments of the last chooser call, checked against each screen's dialog texts.
    QString pastaDialogo_, tituloDialogo_, filtroDialogo_;
    // List the replaced chooser returns; escolhe sets it before pressing Localizar.
    QStringList escolha_;

    fs::path dirtrab() const { return trab_->path() / "trab"; }

    fs::path arquivoErros(const std::string& remessa, int registros) {
        fs::create_directories(dirtrab());
        {
            ArquivoErros e(dirtrab(), remessa);
            for (int r = 2; r < registros + 2; ++r) {
                e.preparaCabecalho(NumeroLinha(r) + " PACIENTE " + std::to_string(r));
                for (int m = 1; m <= 3; ++m) e.mensagem(r, " MENSAGEM " + std::to_string(m));
            }
            e.saida().fecha();
        }
        return NomeArquivoErros(dirtrab(), remessa);
    }

    // A missing screen stops the whole run through qFatal; every slot closes its screen with fecha
    // so that findChild meets only the one just opened.
    ui::TelaArquivosRelatorio* abre(const char* acao) {
        menu_.acoes.at(acao)();
        auto* t = menu_.principal.findChild<ui::TelaArquivosRelatorio*>();
        if (!t) qFatal("tela ausente");
        return t;
    }
    void escolhe(QWidget* t, const QStringList& arquivos) {
        escolha_ = arquivos;
        test::clica(t, "botaoLocalizar");
    }
    // The QPointer turns null once the widget is deleted, and QTRY_VERIFY keeps processing events
    // until then or until it times out.
    static void fecha(QWidget* t) {
        QPointer<QWidget> p(t);
        test::clica(t, "botaoSair");
        QTRY_VERIFY(!p);
    }
    static QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

private slots:
    void initTestCase() {
        // The fixed clock makes 05/2012 "the month after today" for the competence checks below.
        defineRelogio([] { return DataHora{2012, 4, 15, 14, 30, 5, 0}; });
        banco_ = std::make_unique<test::TestDatabase>();
        trab_ = std::make_unique<test::TempDir>();
        test::PreparaBancoImportacao(banco_->db(), dirtrab());
        dm_ = test::iniciaDataModule(*banco_, trab_->path());
        QVERIFY(dm_);
        ui::registraTelasRelatorios(menu_);
        menu_.principal.show();
        // The replacement chooser ignores the parent and answers with whatever escolha_ holds at
        // that moment.
        ui::defineSeletorArquivosRelatorio(
            [this](QWidget*, const QString& titulo, const QString& filtro, const QString& pasta) {
                tituloDialogo_ = titulo;
                filtroDialogo_ = filtro;
                pastaDialogo_ = pasta;
                return escolha_;
            });
    }
    // Clears every global hook set here so none refers to this object after the run.
    void cleanupTestCase() {
        ui::defineDataModule(nullptr);
        ui::defineSeletorArquivosRelatorio({});
        ui::defineImpressoraRelatorio({});
        defineRelogio({});
    }

    void menuTemAsQuatroTelas() {
        for (const char* a : {"mnuRelErros", "mnuRelAgravo", "mnuRelPacienteDia", "mnuConsNaoEnviaram"})
            QVERIFY2(menu_.acoes.count(a), a);
    }

    // Captions, hints, dialog titles, filters and messages of the two screens.
    void diferencasEntreAsDuasTelas() {
        struct Caso {
            const char* acao;
            const char* caption;
            const char* grupo;
            const char* dica;
            const char* operacoes;
            const char* titulo;
            const char* filtro;
            const char* vazia;
        };
        // The two file screens share one layout and differ only in these texts.
        const Caso casos[] = {
            {"mnuRelErros", "Relatórios de Erros", "Arquivo(s) com erros de VELT (*.err)",
             "Localizar arquivo(s) ", "[ Operações ]", "Localização de Arquivos de Erros de VELT",
             "Arquivos de Erros de VELT |E*.txt", "Nenhum arquivo de erros foi selecionado."},
            {"mnuRelAgravo", "Agravo de CID", "Arquivo(s) de agravo de VELT ", "Localizar arquivo(s) *.err",
             "Operações", "Localização dos Arquivos de Agravo da VEL", "Arquivos de Agravo de VEL |Agr*.txt",
             "Nenhum arquivo de Agravo foi selecionado"},
        };
        for (const Caso& c : casos) {
            test::CaixasCapturadas caixas;
            auto* t = abre(c.acao);
            QCOMPARE(t->windowTitle(), QString::fromUtf8(c.caption));
            QCOMPARE(filho<QGroupBox*>(t, "grupoArquivos")->title(), QString::fromUtf8(c.grupo));
            QCOMPARE(filho<QPushButton*>(t, "botaoLocalizar")->toolTip(), QString::fromUtf8(c.dica));
            QCOMPARE(filho<QGroupBox*>(t, "grupoOperacoes")->title(), QString::fromUtf8(c.operacoes));
            QVERIFY(filho<QRadioButton*>(t, "opVisualizar")->isChecked());
            QCOMPARE(filho<QRadioButton*>(t, "opImprimir")->text(), QString("Imprimir (todos)"));
            QCOMPARE(filho<QRadioButton*>(t, "opRemover")->text(), QString("Remover (todos)"));
            // The main window stays disabled while a screen is open and is enabled again once
            // fecha has destroyed it.
            QVERIFY(!menu_.principal.isEnabled());
            // Executar with an empty list only shows the screen's "nothing selected" message.
            test::clica(t, "botaoExecutar");
            QCOMPARE(caixas.textos(), QStringList{QString::fromUtf8(c.vazia)});
            // An empty choice still opens the chooser, which is enough to check its title, filter
            // and folder.
            escolhe(t, {});
            QCOMPARE(tituloDialogo_, QString::fromUtf8(c.titulo));
            QCOMPARE(filtroDialogo_, QString::fromUtf8(c.filtro));
            QCOMPARE(pastaDialogo_, q(dirtrab()));
            fecha(t);
            QVERIFY(menu_.principal.isEnabled());
        }
    }

    void visualizarSoOSelecionado() {
        // Forty patients give a report of at least three pages; the second file only has to be in
        // the list.
        const fs::path a = arquivoErros("1234567201203", 40), b = arquivoErros("7654321201203", 2);
        test::CaixasCapturadas caixas;
        Atendente atendente(Atendente::recusa);
        auto* t = abre("mnuRelErros");
        escolhe(t, {q(a), q(b)});
        auto* lista = filho<QListWidget*>(t, "listaArquivos");
        QCOMPARE(lista->count(), 2);
        // The list has entries but no current row; the pause leaves time for a preview that must
        // not appear.
        test::clica(t, "botaoExecutar");  // nothing selected: nothing happens
        QTest::qWait(200);
        QVERIFY(atendente.vistos.isEmpty());
        lista->setCurrentRow(0);
        // The preview pages through and zooms; only the page on screen is drawn.
        const int total = relatorios_paginas(a);
        QVERIFY(total >= 3);
        QStringList posicoes;
        QSize antes, depois;
        // Runs inside the preview: records the page label after next, last, next past the end and
        // first then previous (both stay put), and the page image size before and after zooming.
        atendente.responde = [&](QWidget* m) {
            auto* v = qobject_cast<ui::JanelaVisualizacao*>(m);
            if (!v) return;
            auto* rotulo = filho<QLabel*>(v, "lblPagina");
            auto* folha = filho<QLabel*>(v, "folha");
            posicoes << rotulo->text();
            test::clica(v, "btnProxima");
            posicoes << rotulo->text();
            test::clica(v, "btnUltima");
            posicoes << rotulo->text();
            test::clica(v, "btnProxima");  // no page after the last
            posicoes << rotulo->text();
            test::clica(v, "btnPrimeira");
            test::clica(v, "btnAnterior");  // none before the first
            posicoes << rotulo->text();
            antes = folha->pixmap().size();
            test::clica(v, "btnAmpliar");
            depois = folha->pixmap().size();
            test::clica(v, "btnSair");
        };
        test::clica(t, "botaoExecutar");
        QTRY_COMPARE(atendente.vistos, QStringList{"velt::ui::JanelaVisualizacao"});
        QCOMPARE(atendente.titulos, QStringList{QString::fromUtf8("Relatório de Erros")});
        const QString de = QString(" de %1").arg(total);
        QCOMPARE(posicoes,
                 (QStringList{QString::fromUtf8("página 1") + de, QString::fromUtf8("página 2") + de,
                              QString::fromUtf8("página %1").arg(total) + de,
                              QString::fromUtf8("página %1").arg(total) + de,
                              QString::fromUtf8("página 1") + de}));
        QVERIFY(!antes.isEmpty());
        QVERIFY(depois.width() > antes.width() && depois.height() > antes.height());
        // The selected file removed outside the program: skipped without a word.
        fs::remove(a);
        test::clica(t, "botaoExecutar");
        QTest::qWait(200);
        QCOMPARE(atendente.vistos.size(), 1);
        QVERIFY(caixas.textos().isEmpty());
        fecha(t);
    }

    void imprimirTodosEFalhaDaImpressora() {
        // Two readable files, one that does not exist and one that is empty.
        const fs::path a = arquivoErros("1111111201203", 3), b = arquivoErros("2222222201203", 3);
        const fs::path sumido = dirtrab() / "E3333333201203.txt";
        const fs::path vazio = dirtrab() / "E6666666201203.txt";
        test::escreveArquivo(vazio, "");
        int n = 0;
        // Each call writes impresso<n>.pdf and counts itself in n; the calls go in list order.
        ui::defineImpressoraRelatorio([&](const render::RelatorioBandas& r, QWidget*) {
            QPrinter pr(QPrinter::HighResolution);
            pr.setOutputFormat(QPrinter::PdfFormat);
            pr.setOutputFileName(q(trab_->path() / ("impresso" + std::to_string(++n) + ".pdf")));
            return ui::imprime(r, pr);
        });
        test::CaixasCapturadas caixas;
        auto* t = abre("mnuRelErros");
        escolhe(t, {q(a), q(sumido), q(b), q(vazio)});
        filho<QRadioButton*>(t, "opImprimir")->setChecked(true);
        test::clica(t, "botaoExecutar");
        // The hook is reached for the two readable files and the empty one, not for the missing
        // one; a and b become impresso1 and impresso2.
        QCOMPARE(n, 3);
        // A file without lines prints nothing, not even a blank sheet.
        QVERIFY(!fs::exists(trab_->path() / "impresso3.pdf"));
        QVERIFY(caixas.textos().isEmpty());
        for (int i = 1; i <= 2; ++i) {
            const auto paginas = test::paginasPdf(trab_->path() / ("impresso" + std::to_string(i) + ".pdf"));
            QCOMPARE(int(paginas.size()), 1);
            const std::string texto = test::compacta(paginas[0]);
            QVERIFY(texto.find("Relatório de Erros") != std::string::npos);
            QVERIFY(texto.find(i == 1 ? "Arquivo : E1111111201203.txt" : "Arquivo : E2222222201203.txt") !=
                    std::string::npos);
        }
        // A printer that fails: the message for each file, and the run goes on.
        ui::defineImpressoraRelatorio([](const render::RelatorioBandas&, QWidget*) { return false; });
        test::clica(t, "botaoExecutar");
        const QString falha =
            QString::fromUtf8("Ocorreu uma falha na tentativa de impressão ! Verifique sua impressora !");
        QCOMPARE(caixas.textos(), (QStringList{falha, falha, falha}));
        ui::defineImpressoraRelatorio({});
        fecha(t);
    }

    // Same flow on both screens; only the failure message differs, the error screen giving the
    // full path and the agravo screen the quoted file name.
    void removerTodosComUmaFalha_data() {
        QTest::addColumn<QString>("acao");
        QTest::addColumn<bool>("erros");
        QTest::newRow("erros") << "mnuRelErros" << true;
        QTest::newRow("agravo") << "mnuRelAgravo" << false;
    }
    void removerTodosComUmaFalha() {
        QFETCH(QString, acao);
        QFETCH(bool, erros);
        const fs::path bom = arquivoErros("4444444201203", 1);
        // An entry the system cannot delete (a folder standing where the file was).
        const fs::path preso = dirtrab() / "E5555555201203.txt";
        fs::create_directories(preso / "dentro");
        test::CaixasCapturadas caixas;
        auto* t = abre(acao.toUtf8().constData());
        escolhe(t, {q(bom), q(preso)});
        filho<QRadioButton*>(t, "opRemover")->setChecked(true);
        test::clica(t, "botaoExecutar");
        // The failure on one entry does not stop the deletion of the other.
        QVERIFY(!fs::exists(bom));
        QCOMPARE(caixas.textos(),
                 QStringList{erros ? QString::fromUtf8("Erro na remoção do arquivo ") + q(preso)
                                   : QString::fromUtf8("Erro na remoção do arquivo 'E5555555201203.txt'")});
        QCOMPARE(filho<QListWidget*>(t, "listaArquivos")->count(), 0);  // another file was deleted
        // Only the one that cannot go: the message again, and the list stays.
        escolhe(t, {q(preso)});
        test::clica(t, "botaoExecutar");
        QCOMPARE(caixas.textos().size(), 2);
        QCOMPARE(filho<QListWidget*>(t, "listaArquivos")->count(), 1);
        // The folder is removed so the working folder does not keep it.
        fs::remove_all(preso);
        fecha(t);
    }

    void pacienteDia() {
        {
            // Stores one hospitalisation in 201203, from 01/03 to 04/03/2012, for the preview
            // below to find.
            test::GeradorArmazenado g(dm_->db());
            test::PacienteArmazenado p;
            test::InternacaoArmazenada i;
            i.competencia = "201203";
            i.internacao = "01032012";
            i.saida = "04032012";
            g.atendimento(p, i);
            g.grava();
        }
        test::CaixasCapturadas caixas;
        Atendente atendente(Atendente::recusa);
        ui::PacienteDiaScreen tela(&menu_.principal);
        tela.show();
        QCOMPARE(tela.windowTitle(), QString::fromUtf8("Gerar Relatório de Paciente-Dia"));
        auto* cmpt = filho<QLineEdit*>(&tela, "MkeCmpt");
        auto* cnes = filho<QLineEdit*>(&tela, "MkeCnes");
        // Letters are dropped and the field takes seven digits at most.
        digita(cnes, "20a0x0016");
        QCOMPARE(cnes->text(), QString("2000016"));  // digits only, seven at most
        // Five digits are an incomplete competência: the warning shows and focus goes back to that
        // field.
        digita(cmpt, "20123");
        cnes->setFocus();
        test::clica(&tela, "BtnImprimir");
        QCOMPARE(caixas.caixas.size(), size_t(1));
        QCOMPARE(caixas.caixas[0].titulo, QString("AVISO"));
        QCOMPARE(caixas.caixas[0].texto, QString::fromUtf8("COMPETÊNCIA NÃO PREENCHIDA CORRETAMENTE!"));
        QCOMPARE(tela.focusWidget(), cmpt);
        cmpt->clear();
        digita(cmpt, "201203");
        cnes->clear();
        // A three-digit CNES is refused and focus goes to the CNES field.
        digita(cnes, "123");
        test::clica(&tela, "BtnImprimir");
        QCOMPARE(caixas.caixas.back().texto, QString::fromUtf8("CNES NÃO PREENCHIDO CORRETAMENTE!"));
        QCOMPARE(tela.focusWidget(), cnes);
        // An empty CNES is accepted: the preview opens maximised and no new message is added.
        cnes->clear();
        test::clica(&tela, "BtnImprimir");
        QTRY_COMPARE(atendente.vistos, QStringList{"velt::ui::JanelaVisualizacao"});
        QCOMPARE(atendente.titulos, QStringList{QString::fromUtf8("Relatório Paciente-Dia")});
        QCOMPARE(atendente.maximizadas, QList<bool>{true});
        QCOMPARE(caixas.caixas.size(), size_t(2));
        cmpt->clear();
        // A competência without data gives the ATENÇÃO message and no second preview.
        digita(cmpt, "201103");
        test::clica(&tela, "BtnImprimir");
        QCOMPARE(caixas.caixas.back().titulo, QString::fromUtf8("ATENÇÃO"));
        QCOMPARE(caixas.caixas.back().texto, QString::fromUtf8("NÃO HÁ DADOS PARA CONSULTA!"));
        QCOMPARE(atendente.vistos.size(), 1);
    }

    void naoEnviaram() {
        {
            test::GeradorArmazenado g(dm_->db());
            // 201202 has a control row for all three establishments; 201201 only for the first.
            g.controle(test::kCnesGerador, "201202", "1");
            g.controle(test::kCnesSemUti, "201202", "2");
            g.controle(test::kCnesSoLocal, "201202", "1");
            g.controle(test::kCnesGerador, "201201", "1");
            g.grava();
        }
        test::CaixasCapturadas caixas;
        menu_.acoes.at("mnuConsNaoEnviaram")();
        auto* t = menu_.principal.findChild<QWidget*>("Form22");
        QVERIFY(t);
        QCOMPARE(t->windowTitle(), QString::fromUtf8("Estabelecimentos que não enviaram a VELT"));
        auto* grade = filho<QTableWidget*>(t, "DBNEnv");
        auto* cmpt = filho<QLineEdit*>(t, "campoCompetencia");
        QVERIFY(!grade->isVisible());
        QTRY_COMPARE(t->focusWidget(), cmpt);
        // After the fixed clock's April 2012, so it is refused and the grid stays hidden.
        digita(cmpt, "052012");  // the month after today's
        test::clica(t, "botaoExecutar");
        QCOMPARE(caixas.textos(), QStringList{QString::fromUtf8("Competência Inválida")});
        QVERIFY(!grade->isVisible());
        cmpt->clear();
        // The grid lists the two establishments without a 201201 control row.
        digita(cmpt, "012012");
        test::clica(t, "botaoExecutar");
        QVERIFY(grade->isVisible());
        QCOMPARE(grade->rowCount(), 2);
        QCOMPARE(grade->item(0, 0)->text(), QString(test::kCnesSemUti));
        QCOMPARE(grade->item(0, 1)->text(), QString::fromUtf8("CLÍNICA SEM UTI"));
        QCOMPARE(grade->item(1, 0)->text(), QString(test::kCnesSoLocal));
        QCOMPARE(grade->horizontalHeaderItem(1)->text(), QString("RAZAO_SOCIAL"));
        cmpt->clear();
        // Every establishment has a 201202 row, so the screen reports all up to date and hides the
        // grid.
        digita(cmpt, "022012");
        test::clica(t, "botaoExecutar");
        QCOMPARE(caixas.textos().back(),
                 QString::fromUtf8("Todos os estabelecimentos estão em dia para esta competência"));
        QVERIFY(!grade->isVisible());
        QPointer<QWidget> p(t);
        test::clica(t, "botaoSair");
        QTRY_VERIFY(!p);
    }

private:
    static int relatorios_paginas(const fs::path& arquivo) {
        // Counts pages with the same report class the error screen previews, given an empty second
        // argument.
        return relatorios::RelatorioErros(arquivo, "").paginas();
    }
};

// QTEST_MAIN builds the application and runs the private slots in declaration order; the moc
// include is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(RelatoriosTelasTest)
#include "RelatoriosTelasTest.moc"
