/*
 * Municipality picker. A table view shows the picker's own copy of the list through a read-only
 * model. Typing a name prefix selects the nearest row using the same byte-order search the list
 * was sorted for. "Copiar" or a double click emits the IBGE code of the current row and closes the
 * window.
 */
#include "gestor/ui/SeletorMunicipio.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include "gestor/ui/BotoesSeletor.h"
#include "ui/JanelaFilha.h"
#include "ui/Texto.h"

namespace velt::ui {

// A flat, two-column, read-only model: a valid parent has no rows or columns.
class ModeloMunicipios : public QAbstractTableModel {
public:
    ModeloMunicipios(const std::vector<Municipio>& m, QObject* pai) : QAbstractTableModel(pai), m_(m) {}
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(m_.size()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole || !i.isValid()) return {};
        const Municipio& x = m_[std::size_t(i.row())];
        // Column 0 is the code and column 1 the name, both converted from CP1252.
        return deCp1252(i.column() == 0 ? x.codigo : x.nome);
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(s, o, role);
        return s == 0 ? QString::fromUtf8("Código IBGE") : QString("Nome");
    }

private:
    // Holds a reference rather than a copy. The vector must outlive the model; here it is the
    // picker's municipios_ member, and the picker is also the model's parent. The list never
    // changes after construction, so the model never needs a reset.
    const std::vector<Municipio>& m_;
};

SeletorMunicipio::SeletorMunicipio(std::vector<Municipio> municipios, QWidget* dono)
    : QWidget(dono, kTelaSobreADona), municipios_(std::move(municipios)) {
    setObjectName("Form10");
    setWindowTitle(QString::fromUtf8("Tabela de Municípios"));
    auto* prompt =
        new QLabel(QString::fromUtf8("Digite as primeiras letras do nome que você está procurando"), this);
    prompt->setObjectName("rotuloBusca");
    busca_ = new QLineEdit(this);
    busca_->setObjectName("campoBusca");
    grade_ = new QTableView(this);
    grade_->setObjectName("gradeMunicipios");
    grade_->setModel(new ModeloMunicipios(municipios_, this));
    grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade_->setSelectionMode(QAbstractItemView::SingleSelection);
    grade_->verticalHeader()->hide();
    grade_->horizontalHeader()->setStretchLastSection(true);
    grade_->setColumnWidth(0, 100);
    connect(grade_, &QTableView::doubleClicked, this, [this] { BitBtn1Click(); });
    // The search edit takes upper case only, as the names are stored.
    connect(busca_, &QLineEdit::textChanged, this, [this](const QString& t) {
        // setText emits textChanged again with upper-case text, and that second call runs the
        // search; returning here keeps the search from running twice. The cursor is put back
        // because setText moves it to the end.
        if (t != t.toUpper()) {
            int cursor = busca_->cursorPosition();
            busca_->setText(t.toUpper());
            busca_->setCursorPosition(cursor);
            return;
        }
        Edit1Change(t);
    });

    auto* botoes = BotoesCopiarSair(this, [this] { BitBtn1Click(); });
    auto* l = new QVBoxLayout(this);
    l->addWidget(prompt);
    l->addWidget(busca_);
    l->addWidget(grade_);
    l->addLayout(botoes);
    resize(520, 560);
}

void SeletorMunicipio::showEvent(QShowEvent* e) {
    // Opens on the first name, with the search edit empty and focused.
    QWidget::showEvent(e);
    // The blocker keeps the clear from starting a search, so the first row stays selected.
    QSignalBlocker b(busca_);
    busca_->clear();
    if (!municipios_.empty()) grade_->selectRow(0);
    busca_->setFocus();
}

void SeletorMunicipio::Edit1Change(const QString& texto) {
    if (municipios_.empty()) return;
    // The text is converted to CP1252 so it compares with the stored bytes. For example, "SAO"
    // selects the first name not less than "SAO", and text beyond every name selects the last row.
    int linha = int(MunicipioMaisProximo(municipios_, paraCp1252(texto)));
    grade_->selectRow(linha);
    // The match is scrolled to the top, so the names that follow it are visible below.
    grade_->scrollTo(grade_->model()->index(linha, 0), QAbstractItemView::PositionAtTop);
}

void SeletorMunicipio::BitBtn1Click() {
    QModelIndex atual = grade_->currentIndex();
    // With no current row the window closes without emitting anything.
    if (atual.isValid()) emit copiado(deCp1252(municipios_[std::size_t(atual.row())].codigo));
    close();
}

}  // namespace velt::ui
