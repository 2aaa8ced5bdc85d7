#include <QCoreApplication>
#include <QGuiApplication>
#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/Comando.h"
#include "common/Cp1252.h"
#include "common/DataHora.h"
#include "data/DataModule.h"
#include "gestor/Gestor.h"
#include "reports/FonteRemuneracao.h"
#include "reports/NaoEnviaram.h"
#include "reports/PacienteDia.h"
#include "reports/PlanilhaTotais.h"
#include "reports/TotaisCnes.h"
#include "reports/pdf/RelatoriosArquivo.h"
#include "reports/pdf/RelatoriosTotais.h"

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

// The filter of the totals and attendance reports: both options make the CNES-and-competência
// search; the competência is typed MM/AAAA as on the screens.
FiltroCnes filtroCnes(const Opcoes& op) {
    const std::string cnes = op.valor("--cnes").value_or("");
    const std::string cmpt = op.valor("--competencia").value_or("");
    if (!cnes.empty() && !cmpt.empty()) return EscolheFiltroCnes("", "", cmpt, cnes);
    return EscolheFiltroCnes(cnes, cmpt, "", "");
}

std::filesystem::path absoluto(const std::string& arquivo) {
    return std::filesystem::absolute(arquivo);
}

int totais(Contexto& ctx, const Opcoes& op) {
    const auto linhas = TotaisPorCnes(ctx.dm().db(), filtroCnes(op));
    std::cout << "CNES\tCompetência\tModalidade\tQuantidade\tTotal Registros\n";
    for (const auto& l : linhas)
        std::cout << l.cnes << '\t' << l.competencia << '\t' << l.modalidade << '\t' << l.quantidade << '\t'
                  << l.total << '\n';
    std::cout.flush();
    if (auto planilha = op.valor("--planilha")) SalvaPlanilhaTotais(absoluto(*planilha), linhas, agora());
    if (auto pdf = op.valor("--pdf")) {
        if (linhas.empty()) {
            std::cerr << "Não existem resultados para impressão." << std::endl;
            return 1;
        }
        garanteAplicacaoGrafica();
        salva(relatorios::RelatorioTotais(linhas), *pdf);
    }
    if (linhas.empty()) {
        std::cerr << "Total de Registros:  0" << std::endl;
        return 1;
    }
    return 0;
}

int atendimentos(Contexto& ctx, const Opcoes& op) {
    const FiltroCnes filtro = filtroCnes(op);
    if (filtro.tipo == TipoPesquisaCnes::Nenhuma)
        throw UsoIncorreto("informe --cnes, --competencia ou ambos");
    const auto linhas = AtendimentosPorCnes(ctx.dm().db(), ctx.driver, filtro);
    if (linhas.empty()) return 1;
    std::cout << "CNES\tCMPT\tAtendimento Ambulatórial\tInternação\tAtendimento Consolidado\tTotal de "
                 "Atendimentos\n";
    for (const auto& l : linhas)
        std::cout << l.cnes << '\t' << l.competencia << '\t' << l.ambulatorial << '\t' << l.internacao << '\t'
                  << l.consolidado << '\t' << l.total << '\n';
    std::cout.flush();
    if (auto planilha = op.valor("--planilha"))
        SalvaPlanilhaAtendimentos(absoluto(*planilha), linhas, agora());
    if (auto pdf = op.valor("--pdf")) {
        garanteAplicacaoGrafica();
        salva(relatorios::RelatorioAtendimentos(linhas), *pdf);
    }
    return 0;
}

int fonteAlta(Contexto& ctx, const Opcoes& op) {
    if (!VerificaGestor(ctx.dm().db(), ctx.driver)) return 1;
    const std::string cnes = op.valor("--cnes").value_or("");
    const std::string cmpt = CompetenciaDaMascara(op.valor("--competencia").value_or(""));
    const auto linhas = FontePorAlta(ctx.dm().db(), cnes, cmpt);
    std::cout << "FONTE PAGADORA\tALTA\tOBITO\tPARTO\tOUTRAS\tNÃO SE APLICA\tTOTAL\n";
    for (const auto& l : linhas)
        std::cout << cp1252::toUtf8(l.descricao) << '\t' << l.alta << '\t' << l.obito << '\t' << l.parto
                  << '\t' << l.outras << '\t' << l.naoSeAplica << '\t' << l.total << '\n';
    std::cout.flush();
    if (auto pdf = op.valor("--pdf")) {
        garanteAplicacaoGrafica();
        salva(relatorios::RelatorioFonteAlta(linhas, cnes, cmpt), *pdf);
    }
    return 0;
}

int fonteQuantidade(Contexto& ctx, const Opcoes& op) {
    if (!VerificaGestor(ctx.dm().db(), ctx.driver)) return 1;
    const std::string cnes = op.obrigatorio("--cnes");
    int mes = 0;
    if (auto m = op.valor("--mes")) {
        try {
            mes = std::stoi(*m);
        } catch (const std::exception&) {
            mes = -1;
        }
        if (mes < 1 || mes > 12) throw UsoIncorreto("--mes vai de 1 a 12");
    }
    const auto r = QuantidadePorFonte(ctx.dm().db(), ctx.driver, cnes, mes, op.valor("--ano").value_or(""));
    if (!r.cnesValido) return 1;
    std::cout << "CNES\tCompetência\tQuantidade\tTipo de Fonte\n";
    for (const auto& l : r.linhas)
        std::cout << l.cnes << '\t' << l.competencia << '\t' << l.quantidade << '\t'
                  << cp1252::toUtf8(l.descricao) << '\n';
    std::cout.flush();
    if (auto pdf = op.valor("--pdf")) {
        relatorios::CabecalhoFonteQuantidade c;
        if (auto g = LeGestor(ctx.dm().db())) {
            c.identificacao = g->identificacao;
            c.uf = g->uf;
            c.codmunic = g->codmunic;
        }
        c.cnes = cnes;
        c.razao = RazaoSocialFonte(ctx.dm().db(), cnes);
        garanteAplicacaoGrafica();
        salva(relatorios::RelatorioFonteQuantidade(r, c), *pdf);
    }
    if (r.linhas.empty()) {
        std::cerr << "Total Atendimentos: 0" << std::endl;
        return 1;
    }
    return 0;
}

int fonteMovimento(Contexto& ctx, const Opcoes& op) {
    const auto r = MovimentoPorFonte(ctx.dm().db(), ctx.driver, op.obrigatorio("--competencia"));
    if (!r.executou) return 1;
    std::cout << "CNES";
    for (const char* f : kFontesMovimento) std::cout << '\t' << f;
    std::cout << "\tTOTAL\n";
    for (const auto& l : r.linhas) {
        std::cout << l.cnes;
        for (auto v : l.fontes) std::cout << '\t' << v;
        std::cout << '\t' << l.total << '\n';
    }
    std::cout.flush();
    return 0;
}

int relatorio(Contexto& ctx, const std::vector<std::string>& args) {
    Opcoes op(args, {"--arquivo", "--pdf", "--competencia", "--cnes", "--planilha", "--mes", "--ano"}, {});
    if (op.posicionais().size() != 1)
        throw UsoIncorreto(
            "informe um relatório: erros, agravo, paciente-dia, nao-enviaram, totais, atendimentos, "
            "fonte-alta, "
            "fonte-quantidade ou fonte-movimento");
    const std::string& qual = op.posicionais().front();
    if (qual == "erros") return arquivo(ctx, op, true);
    if (qual == "agravo") return arquivo(ctx, op, false);
    if (qual == "paciente-dia") return pacienteDia(ctx, op);
    if (qual == "nao-enviaram") return naoEnviaram(ctx, op);
    if (qual == "totais") return totais(ctx, op);
    if (qual == "atendimentos") return atendimentos(ctx, op);
    if (qual == "fonte-alta") return fonteAlta(ctx, op);
    if (qual == "fonte-quantidade") return fonteQuantidade(ctx, op);
    if (qual == "fonte-movimento") return fonteMovimento(ctx, op);
    throw UsoIncorreto("relatório desconhecido: " + qual);
}

const bool registrado = registra(
    {"relatorio",
     "relatorio erros|agravo --arquivo ARQUIVO --pdf SAIDA.pdf | relatorio paciente-dia "
     "--competencia MM/AAAA "
     "[--cnes CNES] [--pdf SAIDA.pdf] | relatorio nao-enviaram --competencia MM/AAAA | relatorio "
     "totais|atendimentos [--cnes CNES] [--competencia MM/AAAA] [--pdf SAIDA.pdf] [--planilha "
     "SAIDA.xlsx] | relatorio fonte-alta [--cnes CNES] [--competencia MM/AAAA] [--pdf SAIDA.pdf] | "
     "relatorio fonte-quantidade --cnes CNES [--mes 1-12] [--ano AAAA] [--pdf SAIDA.pdf] | relatorio "
     "fonte-movimento --competencia MM/AAAA   relatórios",
     true, relatorio});

}  // namespace
}  // namespace velt::cli
