#pragma once
#include <QWidget>

#include "gestor/TabelaUF.h"

class QTableWidget;

namespace velt::ui {

// "Tabela de UF's": the states; "Copiar" (or a double click) hands the chosen state's
// IBGE code to the manager screen. Widgets: gradeUF, botaoCopiar "Copiar",
// botaoSair "Sair".
// TForm11
class SeletorUF : public QWidget {
    Q_OBJECT
public:
    SeletorUF(const TabelaUF& tabela, QWidget* dono);

signals:
    void copiado(const QString& codigoUF);

private:
    void BitBtn1Click();
    QTableWidget* grade_;
};

}  // namespace velt::ui
