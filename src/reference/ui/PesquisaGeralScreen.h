#pragma once
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "reference/Consultas.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;

namespace velt::ui {

class ModeloConsulta;

// "Tela de Pesquisa": the general search window a look-up opens with F2. The value
// edit (capitals) and the key list rerun the query at every change; the grid's current row is
// what the opener takes back. Widgets: rotuloValor "Valor da Pesquisa:", campoValor, rotuloChave "Chave para
// Pesquisa", listaChaves, gradePesquisa, botaoOk "OK".
// TF_ConsultaQuery
class PesquisaGeralScreen : public QDialog {
    Q_OBJECT
public:
    PesquisaGeralScreen(QWidget* dono, Database& db, const QString& titulo, const std::string& sqlBase,
                        std::vector<std::string> chaves);
    ~PesquisaGeralScreen() override;

    // A field of the grid's current row as stored; "" when the grid has no row.
    std::string valorCampo(const std::string& campo) const;
    const ConsultaGeral& consulta() const { return *consulta_; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Edit1Change(const QString& texto);
    void executa();

    std::unique_ptr<ConsultaGeral> consulta_;
    QLabel* rotuloValor;
    QLineEdit* campoValor;
    QLabel* rotuloChave;
    QListWidget* listaChaves;
    QTableView* gradePesquisa;
    QPushButton* botaoOk;
    ModeloConsulta* modelo_;
    bool colunasAjustadas_ = false;
};

}  // namespace velt::ui
