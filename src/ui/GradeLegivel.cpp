#include "ui/GradeLegivel.h"

#include <QHeaderView>
#include <QPointer>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

namespace velt::ui {
namespace {

constexpr int kLarguraMaxima = 420;

bool pareceNumero(const QString& t) {
    static const QRegularExpression numero(QStringLiteral("^\\s*-?\\d[\\d.,]*\\s*$"));
    return numero.match(t).hasMatch();
}

// Figures stand to the right, as in a column of sums; the rest keeps its alignment.
class NumerosADireita : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& i) const override {
        QStyledItemDelegate::initStyleOption(opcao, i);
        if (!i.data(Qt::TextAlignmentRole).isValid() && pareceNumero(opcao->text))
            opcao->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
};

void ajusta(QTableView* grade) {
    grade->resizeColumnsToContents();
    QHeaderView* cab = grade->horizontalHeader();
    for (int c = 0; c < cab->count(); ++c)
        if (grade->columnWidth(c) > kLarguraMaxima) grade->setColumnWidth(c, kLarguraMaxima);
}

}  // namespace

void tornaLegivel(QTableView* grade) {
    // Once per grid: a screen's call and the program's look may both ask.
    if (!grade || grade->property("veltLegivel").toBool()) return;
    grade->setProperty("veltLegivel", true);
    // Only where the grid has no painter of its own (bands, shading).
    if (grade->itemDelegate() &&
        grade->itemDelegate()->metaObject() == &QStyledItemDelegate::staticMetaObject)
        grade->setItemDelegate(new NumerosADireita(grade));
    grade->setWordWrap(false);
    grade->setTextElideMode(Qt::ElideRight);
    grade->horizontalHeader()->setTextElideMode(Qt::ElideNone);
    // Refitted once after a burst of changes, not once per cell.
    auto* pendente = new QTimer(grade);
    pendente->setSingleShot(true);
    pendente->setInterval(0);
    QObject::connect(pendente, &QTimer::timeout, grade, [grade] { ajusta(grade); });
    auto agenda = [pendente] { pendente->start(); };
    auto liga = [grade, agenda] {
        QAbstractItemModel* m = grade->model();
        if (!m) return;
        QObject::connect(m, &QAbstractItemModel::modelReset, grade, agenda);
        QObject::connect(m, &QAbstractItemModel::rowsInserted, grade, agenda);
        QObject::connect(m, &QAbstractItemModel::dataChanged, grade, agenda);
        QObject::connect(m, &QAbstractItemModel::layoutChanged, grade, agenda);
        QObject::connect(m, &QAbstractItemModel::headerDataChanged, grade, agenda);
    };
    liga();
    ajusta(grade);
}

}  // namespace velt::ui
