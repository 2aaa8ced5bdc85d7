#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace velt::ui {

// Opens a file or a folder with the desktop's own program. When nothing opens it, says so in a
// box naming it (never only on the standard error). Returns whether it opened.
bool abreNoSistema(QWidget* pai, const QString& caminho);

// Tests stand in for the desktop: the function gets the path and answers whether it opened.
void defineAbridor(std::function<bool(const QString&)> abridor);

// The box after a file was written: the text, the file's full name and "Abrir pasta".
void avisaArquivoGravado(QWidget* pai, const QString& texto, const QString& arquivo);

}  // namespace velt::ui
