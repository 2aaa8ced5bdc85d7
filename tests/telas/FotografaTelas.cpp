// velt02-fotografa PASTA: starts the program's main window on the velt.ini of the current folder
// (as velt02 does) and opens every enabled entry of its menu in turn, saving a picture of the whole
// screen with each screen open into PASTA, then closes the screen. Some screens are also shown in a
// second state a person reaches at once (the import's file dialog, the registry's grid, the
// manager's pickers, the movement per source's grid). Run by tests/telas/fotografa.sh under a real X display
// with a window manager.
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>

#include "app/MainWindow.h"
#include "data/DataModule.h"
#include "reports/TotaisCnes.h"
#include "reports/pdf/RelatoriosTotais.h"
#include "ui/Aparencia.h"
#include "ui/Contexto.h"
#include "ui/Icones.h"
#include "ui/ImpressaoRelatorio.h"
#include "ui/QtDriver.h"
#include "ui/Traducao.h"

namespace {

using Passo = std::function<void()>;

QString pasta;
std::deque<Passo> passos;
int numero = 0;

void proximo(int espera = 700) {
    QTimer::singleShot(espera, qApp, [] {
        if (passos.empty()) {
            QApplication::quit();
            return;
        }
        Passo p = std::move(passos.front());
        passos.pop_front();
        p();
    });
}

void fotografa(const QString& nome) {
    QScreen* tela = QGuiApplication::primaryScreen();
    const QString arquivo = QString("%1/%2-%3.png").arg(pasta).arg(++numero, 2, 10, QChar('0')).arg(nome);
    tela->grabWindow(0).save(arquivo);
    std::cout << arquivo.toStdString() << std::endl;
}

// The window a person would be looking at: the open modal one, else the newest top-level one.
QWidget* telaAberta(QWidget* principal) {
    if (QWidget* m = QApplication::activeModalWidget()) return m;
    QWidget* achada = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != principal && w->isVisible() && w->isWindow() && !qobject_cast<QMenu*>(w)) achada = w;
    return achada;
}

// Closes the open windows one at a time, the top one first, letting each one's own call return
// before the next closes; then goes on.
void fechaTudo(
    QWidget* principal, std::function<void()> depois = [] { proximo(); }) {
    QWidget* w = telaAberta(principal);
    if (!w) {
        depois();
        return;
    }
    if (auto* d = qobject_cast<QDialog*>(w))
        d->reject();
    else
        w->close();
    QTimer::singleShot(300, qApp, [principal, depois] { fechaTudo(principal, depois); });
}

template <class T>
T filho(QWidget* w, const char* nome) {
    return w ? w->findChild<T>(nome) : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "uso: velt02-fotografa PASTA-DAS-FOTOS PASTA-DAS-REMESSAS\n";
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("VELT02");
    QApplication::setWindowIcon(velt::ui::iconeDoPrograma());
    velt::ui::aplicaAparencia(app);
    velt::ui::carregaTraducoes(app);
    QLocale::setDefault(QLocale::c());
    pasta = QString::fromLocal8Bit(argv[1]);
    const QString remessas = QString::fromLocal8Bit(argv[2]);

    velt::TDM dm(std::filesystem::current_path());
    velt::ui::defineDataModule(&dm);
    {
        velt::ui::QtDriver driver(nullptr);
        dm.DataModuleCreate(driver);
    }
    velt::ui::MainWindow janela(&dm);
    if (QScreen* tela = QGuiApplication::primaryScreen()) janela.resize(tela->availableGeometry().size());
    janela.showMaximized();
    QWidget* principal = &janela;

    passos.push_back([] {
        fotografa("principal");
        proximo();
    });
    // F1 over the main window: its help page.
    passos.push_back([principal] {
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(principal, &f1);
        QTimer::singleShot(800, qApp, [principal] {
            fotografa("ajuda");
            fechaTudo(principal);
        });
    });
    // Each enabled entry, in the menu's order.
    QList<QAction*> entradas;
    std::function<void(QMenu*)> junta = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->menu())
                junta(a->menu());
            else if (!a->isSeparator())
                entradas << a;
        }
    };
    for (QAction* a : janela.menuBar()->actions()) {
        if (a->menu())
            junta(a->menu());
        else
            entradas << a;
    }
    for (QAction* a : entradas) {
        const QString nome = a->objectName();
        if (!a->isEnabled() || nome == "mnuSair" || nome == "mnuManBarra") continue;
        passos.push_back([=] {
            // Modal screens hold the trigger until they close: the picture is taken from inside.
            QTimer::singleShot(1500, qApp, [=] {
                fotografa(nome);
                QWidget* w = telaAberta(principal);
                if (nome == "mnuImpEstabelecimento" && w) {
                    if (auto* e = filho<QLineEdit*>(w, "campoCompetencia")) e->setText("122020");
                    QTimer::singleShot(1200, qApp, [=] {
                        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                            d->setDirectory(remessas);
                            QTimer::singleShot(1200, qApp, [=] {
                                fotografa(nome + "-dialogo");
                                d->reject();  // the screen's own call returns before it closes
                                fechaTudo(principal);
                            });
                        } else {
                            fechaTudo(principal);
                        }
                    });
                    if (auto* b = filho<QAbstractButton*>(w, "botaoLocalizar")) b->click();
                    return;
                }
                if (nome == "mnuRelTotalRegistros" && w) {
                    // By competência, the sample's month.
                    if (auto* r = filho<QAbstractButton*>(w, "RadioItem1")) r->click();
                    if (auto* e = filho<QLineEdit*>(w, "MkeCmpt")) e->setText("122020");
                    if (auto* b = filho<QAbstractButton*>(w, "botaoPesquisar")) b->click();
                    QTimer::singleShot(1200, qApp, [=] {
                        fotografa(nome + "-grade");
                        QTimer::singleShot(2000, qApp, [=] {
                            fotografa(nome + "-visualizacao");
                            fechaTudo(principal);
                        });
                        // The preview holds this call until it closes.
                        if (auto* b = filho<QAbstractButton*>(w, "botaoImprimir")) b->click();
                    });
                    return;
                }
                if (nome == "mnuConsMovFonte" && w) {
                    if (auto* e = filho<QLineEdit*>(w, "campoCompetencia")) e->setText("122020");
                    // Set before the click: a box the run opens holds the click until it closes.
                    QTimer::singleShot(1200, qApp, [=] {
                        fotografa(nome + "-grade");
                        fechaTudo(principal);
                    });
                    if (auto* b = filho<QAbstractButton*>(w, "botaoExecutar")) b->click();
                    return;
                }
                if (nome == "mnuManInsereCnes" && w) {
                    if (auto* b = filho<QAbstractButton*>(w, "botaoConsultar")) b->click();
                    QTimer::singleShot(1000, qApp, [=] {
                        fotografa(nome + "-grade");
                        if (auto* e = filho<QLineEdit*>(w, "campoCnes")) e->setText("2000059");
                        if (auto* b = filho<QAbstractButton*>(w, "botaoConsultar"))
                            b->click();  // not registered
                    });
                    QTimer::singleShot(2500, qApp, [=] {
                        fotografa(nome + "-mensagem");
                        if (QWidget* m = QApplication::activeModalWidget()) m->close();
                        QTimer::singleShot(800, qApp, [=] {
                            fotografa(nome + "-novo");
                            fechaTudo(principal);
                        });
                    });
                    return;
                }
                if (nome == "mnuGestor" && w) {
                    for (const char* botao : {"botaoTabelaUF", "botaoTabelaMunicipios", "botaoLocalizar"}) {
                        passos.push_front([=] {
                            if (auto* b = filho<QAbstractButton*>(w, botao)) b->click();
                            QTimer::singleShot(1200, qApp, [=] {
                                fotografa(nome + "-" + botao);
                                for (QWidget* s : QApplication::topLevelWidgets())
                                    if (s->isVisible() && s->parentWidget() == w) s->close();
                                proximo();
                            });
                        });
                    }
                    passos.insert(passos.begin() + 3, [=] { fechaTudo(principal); });
                    proximo();
                    return;
                }
                fechaTudo(principal);
            });
            a->trigger();
        });
    }
    // A report's preview, at last: the totals report over rows made up here (the sample database
    // holds batches to import, no stored records).
    passos.push_back([principal] {
        QTimer::singleShot(1500, qApp, [principal] {
            fotografa("visualizacao");
            fechaTudo(principal);
        });
        std::vector<velt::LinhaTotalCnes> linhas;
        for (int i = 0; i < 60; ++i)
            linhas.push_back({std::to_string(2000016 + i * 43), velt::Competencia::deAAAAMM("202012"),
                              i % 3 ? "AMBULATORIAL" : "INTERNACAO", 10 + i, 100 + 7 * i});
        velt::ui::visualiza(velt::relatorios::RelatorioTotais(linhas), principal);
    });
    proximo(2000);
    return app.exec();
}
