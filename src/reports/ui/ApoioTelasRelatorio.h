#pragma once
#include <QApplication>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <vector>

class QLineEdit;
class QPushButton;
class QTableWidget;

// What the report screens build alike: their edits, buttons and grids, and the workbook they open.
namespace velt::ui::apoio {

inline QString u8(const char* s) {
    return QString::fromUtf8(s);
}

// A CNES edit (digits only, seven at most) when `mascara` is null, else an edit with that mask.
QLineEdit* edita(QWidget* pai, const char* nome, const char* mascara);
// A read-only grid under the given headings; `linhaInteira` selects whole rows.
QTableWidget* grade(QWidget* pai, const char* nome, const QStringList& colunas, bool linhaInteira);
// A button that never becomes the dialog's default.
QPushButton* botao(QWidget* pai, const char* nome, const char* texto);
// The grid filled with the rows, painted in bands by establishment.
void preenche(QTableWidget* g, const std::vector<QStringList>& linhas);
// The workbook goes to the manager's work directory under a name of the moment.
std::filesystem::path caminhoPlanilha(const char* prefixo);
// Opens the workbook in the desktop's spreadsheet program.
void abrePlanilha(QWidget* tela, const std::filesystem::path& arquivo);

// The screen is disabled with the hourglass while the workbook is written.
template <typename F>
void ocupado(QWidget* tela, F&& f) {
    tela->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restaura {
        QWidget* t;
        ~Restaura() {
            QApplication::restoreOverrideCursor();
            t->setEnabled(true);
        }
    } r{tela};
    f();
}

}  // namespace velt::ui::apoio
