#include "import/ui/OKBottomDlg.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <iterator>

#include "ui/Texto.h"

namespace velt::ui {

TOKBottomDlg::TOKBottomDlg(QWidget* pai, const ContadoresImportacao& contadores) : QDialog(pai) {
    setObjectName("OKBottomDlg");
    setWindowTitle("VELT02");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    const auto linhas = LinhasResumo(contadores);
    // Fixed-pitch so the right-aligned counts stand in one column.
    const QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto* v = new QVBoxLayout(this);
    // The labels by their names, in the order the lines are shown: Label9 (notification files)
    // stands above Label8 (error files).
    static const int kRotulo[] = {1, 2, 3, 4, 5, 6, 7, 9, 8};
    for (std::size_t i = 0; i < linhas.size() && i < std::size(kRotulo); ++i) {
        auto* l = new QLabel(deUtf8(linhas[i]), this);
        l->setObjectName(QString("Label%1").arg(kRotulo[i]));
        if (i > 0) l->setFont(fixa);
        v->addWidget(l);
    }
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OKBtn");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(ok);
    h->addStretch();
    v->addLayout(h);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace velt::ui
