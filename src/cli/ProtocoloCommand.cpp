// velt02-cli protocolo --remessa NUMERO [--geracao "DD/MM/AAAA HH:MM:SS"]: the import protocol of a
// stored batch written again from the database, for an establishment whose receipt was lost.
#include <QCoreApplication>
#include <QGuiApplication>
#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/Comando.h"
#include "common/Cp1252.h"
#include "data/DataModule.h"
#include "gestor/Gestor.h"
#include "import/Protocolo.h"
#include "import/pdf/ProtocoloPdf.h"

namespace velt::cli {
namespace {

// The PDF needs Qt's fonts and painter; the offscreen platform serves without windows.
void garanteAplicacaoGrafica() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "velt02-cli";
    static char* argv[] = {nome, nullptr};
    static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(argc, argv);
}

int protocolo(Contexto& ctx, const std::vector<std::string>& args) {
    Opcoes op(args, {"--remessa", "--geracao"}, {});
    if (!op.posicionais().empty()) throw UsoIncorreto("argumento inesperado: " + op.posicionais().front());
    const std::string remessa = op.obrigatorio("--remessa");
    if (remessa.empty() || remessa.size() > 13) throw UsoIncorreto("--remessa tem até 13 caracteres");
    std::optional<DataHora> geracao;
    if (auto g = op.valor("--geracao")) {
        geracao = LeDataHora(*g);
        if (!geracao) throw UsoIncorreto("--geracao pede a data e a hora como DD/MM/AAAA HH:MM:SS");
    }
    Database& db = ctx.dm().db();
    if (!VerificaGestor(db, ctx.driver)) return 1;
    garanteAplicacaoGrafica();
    EmissorProtocoloPdf emissor;
    const auto arquivo = ReemiteProtocolo(db, cp1252::fromUtf8(remessa), geracao, emissor, ctx.driver);
    if (arquivo.empty()) return 1;
    std::cout << arquivo.string() << std::endl;
    return 0;
}

const bool registrado =
    registra({"protocolo",
              "protocolo --remessa NUMERO [--geracao \"DD/MM/AAAA HH:MM:SS\"]   emite de novo o protocolo de "
              "uma remessa importada",
              true, protocolo});

}  // namespace
}  // namespace velt::cli
