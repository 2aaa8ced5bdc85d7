/*
 * Loads Qt's qtbase_pt_BR catalogue from Qt's installed translations folder and installs it on the
 * application.
 */
#include "ui/Traducao.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace velt::ui {

bool carregaTraducoes(QCoreApplication& app) {
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto qt = std::make_unique<QTranslator>();
    // On failure the unique_ptr deletes the translator, and nothing is installed.
    if (!qt->load("qtbase_pt_BR", pasta)) return false;
    qt->setParent(&app);  // lives as long as the application
    app.installTranslator(qt.release());
    return true;
}

}  // namespace velt::ui
