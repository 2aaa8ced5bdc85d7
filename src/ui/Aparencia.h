#pragma once
#include <QString>

class QApplication;
class QWidget;

namespace velt::ui {

// The program's one look, set in one place: the Fusion style with margins of 10 and spacing of 8
// pixels in every layout that does not set its own; grids with alternating rows, their columns
// sized to their contents when first shown and numbers right-aligned. The colours of VELCores.txt stay where
// the screens apply them.
constexpr int kMargem = 10;
constexpr int kEspaco = 8;

void aplicaAparencia(QApplication& app);

}  // namespace velt::ui
