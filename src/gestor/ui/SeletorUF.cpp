/*
 * State picker. The TabelaUF rows are copied into a three-column read-only grid whose width fits
 * every column. "Copiar" or a double click emits the IBGE code from the third column of the
 * current row and closes the window.
 */
#include "gestor/ui/SeletorUF.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gestor/ui/BotoesSeletor.h"
#include "ui/JanelaFilha.h"
#include "ui/Texto.h"

namespace velt::ui {

SeletorUF::SeletorUF(const TabelaUF& tabela, QWidget* dono) : QWidget(dono, kTelaSobreADona) {
    setObjectName("Form11");
    setWindowTitle("Tabela de UF's");
    // There is one row per state. The texts are copied into items, so the table passed in is not
    // kept.
    grade_ = new QTableWidget(int(tabela.size()), 3, this);
    grade_->setObjectName("gradeUF");
    grade_->setHorizontalHeaderLabels({"ESTADO", "SIGLA DA UF", QString::fromUtf8("CÓDIGO IBGE")});
    grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade_->setSelectionMode(QAbstractItemView::SingleSelection);
    grade_->verticalHeader()->hide();
    for (int i = 0; i < int(tabela.size()); ++i) {
        grade_->setItem(i, 0, new QTableWidgetItem(deCp1252(tabela[std::size_t(i)].Estado)));
        grade_->setItem(i, 1, new QTableWidgetItem(deCp1252(tabela[std::size_t(i)].Sigla)));
        grade_->setItem(i, 2, new QTableWidgetItem(deCp1252(tabela[std::size_t(i)].Codigo)));
    }
    grade_->resizeColumnsToContents();
    // The three columns are read whole: the grid is at least as wide as they are.
    grade_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grade_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The minimum width is the columns plus the always-visible vertical scroll bar plus the frame
    // on both sides, which is why horizontal scrolling can be switched off.
    grade_->setMinimumWidth(grade_->horizontalHeader()->length() +
                            grade_->verticalScrollBar()->sizeHint().width() + 2 * grade_->frameWidth());
    // The first row is preselected, so "Copiar" works without a click.
    if (!tabela.empty()) grade_->selectRow(0);
    connect(grade_, &QTableWidget::cellDoubleClicked, this, [this] { BitBtn1Click(); });

    auto* botoes = BotoesCopiarSair(this, [this] { BitBtn1Click(); });
    auto* l = new QVBoxLayout(this);
    l->addWidget(grade_);
    l->addLayout(botoes);
    // The window is at least 460 wide, or wider if its layout needs it.
    resize(std::max(460, sizeHint().width()), 520);
}

void SeletorUF::BitBtn1Click() {
    int linha = grade_->currentRow();
    // Emits the code column of the current row. With no current row or no item, the window only
    // closes.
    if (linha >= 0 && grade_->item(linha, 2)) emit copiado(grade_->item(linha, 2)->text());
    close();
}

}  // namespace velt::ui
