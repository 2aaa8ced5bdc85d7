#include "ui/EmSegundoPlano.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <exception>
#include <string>
#include <thread>

namespace velt::ui {
namespace {

// Runs `f` on the screens' thread and waits for it (at once when already there).
void naThreadDaTela(const std::function<void()>& f) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        f();
        return;
    }
    QMetaObject::invokeMethod(app, f, Qt::BlockingQueuedConnection);
}

// The work's driver: every call is answered by the screen's driver on the screens' thread.
class DriverDaThread : public Driver {
public:
    explicit DriverDaThread(Driver& destino) : destino_(destino) {}
    void mensagem(std::string_view titulo, std::string_view texto, Icone icone) override {
        const std::string t(titulo), x(texto);
        naThreadDaTela([&] { destino_.mensagem(t, x, icone); });
    }
    bool pergunta(std::string_view titulo, std::string_view texto) override {
        const std::string t(titulo), x(texto);
        bool r = false;
        naThreadDaTela([&] { r = destino_.pergunta(t, x); });
        return r;
    }
    void progresso(std::int64_t posicao, std::int64_t maximo) override {
        naThreadDaTela([&] { destino_.progresso(posicao, maximo); });
    }
    void status(std::string_view linha) override {
        const std::string l(linha);
        naThreadDaTela([&] { destino_.status(l); });
    }
    void processaEventos() override {}  // the screens' thread is free all along

private:
    Driver& destino_;
};

// Keeps a window open while its work runs on.
class SegueAberta : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Close) {
            e->ignore();
            return true;
        }
        return false;
    }
};

}  // namespace

void executaEmSegundoPlano(QWidget* tela, Driver& driver, const std::function<void(Driver&)>& trabalho) {
    SegueAberta segue;
    if (tela) tela->installEventFilter(&segue);
    // No other command reaches the database while the work holds it: the main window (and the
    // screens it owns) waits, this screen stays as its own buttons say.
    QPointer<QWidget> principal = tela && tela->parentWidget() ? tela->parentWidget()->window() : nullptr;
    const bool principalHabilitada = principal && principal->isEnabled();
    const bool telaHabilitada = tela && tela->isEnabled();
    if (principal) {
        principal->setEnabled(false);
        tela->setEnabled(telaHabilitada);
    }
    QEventLoop espera;
    std::exception_ptr falha;
    DriverDaThread ponte(driver);
    std::thread t([&] {
        try {
            trabalho(ponte);
        } catch (...) {
            falha = std::current_exception();
        }
        QMetaObject::invokeMethod(&espera, &QEventLoop::quit, Qt::QueuedConnection);
    });
    espera.exec();
    t.join();
    if (tela) tela->removeEventFilter(&segue);
    if (principal) principal->setEnabled(principalHabilitada);
    if (falha) std::rethrow_exception(falha);
}

std::function<void(std::string_view)> naTela(std::function<void(std::string_view)> destino) {
    return [destino = std::move(destino)](std::string_view linha) {
        const std::string l(linha);
        naThreadDaTela([&] { destino(l); });
    };
}

}  // namespace velt::ui
