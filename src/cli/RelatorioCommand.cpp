/*
 * Registers the "relatorio" family and its nine kinds in one && chain, so evaluation stops at the
 * first registration that returns false. Each kind reads a file or queries the database and prints
 * tab-separated rows on standard output. When --pdf or --planilha is given, it also saves a PDF
 * (through Qt's offscreen platform) or a spreadsheet at an absolute path. Several kinds end with
 * status 1 on an empty result, and usage errors that the option table cannot express are thrown as
 * UsoIncorreto.
 */
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "cli/Comando.h"
#include "common/Cp1252.h"
#include "common/DataHora.h"
#include "common/Texto.h"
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

// A relative PDF path is resolved against the current directory before it reaches Qt.
void salva(const render::RelatorioBandas& r, const std::string& pdf) {
    r.salvaPdf(QString::fromStdString(std::filesystem::absolute(pdf).string()));
}

// "erros" and "agravo": the report of one error or notification file, saved as PDF. A file
// without lines prints nothing, so no PDF is written.
int relatorioArquivo(Contexto& ctx, const Opcoes& op, bool erros) {
    // The file is checked before the database or Qt is touched, and is_regular_file also refuses a
    // directory.
    const std::filesystem::path arq = op.obrigatorio("--arquivo");
    const std::string pdf = op.obrigatorio("--pdf");
    if (!std::filesystem::is_regular_file(arq)) {
        std::cerr << "arquivo não encontrado: " << arq.string() << std::endl;
        return 1;
    }
    std::string identificacao;
    // Without a manager record, the report's identification is left empty rather than failing.
    if (auto g = LeGestor(ctx.dm().db())) identificacao = g->identificacao;
    GaranteAplicacaoGrafica();
    const auto r = erros ? relatorios::RelatorioErros(arq, identificacao)
                         : relatorios::RelatorioAgravo(arq, identificacao);
    if (r.semPaginas()) {
        std::cerr << "o arquivo não tem linhas: nenhum relatório gerado" << std::endl;
        // An empty file is not an error: the status is 0 and no PDF is written.
        return 0;
    }
    salva(r, pdf);
    return 0;
}

// The --competencia given (its MM/AAAA checked when the line was read), or none.
std::optional<Competencia> competenciaDada(const Opcoes& op) {
    if (const auto c = op.valor("--competencia")) return Competencia::deMMBarraAAAA(*c);
    return std::nullopt;
}

int pacienteDia(Contexto& ctx, const Opcoes& op) {
    // The screen's field is YYYY/MM; the command line takes MM/AAAA like every other command.
    const Competencia cmpt = Competencia::deMMBarraAAAA(op.obrigatorio("--competencia"));
    const RelatorioPacienteDia r =
        GeraPacienteDia(ctx.dm().db(), ctx.driver, cmpt, op.valor("--cnes").value_or(""));
    // Any refusal other than Nenhuma ends with status 1 and nothing on standard output.
    if (r.recusa != RecusaPacienteDia::Nenhuma) return 1;
    // An empty inpatient count prints as 0; the other seven of the eight columns are printed as
    // given.
    for (const auto& l : r.linhas)
        std::cout << l.cnes << '\t' << cp1252::toUtf8(l.razao) << '\t'
                  << (l.qtdPacientesInt.empty() ? "0" : l.qtdPacientesInt) << '\t' << l.qtdInternacoes << '\t'
                  << l.qtdTotalDiasInt << '\t' << l.qtdPacientesInd << '\t' << l.qtdIndividualizados << '\t'
                  << l.qtdConsolidado << '\n';
    std::cout.flush();
    // The PDF is built from the same result that was printed.
    if (auto pdf = op.valor("--pdf")) {
        GaranteAplicacaoGrafica();
        salva(relatorios::RelatorioPacienteDia(r), *pdf);
    }
    return 0;
}

int naoEnviaram(Contexto& ctx, const Opcoes& op) {
    // Here the text goes through doCampo, and its validity comes back in the result as
    // competenciaValida rather than as a throw.
    const ResultadoNaoEnviaram r =
        ConsultaNaoEnviaram(ctx.dm().db(), ctx.driver, Competencia::doCampo(op.obrigatorio("--competencia")));
    // No establishment registered: there was nothing to list, as for any other refusal.
    if (!r.competenciaValida || r.semEstabelecimentos) return 1;
    for (const auto& e : r.linhas) std::cout << e.cnes << '\t' << cp1252::toUtf8(e.razao) << '\n';
    std::cout.flush();
    return 0;
}

// The filter of the reports of totals: both options make the CNES-and-competência search.
FiltroCnes filtroCnes(const Opcoes& op) {
    // An absent --cnes becomes an empty string and an absent --competencia becomes nullopt; the
    // filter's tipo follows from which of the two are present.
    return FiltroCnes{std::string(apara(op.valor("--cnes").value_or(""))), competenciaDada(op)};
}

std::filesystem::path absoluto(const std::string& arquivo) {
    return std::filesystem::absolute(arquivo);
}

int totais(Contexto& ctx, const Opcoes& op) {
    const auto linhas = TotaisPorCnes(ctx.dm().db(), filtroCnes(op));
    // The header is printed even when there are no rows.
    std::cout << "CNES\tCompetência\tModalidade\tQuantidade\tTotal Registros\n";
    for (const auto& l : linhas)
        std::cout << l.cnes << '\t' << l.competencia.aaaamm() << '\t' << l.modalidade << '\t' << l.quantidade
                  << '\t' << l.total << '\n';
    std::cout.flush();
    // The spreadsheet is written before any emptiness check, so it is saved even for an empty
    // result.
    if (auto planilha = op.valor("--planilha")) SalvaPlanilhaTotais(absoluto(*planilha), linhas, agora());
    if (auto pdf = op.valor("--pdf")) {
        // An empty result with --pdf fails before Qt is started; without --pdf it fails below,
        // reporting a total of 0.
        if (linhas.empty()) {
            std::cerr << "Não existem resultados para impressão." << std::endl;
            return 1;
        }
        GaranteAplicacaoGrafica();
        salva(relatorios::RelatorioTotais(linhas), *pdf);
    }
    // An empty result gives status 1 even though the header, and any spreadsheet, were already
    // written.
    if (linhas.empty()) {
        std::cerr << "Total de Registros:  0" << std::endl;
        return 1;
    }
    return 0;
}

int atendimentos(Contexto& ctx, const Opcoes& op) {
    const FiltroCnes filtro = filtroCnes(op);
    // Unlike totais, this kind needs at least one filter. With neither option the search type is
    // Nenhuma, which is a usage error (exit status 2).
    if (filtro.tipo() == TipoPesquisaCnes::Nenhuma)
        throw UsoIncorreto("informe --cnes, --competencia ou ambos");
    const auto linhas = AtendimentosPorCnes(ctx.dm().db(), ctx.driver, filtro);
    // With no rows the status is 1 and nothing is printed, not even the header.
    if (linhas.empty()) return 1;
    std::cout << "CNES\tCMPT\tAtendimento Ambulatórial\tInternação\tAtendimento Consolidado\tTotal de "
                 "Atendimentos\n";
    for (const auto& l : linhas)
        std::cout << l.cnes << '\t' << l.competencia.aaaamm() << '\t' << l.ambulatorial << '\t'
                  << l.internacao << '\t' << l.consolidado << '\t' << l.total << '\n';
    std::cout.flush();
    if (auto planilha = op.valor("--planilha"))
        SalvaPlanilhaAtendimentos(absoluto(*planilha), linhas, agora());
    if (auto pdf = op.valor("--pdf")) {
        GaranteAplicacaoGrafica();
        salva(relatorios::RelatorioAtendimentos(linhas), *pdf);
    }
    return 0;
}

int fonteAlta(Contexto& ctx, const Opcoes& op) {
    // The manager record is checked before any query; if the check fails, the status is 1.
    if (!VerificaGestor(ctx.dm().db(), ctx.driver)) return 1;
    const FiltroCnes filtro = filtroCnes(op);
    const auto linhas = FontePorAlta(ctx.dm().db(), filtro);
    std::cout << "FONTE PAGADORA\tALTA\tOBITO\tPARTO\tOUTRAS\tNÃO SE APLICA\tTOTAL\n";
    for (const auto& l : linhas)
        std::cout << cp1252::toUtf8(l.descricao) << '\t' << l.alta << '\t' << l.obito << '\t' << l.parto
                  << '\t' << l.outras << '\t' << l.naoSeAplica << '\t' << l.total << '\n';
    std::cout.flush();
    if (auto pdf = op.valor("--pdf")) {
        GaranteAplicacaoGrafica();
        // The filter goes into the PDF along with the rows.
        salva(relatorios::RelatorioFonteAlta(linhas, filtro), *pdf);
    }
    return 0;
}

int fonteQuantidade(Contexto& ctx, const Opcoes& op) {
    if (!VerificaGestor(ctx.dm().db(), ctx.driver)) return 1;
    const std::string cnes = op.obrigatorio("--cnes");
    // mes stays 0 when --mes is absent. Text that stoi cannot read becomes -1 so it fails the same
    // range check: "abc" gives -1 and "13" gives 13, and both are usage errors.
    int mes = 0;
    if (auto m = op.valor("--mes")) {
        try {
            mes = std::stoi(*m);
        } catch (const std::exception&) {
            mes = -1;
        }
        if (mes < 1 || mes > 12) throw UsoIncorreto("--mes vai de 1 a 12");
    }
    // An absent --ano is passed as an empty string.
    const auto r = QuantidadePorFonte(ctx.dm().db(), ctx.driver, cnes, mes, op.valor("--ano").value_or(""));
    if (!r.cnesValido) return 1;
    std::cout << "CNES\tCompetência\tQuantidade\tTipo de Fonte\n";
    for (const auto& l : r.linhas)
        std::cout << l.cnes << '\t' << l.competencia.aaaamm() << '\t' << l.quantidade << '\t'
                  << cp1252::toUtf8(l.descricao) << '\n';
    std::cout.flush();
    if (auto pdf = op.valor("--pdf")) {
        // The header's manager fields stay at their defaults when there is no manager record; the
        // CNES comes from the option and its name from the database.
        relatorios::CabecalhoFonteQuantidade c;
        if (auto g = LeGestor(ctx.dm().db())) {
            c.identificacao = g->identificacao;
            c.uf = g->uf;
            c.codmunic = g->codmunic;
        }
        c.cnes = cnes;
        c.razao = RazaoSocialFonte(ctx.dm().db(), cnes);
        GaranteAplicacaoGrafica();
        salva(relatorios::RelatorioFonteQuantidade(r, c), *pdf);
    }
    // The empty-result status comes after the PDF step, so a PDF can still be written for a result
    // with no rows.
    if (r.linhas.empty()) {
        std::cerr << "Total Atendimentos: 0" << std::endl;
        return 1;
    }
    return 0;
}

int fonteMovimento(Contexto& ctx, const Opcoes& op) {
    const auto r =
        MovimentoPorFonte(ctx.dm().db(), ctx.driver, Competencia::daMascara(op.obrigatorio("--competencia")));
    if (!r.executou) return 1;
    std::cout << "CNES";
    // The header columns come from kFontesMovimento; for the columns to line up, each row's fontes
    // must follow that order and count.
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

// A CNES is the 7 characters of its column.
constexpr std::size_t kCnes = 7;

// The parser limits --cnes to kCnes characters.
Opcao cnes(bool obrigatoria = false) {
    return texto("--cnes", "CNES", "estabelecimento", obrigatoria, kCnes);
}
Opcao pdf(bool obrigatoria = false) {
    return arquivo("--pdf", "SAIDA.pdf", "grava o relatório em PDF", obrigatoria);
}
Opcao planilha() {
    return arquivo("--planilha", "SAIDA.xlsx", "grava a planilha", false);
}
// --arquivo is always required; only its description differs between erros and agravo.
Opcao arquivoLido(std::string qual) {
    return arquivo("--arquivo", "ARQUIVO", std::move(qual), true);
}

// Each kind is registered as the family's name, a space and the kind. The two file reports share
// relatorioArquivo, with true selecting erros and false selecting agravo.
const bool registrado =
    registraFamilia("relatorio", "relatórios (velt02-cli relatorio --help)") &&
    registra({"relatorio erros",
              "relatório de erros de um arquivo de erros da importação",
              {arquivoLido("arquivo de erros"), pdf(true)},
              {},
              "velt02-cli relatorio erros --arquivo E2000016202012.txt --pdf erros.pdf",
              true,
              [](Contexto& c, const Opcoes& o) { return relatorioArquivo(c, o, true); }}) &&
    registra({"relatorio agravo",
              "relatório de agravos de um arquivo de notificação da importação",
              {arquivoLido("arquivo de notificação"), pdf(true)},
              {},
              "velt02-cli relatorio agravo --arquivo A2000016202012.txt --pdf agravo.pdf",
              true,
              [](Contexto& c, const Opcoes& o) { return relatorioArquivo(c, o, false); }}) &&
    registra({"relatorio paciente-dia",
              "pacientes-dia por estabelecimento",
              {competencia(true), cnes(), pdf()},
              {},
              "velt02-cli relatorio paciente-dia --competencia 12/2020 --pdf paciente-dia.pdf",
              true,
              pacienteDia}) &&
    registra({"relatorio nao-enviaram",
              "estabelecimentos sem remessa na competência",
              {competencia(true)},
              {},
              "velt02-cli relatorio nao-enviaram --competencia 12/2020",
              true,
              naoEnviaram}) &&
    registra({"relatorio totais",
              "totais por CNES, competência e modalidade",
              {cnes(), competencia(false), pdf(), planilha()},
              {},
              "velt02-cli relatorio totais --competencia 12/2020 --planilha totais.xlsx",
              true,
              totais}) &&
    registra({"relatorio atendimentos",
              "atendimentos por CNES e competência",
              {cnes(), competencia(false), pdf(), planilha()},
              {},
              "velt02-cli relatorio atendimentos --cnes 2000016",
              true,
              atendimentos}) &&
    registra({"relatorio fonte-alta",
              "fonte pagadora por motivo de alta",
              {cnes(), competencia(false), pdf()},
              {},
              "velt02-cli relatorio fonte-alta --competencia 12/2020",
              true,
              fonteAlta}) &&
    registra({"relatorio fonte-quantidade",
              "quantidade por fonte pagadora de um estabelecimento",
              {cnes(true), texto("--mes", "1-12", "mês"), texto("--ano", "AAAA", "ano", false, 4), pdf()},
              {},
              "velt02-cli relatorio fonte-quantidade --cnes 2000016 --ano 2020",
              true,
              fonteQuantidade}) &&
    registra({"relatorio fonte-movimento",
              "movimento por fonte pagadora na competência",
              {competencia(true)},
              {},
              "velt02-cli relatorio fonte-movimento --competencia 12/2020",
              true,
              fonteMovimento});

}  // namespace
}  // namespace velt::cli
