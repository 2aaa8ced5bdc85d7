#pragma once
#include <functional>
#include <optional>

#include "common/Competencia.h"

#include "import/ui/TelaDeImportacao.h"

namespace velt::ui {

// The file dialog of "Localizar" (title, filter), replaceable so tests choose files without it.
using SeletorArquivos =
    std::function<QStringList(QWidget* pai, const QString& titulo, const QString& filtro)>;
void defineSeletorArquivos(SeletorArquivos f);  // empty restores the real dialog

// " Importa Remessa": imports the establishments' batches of one competência.
// TForm2
class ImportaRemessaScreen : public TelaDeImportacao {
    Q_OBJECT
public:
    explicit ImportaRemessaScreen(QWidget* janelaPrincipal);

protected:
    void showEvent(QShowEvent* e) override;
    void habilitaComandos(bool sim) override;

private:
    void localiza();
    void importa();

    QPushButton* botaoLocalizar;
    QListWidget* listaArquivos;
    std::optional<Competencia> competencia_;  // the run's, fixed by "Localizar"
};

}  // namespace velt::ui
