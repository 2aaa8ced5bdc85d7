#pragma once

class QCoreApplication;
class QLineEdit;

namespace velt::ui {

// Whether a field with an input mask holds nothing typed yet (only the mask's separators).
bool campoComMascaraVazio(const QLineEdit* campo);

// A click into an empty masked field (a competência "__/____", a date) puts the cursor at its start,
// wherever the click fell, so the first digit typed is the first the mask takes. Installed once on
// the application, it serves every screen.
void instalaCursorNoInicioDosCamposVazios(QCoreApplication* app);

}  // namespace velt::ui
