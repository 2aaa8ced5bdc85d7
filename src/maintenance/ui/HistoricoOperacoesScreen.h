#pragma once
#include <QDialog>
#include <filesystem>
#include <vector>

#include "data/HistoricoOperacoes.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace velt::ui {

// "Histórico de operações": the log of operations, newest first, filtered by competência,
// operation, workstation and period, and written to a workbook.
class HistoricoOperacoesScreen : public QDialog {
    Q_OBJECT
public:
    explicit HistoricoOperacoesScreen(QWidget* pai);

    QLineEdit* campoCompetencia;  // MM/AAAA, empty for every month
    QComboBox* comboOperacao;     // "Todas" or one operation
    QComboBox* comboEstacao;      // "Todas" or one workstation
    QLineEdit* campoDesde;        // DD/MM/AAAA, empty for no lower bound
    QLineEdit* campoAte;          // DD/MM/AAAA, empty for no upper bound
    QPushButton* botaoFiltrar;
    QPushButton* botaoPlanilha;
    QTableWidget* grade;
    QLabel* rotuloTotal;

    void filtra();
    // The rows shown, to the work directory's workbook; returns its path (empty when nothing shown).
    std::filesystem::path geraPlanilha();

private:
    std::vector<LinhaHistorico> linhas_;
};

}  // namespace velt::ui
