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
    QPushButton* SpeedButton1;  // "Confirma"
    QPushButton* SpeedButton2;  // "Gera Arquivo"
    QPushButton* SpeedButton3;  // "Sair"
    QTableView* DBGrid1;
    QTableView* DBGrid2;
    QProgressBar* ProgressBar1;

    void SpeedButton1Click();
    void SpeedButton2Click();

private:
    ModeloGradeDbf* individualizados_;
    ModeloGradeDbf* consolidados_;
    Competencia carregada_;  // of the records in the grids
    // The individualized set is at its end: nothing loaded, or its file already written since the
    // last "Confirma".
    bool noFim_ = true;
};

}  // namespace velt::ui
