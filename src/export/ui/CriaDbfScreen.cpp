/*
 * Two read-only grids show the individualized and consolidated records that a competência loads
 * from the database. "Confirma" fills them, and "Gera Arquivo" writes the dBASE file through
 * GeraDbf with a progress bar. The flag noFim_ ties the two together: geraArquivo does nothing
 * while it is set. It stays set when no individualized row was loaded and after a file was written
 * or there was nothing to write. The file is always made for carregada_, the competência last
 * confirmed, not for whatever the field holds now.
 */
#include "export/ui/CriaDbfScreen.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "common/Competencia.h"
#include "export/ExportaDbf.h"
#include "gestor/Gestor.h"
#include "ui/AbreArquivo.h"
#include "ui/Contexto.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

// A read-only grid over the rows an engine loaded (Windows-1252 texts, converted when shown).
class ModeloGradeDbf : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The model reset tells the views to drop their old row and column counts before the new grid
    // replaces the old one.
    void carrega(GradeDbf g) {
        beginResetModel();
        grade_ = std::move(g);
        endResetModel();
    }
    // Keeps the current columns with no rows, so the headers stay visible while the grid is empty.
    void esvazia() { carrega(GradeDbf{grade_.colunas}); }

    int rowCount(const QModelIndex& pai = {}) const override {
        // The table is flat: a valid parent index has no children.
        return pai.isValid() ? 0 : int(grade_.linhas());
    }
    int columnCount(const QModelIndex& pai = {}) const override {
        return pai.isValid() ? 0 : int(grade_.colunas.size());
    }
    QVariant data(const QModelIndex& i, int papel) const override {
        if (!i.isValid() || (papel != Qt::DisplayRole && papel != Qt::EditRole)) return {};
        // Display and edit roles give the same text, decoded from Windows-1252 only when shown.
        return deCp1252(grade_.valor(std::size_t(i.row()), std::size_t(i.column())));
    }
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override {
        if (papel != Qt::DisplayRole) return {};
        if (o == Qt::Horizontal && secao < int(grade_.colunas.size()))
            return QString::fromStdString(grade_.colunas[std::size_t(secao)]);
        // Vertical headers number the rows from 1, so section 0 shows 1; a horizontal section past
        // the last column gets no title.
        return o == Qt::Vertical ? QVariant(secao + 1) : QVariant();
    }

private:
    GradeDbf grade_;
};

namespace {

// Builds a table view that cannot be edited, selects whole rows and uses rows 20 pixels high.
QTableView* novaGrade(QWidget* pai, const char* nome, QAbstractItemModel* modelo) {
    auto* g = new QTableView(pai);
    g->setObjectName(nome);
    g->setModel(modelo);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->setDefaultSectionSize(20);
    // Wide enough for every column's title: the rows arrive later and are not measured.
    g->resizeColumnsToContents();
    return g;
}

}  // namespace

CriaDbfScreen::CriaDbfScreen(QWidget* pai) : QDialog(pai) {
    setObjectName("frm_CriaDBF");
    setWindowTitle("Gera Dbf");
    setModal(true);
    resize(900, 600);

    auto* label = new QLabel(QString::fromUtf8("Competência"), this);
    label->setObjectName("rotuloCompetencia");
    cmpt = new QLineEdit(this);
    cmpt->setObjectName("cmpt");
    cmpt->setInputMask("99/9999;_");
    cmpt->setMaxLength(7);
    cmpt->setMaximumWidth(90);
    // Opens on the current competência, in the same MM/AAAA form the mask expects.
    cmpt->setText(QString::fromStdString(Competencia::atual().mmBarraAaaa()));

    botaoConfirma = new QPushButton("Confirma", this);
    botaoConfirma->setObjectName("botaoConfirma");
    botaoGeraArquivo = new QPushButton("Gera Arquivo", this);
    botaoGeraArquivo->setObjectName("botaoGeraArquivo");
    botaoSair = new QPushButton("Sair", this);
    botaoSair->setObjectName("botaoSair");

    individualizados_ = new ModeloGradeDbf(this);
    consolidados_ = new ModeloGradeDbf(this);
    // Each grid starts with its columns and no rows, so its headers exist before any load and
    // novaGrade can size the columns to their titles.
    individualizados_->carrega(GradeDbf{ColunasGradeIndividualizadosDbf()});
    consolidados_->carrega(GradeDbf{ColunasGradeConsolidadosDbf()});
    gradeIndividualizados = novaGrade(this, "gradeIndividualizados", individualizados_);
    gradeConsolidados = novaGrade(this, "gradeConsolidados", consolidados_);
    progresso = new QProgressBar(this);
    progresso->setObjectName("progresso");
    progresso->hide();

    auto* topo = new QHBoxLayout;
    topo->addWidget(label);
    topo->addWidget(cmpt);
    topo->addWidget(botaoConfirma);
    topo->addWidget(botaoGeraArquivo);
    topo->addStretch();
    topo->addWidget(botaoSair);
    auto* v = new QVBoxLayout(this);
    v->addLayout(topo);
    // The stretch factors give the individualized grid 3/5 of the spare height and the
    // consolidated grid 2/5.
    v->addWidget(gradeIndividualizados, 3);
    v->addWidget(gradeConsolidados, 2);
    v->addWidget(progresso);

    connect(botaoConfirma, &QPushButton::clicked, this, &CriaDbfScreen::confirma);
    connect(botaoGeraArquivo, &QPushButton::clicked, this, &CriaDbfScreen::geraArquivo);
    connect(botaoSair, &QPushButton::clicked, this, &QDialog::close);
}

void CriaDbfScreen::confirma() {
    // No check of the typed competência: a wrong one simply loads empty grids.
    individualizados_->esvazia();
    consolidados_->esvazia();
    noFim_ = true;
    carregada_ = Competencia::deMMBarraAAAA(paraUtf8(cmpt->text()));
    try {
        individualizados_->carrega(GradeIndividualizadosDbf(banco(), carregada_));
        consolidados_->carrega(GradeConsolidadosDbf(banco(), carregada_));
    } catch (const std::exception& e) {
        // After an error the grids keep whatever loaded before it.
        QtDriver(this).erro(e.what());
    }
    // Generation is enabled only when individualized rows came back. For example, if the
    // individualized rows load and the consolidated load throws, rowCount is above 0 and "Gera
    // Arquivo" still works.
    noFim_ = individualizados_->rowCount() == 0;
}

void CriaDbfScreen::geraArquivo() {
    // Nothing happens until a "Confirma" has loaded individualized rows that have not yet been
    // written.
    if (noFim_) return;
    QtDriver driver(this, progresso);
    std::optional<Gestor> gestor;
    try {
        gestor = LeGestor(banco());
    } catch (const std::exception& e) {
        driver.erro(e.what());
        return;
    }
    // Without a stored gestor the user is warned and no file is written.
    if (!gestor) {
        driver.avisa(kMensagemGuardaGestor);
        return;
    }
    progresso->setValue(0);
    progresso->show();
    botaoGeraArquivo->setEnabled(false);
    driver.juntaAvisos();  // said once at the end, with the file's name
    // Uses the competência of the loaded grids, even if the field has been changed since
    // "Confirma".
    ResultadoDbf r = GeraDbf(banco(), *gestor, carregada_, driver);
    botaoGeraArquivo->setEnabled(true);
    progresso->hide();
    if (r.fim == ResultadoDbf::Fim::Gerado)
        avisaArquivoGravado(this, driver.avisosJuntos().join("\n\n"),
                            QString::fromStdString(r.arquivo.string()));
    else if (!driver.avisosJuntos().isEmpty())
        mostraCaixa(this,
                    Caixa{"VELT02", driver.avisosJuntos().join("\n\n"), Driver::Icone::Informacao, false});
    // Written (or nothing left to write): a second press does nothing until "Confirma" again.
    if (r.fim == ResultadoDbf::Fim::Gerado || r.fim == ResultadoDbf::Fim::SemRegistros) noFim_ = true;
}

}  // namespace velt::ui
