#pragma once
#include <QDialog>
#include <vector>

#include "reports/TotaisCnes.h"
#include "reports/ui/SeletorPesquisa.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace velt::ui {

// "Relatório de Atendimentos por CNES": ambulatory, hospitalisation and consolidated attendances
// per CNES and competência.
// TFrm_RelAtendimentos
class AtendimentosPorCnesScreen : public QDialog {
    Q_OBJECT
public:
    explicit AtendimentosPorCnesScreen(QWidget* pai);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void BtnExecutarClick();
    void BtnImprimirClick();
    void BtnExcelClick();
    void BtnSairClick();
    void limpaTela();

    SeletorPesquisa seletor_;
    QPushButton *BtnExecutar, *BtnImprimir, *BtnExcel, *BtnSair;
    QTableWidget* DBGMovimento;
    bool aberto_ = false;  // the result is shown (the scratch table of old was open)
    std::vector<LinhaAtendimentoCnes> linhas_;
};

}  // namespace velt::ui
