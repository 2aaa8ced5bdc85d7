#pragma once
#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "import/ConsultaRemessas.h"

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace velt::ui {

// The model of a batch-control grid: the columns its screen lists (field and title), over rows the
// engine reads from the server in blocks as the view scrolls to them.
class ModeloLinhas : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Coluna {
        const char* campo;   // the table's column name
        const char* titulo;  // the grid's title
    };
    // `tela`: the screen, which owns the model and shows a failure to read on.
    ModeloLinhas(std::vector<Coluna> colunas, QWidget* tela);
    ~ModeloLinhas() override;

    // Shows the rows of a query just opened; nullptr closes it (the grid empties).
    void mostra(std::unique_ptr<FonteLinhas> linhas);
    bool aberto() const { return fonte_ != nullptr; }
    // A field of a row shown, by its column name.
    QString texto(int linha, const char* campo) const;

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& i, int papel) const override;
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override;
    bool canFetchMore(const QModelIndex& pai) const override;
    void fetchMore(const QModelIndex& pai) override;

private:
    std::vector<Coluna> colunas_;
    std::unique_ptr<FonteLinhas> fonte_;
    int mostradas_ = 0;
};

// A read-only grid named `nome` over `modelo`: whole rows, one selected at a time.
QTableView* criaGrade(QWidget* pai, const char* nome, ModeloLinhas* modelo);

// A competência edit with the mask "99/9999" (objectName `nome`).
QLineEdit* criaEditCompetencia(QWidget* pai, const char* nome);
// Its text as the masked edit holds it: blanks where nothing was typed ("  /    " when empty).
QString textoMascara(const QLineEdit* edit);

// The controls both batch-control screens open with: the competência field after its label
// `rotulo`, "Executar" beside them (the row `topo`), and "Sair", which closes `tela`.
struct ControleDeRemessas {
    QLineEdit* campoCompetencia;
    QPushButton* botaoExecutar;
    QPushButton* botaoSair;
    QHBoxLayout* topo;
};
ControleDeRemessas montaControleDeRemessas(QWidget* tela, const char* rotulo);

// A search of a batch-control screen, given the competência typed: no rows when it refused it.
using BuscaDeRemessas =
    std::function<std::unique_ptr<FonteLinhas>(const Competencia& competencia, Driver& driver)>;
// Runs `busca` over the text of `campo` and shows its rows in `modelo`; a refused competência
// focuses `campo`, a failure is shown on `tela`. True when rows were found.
bool mostraBusca(QWidget* tela, QLineEdit* campo, ModeloLinhas* modelo, const BuscaDeRemessas& busca);

// Background, header panel and grid colours (0x00BBGGRR) given to a screen.
void pintaFundo(QWidget* w, unsigned cor);
void pintaGrade(QTableView* grade, unsigned cor);

}  // namespace velt::ui
