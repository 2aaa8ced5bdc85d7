#pragma once
#include <QDialog>
#include <string>

#include "common/Competencia.h"

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

namespace velt::ui {

class ModeloGradeDbf;

// "Gera Dbf": the individualized and consolidated records of a competência in two grids, and the
// dBASE table file written from them into the work directory.
// Tfrm_CriaDBF
class CriaDbfScreen : public QDialog {
    Q_OBJECT
public:
    explicit CriaDbfScreen(QWidget* pai);

    QLineEdit* cmpt;
    QPushButton* botaoConfirma;
    QPushButton* botaoGeraArquivo;
    QPushButton* botaoSair;
    QTableView* gradeIndividualizados;
    QTableView* gradeConsolidados;
    QProgressBar* progresso;

    void confirma();
    void geraArquivo();

private:
    ModeloGradeDbf* individualizados_;
    ModeloGradeDbf* consolidados_;
    Competencia carregada_;  // of the records in the grids
    // The individualized set is at its end: nothing loaded, or its file already written since the
    // last "Confirma".
    bool noFim_ = true;
};

}  // namespace velt::ui
