#pragma once
#include <QDialog>
#include <vector>

#include "reports/TotaisCnes.h"
#include "reports/ui/SeletorPesquisa.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace velt::ui {

// "Total de registros por CNES": the stored records per CNES, competência and kind.
// Tfrm_Rel_Total
class TotaisPorCnesScreen : public QDialog {
    Q_OBJECT
public:
    explicit TotaisPorCnesScreen(QWidget* pai);

private:
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();

    SeletorPesquisa seletor_;
    QPushButton *SpeedButton1, *SpeedButton2, *SpeedButton3;
    QTableWidget* DBGrid1;
    QLabel *Label1, *Label2;
    bool pesquisou_ = false;
    std::vector<LinhaTotalCnes> linhas_;
};

}  // namespace velt::ui
