/*
 * Creates a QGuiApplication once for command-line runs, using the offscreen platform unless
 * QT_QPA_PLATFORM is already set, and keeps it alive until exit.
 */
#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>

#include "cli/Comando.h"

namespace velt::cli {

void GaranteAplicacaoGrafica() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "velt02-cli";
    static char* argv[] = {nome, nullptr};
    static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace velt::cli
