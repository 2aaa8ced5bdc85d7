/*
 * Builds the layouts of three band reports for the renderer: the error report and the notification
 * report of an imported file, and the patient-day report. Each one sets a title, a page size and
 * page-header and column-header bands, with positions in millimetres. The two file reports attach
 * a FonteBandas source that reads the file line by line on demand (inicia, then proxima until it
 * returns false). The patient-day report builds all of its detail bands at once from the data
 * given. Texts read from files are CP1252 and pass through q; the literals here are UTF-8 and pass
 * through u8.
 */
#include "reports/pdf/RelatoriosArquivo.h"

#include <string>

#include "common/Cp1252.h"
#include "common/DataHora.h"
#include "common/Versao.h"
#include "reports/ArquivosRelatorio.h"
#include "reports/PacienteDia.h"

namespace velt::relatorios {

namespace {

QString q(std::string_view cp1252) {
    // The bytes are converted to UTF-8 first, since QString::fromUtf8 would misread the accented
    // bytes of CP1252.
    const std::string u = cp1252::toUtf8(cp1252);
    return QString::fromUtf8(u.data(), qsizetype(u.size()));
}

QString u8(const char* s) {
    return QString::fromUtf8(s);
}

const char* const kOrganizacao = "SUS - Sistema Único de Saúde - Atendimentos não custeados pelo SUS";

QString linhaVersao() {
    return QString::fromUtf8(kVersao) + u8(" -  VELT02 - Veltaria");
}

QString hoje() {
    // The date is taken when the layout is built, so every page shows the same date.
    return QString::fromStdString(agora().ddmmyyyy());
}

// Error report: the detail columns in millimetres.
constexpr double kXTexto = 22, kLargTexto = 173, kAltLinha = 4.2;

render::Banda linhaErro(const QString& registro, const QString& texto) {
    render::Banda b;
    // The register fills the first 21 mm (kXTexto - 1) and the message the next 173 mm from x =
    // 22, both in 7.5 pt on a 4.2 mm line.
    b.altura = kAltLinha;
    b.textoFixo(0, 0, kXTexto - 1, kAltLinha, registro, 7.5)
        .textoFixo(kXTexto, 0, kLargTexto, kAltLinha, texto, 7.5);
    return b;
}

class FonteErros : public render::FonteBandas {
public:
    explicit FonteErros(std::filesystem::path arquivo) : leitor_(std::move(arquivo)) {}
    void inicia() override {
        // Closing first makes a second call start again from the file's first line.
        leitor_.fecha();
        aberto_ = leitor_.abre();
    }
    bool proxima(render::Banda& b) override {
        // linha_ is a member rather than a local because aoQuebrarPagina needs the line read last;
        // the reader is closed as soon as no line is left or when it never opened.
        if (!aberto_ || !leitor_.proxima(linha_)) {
            leitor_.fecha();
            return false;
        }
        b = linhaErro(q(linha_.registro), q(linha_.texto));
        return true;
    }
    // The pending band is the last one handed over: the line just read.
    std::vector<render::Banda> aoQuebrarPagina(const render::Banda&) override {
        // A band is returned only for a continuation line, made from the register and text of the
        // sequence the reader is in; any other line adds none.
        if (!linha_.continuacao) return {};
        return {linhaErro(q(leitor_.registroDaSequencia()), q(leitor_.textoDaSequencia()))};
    }

private:
    LeitorErros leitor_;
    LinhaErro linha_;
    bool aberto_ = false;
};

// Notification report columns.
constexpr double kXCnes = 0, kXCid = 15, kXNome = 28, kXData = 119, kXPront = 142;

class FonteAgravo : public render::FonteBandas {
public:
    explicit FonteAgravo(std::filesystem::path arquivo) : leitor_(std::move(arquivo)) {}
    void inicia() override {
        leitor_.fecha();
        aberto_ = leitor_.abre();
    }
    bool proxima(render::Banda& b) override {
        if (!aberto_ || !leitor_.proxima(linha_)) {
            leitor_.fecha();
            return false;
        }
        b = render::Banda{};
        // Each record takes two 4 mm lines. The first holds the CNES, the CID, the name (119 - 28
        // - 1 = 90 mm wide), the hospitalisation date and the record number. The second holds the
        // notification text under the name column, 162 mm wide.
        b.altura = 8.4;
        b.textoFixo(kXCnes, 0, 14, 4, q(linha_.cnes), 7)
            .textoFixo(kXCid, 0, 12, 4, q(linha_.cid), 7)
            .textoFixo(kXNome, 0, kXData - kXNome - 1, 4, q(linha_.nome), 7)
            .textoFixo(kXData, 0, 22, 4, q(linha_.internacao), 7)
            .textoFixo(kXPront, 0, 48, 4, q(linha_.prontuario), 7)
            .textoFixo(kXNome, 4, 190 - kXNome, 4, q(linha_.agravo), 7);
        return true;
    }

private:
    LeitorAgravo leitor_;
    LinhaAgravo linha_;
    bool aberto_ = false;
};

// Title, organisation, identification, page and date: the top of both file reports.
void cabecalhoComum(render::Banda& h, double largura, const QString& titulo, std::string_view identificacao,
                    const QString& rotuloData) {
    // The title spans the page, centred in 7 mm. The lines at 8 and 13 mm each split into a left
    // part and a 45 mm right-aligned part, which holds the page and then the date label followed
    // by today.
    h.texto(0, 0, largura, 7, titulo, 13, true, Qt::AlignHCenter | Qt::AlignVCenter)
        .texto(0, 8, largura - 45, 5, u8(kOrganizacao), 8.5)
        .texto(largura - 45, 8, 45, 5, u8("página : {pagina}"), 8.5, false, Qt::AlignRight | Qt::AlignVCenter)
        .texto(0, 13, largura - 45, 5, q(identificacao), 8.5, true)
        .texto(largura - 45, 13, 45, 5, rotuloData + hoje(), 8.5, false, Qt::AlignRight | Qt::AlignVCenter);
}

}  // namespace

render::RelatorioBandas RelatorioErros(const std::filesystem::path& arquivo, std::string_view identificacao) {
    render::RelatorioBandas r;
    r.titulo = u8("Relatório de Erros");
    r.tamanho = QPageSize(QPageSize::Letter);
    r.imprimeSemCorpo = false;
    const double largura = r.larguraUtil();

    // Letter page; under the common top, the 26 mm header adds the version line at 18 mm and a
    // rule at 24 mm.
    r.cabecalhoPagina.altura = 26;
    cabecalhoComum(r.cabecalhoPagina, largura, r.titulo, identificacao, u8("data : "));
    r.cabecalhoPagina.texto(0, 18, largura, 5, linhaVersao(), 7.5).linha(0, 24, largura, 24);

    r.cabecalhoColunas.altura = 17;
    // The file name comes first; the Registro title lines up with the register column of
    // linhaErro, and the message title with its text column.
    r.cabecalhoColunas.texto(0, 0, largura, 5, u8("Arquivo : ") + q(NomeArquivoRelatorio(arquivo)), 9, true)
        .texto(0, 6, kXTexto - 1, 5, u8("Registro"), 8.5, true)
        .texto(kXTexto, 6, 60, 5, u8("CNES"), 8.5, true)
        .texto(kXTexto + 100, 6, 60, 5, u8("Data do Atendimento"), 8.5, true)
        .texto(kXTexto, 11, 100, 5, u8("Mensagem de Erro"), 8.5, true)
        .linha(0, 16.5, largura, 16.5);

    // The source keeps its own copy of the path and opens the file in inicia.
    r.defineFonte(std::make_shared<FonteErros>(arquivo));
    return r;
}

render::RelatorioBandas RelatorioAgravo(const std::filesystem::path& arquivo,
                                        std::string_view identificacao) {
    render::RelatorioBandas r;
    r.titulo = u8("Relatório de Notificação de Agravo");
    // A4 page. Under the common top, the 36 mm header adds the competência that
    // CompetenciaArquivoAgravo takes from the file, the file name and the version line, with the
    // rule at 34 mm.
    r.tamanho = QPageSize(QPageSize::A4);
    r.imprimeSemCorpo = false;
    const double largura = r.larguraUtil();

    r.cabecalhoPagina.altura = 36;
    cabecalhoComum(r.cabecalhoPagina, largura, r.titulo, identificacao, u8("data  : "));
    r.cabecalhoPagina
        .texto(0, 18, largura, 5, u8("Competência : ") + q(CompetenciaArquivoAgravo(arquivo).mmBarraAaaa()),
               8.5)
        .texto(0, 23, largura, 5, u8("Arquivo :") + q(arquivo.filename().string()), 8.5)
        .texto(0, 28, largura, 5, linhaVersao(), 7.5)
        .linha(0, 34, largura, 34);

    r.cabecalhoColunas.altura = 8;
    // The column titles use the x positions of the first line of FonteAgravo's bands.
    r.cabecalhoColunas.texto(kXCnes, 0, 14, 5, u8("CNES"), 8, true)
        .texto(kXCid, 0, 12, 5, u8("CID "), 8, true)
        .texto(kXNome, 0, 60, 5, u8("Nome Paciente"), 8, true)
        .texto(kXData, 0, 22, 5, u8("Dt Internação"), 8, true)
        .texto(kXPront, 0, 48, 5, u8("Prontuário"), 8, true)
        .linha(0, 6.5, largura, 6.5);

    r.defineFonte(std::make_shared<FonteAgravo>(arquivo));
    return r;
}

render::RelatorioBandas RelatorioPacienteDia(const velt::RelatorioPacienteDia& d) {
    // Unlike the file reports, this one has no source: one detail band per line of d is built
    // here, and imprimeSemCorpo keeps its default.
    render::RelatorioBandas r;
    r.titulo = u8("Relatório Paciente-Dia");
    r.tamanho = QPageSize(QPageSize::A4);
    const double largura = r.larguraUtil();

    r.cabecalhoPagina.altura = 40;
    r.cabecalhoPagina.texto(0, 0, largura - 30, 8, r.titulo, 14, true, Qt::AlignHCenter | Qt::AlignVCenter)
        .texto(largura - 30, 0, 30, 8, u8(" - ") + QString::fromUtf8(kVersao), 8, false,
               Qt::AlignRight | Qt::AlignVCenter)
        .texto(0, 11, 45, 5, u8("Nome Gestor:"), 9, true)
        .texto(46, 11, largura - 46, 5, q(d.cabecalho.identificacao), 9)
        .texto(0, 17, 45, 5, u8("Municipio do Gestor:"), 9, true)
        .texto(46, 17, 100, 5, q(d.cabecalho.municipio), 9)
        .texto(0, 23, 45, 5, u8("UF:"), 9, true)
        .texto(46, 23, 30, 5, q(d.cabecalho.sigla), 9)
        .texto(0, 29, 45, 5, u8("Competência:"), 9, true)
        .texto(46, 29, 30, 5, q(d.cabecalho.competencia.aaaaBarraMm()), 9)
        .linha(0, 37, largura, 37);

    constexpr double kXIgual = 95, kXValor = 100;
    // Each band grows with y. Starting at 1, the institution and CNES lines bring y to 13.5; the
    // three groups with their six figures, spaced 1.5 and 1.5 mm apart, end at 63; 2 mm more put
    // the rule at 65, and the band is 67 mm high.
    for (const auto& l : d.linhas) {
        render::Banda b;
        double y = 1;
        auto grupo = [&](const char* titulo) {
            b.texto(0, y, largura, 5, u8(titulo), 9, true);
            y += 5.5;
        };
        auto valor = [&](const char* rotulo, const std::string& v) {
            // The label runs from x = 6 over 88 mm, the "=" sits at 95 and the value at 100 in 40
            // mm; each figure moves y down 5 mm.
            b.texto(6, y, kXIgual - 7, 5, u8(rotulo), 9)
                .texto(kXIgual, y, 4, 5, u8("="), 9)
                .texto(kXValor, y, 40, 5, QString::fromStdString(v), 9);
            y += 5;
        };
        b.texto(0, y, 25, 5, u8("Instituição:"), 9, true).texto(26, y, largura - 26, 5, q(l.razao), 9);
        y += 5.5;
        b.texto(0, y, 25, 5, u8("CNES        :"), 9, true).texto(26, y, 40, 5, q(l.cnes), 9);
        y += 7;
        grupo("INTERNAÇÕES");
        // An empty patient count prints "0"; the other figures print as given, blank when empty.
        valor("Total de Pacientes", l.qtdPacientesInt.empty() ? "0" : l.qtdPacientesInt);
        valor("Total de Internações", l.qtdInternacoes);
        valor("Total de Paciente-Dia  (Diárias)", l.qtdTotalDiasInt);
        y += 1.5;
        grupo("ATENDIMENTO AMBULATORIAL INDIVIDUALIZADO");
        valor("Total de Pacientes", l.qtdPacientesInd);
        valor("Quantidade de Atendimentos", l.qtdIndividualizados);
        y += 1.5;
        grupo("ATENDIMENTO AMBULATORIAL CONSOLIDADO");
        valor("Quantidade de Atendimentos", l.qtdConsolidado);
        y += 2;
        b.linha(0, y, largura, y);
        b.altura = y + 2;
        r.detalhe(std::move(b));
    }

    r.rodapePagina.altura = 8;
    // The 8 mm footer has a rule at 1 mm, then the report date on the left and the page count on
    // the right at 2 mm.
    r.rodapePagina.linha(0, 1, largura, 1)
        .texto(0, 2, 60, 5, u8("Data do Relatório:") + u8(" ") + hoje(), 8.5)
        .texto(largura - 40, 2, 40, 5, u8("página {pagina} de {paginas}"), 8.5, false,
               Qt::AlignRight | Qt::AlignVCenter);
    return r;
}

}  // namespace velt::relatorios
