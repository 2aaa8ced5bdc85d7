#pragma once
#include <QIcon>
#include <QString>

namespace velt::ui {

// An icon of the program's set (SVG, drawn at any scale): `nome` without folder or ".svg",
// "document-import" say. A name not in the set gives a null icon.
QIcon icone(const QString& nome);

// The program's own icon, for its windows.
QIcon iconeDoPrograma();

}  // namespace velt::ui
