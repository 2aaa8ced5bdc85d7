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
    void pesquisa();
    void imprime();
    void geraExcel();

    SeletorPesquisa seletor_;
    QPushButton *botaoPesquisar, *botaoImprimir, *botaoGerarExcel;
    QTableWidget* gradeTotais;
    QLabel *rotuloTotal, *rotuloTotalOculto;
    bool pesquisou_ = false;
    std::vector<LinhaTotalCnes> linhas_;
};

}  // namespace velt::ui
