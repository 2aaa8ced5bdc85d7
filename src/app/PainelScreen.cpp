/*
 * Builds the home panel's widgets once and fills them from a Painel value that the stored montador
 * produces for one competência. atualiza picks the competência from the field, reads the change
 * mark and then the figures, and on any exception keeps an empty Painel, so the counts show zero
 * under a red failure line. mostra then copies each figure into its label, rebuilds the
 * reference-table grid and passes the monthly series to the two bar charts. atualizaSeMudou
 * compares the mark with the one stored at the last reading, so it reads again only after a
 * change. The buttons lead back into these paths: Atualizar and Enter read again, Ver lista hands
 * the shown competência to verLista_, and Abrir pasta opens the archive's folder.
 */
#include "app/PainelScreen.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/Validacao.h"
#include "ui/AbreArquivo.h"
#include "ui/GraficoBarras.h"
#include "ui/Texto.h"

namespace velt::ui {

namespace {

// Groups thousands the Brazilian way, so 1234567 shows as "1.234.567"; every count on the panel
// passes through here.
QString numero(std::int64_t n) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(qint64(n));
}

// A complete competência shows as MM/AAAA, the form the field's mask and verLista_ use; an
// incomplete one falls back to its raw AAAAMM text.
QString mesAno(const Competencia& c) {
    return deUtf8(c.completa() ? c.mmBarraAaaa() : c.aaaamm());
}

// "MM/AA" under a chart's bars: twelve of them fit a chart half a small screen wide.
QString mesCurto(const Competencia& c) {
    const std::string& aaaamm = c.aaaamm();
    // Takes characters 5–6 (the month) and 3–4 (the year's last two digits) of AAAAMM; an
    // incomplete competência is shown whole instead.
    return c.completa() ? deUtf8(aaaamm.substr(4, 2) + "/" + aaaamm.substr(2, 2)) : deUtf8(aaaamm);
}

// Longest path shown in lblArquivo, the leading ellipsis included; mostra cuts longer ones from
// the left.
constexpr int kCaminhoVisivel = 48;

// Date and time joined by one space, each in the form ddmmyyyy and hhnnss give.
QString momento(const DataHora& d) {
    return deUtf8(d.ddmmyyyy() + " " + d.hhnnss());
}

// A figure: its caption on the left, its value right-aligned beside it.
QLabel* linha(QGridLayout* g, int l, const char* legenda, const char* nome, QWidget* pai) {
    g->addWidget(new QLabel(QString::fromUtf8(legenda), pai), l, 0);
    auto* v = new QLabel(pai);
    v->setObjectName(nome);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Keeps the value column at least 70 pixels wide whatever the number's length, so the layout
    // does not shift between readings.
    v->setMinimumWidth(70);
    g->addWidget(v, l, 1);
    return v;
}

// The chart starts without data; mostraGraficos fills it at each reading.
GraficoBarras* grafico(const char* nome, const char* titulo, QWidget* pai) {
    auto* g = new GraficoBarras(pai);
    g->setObjectName(nome);
    g->defineTitulo(QString::fromUtf8(titulo));
    return g;
}

// The series' colours: the same modality keeps its colour from month to month.
const QColor kCorInternacoes(0x1f, 0x77, 0xb4);
const QColor kCorAmbulatoriais(0xff, 0x7f, 0x0e);
const QColor kCorConsolidados(0x2c, 0xa0, 0x2c);
// Remessas recebidas are drawn in the second chart, apart from Internações in the first, so the
// shared colour does not mix their series.
const QColor kCorRecebidas(0x1f, 0x77, 0xb4);
const QColor kCorEsperados(0xd6, 0x27, 0x28);

}  // namespace

// Nothing is read here: the labels and charts stay empty until a caller runs atualiza. The three
// functions are kept and called later by atualiza, atualizaSeMudou and the Ver lista button.
PainelScreen::PainelScreen(Montador monta, std::function<std::string()> marca,
                           std::function<void(const QString&)> verLista, QWidget* parent)
    : QWidget(parent), monta_(std::move(monta)), marca_(std::move(marca)), verLista_(std::move(verLista)) {
    setObjectName("Painel");

    competencia_ = new QLineEdit(this);
    competencia_->setObjectName("edtCompetencia");
    // The mask allows two digits, a slash and four digits; whether what was typed is used is
    // decided by ValidaCompetencia in atualiza.
    competencia_->setInputMask("99/9999;_");
    competencia_->setMaximumWidth(90);
    atualizar_ = new QPushButton(QString::fromUtf8("Atualizar"), this);
    atualizar_->setObjectName("btnAtualizar");
    falha_ = new QLabel(this);
    falha_->setObjectName("lblFalha");
    falha_->setStyleSheet("color: #b00020");
    falha_->setWordWrap(true);
    // Hidden until a reading fails; atualiza shows it with the exception's message and hides it
    // again after the next success.
    falha_->hide();
    auto* titulo = new QLabel(QString::fromUtf8("Painel"), this);
    QFont ft = titulo->font();
    ft.setPointSizeF(ft.pointSizeF() * 1.4);
    ft.setBold(true);
    titulo->setFont(ft);
    auto* topo = new QHBoxLayout;
    topo->addWidget(titulo);
    topo->addSpacing(16);
    topo->addWidget(new QLabel(QString::fromUtf8("Competência"), this));
    topo->addWidget(competencia_);
    topo->addWidget(atualizar_);
    topo->addStretch();

    auto* remessas = new QGroupBox(QString::fromUtf8("Remessas"), this);
    auto* gr = new QGridLayout(remessas);
    esperados_ = linha(gr, 0, "Estabelecimentos esperados", "lblEsperados", remessas);
    recebidas_ = linha(gr, 1, "Remessas recebidas", "lblRecebidas", remessas);
    importadas_ = linha(gr, 2, "Importadas", "lblImportadas", remessas);
    comErros_ = linha(gr, 3, "Com erros", "lblComErros", remessas);
    naoEnviaram_ = linha(gr, 4, "Não enviaram", "lblNaoEnviaram", remessas);
    verListaBotao_ = new QPushButton(QString::fromUtf8("Ver lista"), remessas);
    verListaBotao_->setObjectName("btnVerLista");
    // The button sits in the "Não enviaram" row, column 2, beside the count whose list it opens.
    gr->addWidget(verListaBotao_, 4, 2);
    gr->setColumnStretch(3, 1);

    auto* registros = new QGroupBox(QString::fromUtf8("Registros armazenados"), this);
    auto* gg = new QGridLayout(registros);
    internacoes_ = linha(gg, 0, "Internações", "lblInternacoes", registros);
    ambulatoriais_ = linha(gg, 1, "Ambulatoriais individualizados", "lblAmbulatoriais", registros);
    consolidados_ = linha(gg, 2, "Consolidados", "lblConsolidados", registros);
    gg->setRowStretch(3, 1);
    gg->setColumnStretch(2, 1);

    auto* manutencao = new QGroupBox(QString::fromUtf8("Compactação e backup"), this);
    auto* gm = new QGridLayout(manutencao);
    gm->addWidget(new QLabel(QString::fromUtf8("Última compactação"), manutencao), 0, 0);
    compactacao_ = new QLabel(manutencao);
    compactacao_->setObjectName("lblCompactacao");
    gm->addWidget(compactacao_, 0, 1);
    arquivo_ = new QLabel(manutencao);
    arquivo_->setObjectName("lblArquivo");
    // Selectable so that the shown path can be copied.
    arquivo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    gm->addWidget(arquivo_, 1, 0, 1, 3);
    abrirPasta_ = new QPushButton(QString::fromUtf8("Abrir pasta"), manutencao);
    abrirPasta_->setObjectName("btnAbrirPasta");
    gm->addWidget(abrirPasta_, 0, 2);
    gm->addWidget(new QLabel(QString::fromUtf8("Último backup"), manutencao), 2, 0);
    backup_ = new QLabel(manutencao);
    backup_->setObjectName("lblBackup");
    gm->addWidget(backup_, 2, 1, 1, 2);
    avisoBackup_ = new QLabel(manutencao);
    avisoBackup_->setObjectName("lblAvisoBackup");
    avisoBackup_->setStyleSheet("color: #b00020; font-weight: bold");
    avisoBackup_->setWordWrap(true);
    gm->addWidget(avisoBackup_, 3, 0, 1, 3);
    gm->setRowStretch(4, 1);
    gm->setColumnStretch(1, 1);

    auto* referencias = new QGroupBox(QString::fromUtf8("Tabelas de referência"), this);
    referencias->setObjectName("grpTabelas");
    // Left empty here: mostra clears and rebuilds its rows at every reading, since the set of
    // tables comes from the Painel.
    tabelas_ = new QGridLayout(referencias);

    // Three columns, so that the panel fits a 1024-pixel screen beside its charts.
    auto* quadros = new QGridLayout;
    quadros->addWidget(remessas, 0, 0);
    quadros->addWidget(registros, 1, 0);
    quadros->addWidget(manutencao, 0, 1, 2, 1);
    quadros->addWidget(referencias, 0, 2, 2, 1);
    // Only the middle column stretches, so extra width goes to the compaction and backup box.
    quadros->setColumnStretch(1, 1);

    graficoRegistros_ = grafico("grfRegistros", "Registros por competência", this);
    graficoRemessas_ = grafico("grfRemessas", "Remessas recebidas × estabelecimentos esperados", this);
    auto* graficos = new QHBoxLayout;
    graficos->addWidget(graficoRegistros_, 1);
    graficos->addWidget(graficoRemessas_, 1);

    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(falha_);
    l->addLayout(quadros);
    // Stretch factor 1 gives the charts whatever height the boxes leave.
    l->addLayout(graficos, 1);

    connect(atualizar_, &QPushButton::clicked, this, &PainelScreen::atualiza);
    connect(competencia_, &QLineEdit::returnPressed, this, &PainelScreen::atualiza);
    // Passes the competência of the last reading, not whatever is typed in the field now.
    connect(verListaBotao_, &QPushButton::clicked, this, [this] { verLista_(mesAno(painel_.competencia)); });
    connect(abrirPasta_, &QPushButton::clicked, this, [this] {
        // Does nothing when no archive is recorded; mostra also disables the button in that case.
        if (!painel_.arquivoCompactado.empty())
            abreNoSistema(this, QFileInfo(deUtf8(painel_.arquivoCompactado)).absolutePath());
    });
}

void PainelScreen::atualiza() {
    const QString texto = competencia_->text();
    Competencia c = Competencia::atual();
    // Only a valid MM/AAAA entry replaces the current month; an empty or malformed field reads the
    // current month.
    if (ValidaCompetencia(texto.toStdString())) c = Competencia::deMMBarraAAAA(texto.toStdString());
    try {
        // The mark is taken before the figures, so a change made while monta_ runs leaves the
        // stored mark behind and the next atualizaSeMudou reads again. If marca_ throws, the
        // previous mark stays.
        ultimaMarca_ = marca_();
        painel_ = monta_(c);
        falha_->hide();
    } catch (const std::exception& e) {
        // On failure the old figures are dropped rather than kept stale, but the chosen
        // competência is kept so the field and Ver lista still name it; every count shows 0.
        painel_ = Painel{};
        painel_.competencia = c;
        falha_->setText(
            QString::fromUtf8("Não foi possível ler o painel: %1").arg(QString::fromUtf8(e.what())));
        falha_->show();
    }
    // Rewrites the field in the shown form, so an empty or invalid entry becomes the month
    // actually displayed.
    competencia_->setText(mesAno(c));
    mostra();
}

void PainelScreen::atualizaSeMudou() {
    try {
        // The same mark as at the last reading means nothing changed, so nothing is read.
        if (marca_() == ultimaMarca_) return;
    } catch (const std::exception&) {
        // The reading itself says what failed.
    }
    // Reached on a new mark and also when marca_ threw, in which case atualiza's own catch shows
    // the message.
    atualiza();
}

void PainelScreen::mostra() {
    const Painel& p = painel_;
    esperados_->setText(numero(p.esperados));
    recebidas_->setText(numero(p.recebidas));
    importadas_->setText(numero(p.importadas));
    comErros_->setText(numero(p.comErros));
    naoEnviaram_->setText(numero(p.naoEnviaram));
    // Enabled only when at least one establishment did not send.
    verListaBotao_->setEnabled(p.naoEnviaram > 0);
    internacoes_->setText(numero(p.internacoes));
    ambulatoriais_->setText(numero(p.ambulatoriais));
    consolidados_->setText(numero(p.consolidados));

    // Without a recorded compaction the label says "nenhuma" and the path and its hint are
    // cleared.
    if (p.ultimaCompactacao) {
        compactacao_->setText(QString::fromUtf8("%1\ncompetência %2")
                                  .arg(momento(*p.ultimaCompactacao), mesAno(p.competenciaCompactada)));
        // A long path keeps its end, the archive's name; the whole of it is the hint.
        const QString caminho = deUtf8(p.arquivoCompactado);
        // A 60-character path shows "…" and its last 47 characters, 48 in all; one of 48
        // characters or fewer is shown whole.
        arquivo_->setText(caminho.size() > kCaminhoVisivel
                              ? QString::fromUtf8("…") + caminho.right(kCaminhoVisivel - 1)
                              : caminho);
        arquivo_->setToolTip(caminho);
    } else {
        compactacao_->setText(QString::fromUtf8("nenhuma"));
        arquivo_->clear();
        arquivo_->setToolTip(QString());
    }
    // Tested on the path, as the click handler does, not on the compaction date.
    abrirPasta_->setEnabled(!p.arquivoCompactado.empty());
    // Needs both the date and the day count; 0 days reads "hoje", 1 reads "há 1 dia", 5 reads "há
    // 5 dias".
    if (p.ultimoBackup && p.diasDesdeBackup)
        backup_->setText(QString::fromUtf8("%1 (%2)").arg(
            momento(*p.ultimoBackup), *p.diasDesdeBackup == 0 ? QString::fromUtf8("hoje")
                                      : *p.diasDesdeBackup == 1
                                          ? QString::fromUtf8("há 1 dia")
                                          : QString::fromUtf8("há %1 dias").arg(*p.diasDesdeBackup)));
    else
        backup_->setText(QString::fromUtf8("nenhum"));
    // Empty when avisoBackup is unset; with a backup on record the text names the kDiasAvisoBackup
    // limit, without one it says none is registered.
    avisoBackup_->setText(
        !p.avisoBackup   ? QString()
        : p.ultimoBackup ? QString::fromUtf8("O último backup tem mais de %1 dias: faça um backup do banco "
                                             "(Manutenção › Backup do Banco).")
                               .arg(kDiasAvisoBackup)
                         : QString::fromUtf8("Nenhum backup registrado: faça um backup do banco "
                                             "(Manutenção › Backup do Banco)."));
    avisoBackup_->setVisible(p.avisoBackup);

    // Drops the previous reading's rows, deleting their labels along with the layout items.
    while (QLayoutItem* item = tabelas_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget* grupo = tabelas_->parentWidget();
    int l = 0;
    for (const auto& t : p.tabelas) {
        tabelas_->addWidget(new QLabel(deUtf8(t.nome), grupo), l, 0);
        auto* linhas = new QLabel(numero(t.linhas), grupo);
        linhas->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Names carry the table's key, so each row's labels can be found by name after every
        // rebuild.
        linhas->setObjectName(deUtf8("lblLinhas_" + t.tabela));
        tabelas_->addWidget(linhas, l, 1);
        auto* carga = new QLabel(grupo);
        carga->setObjectName(deUtf8("lblCarga_" + t.tabela));
        // An empty table gets a red hint telling how to load it; otherwise the load date shows
        // when known, and the label stays blank so each row still has three cells.
        if (t.linhas == 0) {
            carga->setText(QString::fromUtf8("vazia: carregue em %1").arg(deUtf8(t.comoCarregar)));
            carga->setStyleSheet("color: #b00020");
            carga->setWordWrap(true);  // the hint takes two lines rather than widening a 1024-pixel panel
        } else if (t.carga) {
            carga->setText(QString::fromUtf8("carregada em %1").arg(deUtf8(t.carga->ddmmyyyy())));
        }
        tabelas_->addWidget(carga, l, 2);
        ++l;
    }
    tabelas_->setColumnStretch(2, 1);
    mostraGraficos();
}

void PainelScreen::mostraGraficos() {
    const Painel& p = painel_;
    QStringList meses;
    GraficoBarras::Serie internacoes{QString::fromUtf8("Internações"), kCorInternacoes, {}};
    GraficoBarras::Serie ambulatoriais{
        QString::fromUtf8("Ambulatoriais individualizados"), kCorAmbulatoriais, {}};
    GraficoBarras::Serie consolidados{QString::fromUtf8("Consolidados"), kCorConsolidados, {}};
    GraficoBarras::Serie recebidas{QString::fromUtf8("Remessas recebidas"), kCorRecebidas, {}};
    // Establishments expected are today's register: the months before are drawn against it too.
    GraficoBarras::Serie esperados{QString::fromUtf8("Estabelecimentos esperados"), kCorEsperados, {}};
    // One bar group per entry of p.meses, in the order given; the labels and every series get one
    // value per month, so their lengths always match.
    for (const auto& m : p.meses) {
        meses << mesCurto(m.competencia);
        internacoes.valores.push_back(double(m.internacoes));
        ambulatoriais.valores.push_back(double(m.ambulatoriais));
        consolidados.valores.push_back(double(m.consolidados));
        recebidas.valores.push_back(double(m.recebidas));
        // The same expected count is repeated for every month.
        esperados.valores.push_back(double(p.esperados));
    }
    graficoRegistros_->defineDados(meses, {internacoes, ambulatoriais, consolidados});
    // The expected series goes as a separate third argument, apart from the received batches.
    graficoRemessas_->defineDados(meses, {recebidas}, esperados);
}

}  // namespace velt::ui
