#pragma once

class QApplication;

namespace velt::ui {

// The program's one look, set in one place: the Fusion style; margins of 10 and spacing of 8
// pixels in every layout that does not set its own; buttons with a word on them of one least
// width; grids with alternating rows, made readable (tornaLegivel: columns to their contents,
// numbers to the right). The colours of VELCores.txt stay where the screens apply them, on every
// row of a grid.
constexpr int kMargem = 10;
constexpr int kEspaco = 8;
constexpr int kLarguraBotao = 88;  // the least width of a button with a word on it

void aplicaAparencia(QApplication& app);

}  // namespace velt::ui
