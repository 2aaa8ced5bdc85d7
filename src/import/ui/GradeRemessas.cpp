/*
 * Supplies the pieces shared by the batch-control screens: a table model over a row source, the
 * grid, the masked competência edit, the top row of controls, the search runner and two colour
 * painters. ModeloLinhas owns a FonteLinhas and exposes only the rows counted in mostradas_. As
 * the view scrolls, Qt calls canFetchMore and fetchMore, which pull another block from the source
 * and announce just the new rows. mostraBusca runs a screen's search on the masked competência
 * text and hands the resulting source to the model, replacing what it showed.
 */
#include "import/ui/GradeRemessas.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "ui/GradeLegivel.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

ModeloLinhas::ModeloLinhas(std::vector<Coluna> colunas, QWidget* tela)
    : QAbstractTableModel(tela), colunas_(std::move(colunas)) {}

ModeloLinhas::~ModeloLinhas() = default;

void ModeloLinhas::mostra(std::unique_ptr<FonteLinhas> linhas) {
    // The reset brackets the swap so views drop their indexes before the old source is destroyed
    // by the unique_ptr assignment. mostradas_ starts at the rows the source already holds; later
    // ones arrive through fetchMore.
    beginResetModel();
    fonte_ = std::move(linhas);
    mostradas_ = fonte_ ? int(fonte_->linhas()) : 0;
    endResetModel();
}

QString ModeloLinhas::texto(int linha, const char* campo) const {
    // Only rows already announced are readable, even when the source holds more; out-of-range rows
    // give an empty string, and the field is converted from CP1252.
    if (!fonte_ || linha < 0 || linha >= mostradas_) return {};
    return deCp1252(fonte_->texto(std::size_t(linha), campo));
}

int ModeloLinhas::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : mostradas_;
}

int ModeloLinhas::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : int(colunas_.size());
}

QVariant ModeloLinhas::data(const QModelIndex& i, int papel) const {
    if (!i.isValid() || papel != Qt::DisplayRole) return {};
    // The column index is within colunas_ because columnCount reports colunas_.size().
    return texto(i.row(), colunas_[std::size_t(i.column())].campo);
}

QVariant ModeloLinhas::headerData(int secao, Qt::Orientation o, int papel) const {
    if (o == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < int(colunas_.size()))
        return QString::fromUtf8(colunas_[std::size_t(secao)].titulo);
    return QAbstractTableModel::headerData(secao, o, papel);
}

bool ModeloLinhas::canFetchMore(const QModelIndex& pai) const {
    // True while the server can still send rows, or while the source holds rows not yet announced:
    // a source holding 150 rows with mostradas_ at 100 gives true even after temMais turns false.
    return !pai.isValid() && fonte_ && (fonte_->temMais() || int(fonte_->linhas()) > mostradas_);
}

void ModeloLinhas::fetchMore(const QModelIndex& pai) {
    if (pai.isValid() || !fonte_) return;
    // lia records whether the source was still reading, so the failure is reported only when
    // reading stops with a message, once, not on every later fetch.
    const bool lia = fonte_->temMais();
    fonte_->buscaMais();
    if (lia && !fonte_->temMais() && !fonte_->falha().empty()) {
        // Told once the view is done scrolling: the grid keeps the rows it has.
        const QString texto = QString::fromUtf8(fonte_->falha());
        // The text is captured by value because fonte_ may be replaced before the lambda runs;
        // with `this` as the context object the call is dropped if the model is destroyed first.
        QTimer::singleShot(0, this, [this, texto] {
            // The parent is the tela given to the constructor; qobject_cast yields nullptr when it
            // is not a widget.
            mostraCaixa(qobject_cast<QWidget*>(QObject::parent()),
                        Caixa{"", texto, Driver::Icone::Erro, false});
        });
    }
    const int total = int(fonte_->linhas());
    // A block that brought nothing (or failed) sends no insertion. With mostradas_ 100 and total
    // 200, rows 100 to 199 are inserted.
    if (total <= mostradas_) return;
    beginInsertRows({}, mostradas_, total - 1);
    mostradas_ = total;
    endInsertRows();
}

QTableView* criaGrade(QWidget* pai, const char* nome, ModeloLinhas* modelo) {
    auto* g = new QTableView(pai);
    g->setObjectName(nome);
    g->setModel(modelo);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    // Row height is the font's height plus 6 pixels.
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
    g->horizontalHeader()->setStretchLastSection(true);
    tornaLegivel(g);  // dates with their times, titles whole
    return g;
}

QLineEdit* criaEditCompetencia(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    // Every '9' is a required digit and '_' is the blank shown where nothing has been typed yet.
    e->setInputMask("99/9999;_");
    e->setMaximumWidth(90);
    return e;
}

QString textoMascara(const QLineEdit* edit) {
    // displayText keeps the blanks that text() would drop, so "03/20__" becomes "03/20  " and the
    // positions stay fixed.
    return edit->displayText().replace('_', ' ');
}

// The label and buttons are parented to tela, but topo is created without a parent and is owned
// only once the caller adds it to a layout.
ControleDeRemessas montaControleDeRemessas(QWidget* tela, const char* rotulo) {
    auto* r = new QLabel(QString::fromUtf8(rotulo), tela);
    r->setObjectName("rotuloCompetencia");
    ControleDeRemessas c;
    c.campoCompetencia = criaEditCompetencia(tela, "campoCompetencia");
    c.botaoExecutar = new QPushButton("Executar", tela);
    c.botaoExecutar->setObjectName("botaoExecutar");
    c.botaoSair = new QPushButton("Sair", tela);
    c.botaoSair->setObjectName("botaoSair");
    QObject::connect(c.botaoSair, &QPushButton::clicked, tela, &QWidget::close);
    c.topo = new QHBoxLayout;
    c.topo->addWidget(r);
    c.topo->addWidget(c.campoCompetencia);
    c.topo->addWidget(c.botaoExecutar);
    c.topo->addStretch();
    return c;
}

bool mostraBusca(QWidget* tela, QLineEdit* campo, ModeloLinhas* modelo, const BuscaDeRemessas& busca) {
    // The driver lives only for this search.
    QtDriver driver(tela);
    try {
        auto linhas = busca(Competencia::doCampo(paraCp1252(textoMascara(campo))), driver);
        // A null source means the competência was refused: the model keeps what it showed.
        if (!linhas) {
            campo->setFocus();
            return false;
        }
        // Read before the move, after which linhas is null; true only when the first block holds
        // rows.
        const bool achou = linhas->linhas() > 0;
        modelo->mostra(std::move(linhas));
        return achou;
    } catch (const std::exception& e) {
        // On a failure the grid keeps what it showed.
        mostraCaixa(tela, Caixa{"", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
        return false;
    }
}

namespace {
QColor corDe(unsigned bgr) {
    // The low byte is red: 0x00FF8000 gives red 0x00, green 0x80, blue 0xFF.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}
}  // namespace

void pintaFundo(QWidget* w, unsigned cor) {
    // Without autoFillBackground the Window colour is not painted behind a child widget.
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, corDe(cor));
    w->setPalette(p);
}

void pintaGrade(QTableView* grade, unsigned cor) {
    QPalette p = grade->palette();
    // Base is the background of the cells, not of the header.
    p.setColor(QPalette::Base, corDe(cor));
    grade->setPalette(p);
}

}  // namespace velt::ui
