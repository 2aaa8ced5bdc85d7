#pragma once
#include <QDialog>
#include <memory>
#include <vector>

#include "reference/Consultas.h"
#include "reference/ui/ModeloConsulta.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace velt::ui {

class OrdenaGrade;

// What sets the seven look-ups apart.
struct DefinicaoTela {
    TipoConsulta tipo;
    const char* objeto;   // objectName of the window
    const char* legenda;  // window caption
    const char* titulo;   // title panel
    const char* rotulo;   // label of the filter edit
    bool grafiaNova;      // hints spelt "Pressione"/"estar" (the last two) or "Precione"/"está"
    bool sombreada;       // odd rows shaded
    bool botoesCadastro;  // a record screen (its record buttons, which never worked, are not shown)
    std::vector<ColunaGrade> colunas;
};

// A read-only look-up over one reference table: the title panel painelTitulo, the label rotuloFiltro, the
// filter edit NOME (F2 opens the general search window), the search button botaoPesquisar, the
// grid gradeConsulta and "&Sair" (botaoSair).
class TelaConsulta : public QDialog {
    Q_OBJECT
public:
    TelaConsulta(QWidget* dono, const DefinicaoTela& definicao);
    ~TelaConsulta() override;

    // Colours of the main window: background, title panel and grid (0x00BBGGRR).
    void aplicaCores(unsigned formulario, unsigned painel, unsigned grade);
    // The search button's action.
    void pesquisa();
    // F2 in the filter edit.
    void NOMEKeyDownF2();
    ConjuntoConsulta& conjunto() { return *conjunto_; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* e) override;

private:
    void busca(bool doF2);
    void NOMEChange(const QString& texto);

    DefinicaoTela def_;
    std::unique_ptr<ConjuntoConsulta> conjunto_;
    ModeloConsulta* modelo_;
    OrdenaGrade* ordena_ = nullptr;
    QLabel* painelTitulo;
    QLabel* rotuloFiltro;
    QLineEdit* NOME;
    QToolButton* botaoPesquisar;
    QTableView* gradeConsulta;
    QPushButton* botaoSair;
};

}  // namespace velt::ui
