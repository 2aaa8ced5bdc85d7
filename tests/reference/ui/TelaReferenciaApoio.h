#pragma once
// What the reference reload screen tests share: a started data module over a fresh database, the
// main window (which hooks the reference entries) with the manager check passed, widget look-ups.
#include <QAbstractButton>
#include <QApplication>
#include <QtTest>
#include <memory>

#include "app/MainWindow.h"
#include "data/DataModule.h"
#include "support/TestDatabase.h"
#include "support/ui/Componentes.h"
#include "support/ui/DataModuleDeTeste.h"
#include "ui/Contexto.h"

namespace velt::test {

struct Ambiente {
    TestDatabase banco;
    TempDir pastaPrograma;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<ui::MainWindow> janela;

    Ambiente() {
        dm = iniciaDataModule(banco, pastaPrograma.path());
        if (!dm) qFatal("banco de teste não abriu");
        janela = std::make_unique<ui::MainWindow>(dm.get());
        ui::defineGuarda({});  // the manager check is the manager module's, tested there
    }
    ~Ambiente() {
        janela.reset();
        ui::defineDataModule(nullptr);
    }

    // Runs the menu entry and returns the window of that class it opened last.
    template <class Tela>
    Tela* abre(const char* entrada) {
        janela->acao(entrada)->trigger();
        auto telas = janela->findChildren<Tela*>();
        return telas.isEmpty() ? nullptr : telas.last();
    }
};

}  // namespace velt::test
