#pragma once
#include <QWidget>

#include "gestor/TabelaUF.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velt {
class Database;
}

namespace velt::ui {

// "Gestor": the manager's single record. While it is open the main window is disabled.
// Widgets: campoNome "Nome", campoUF "UF" with botaoTabelaUF (state picker), rotuloMunicipio and
// campoMunicipio "Código IBGE do Município" with botaoTabelaMunicipios (municipality picker),
// caixaEstadual "É gestor Estadual", campoDiretorio "Diretório de Trabalho" (read-only) with
// botaoLocalizar "Localizar", botaoAtualizar "Atualizar", botaoSair "Sair".
// TForm7
class GestorScreen : public QWidget {
    Q_OBJECT
public:
    // Creates the screen over the record, disables `principal` and shows the screen beside it.
    static GestorScreen* abre(Database& db, QWidget* principal);

    GestorScreen(Database& db, QWidget* principal);

private:
    void FormShow();
    void CheckBox1Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void BitBtn3Click();
    void BitBtn1Click();

    Database& db_;
    TabelaUF tabelaUF_;
    QLineEdit* nome_;
    QLineEdit* uf_;
    QLabel* rotuloMunicipio_;
    QLineEdit* municipio_;
    QToolButton* botaoUF_;
    QToolButton* botaoMunicipio_;
    QCheckBox* estadual_;
    QLineEdit* diretorio_;
};

}  // namespace velt::ui
