#pragma once
#include <QWidget>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace velt::ui {

// "Cadastra  CNES ": looks up, inserts, changes and deletes single establishments by
// hand. Only the CNES, the bed choice, "Consultar" and "Sair" show at first; the other controls
// appear as each step allows.
// TForm23
class CadastraCnesScreen : public QWidget {
    Q_OBJECT
public:
    explicit CadastraCnesScreen(QWidget* dono);

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void consulta();
    void insere();
    void altera();
    void exclui();

    void mensagem(const QString& texto);
    void mostraCampos(bool visivel);
    void limpaCampos();
    void limpaEscolhaLeito();
    void voltaAoInicio();
    bool cnpjAceito();
    bool leitoUti() const;

    QLineEdit* campoCnes;
    QLineEdit* campoCnpj;
    QLineEdit* campoRazaoSocial;
    QLabel* rotuloCnpj;
    QLabel* rotuloRazaoSocial;
    QGroupBox* grupoLeitoUti;
    QRadioButton* sim_;
    QRadioButton* nao_;
    QButtonGroup* leito_;
    QPushButton* botaoInserir;
    QPushButton* botaoConsultar;
    QPushButton* botaoAlterar;
    QPushButton* botaoExcluir;
    QPushButton* botaoSair;
    QTableWidget* DBNEnv;
    bool cedeuAUmaCaixa_ = false;  // the last loss of activation went to one of its own boxes
};

}  // namespace velt::ui
