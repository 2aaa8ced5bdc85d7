#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QStyledItemDelegate>
#include <string>
#include <vector>

class QTableView;

namespace velt {
class ConjuntoConsulta;
}

namespace velt::ui {

// A grid column: its title and the field of the data set it shows.
struct ColunaGrade {
    QString titulo;
    std::string campo;
};

// The rows of a look-up data set as a grid sees them, read a block at a time as the view scrolls
// (canFetchMore/fetchMore), so a table of thousands of rows opens at once. Without columns given,
// every field of the result is shown under its own name.
class ModeloConsulta : public QAbstractTableModel {
    Q_OBJECT
public:
    ModeloConsulta(ConjuntoConsulta* conjunto, std::vector<ColunaGrade> colunas, QObject* pai);

    // The data set was reopened or closed (or another one takes its place): the grid starts over.
    void reinicia(ConjuntoConsulta* conjunto);
    void reinicia() { reinicia(conjunto_); }
    ConjuntoConsulta* conjunto() const { return conjunto_; }
    // Reads the rows still waiting, so that a sort sees them all.
    void buscaTodas();

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& i, int papel) const override;
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override;
    bool canFetchMore(const QModelIndex& pai) const override;
    void fetchMore(const QModelIndex& pai) override;

    // The value of a field of a row as stored ("" past the rows or for an unknown field).
    std::string valor(int linha, const std::string& campo) const;

    static constexpr int kBloco = 256;

private:
    ConjuntoConsulta* conjunto_;
    std::vector<ColunaGrade> colunasFixas_;
    std::vector<ColunaGrade> colunas_;
    std::vector<int> indices_;  // field index of each column in the data set, -1 when absent
    int linhas_ = 0;
    void mapeiaColunas();
};

// A look-up grid laid out for one line per row; ajustaColunas widens its columns to what the rows
// read so far hold, up to a limit, so a long description does not push the others away.
void preparaGrade(QTableView* grade);
void ajustaColunas(QTableView* grade);

// Row shading of the look-up grids: every odd-numbered row (the first, the third...) on
// RGB(216,216,216), the others white, whatever order the grid shows.
class SombraLinhas : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static QColor corDaLinha(int linhaNaGrade) {
        return linhaNaGrade % 2 == 0 ? QColor(216, 216, 216) : QColor(Qt::white);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& i) const override;
};

}  // namespace velt::ui
