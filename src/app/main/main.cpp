// VELT02: the health manager's workstation program.
#include <QApplication>
#include <QLocale>
#include <QMetaObject>
#include <QScreen>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/MainWindow.h"
#include "common/Sinais.h"
#include "data/DataModule.h"
#include "ui/Aparencia.h"
#include "ui/Contexto.h"
#include "ui/Icones.h"
#include "ui/QtDriver.h"
#include "ui/Traducao.h"

int main(int argc, char** argv) {
    // Answered before anything else: no display, no velt.ini, no database.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("velt02 %s\n", VELT_VERSAO);
        return 0;
    }
    // A logout or shutdown closes the program as its Sair does; a run that keeps it busy past the
    // signal's grace time ends with the process, its batch undone as after a kill.
    velt::sinais::instala([](int) {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    QApplication app(argc, argv);
    QApplication::setApplicationName("VELT02");
    QApplication::setWindowIcon(velt::ui::iconeDoPrograma());
    velt::ui::aplicaAparencia(app);
    velt::ui::carregaTraducoes(app);  // Qt's own dialogs and buttons in Portuguese
    // Thousands separator ",", decimal separator "." everywhere.
    QLocale::setDefault(QLocale::c());

    velt::TDM dm(std::filesystem::current_path());
    velt::ui::defineDataModule(&dm);
    {
        velt::ui::QtDriver driver(nullptr);
        dm.DataModuleCreate(driver);  // failures have been shown; the window opens regardless
    }
    velt::ui::MainWindow janela(&dm);
    // Sized to the screen first, for desktops whose window manager ignores the maximised state.
    if (QScreen* tela = QGuiApplication::primaryScreen()) janela.resize(tela->availableGeometry().size());
    janela.showMaximized();
    return app.exec();
}
