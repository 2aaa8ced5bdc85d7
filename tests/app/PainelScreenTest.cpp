// The home panel on the offscreen platform: its figures against a real database and the engine,
// its two charts, "Ver lista", "Abrir pasta", the backup warning, an empty reference table, and
// the reading again only when the log of operations moved; and the main window showing it.
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app/MainWindow.h"
#include "app/PainelScreen.h"
#include "data/DataModule.h"
#include "data/HistoricoOperacoes.h"
#include "fixtures/GeradorArmazenado.h"
#include "fixtures/ReferenciaMinima.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"
#include "ui/AbreArquivo.h"
#include "ui/GraficoBarras.h"

using namespace velt;

namespace {

// Tests a home panel screen built from three callbacks: one builds the panel for a competência,
// one returns a mark of the operations log, and one receives the competência when "Ver lista" is
// clicked. Each test fills a test database, types a competência and asks for a reading. It then
// compares the labels, found by object name, with the engine's MontaPainel and with counts taken
// straight from SQL, and inspects both charts' series and their drawn pixels. The clock and the
// folder opener are fixed per test and reset afterwards. The helper returns "<name ausente>" for a
// missing label, so a comparison fails showing the missing name instead of dereferencing null.
QString texto(QWidget& w, const char* nome) {
    auto* l = w.findChild<QLabel*>(nome);
    return l ? l->text() : QString("<%1 ausente>").arg(nome);
}

// March 2012: the hospital's batch imported (two hospitalisations, one ambulatory attendance,
// three consolidated counts), the clinic's refused; February: one hospitalisation of the hospital.
void preenche(Database& db, const std::filesystem::path& dirtrab) {
    test::PreparaBancoImportacao(db, dirtrab);
    {
        test::GeradorArmazenado g(db);
        test::PacienteArmazenado p;
        test::InternacaoArmazenada i;
        // The same patient and stay structs are reused, so each later record keeps every field not
        // reassigned before it: PR0003 keeps 201203, and PR0004 keeps the new modality and takes
        // 201202.
        i.competencia = "201203";
        g.atendimento(p, i);
        // Patient and stay are tied by sharing one prontuário, and each record gets a new one.
        p.prontuario = i.prontuario = "PR0002";
        g.atendimento(p, i);
        p.prontuario = i.prontuario = "PR0003";
        i.modalidade = "01";
        g.atendimento(p, i);
        p.prontuario = i.prontuario = "PR0004";
        i.modalidade = "02";
        i.competencia = "201202";
        g.atendimento(p, i);
        test::ConsolidadoArmazenado c;
        c.competencia = "201203";
        for (int k = 0; k < 3; ++k) g.consolidado(c);
        // One control row for establishment 2000016 in each of the two months.
        g.controle("2000016", "201203", "1");
        g.controle("2000016", "201202", "1");
        g.grava();
    }
    // Staged batches: 2000016 in March with status '1', 2000024 in March with '2', 2000016 in
    // February with '1'. This gives March two batches received, one imported and one with errors,
    // and February none with errors.
    db.execute(
        "insert into tb_estagio_remessa values ('2000016201203', '2012-04-01 08:00:00', '2012-04-02 "
        "08:00:00', "
        "'201203', '1')");
    db.execute(
        "insert into tb_estagio_remessa values ('2000024201203', '2012-04-01 08:00:00', '2012-04-02 "
        "08:00:00', "
        "'201203', '2')");
    db.execute(
        "insert into tb_estagio_remessa values ('2000016201202', '2012-03-01 08:00:00', '2012-03-02 "
        "08:00:00', "
        "'201202', '1')");
}

}  // namespace

class PainelScreenTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // A fixed clock of 20/04/2012 10:00 makes an empty field become 04/2012 and fixes the
        // backup's "há 2 dias".
        defineRelogio([] { return DataHora{2012, 4, 20, 10, 0, 0, 0}; });
    }
    void cleanup() {
        // Both are reset so that later tests meet the default clock and folder opener.
        defineRelogio({});
        ui::defineAbridor({});
    }
    void figurasGraficosEBotoes();
    void leDeNovoSoQuandoOHistoricoMuda();
    void janelaPrincipalMostraOPainel();
};

void PainelScreenTest::figurasGraficosEBotoes() {
    test::TestDatabase banco;
    test::TempDir trab;
    preenche(banco.db(), trab.path());
    // A completed compaction of 201203 logged with its archive path fills the compaction and
    // archive labels.
    RegistraOperacaoAParte(
        banco.db(), {operacao::kCompactacao, Desfecho::Concluida, Competencia::deAAAAMM("201203"), "",
                     std::nullopt, 3, std::nullopt, (trab.path() / "VELT02" / "V2012031.ZIP").string(), ""});
    // An emptied reference table must show the hint to load it instead of a count.
    banco.db().execute("delete from tb_tipo_alta");

    QStringList listas;
    ui::PainelScreen tela([&](const Competencia& c) { return MontaPainel(banco.db(), c, agora()); },
                          [&] { return MarcaDoPainel(banco.db()); }, [&](const QString& c) { listas << c; });
    // A fixed size keeps the bar rectangles and pixel checks below repeatable.
    tela.resize(1300, 700);
    tela.show();
    tela.findChild<QLineEdit*>("edtCompetencia")->setText("03/2012");
    tela.findChild<QPushButton*>("btnAtualizar")->click();

    // The figures shown are the engine's, and the engine's are what was stored.
    const Painel p = MontaPainel(banco.db(), Competencia::deAAAAMM("201203"), agora());
    // Establishments listed in tb_cnes that staged no batch for 201203, counted independently of
    // the engine.
    const std::string soma = banco.valor(
        "select count(*) from tb_estabelecimento where co_cnes in (select co_cnes from tb_cnes) and co_cnes "
        "not in "
        "(select co_cnes from tb_estagio_remessa_hosp where dt_competencia = '201203')");
    QCOMPARE(texto(tela, "lblNaoEnviaram"), QString::fromStdString(soma));
    QCOMPARE(texto(tela, "lblEsperados"), QString::number(p.esperados));
    // The fixed figures follow preenche: 2 batches received, 1 imported, 1 refused, 2
    // hospitalisations, 1 ambulatory, 3 consolidated.
    const std::pair<const char*, const char*> figuras[] = {
        {"lblRecebidas", "2"},   {"lblImportadas", "1"},    {"lblComErros", "1"},
        {"lblInternacoes", "2"}, {"lblAmbulatoriais", "1"}, {"lblConsolidados", "3"},
    };
    for (const auto& [nome, valor] : figuras) QCOMPARE(texto(tela, nome), QString(valor));
    QVERIFY(texto(tela, "lblCompactacao").contains("competência 03/2012"));
    const QString zip = QString::fromStdString((trab.path() / "VELT02" / "V2012031.ZIP").string());
    QCOMPARE(tela.findChild<QLabel*>("lblArquivo")->toolTip(), zip);
    // Only the ending is checked in the text; the tooltip above carries the full path.
    QVERIFY(texto(tela, "lblArquivo").endsWith("VELT02/V2012031.ZIP"));
    // No backup is logged yet, so the label reads "nenhum" and the warning is visible.
    QCOMPARE(texto(tela, "lblBackup"), QString("nenhum"));
    QVERIFY(tela.findChild<QLabel*>("lblAvisoBackup")->isVisible());
    QVERIFY(texto(tela, "lblAvisoBackup").contains("Nenhum backup"));
    QCOMPARE(texto(tela, "lblCarga_TB_TIPO_ALTA"), QString("vazia: carregue em Importação › Alta"));
    QCOMPARE(texto(tela, "lblLinhas_TB_CID"),
             QString::fromStdString(banco.valor("select count(*) from tb_cid")));

    // Records per month, stacked by modality; batches received against the establishments expected.
    auto* registros = tela.findChild<ui::GraficoBarras*>("grfRegistros");
    QVERIFY(registros);
    QCOMPARE(registros->titulo(), QString("Registros por competência"));
    // Twelve months ending with the typed competência: 04/11 to 03/12.
    QCOMPARE(registros->categorias().size(), 12);
    QCOMPARE(registros->categorias().first(), QString("04/11"));
    QCOMPARE(registros->categorias().last(), QString("03/12"));
    QVERIFY(!registros->linha());
    const auto& pilha = registros->barras();
    QCOMPARE(pilha.size(), std::size_t(3));
    QCOMPARE(pilha[0].nome, QString("Internações"));
    QCOMPARE(pilha[1].nome, QString("Ambulatoriais individualizados"));
    QCOMPARE(pilha[2].nome, QString("Consolidados"));
    QCOMPARE(pilha[0].valores.size(), std::size_t(12));
    // Index 11 is 03/12 and index 10 is 02/12; index 0, 04/11, has no records.
    QCOMPARE(pilha[0].valores[11], 2.0);  // March
    QCOMPARE(pilha[0].valores[10], 1.0);  // February
    QCOMPARE(pilha[1].valores[11], 1.0);
    QCOMPARE(pilha[2].valores[11], 3.0);
    QCOMPARE(pilha[2].valores[0], 0.0);
    auto* remessas = tela.findChild<ui::GraficoBarras*>("grfRemessas");
    QVERIFY(remessas);
    QCOMPARE(remessas->barras().size(), std::size_t(1));
    QCOMPARE(remessas->barras()[0].nome, QString("Remessas recebidas"));
    QCOMPARE(remessas->barras()[0].valores[11], 2.0);
    QCOMPARE(remessas->barras()[0].valores[10], 1.0);
    QVERIFY(remessas->linha());
    QCOMPARE(remessas->linha()->nome, QString("Estabelecimentos esperados"));
    QCOMPARE(remessas->linha()->valores.size(), std::size_t(12));
    // The expected-establishments line already carries the engine's count in its first month.
    QCOMPARE(remessas->linha()->valores[0], double(p.esperados));

    // Drawn: March's column holds its three modalities from the bottom up, each in its colour,
    // and the months without records show the background where a bar would stand.
    const QImage imagem = registros->grab().toImage();
    // Bar rectangles are in logical coordinates and the image is in device pixels, so points are
    // scaled by the ratio before sampling.
    const qreal dpr = imagem.devicePixelRatio();
    const auto cor = [&](const QImage& i, QPointF p) { return i.pixelColor((p * dpr).toPoint()); };
    // The corner pixel is taken as the chart's background colour.
    const QColor fundo = imagem.pixelColor(2, 2);
    // The starting value is large so that the first series passes the stacking check.
    qreal ultimoTopo = 1e9;
    for (int s = 0; s < 3; ++s) {
        const QRectF r = registros->retanguloDaBarra(s, 11);
        QVERIFY2(r.height() >= 4, qPrintable(QString("serie %1").arg(s)));
        // Each series must sit on or above the previous one's top, within half a pixel, so the
        // stack grows bottom-up in series order.
        QVERIFY(r.bottom() <= ultimoTopo + 0.5);
        ultimoTopo = r.top();
        QCOMPARE(cor(imagem, r.center()), pilha[s].cor);
        QVERIFY(pilha[s].cor != fundo);
    }
    // April 2011 has no records, so no bar is drawn there.
    QVERIFY(registros->retanguloDaBarra(0, 0).isEmpty());
    const QRectF marco = registros->retanguloDaBarra(0, 11);
    // January 2012 is two columns left of March; the test takes a bar as 0.6 of the column step,
    // so a 30-wide bar gives a step of 50 and x 100 to the left.
    const qreal xJaneiro = marco.center().x() - 2 * marco.width() / 0.6;
    // From just above the axis up to the top of March's stack, January must show no series colour.
    for (qreal y = marco.bottom() - 2; y > ultimoTopo; --y) {
        const QColor c = cor(imagem, {xJaneiro, y});
        for (const auto& s : pilha) QVERIFY2(c != s.cor, qPrintable(QString("y %1").arg(y)));
    }
    // The expected establishments' line crosses the batches' chart in its own colour.
    const QImage imagemRemessas = remessas->grab().toImage();
    // Counts pixels exactly in the line's colour; a line crossing the chart yields more than half
    // the widget's width of them.
    int daLinha = 0;
    for (int y = 0; y < imagemRemessas.height(); ++y)
        for (int x = 0; x < imagemRemessas.width(); ++x)
            daLinha += imagemRemessas.pixelColor(x, y) == remessas->linha()->cor;
    QVERIFY2(daLinha > remessas->width() / 2, qPrintable(QString::number(daLinha)));

    // "Ver lista" names the panel's competência; "Abrir pasta" the archive's folder.
    tela.findChild<QPushButton*>("btnVerLista")->click();
    QCOMPARE(listas, QStringList{"03/2012"});
    QStringList abertos;
    // The replaced opener records the path and reports success.
    ui::defineAbridor([&](const QString& c) {
        abertos << c;
        return true;
    });
    tela.findChild<QPushButton*>("btnAbrirPasta")->click();
    // The folder holding the archive is opened, not the archive itself.
    QCOMPARE(abertos, QStringList{QString::fromStdString((trab.path() / "VELT02").string())});

    // Another competência typed: its own figures; nothing typed: the month of the clock.
    tela.findChild<QLineEdit*>("edtCompetencia")->setText("02/2012");
    tela.findChild<QPushButton*>("btnAtualizar")->click();
    // February has one hospitalisation, and its only batch has status '1', so it shows no errors.
    QCOMPARE(texto(tela, "lblInternacoes"), QString("1"));
    QCOMPARE(texto(tela, "lblComErros"), QString("0"));
    // An empty field falls back to the clock's month, 04/2012, which has no batches.
    tela.findChild<QLineEdit*>("edtCompetencia")->clear();
    tela.findChild<QPushButton*>("btnAtualizar")->click();
    QCOMPARE(tela.findChild<QLineEdit*>("edtCompetencia")->text(), QString("04/2012"));
    QCOMPARE(texto(tela, "lblRecebidas"), QString("0"));
}

void PainelScreenTest::leDeNovoSoQuandoOHistoricoMuda() {
    test::TestDatabase banco;
    test::TempDir trab;
    preenche(banco.db(), trab.path());
    // Counts calls to the building callback, which is how a reading is detected.
    int leituras = 0;
    ui::PainelScreen tela(
        [&](const Competencia& c) {
            ++leituras;
            return MontaPainel(banco.db(), c, agora());
        },
        [&] { return MarcaDoPainel(banco.db()); }, [](const QString&) {});
    tela.findChild<QLineEdit*>("edtCompetencia")->setText("03/2012");
    // atualiza reads unconditionally.
    tela.atualiza();
    QCOMPARE(leituras, 1);
    // The log's mark is unchanged since the last reading, so no new reading takes place.
    tela.atualizaSeMudou();
    QCOMPARE(leituras, 1);
    // A backup two days ago: logged, so read again; no warning.
    defineRelogio([] { return DataHora{2012, 4, 18, 9, 0, 0, 0}; });
    RegistraOperacaoAParte(banco.db(), {operacao::kBackup, Desfecho::Concluida, Competencia{}, "",
                                        std::nullopt, std::nullopt, std::nullopt, "/bk/VELT02.FBK", ""});
    defineRelogio([] { return DataHora{2012, 4, 20, 10, 0, 0, 0}; });
    tela.atualizaSeMudou();
    QCOMPARE(leituras, 2);
    // From 18/04 09:00 to 20/04 10:00 the age shown is two days.
    QCOMPARE(texto(tela, "lblBackup"), QString("18/04/2012 09:00:00 (há 2 dias)"));
    QVERIFY(tela.findChild<QLabel*>("lblAvisoBackup")->isHidden());
    // Reading again keeps the typed competência.
    QCOMPARE(tela.findChild<QLineEdit*>("edtCompetencia")->text(), QString("03/2012"));
}

void PainelScreenTest::janelaPrincipalMostraOPainel() {
    test::TestDatabase t;
    test::TempDir dir;
    // The data module is created from the ini written to the temporary folder, using the scripted
    // driver.
    t.escreveVeltIni(dir.path());
    test::ScriptedDriver driver;
    TDM dm(dir.path());
    QVERIFY(dm.DataModuleCreate(driver));
    ui::MainWindow w(&dm);
    QVERIFY(w.painelInicial());
    QCOMPARE(w.centralWidget(), static_cast<QWidget*>(w.painelInicial()));
    // A fresh panel starts at the clock's month.
    QCOMPARE(w.painelInicial()->findChild<QLineEdit*>("edtCompetencia")->text(), QString("04/2012"));
    QCOMPARE(texto(*w.painelInicial(), "lblEsperados"), QString("0"));
    // Without a database there is nothing to show: the area stays empty.
    ui::MainWindow sem(nullptr);
    QVERIFY(!sem.painelInicial());
}

QTEST_MAIN(PainelScreenTest)
#include "PainelScreenTest.moc"
