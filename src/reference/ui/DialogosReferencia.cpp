/*
 * Routes the folder and file pickers of the reference reloads either to a hook set by tests or to
 * the system dialog of pedeArquivo. Each hook lives in a function-local static, so it exists on
 * first use whatever the start-up order.
 */
#include "reference/ui/DialogosReferencia.h"

#include "ui/DialogoArquivo.h"

namespace velt::ui {
namespace {
EscolhePasta& pastaAtual() {
    static EscolhePasta f;
    return f;
}
EscolheArquivo& arquivoAtual() {
    static EscolheArquivo f;
    return f;
}
}  // namespace

void defineEscolhePasta(EscolhePasta f) {
    pastaAtual() = std::move(f);
}
void defineEscolheArquivo(EscolheArquivo f) {
    arquivoAtual() = std::move(f);
}

QString escolhePasta(QWidget* pai, const QString& titulo, const QString& inicial) {
    // A hook receives only the parent and the title; `inicial` reaches only the system dialog.
    if (pastaAtual()) return pastaAtual()(pai, titulo);
    return pedeArquivo(pai, PedidoArquivo{PedidoArquivo::Modo::Pasta, titulo, inicial});
}

QString escolheArquivo(QWidget* pai) {
    if (arquivoAtual()) return arquivoAtual()(pai);
    return pedeArquivo(pai, PedidoArquivo{PedidoArquivo::Modo::Abrir});
}

}  // namespace velt::ui
