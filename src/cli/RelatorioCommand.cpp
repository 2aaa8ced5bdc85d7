#include <QCoreApplication>
#include <QGuiApplication>
#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/Comando.h"
#include "common/Cp1252.h"
#include "data/DataModule.h"
#include "gestor/Gestor.h"
#include "reports/NaoEnviaram.h"
#include "reports/PacienteDia.h"
#include "reports/pdf/RelatoriosArquivo.h"

namespace velt::cli {
namespace {

// The reports' PDFs need Qt's fonts and painter; the offscreen platform serves without windows.
void garanteAplicacaoGrafica() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "velt02-cli";
    static char* argv[] = {nome, nullptr};
    static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(argc, argv);
}

void salva(const render::RelatorioBandas& r, const std::string& pdf) {
    r.salvaPdf(QString::fromStdString(std::filesystem::absolute(pdf).string()));
}

// "erros" and "agravo": the report of one error or notification file, saved as PDF. A file
// without lines prints nothing, so no PDF is written.
int arquivo(Contexto& ctx, const Opcoes& op, bool erros) {
    const std::filesystem::path arq = op.obrigatorio("--arquivo");
    const std::string pdf = op.obrigatorio("--pdf");
    if (!std::filesystem::is_regular_file(arq)) {
        std::cerr << "arquivo não encontrado: " << arq.string() << std::endl;
        return 1;
    }
    std::string identificacao;
    if (auto g = LeGestor(ctx.dm().db())) identificacao = g->identificacao;
    garanteAplicacaoGrafica();
    const auto r = erros ? relatorios::RelatorioErros(arq, identificacao)
                         : relatorios::RelatorioAgravo(arq, identificacao);
    if (r.semPaginas()) {
        std::cerr << "o arquivo não tem linhas: nenhum relatório gerado" << std::endl;
        return 0;
    }
    salva(r, pdf);
    return 0;
}

// The screen's mask is YYYY/MM; the command line takes MM/AAAA like every other command.
std::string anoMes(const std::string& mesAno) {
    const auto barra = mesAno.find('/');
    if (barra == std::string::npos) return mesAno;
    return mesAno.substr(barra + 1) + "/" + mesAno.substr(0, barra);
}

int pacienteDia(Contexto& ctx, const Opcoes& op) {
    const std::string cmpt = op.obrigatorio("--competencia");
    const RelatorioPacienteDia r =
        GeraPacienteDia(ctx.dm().db(), ctx.driver, anoMes(cmpt), op.valor("--cnes").value_or(""));
    if (r.recusa != RecusaPacienteDia::Nenhuma) return 1;
    for (const auto& l : r.linhas)
        std::cout << l.cnes << '\t' << cp1252::toUtf8(l.razao) << '\t'
                  << (l.qtdPacientesInt.empty() ? "0" : l.qtdPacientesInt) << '\t' << l.qtdInternacoes << '\t'
                  << l.qtdTotalDiasInt << '\t' << l.qtdPacientesInd << '\t' << l.qtdIndividualizados << '\t'
                  << l.qtdConsolidado << '\n';
    std::cout.flush();
    if (auto pdf = op.valor("--pdf")) {
        garanteAplicacaoGrafica();
        salva(relatorios::RelatorioPacienteDia(r), *pdf);
    }
    return 0;
}

int naoEnviaram(Contexto& ctx, const Opcoes& op) {
    const ResultadoNaoEnviaram r =
        ConsultaNaoEnviaram(ctx.dm().db(), ctx.driver, op.obrigatorio("--competencia"));
    if (!r.competenciaValida) return 1;
    for (const auto& e : r.linhas) std::cout << e.cnes << '\t' << cp1252::toUtf8(e.razao) << '\n';
    std::cout.flush();
    return 0;
}

int relatorio(Contexto& ctx, const std::vector<std::string>& args) {
    Opcoes op(args, {"--arquivo", "--pdf", "--competencia", "--cnes"}, {});
    if (op.posicionais().size() != 1)
        throw UsoIncorreto("informe um relatório: erros, agravo, paciente-dia ou nao-enviaram");
    const std::string& qual = op.posicionais().front();
    if (qual == "erros") return arquivo(ctx, op, true);
    if (qual == "agravo") return arquivo(ctx, op, false);
    if (qual == "paciente-dia") return pacienteDia(ctx, op);
    if (qual == "nao-enviaram") return naoEnviaram(ctx, op);
    throw UsoIncorreto("relatório desconhecido: " + qual);
}

const bool registrado =
    registra({"relatorio",
              "relatorio erros|agravo --arquivo ARQUIVO --pdf SAIDA.pdf | relatorio paciente-dia "
              "--competencia MM/AAAA "
              "[--cnes CNES] [--pdf SAIDA.pdf] | relatorio nao-enviaram --competencia MM/AAAA   relatórios",
              true, relatorio});

}  // namespace
}  // namespace velt::cli
