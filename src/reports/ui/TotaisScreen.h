#pragma once
#include <QDialog>
#include <vector>

#include "reports/TotaisCnes.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace velt::ui {

// The search selector shared by the totals, attendance and source-and-discharge screens: "Cnes"
// enables edtCnes, "Competência" MkeCmpt, "Cnes/Competência" MkeCmpt1 with edtCnes1; the others
// are cleared and disabled.
struct SeletorPesquisa {
    QGroupBox* grupo = nullptr;
    QButtonGroup* botoes = nullptr;
    QLineEdit* edtCnes = nullptr;
    QLineEdit* MkeCmpt = nullptr;
    QLineEdit* MkeCmpt1 = nullptr;
    QLineEdit* edtCnes1 = nullptr;

    // `foco`: the chosen CNES edit gets the focus when "Cnes" is chosen.
    void cria(QWidget* tela, const QString& titulo, bool foco);
    void escolhe(int item, bool foco);
    FiltroCnes filtro() const;
    void limpa();
};

// "Total de registros por CNES": the stored records per CNES, competência and kind.
class Tfrm_Rel_Total : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_Rel_Total(QWidget* pai);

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

// "Relatório de Atendimentos por CNES": ambulatory, hospitalisation and consolidated attendances
// per CNES and competência.
class TFrm_RelAtendimentos : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_RelAtendimentos(QWidget* pai);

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
