#pragma once

class QTableView;

namespace velt::ui {

// A grid a clerk reads without widening columns by hand: each column as wide as its content and
// its title (up to a limit, the rest of a long text in the tooltip), refitted as rows arrive, and
// numbers aligned to the right.
void tornaLegivel(QTableView* grade);

}  // namespace velt::ui
