#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/Comando.h"
#include "data/DataModule.h"
#include "import/ImportaRegional.h"
#include "import/ImportaRemessa.h"
#include "import/pdf/ProtocoloPdf.h"

namespace velt::cli {
namespace {

// The protocol's PDF needs Qt's fonts and painter; the command line has no windows, so the
// offscreen platform serves wherever it runs.
void garanteAplicacaoGrafica() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "velt02-cli";
    static char* argv[] = {nome, nullptr};
    static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(argc, argv);
}

int importar(Contexto& ctx, const std::vector<std::string>& args) {
    Opcoes op(args, {"--competencia"}, {"--substituir"});
    const std::string texto = op.obrigatorio("--competencia");
    if (op.posicionais().empty()) throw UsoIncorreto("informe ao menos um arquivo .ZIP");

    std::string competencia = CompetenciaLocalizar(texto);
    if (competencia.empty()) {
        ctx.driver.erro("Competência Inválida");
        return 1;
    }
    garanteAplicacaoGrafica();
    EmissorProtocoloPdf emissor;

    OpcoesImportacao o;
    o.textoCompetencia = texto;
    o.competencia = competencia;
    for (const auto& a : op.posicionais()) o.arquivos.push_back(std::filesystem::absolute(a));
    const bool substituir = op.chave("--substituir");
    o.perguntaSubstituicao = [substituir](const std::string& arquivo) {
        std::cerr << "Esta remessa já se encontra carregada na base de dados: " << arquivo
                  << " - substituir: " << (substituir ? "SIM" : "NÃO") << std::endl;
        return substituir;
    };
    o.protocolo = &emissor;

    ResultadoImportacao r = ImportaRemessas(ctx.dm().db(), ctx.driver, o);
    if (!r.concluida) return 1;
    for (const auto& linha : LinhasResumo(r.contadores)) std::cout << linha << "\n";
    std::cout.flush();
    // An archive chosen could not be read (the others imported): what was asked for was not all done.
    return r.zipsExtraidos == 0 || r.contadores.naoDescompactados > 0 ? 1 : 0;
}

const bool registrado = registra(
    {"importar",
     "importar --competencia MM/AAAA [--substituir] ARQUIVO.ZIP...   importa remessas de estabelecimentos",
     true, importar});

// The regional import: the same run as the screen's, its summary's lines on standard output.
int importarRegional(Contexto& ctx, const std::vector<std::string>& args) {
    Opcoes op(args, {"--competencia"}, {"--substituir"});
    const std::string texto = op.obrigatorio("--competencia");
    if (op.posicionais().empty()) throw UsoIncorreto("informe ao menos um arquivo .ZIP");
    if (CompetenciaLocalizar(texto).empty()) {
        ctx.driver.erro("Competência Inválida");
        return 1;
    }
    garanteAplicacaoGrafica();
    EmissorProtocoloPdf emissor;

    OpcoesRegional o;
    o.textoCompetencia = texto;
    for (const auto& a : op.posicionais()) o.arquivos.push_back(std::filesystem::absolute(a));
    const bool substituir = op.chave("--substituir");
    o.substituicao = substituir;
    o.perguntaSubstituicao = [substituir](const std::string& arquivo) {
        std::cerr << "Esta remessa já se encontra carregada na base de dados: " << arquivo
                  << " - substituir: " << (substituir ? "OK" : "Cancel") << std::endl;
        return substituir;
    };
    o.protocolo = &emissor;

    ResultadoRegional r = ImportaRegionais(ctx.dm().db(), ctx.driver, o);
    if (!r.concluida) return 1;
    for (const auto& linha : LinhasResumoRegional(r.contadores)) std::cout << linha << "\n";
    std::cout.flush();
    // An archive chosen could not be read (the others imported): what was asked for was not all done.
    return r.zipsExtraidos == 0 || r.contadores.naoDescompactados > 0 ? 1 : 0;
}

const bool registradoRegional = registra(
    {"importar-regional",
     "importar-regional --competencia MM/AAAA [--substituir] ARQUIVO.ZIP...   importa arquivos de regionais",
     true, importarRegional});

}  // namespace
}  // namespace velt::cli
