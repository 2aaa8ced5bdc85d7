#pragma once
#include <QString>

class QTreeView;
class QFileSystemModel;

namespace velt::ui {

// Opens a folder tree on `pasta`: its parents expanded and the folder current and in view, as
// soon as the model has read the folders on the way (it reads them in the background).
void abreArvoreEm(QTreeView* arvore, QFileSystemModel* modelo, const QString& pasta);

}  // namespace velt::ui
