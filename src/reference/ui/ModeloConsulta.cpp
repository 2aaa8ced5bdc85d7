/*
 * Exposes a ConjuntoConsulta as a flat Qt table read in blocks. mapeiaColunas sets the visible
 * columns from the fixed list, or from every column of the set when that list is empty, and caches
 * each column's index in the set. canFetchMore and fetchMore let views pull kBloco rows at a time.
 * reinicia swaps in a new set inside a model reset. The free helpers set up a grid, cap its column
 * widths, and shade rows through SombraLinhas.
 */
#include "reference/ui/ModeloConsulta.h"

#include <QBrush>
#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <exception>

#include "data/Pesquisa.h"
#include "reference/ui/NomesLegiveis.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

// The model keeps the set as a pointer it doesn't delete; a null set gives an empty table.
ModeloConsulta::ModeloConsulta(ConjuntoConsulta* conjunto, std::vector<ColunaGrade> colunas, QObject* pai)
    : QAbstractTableModel(pai), conjunto_(conjunto), colunasFixas_(std::move(colunas)) {
    mapeiaColunas();
}

// colunasFixas_ is copied again on each call, so reinicia with a different set never keeps columns
// built from the previous one.
void ModeloConsulta::mapeiaColunas() {
    colunas_ = colunasFixas_;
    // Without fixed columns, every column of the set is shown under the title given by
    // tituloLegivel.
    if (colunas_.empty() && conjunto_)
        for (const auto& c : conjunto_->colunas()) colunas_.push_back({tituloLegivel(c), c});
    indices_.clear();
    // -1 marks a field the set lacks (or no set); data() then shows an empty cell instead of
    // indexing out of range.
    for (const auto& c : colunas_) indices_.push_back(conjunto_ ? conjunto_->indiceColuna(c.campo) : -1);
    // Rows already read count as visible at once; a closed or null set shows none.
    linhas_ = conjunto_ && conjunto_->aberto() ? int(conjunto_->linhasLidas()) : 0;
}

// Must be called when the set changes; the reset brackets let attached views drop their old rows
// and columns.
void ModeloConsulta::reinicia(ConjuntoConsulta* conjunto) {
    beginResetModel();
    conjunto_ = conjunto;
    mapeiaColunas();
    endResetModel();
}

// Pulls blocks until the set says nothing is left, so it can read the whole result.
void ModeloConsulta::buscaTodas() {
    while (canFetchMore({})) fetchMore({});
}

int ModeloConsulta::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : linhas_;
}

int ModeloConsulta::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : int(colunas_.size());
}

QVariant ModeloConsulta::data(const QModelIndex& i, int papel) const {
    // Only display and edit roles have data; rows past linhas_ are treated as not yet fetched.
    if (!i.isValid() || i.row() >= linhas_ || (papel != Qt::DisplayRole && papel != Qt::EditRole)) return {};
    int k = indices_[std::size_t(i.column())];
    if (k < 0) return QString();
    // The row is indexed with the cached column index, not looked up by name.
    std::string_view v = conjunto_->linha(std::size_t(i.row()))[std::size_t(k)];
    // Shown without the blanks that pad fixed-width columns (a description holds 250).
    if (papel == Qt::DisplayRole)
        while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    // Values are decoded from CP1252. Edit role keeps the trailing blanks.
    return deCp1252(v);
}

QVariant ModeloConsulta::headerData(int secao, Qt::Orientation o, int papel) const {
    if (o == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < int(colunas_.size()))
        return colunas_[std::size_t(secao)].titulo;
    return QAbstractTableModel::headerData(secao, o, papel);
}

// True while rows already read are not yet shown, or the set reports more to read.
bool ModeloConsulta::canFetchMore(const QModelIndex& pai) const {
    if (pai.isValid() || !conjunto_) return false;
    return std::size_t(linhas_) < conjunto_->linhasLidas() || conjunto_->haMais();
}

void ModeloConsulta::fetchMore(const QModelIndex& pai) {
    if (pai.isValid() || !conjunto_) return;
    // Aims at one block past the rows shown. With 100 rows shown and 130 already read, only 100 +
    // kBloco − 130 more rows are requested.
    std::size_t alvo = std::size_t(linhas_) + kBloco;
    try {
        // A box without a parent appears if reading fails; the rows read before the failure still
        // get inserted below.
        if (conjunto_->linhasLidas() < alvo) conjunto_->buscaMais(alvo - conjunto_->linhasLidas());
    } catch (const std::exception& e) {
        // The grid keeps what was read; the failure's own text is shown.
        mostraCaixa(nullptr, Caixa{"", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
    }
    // Never inserts past the target, even when the set already holds more: with 150 read and a
    // target of 120, only the rows up to 120 are added.
    int novas = int(std::min(alvo, conjunto_->linhasLidas())) - linhas_;
    if (novas <= 0) return;
    beginInsertRows({}, linhas_, linhas_ + novas - 1);
    linhas_ += novas;
    endInsertRows();
}

// Returns the raw text, padding kept, looked up by field name, so a field that isn't a grid column
// can still be read; a bad row or an unknown field gives "".
std::string ModeloConsulta::valor(int linha, const std::string& campo) const {
    if (!conjunto_ || linha < 0 || linha >= linhas_) return {};
    int k = conjunto_->indiceColuna(campo);
    if (k < 0) return {};
    return conjunto_->linha(std::size_t(linha))[std::size_t(k)];
}

// Whole-row single selection, no editing, no row numbers, and the last column filling the
// remaining width.
void preparaGrade(QTableView* grade) {
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setWordWrap(false);
    grade->verticalHeader()->hide();
    // Row height is the font height plus 6 pixels.
    grade->verticalHeader()->setDefaultSectionSize(grade->fontMetrics().height() + 6);
    grade->horizontalHeader()->setStretchLastSection(true);
}

void ajustaColunas(QTableView* grade) {
    // Columns are sized to their contents, then any column wider than 420 pixels is cut back to
    // 420.
    constexpr int kLarguraMaxima = 420;
    grade->resizeColumnsToContents();
    for (int c = 0; c < grade->horizontalHeader()->count(); ++c)
        if (grade->columnWidth(c) > kLarguraMaxima) grade->setColumnWidth(c, kLarguraMaxima);
}

// Each row's background comes from corDaLinha with the row number, set after the base style
// options so it overrides their background.
void SombraLinhas::initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& i) const {
    QStyledItemDelegate::initStyleOption(opcao, i);
    opcao->backgroundBrush = QBrush(corDaLinha(i.row()));
}

}  // namespace velt::ui
