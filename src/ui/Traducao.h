#pragma once

class QCoreApplication;

namespace velt::ui {

// Installs Qt's own Brazilian Portuguese texts (standard dialogs, buttons, Qt's messages) on the
// application; false when the translation files are not installed (the texts stay in English).
bool carregaTraducoes(QCoreApplication& app);

}  // namespace velt::ui
