/*
 * Builds the import summary dialog and the outcome list it can embed. TOKBottomDlg turns the
 * counters into lines with LinhasResumo and gives each a label. When outcomes are given, it adds a
 * ListaDesfechos below them. ListaDesfechos keeps its own copy of the outcomes, index-aligned with
 * its table, so the current row selects the outcome whose protocol, error file or folder the
 * buttons open. DesfechosDoResumo chooses which outcomes reach the list and TextoDesfecho words
 * each.
 */
#include "import/ui/OKBottomDlg.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "ui/AbreArquivo.h"
#include "ui/Texto.h"

namespace velt::ui {

ListaDesfechos::ListaDesfechos(QWidget* pai, const std::vector<DesfechoRemessa>& desfechos,
                               const QString& pastaProtocolos)
    : QWidget(pai), desfechos_(desfechos) {
    setObjectName("listaDesfechos");
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    lista_ = new QTableWidget(int(desfechos.size()), 3, this);
    lista_->setObjectName("listaRemessas");
    lista_->setHorizontalHeaderLabels(
        {QString::fromUtf8("Arquivo"), QString::fromUtf8("Resultado"), QString::fromUtf8("Protocolo")});
    lista_->verticalHeader()->hide();
    lista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista_->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int i = 0; i < int(desfechos.size()); ++i) {
        const DesfechoRemessa& d = desfechos[std::size_t(i)];
        lista_->setItem(i, 0, new QTableWidgetItem(QString::fromStdString(d.arquivo)));
        lista_->setItem(i, 1, new QTableWidgetItem(TextoDesfecho(d)));
        // Only the protocol's file name is shown; the full path stays in desfechos_ for the
        // buttons.
        lista_->setItem(i, 2, new QTableWidgetItem(QString::fromStdString(d.protocolo.filename().string())));
    }
    lista_->resizeColumnsToContents();
    lista_->horizontalHeader()->setStretchLastSection(true);
    // The width is the columns plus a 40-pixel margin, capped at 900: 500 gives 540, 1200 gives
    // 900.
    lista_->setMinimumWidth(std::min(900, lista_->horizontalHeader()->length() + 40));
    // The height is the rows plus 60 pixels, capped at 320, after which the table scrolls.
    lista_->setMinimumHeight(std::min(320, lista_->verticalHeader()->length() + 60));
    v->addWidget(lista_);
    protocolo_ = new QPushButton(QString::fromUtf8("Abrir protocolo"), this);
    protocolo_->setObjectName("botaoAbrirProtocolo");
    erros_ = new QPushButton(QString::fromUtf8("Abrir arquivo de erros"), this);
    erros_->setObjectName("botaoAbrirErros");
    auto* pasta = new QPushButton(QString::fromUtf8("Abrir pasta"), this);
    pasta->setObjectName("botaoAbrirPasta");
    // In a QDialog push buttons default to autoDefault; turning it off keeps Enter on the dialog's
    // OK button.
    for (QPushButton* b : {protocolo_, erros_, pasta}) b->setAutoDefault(false);
    auto* h = new QHBoxLayout;
    h->addWidget(protocolo_);
    h->addWidget(erros_);
    h->addWidget(pasta);
    h->addStretch();
    v->addLayout(h);
    connect(protocolo_, &QPushButton::clicked, this, [this] {
        if (auto* d = atual(); d && !d->protocolo.empty())
            abreNoSistema(this, QString::fromStdString(d->protocolo.string()));
    });
    connect(erros_, &QPushButton::clicked, this, [this] {
        if (auto* d = atual(); d && !d->arquivoErros.empty())
            abreNoSistema(this, QString::fromStdString(d->arquivoErros.string()));
    });
    // The folder of the row's protocol or error file; with neither, the protocols' folder.
    connect(pasta, &QPushButton::clicked, this, [this, pastaProtocolos] {
        const DesfechoRemessa* d = atual();
        QString onde = pastaProtocolos;
        if (d && !d->protocolo.empty())
            onde = QString::fromStdString(d->protocolo.parent_path().string());
        else if (d && !d->arquivoErros.empty())
            onde = QString::fromStdString(d->arquivoErros.parent_path().string());
        // An empty folder, with no file in the row and no protocols' folder given, opens nothing.
        if (!onde.isEmpty()) abreNoSistema(this, onde);
    });
    connect(lista_, &QTableWidget::currentCellChanged, this, [this] { atualizaBotoes(); });
    // On an empty table no cell becomes current, atual gives nullptr and both file buttons stay
    // disabled.
    lista_->setCurrentCell(0, 0);
    atualizaBotoes();
}

const DesfechoRemessa* ListaDesfechos::atual() const {
    // currentRow is -1 when no row is current.
    const int i = lista_->currentRow();
    return i >= 0 && i < int(desfechos_.size()) ? &desfechos_[std::size_t(i)] : nullptr;
}

void ListaDesfechos::atualizaBotoes() {
    const DesfechoRemessa* d = atual();
    protocolo_->setEnabled(d && !d->protocolo.empty());
    erros_->setEnabled(d && !d->arquivoErros.empty());
}

std::vector<DesfechoRemessa> DesfechosDoResumo(const std::vector<DesfechoRemessa>& desfechos,
                                               bool abriuCadaProtocolo) {
    std::vector<DesfechoRemessa> lista;
    // With each protocol opened, only outcomes other than Importada and SemMovimento pass.
    // Importada, Recusada and SemMovimento then give just Recusada; without it all three pass.
    for (const auto& d : desfechos)
        if (!abriuCadaProtocolo || (d.situacao != DesfechoRemessa::Situacao::Importada &&
                                    d.situacao != DesfechoRemessa::Situacao::SemMovimento))
            lista.push_back(d);
    return lista;
}

TOKBottomDlg::TOKBottomDlg(QWidget* pai, const ContadoresImportacao& contadores,
                           const std::vector<DesfechoRemessa>& desfechos, const QString& pastaProtocolos)
    : QDialog(pai) {
    setObjectName("OKBottomDlg");
    setWindowTitle("VELT02");
    // A fixed-size dialog with a title and close button only.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    const auto linhas = LinhasResumo(contadores);
    // Fixed-pitch so the right-aligned counts stand in one column.
    const QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    auto* v = new QVBoxLayout(this);
    // The labels by their names, in the order the lines are shown: Label9 (notification files)
    // stands above Label8 (error files); the archives not read, when any, last.
    static const int kRotulo[] = {1, 2, 3, 4, 5, 6, 7, 9, 8};
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        auto* l = new QLabel(deUtf8(linhas[i]), this);
        l->setObjectName(i < std::size(kRotulo) ? QString("Label%1").arg(kRotulo[i])
                                                : QString("LabelNaoDescompactados"));
        // The first line keeps the dialog's font; the rest are fixed-pitch.
        if (i > 0) l->setFont(fixa);
        v->addWidget(l);
    }
    // The list is added only when there are outcomes, so an empty run shows labels and OK alone.
    if (!desfechos.empty()) v->addWidget(new ListaDesfechos(this, desfechos, pastaProtocolos));
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OKBtn");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(ok);
    h->addStretch();
    v->addLayout(h);
    // SetFixedSize holds the dialog at its layout's size hint, so it cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QString TextoDesfecho(const DesfechoRemessa& d) {
    using S = DesfechoRemessa::Situacao;
    QString t;
    switch (d.situacao) {
        case S::Importada:
            t = QString::fromUtf8("importada");
            break;
        case S::SemMovimento:
            t = QString::fromUtf8("importada, sem movimento");
            break;
        case S::ComErros:
            t = QString::fromUtf8("com erros (não importada)");
            break;
        case S::Recusada:
            t = QString::fromUtf8("recusada");
            break;
        case S::NaoDescompactada:
            t = QString::fromUtf8("não descompactada");
            break;
        case S::ImportadaEmParte:
            t = QString::fromUtf8("importada em parte");
            break;
    }
    // A reason, when given, follows the words after a colon, as in "recusada: " plus the reason.
    if (!d.motivo.empty()) t += ": " + QString::fromUtf8(d.motivo);
    return t;
}

}  // namespace velt::ui
