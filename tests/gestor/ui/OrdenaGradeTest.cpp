/*
 * Tests OrdenaGrade on a table view over a three-column model by clicking header sections with
 * simulated mouse events and reading the shown column back. The first click on a column sorts it
 * ascending and later clicks flip the direction. Going back to an earlier column restores the
 * direction it had last. The sorted column's header reads bold on yellow and the others plain on
 * white, and clicks on column 2, passed as calculated, change nothing.
 */
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include "ui/OrdenaGrade.h"

using velt::ui::OrdenaGrade;

class OrdenaGradeTest : public QObject {
    Q_OBJECT
private slots:
    void cliquesOrdenamInvertemERestauram();
};

namespace {

// Reads through the view's model, not the source, so rows come in the order currently shown.
QStringList coluna(QTableView& grade, int c) {
    QStringList l;
    for (int r = 0; r < grade.model()->rowCount(); ++r) l << grade.model()->index(r, c).data().toString();
    return l;
}

// sectionViewportPosition gives the section's left edge in header-viewport coordinates; 5 px in
// and half the header height lands the click inside that section.
void clicaTitulo(QTableView& grade, int secao) {
    QHeaderView* h = grade.horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(secao) + 5, h->height() / 2));
}

bool marcado(QTableView& grade, int secao) {
    auto* m = grade.model();
    return m->headerData(secao, Qt::Horizontal, Qt::FontRole).value<QFont>().bold() &&
           m->headerData(secao, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color() ==
               QColor(Qt::yellow);
}

bool normal(QTableView& grade, int secao) {
    auto* m = grade.model();
    return !m->headerData(secao, Qt::Horizontal, Qt::FontRole).value<QFont>().bold() &&
           m->headerData(secao, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>().color() ==
               QColor(Qt::white);
}

}  // namespace

void OrdenaGradeTest::cliquesOrdenamInvertemERestauram() {
    QStandardItemModel fonte(0, 3);
    fonte.setHorizontalHeaderLabels({"CODIGO", "NOME", "TOTAL"});
    struct Linha {
        int codigo;
        const char* nome;
        const char* total;
    } linhas[] = {{10, "CARLOS", "x"}, {9, "ANA", "z"}, {100, "BEATRIZ", "y"}};
    for (const auto& l : linhas) {
        auto* c = new QStandardItem;
        // Stored as an int, the codes sort 9, 10, 100; as text they would sort "10", "100", "9".
        c->setData(l.codigo, Qt::EditRole);  // numbers compare as numbers
        fonte.appendRow({c, new QStandardItem(l.nome), new QStandardItem(l.total)});
    }
    QTableView grade;
    OrdenaGrade* o = OrdenaGrade::instala(&grade, &fonte, {2});  // column 2 is calculated
    grade.resize(500, 300);
    grade.show();
    // Header section positions used by clicaTitulo need the view laid out and shown first.
    QVERIFY(QTest::qWaitForWindowExposed(&grade));
    const QStringList natural{"10", "9", "100"};
    QCOMPARE(coluna(grade, 0), natural);

    clicaTitulo(grade, 0);
    QCOMPARE(coluna(grade, 0), QStringList({"9", "10", "100"}));
    QVERIFY(marcado(grade, 0));
    QVERIFY(normal(grade, 1));
    clicaTitulo(grade, 0);
    QCOMPARE(coluna(grade, 0), QStringList({"100", "10", "9"}));
    clicaTitulo(grade, 0);
    QCOMPARE(coluna(grade, 0), QStringList({"9", "10", "100"}));

    // Another column, and back: the first column comes back in its last direction.
    clicaTitulo(grade, 1);
    QCOMPARE(coluna(grade, 1), QStringList({"ANA", "BEATRIZ", "CARLOS"}));
    QVERIFY(marcado(grade, 1));
    QVERIFY(normal(grade, 0));
    clicaTitulo(grade, 1);
    QCOMPARE(coluna(grade, 1), QStringList({"CARLOS", "BEATRIZ", "ANA"}));
    clicaTitulo(grade, 0);
    QCOMPARE(coluna(grade, 0), QStringList({"9", "10", "100"}));
    clicaTitulo(grade, 0);
    QCOMPARE(coluna(grade, 0), QStringList({"100", "10", "9"}));
    clicaTitulo(grade, 1);
    QCOMPARE(coluna(grade, 1), QStringList({"CARLOS", "BEATRIZ", "ANA"}));

    // A calculated column changes nothing.
    clicaTitulo(grade, 2);
    QCOMPARE(coluna(grade, 1), QStringList({"CARLOS", "BEATRIZ", "ANA"}));
    QVERIFY(marcado(grade, 1));
    QVERIFY(normal(grade, 2));
    // The state is still column 1, descending, as left by the click before the calculated column.
    QCOMPARE(o->colunaAtual(), 1);
    QCOMPARE(o->ordemAtual(), Qt::DescendingOrder);
}

QTEST_MAIN(OrdenaGradeTest)
#include "OrdenaGradeTest.moc"
