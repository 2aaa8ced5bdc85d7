#pragma once
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace velt::ui {

// A filter as the screens write it: descriptions and patterns separated by "|", patterns of one
// description by ";" ("Arquivos VELT |*201203.ZIP", "Texto |*.txt;*.csv|Todos |*.*"). Returns the
// name filters of a Qt file dialog, one per description, its text kept ("Arquivos VELT
// (*201203.ZIP)"); an empty text gives none.
QStringList filtrosQt(const QString& filtro);

// What a file dialog asks for.
struct PedidoArquivo {
    enum class Modo { Abrir, AbrirVarios, Salvar, Pasta };
    Modo modo = Modo::Abrir;
    QString titulo;
    QString pasta;   // where it opens: a folder, or a file whose folder it opens in (and which it selects)
    QString filtro;  // the screens' form, see filtrosQt
    QString sufixo;  // default extension
    QString nome;    // objectName of the dialog
};

// Sets up a dialog the way every screen opens one: Qt's own dialog (so its texts follow the
// program's translation), patterns matched without regard to case (batches arrive as .zip and .ZIP),
// opening where the field being filled points.
void preparaDialogo(QFileDialog& dialogo, const PedidoArquivo& pedido);

// Opens the dialog modally; returns the chosen paths, none when cancelled.
QStringList pedeArquivos(QWidget* pai, const PedidoArquivo& pedido);
// One path, empty when cancelled.
QString pedeArquivo(QWidget* pai, const PedidoArquivo& pedido);

}  // namespace velt::ui
