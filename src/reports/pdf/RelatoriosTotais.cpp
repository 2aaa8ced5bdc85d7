/*
 * Builds four tabular reports as banded layouts. Each function fills a RelatorioBandas with a page
 * header, a column header and a page footer that repeat on every page, then appends one detail
 * band per input row in the order given. Column positions are millimetres from the left margin and
 * come from the same Coluna list for the title band and for each detail band, so titles and values
 * line up. Windows-1252 texts go through q, literals of this source through u8, and counts through
 * n. The caller draws or saves the returned object; nothing is printed here.
 */
#include "reports/pdf/RelatoriosTotais.h"

#include "common/Cp1252.h"
#include "common/DataHora.h"
#include "common/Versao.h"

namespace velt::relatorios {

namespace {

// Converts the Windows-1252 bytes to UTF-8 first, then passes the explicit length so the
// conversion does not depend on a terminating null.
QString q(std::string_view cp1252) {
    const std::string u = cp1252::toUtf8(cp1252);
    return QString::fromUtf8(u.data(), qsizetype(u.size()));
}

// For literals written in this source file, which are UTF-8, e.g. "Competência" or "página".
QString u8(const char* s) {
    return QString::fromUtf8(s);
}

QString n(std::int64_t v) {
    return QString::number(v);
}

// Printed in the page footer of the source-by-discharge report and in the page header of the
// quantity report.
const char* const kOrganizacao = "SUS - Sistema Único de Saúde - Atendimentos não custeados pelo SUS";
constexpr Qt::Alignment kDireita = Qt::AlignRight | Qt::AlignVCenter;

// Columns: left edge, width, title, right-aligned.
struct Coluna {
    double x, largura;
    const char* titulo;
    bool direita;
};

render::Banda linhaDe(const std::vector<Coluna>& colunas, const std::vector<QString>& valores,
                      bool negrito = false) {
    render::Banda b;
    b.altura = 5;
    for (std::size_t i = 0; i < colunas.size() && i < valores.size(); ++i)
        b.texto(colunas[i].x, 0, colunas[i].largura, 5, valores[i], 9, negrito,
                colunas[i].direita ? kDireita : Qt::AlignLeft | Qt::AlignVCenter);
    return b;
}

// Page header with the title and the column titles over a rule; page number at the foot.
render::RelatorioBandas tabela(const char* titulo, const std::vector<Coluna>& colunas) {
    render::RelatorioBandas r;
    r.titulo = u8(titulo);
    r.tamanho = QPageSize(QPageSize::A4);
    const double largura = r.larguraUtil();
    r.cabecalhoPagina.altura = 14;
    r.cabecalhoPagina.texto(0, 2, largura, 9, r.titulo, 14, true, Qt::AlignHCenter | Qt::AlignVCenter);
    r.cabecalhoColunas.altura = 8;
    for (const Coluna& c : colunas)
        r.cabecalhoColunas.texto(c.x, 0, c.largura, 6, u8(c.titulo), 9, true,
                                 c.direita ? kDireita : Qt::AlignLeft | Qt::AlignVCenter);
    r.cabecalhoColunas.linha(0, 7, largura, 7);
    r.rodapePagina.altura = 8;
    r.rodapePagina.linha(0, 1, largura, 1)
        .texto(0, 2, 60, 5, QString::fromStdString(agora().ddmmyyyy()), 8)
        .texto(largura - 40, 2, 40, 5, u8("página {pagina} de {paginas}"), 8, false, kDireita);
    return r;
}

}  // namespace

render::RelatorioBandas RelatorioTotais(const std::vector<LinhaTotalCnes>& linhas) {
    const std::vector<Coluna> colunas = {{0, 30, "Competência", false},
                                         {32, 30, "CNES", false},
                                         {64, 60, "Tipo de Atendimento", false},
                                         {130, 30, "Quantidade", true}};
    // Pagination ends up with 247 mm of body per A4 page (277 usable minus 14, 8 and 8), which
    // holds 49 detail lines of 5 mm.
    auto r = tabela("Total de Registros", colunas);
    const double largura = r.larguraUtil();
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const auto& l = linhas[i];
        r.detalhe(linhaDe(colunas, {q(l.competencia.aaaamm()), q(l.cnes), q(l.modalidade), n(l.quantidade)}));
        // A group footer closes each run of equal CNES: it is added after the last row or when the
        // next row's CNES differs. One footer per establishment needs the rows sorted by CNES;
        // e.g. CNES A, A, B, A yields three footers. The printed total is the last row's l.total,
        // not a sum computed here.
        if (i + 1 == linhas.size() || linhas[i + 1].cnes != l.cnes) {
            render::Banda g;
            // 9 mm tall: a bold "Total" under the type column, the value under Quantidade, and a
            // full-width rule at 7 mm that separates groups.
            g.altura = 9;
            g.texto(64, 1, 60, 5, u8("Total"), 9, true)
                .texto(130, 1, 30, 5, n(l.total), 9, true, kDireita)
                .linha(0, 7, largura, 7);
            r.rodapeGrupo(std::move(g));
        }
    }
    return r;
}

render::RelatorioBandas RelatorioAtendimentos(const std::vector<LinhaAtendimentoCnes>& linhas) {
    const std::vector<Coluna> colunas = {{0, 24, "Competência", false},      {26, 22, "CNES", false},
                                         {50, 30, "At. Ambulatórial", true}, {82, 26, "Internação", true},
                                         {110, 30, "At. Consolidado", true}, {142, 26, "Total", true}};
    auto r = tabela("Total de Atendimentos", colunas);
    // No grouping here: six values per row, matched to the six columns in order.
    for (const auto& l : linhas)
        r.detalhe(linhaDe(colunas, {q(l.competencia.aaaamm()), q(l.cnes), n(l.ambulatorial), n(l.internacao),
                                    n(l.consolidado), n(l.total)}));
    return r;
}

render::RelatorioBandas RelatorioFonteAlta(const std::vector<LinhaFonteAlta>& linhas,
                                           const FiltroCnes& filtro) {
    const std::string& cnes = filtro.cnes;
    render::RelatorioBandas r;
    r.titulo = u8("Total de Atendimentos Por Fonte de  Remuneração x Alta");
    // Letter size, while the other reports in this file use A4.
    r.tamanho = QPageSize(QPageSize::Letter);
    const double largura = r.larguraUtil();
    // 24 mm header: the title in the top 9 mm, a rule at 10 mm, then the filter line at 12 mm.
    r.cabecalhoPagina.altura = 24;
    r.cabecalhoPagina.texto(0, 1, largura, 8, r.titulo, 13, true, Qt::AlignHCenter | Qt::AlignVCenter)
        .linha(0, 10, largura, 10)
        .texto(0, 12, 20, 5, u8("CNES :"), 9, true)
        .texto(21, 12, 40, 5, cnes.empty() ? u8("Todos") : q(cnes), 9)
        .texto(70, 12, 28, 5, u8("Competência :"), 9, true)
        .texto(99, 12, 40, 5, !filtro.competencia ? u8("Todas") : q(filtro.competencia->aaaamm()), 9);
    // The TOTAL column takes whatever width is left right of 180 mm, so it follows the usable
    // width of the page.
    const std::vector<Coluna> colunas = {
        {0, 70, "FONTE PAGADORA", false},   {72, 18, "ALTA", true},    {92, 18, "OBITO", true},
        {112, 18, "PARTO", true},           {132, 18, "OUTRAS", true}, {152, 26, "NÃO SE APLICA", true},
        {180, largura - 180, "TOTAL", true}};
    r.cabecalhoColunas.altura = 8;
    // Column titles are 8.5 points here, smaller than the 9 used elsewhere, so seven headings fit
    // across the page.
    for (const Coluna& c : colunas)
        r.cabecalhoColunas.texto(c.x, 0, c.largura, 6, u8(c.titulo), 8.5, true,
                                 c.direita ? kDireita : Qt::AlignLeft | Qt::AlignVCenter);
    r.cabecalhoColunas.linha(0, 7, largura, 7);
    for (const auto& l : linhas)
        r.detalhe(linhaDe(colunas, {q(l.descricao), n(l.alta), n(l.obito), n(l.parto), n(l.outras),
                                    n(l.naoSeAplica), n(l.total)}));
    // Read once so the footer's date and time come from the same instant.
    const DataHora h = agora();
    r.rodapePagina.altura = 8;
    r.rodapePagina.linha(0, 1, largura, 1)
        .texto(0, 2, 120, 5, u8(kOrganizacao), 7.5)
        .texto(122, 2, 40, 5, QString::fromStdString(h.ddmmyyyy() + " " + h.hhnnss()), 7.5)
        .texto(largura - 30, 2, 30, 5, u8("Página {pagina}"), 7.5, false, kDireita);
    return r;
}

render::RelatorioBandas RelatorioFonteQuantidade(const ResultadoFonteQuantidade& d,
                                                 const CabecalhoFonteQuantidade& c) {
    render::RelatorioBandas r;
    r.titulo = u8("Quantidade de Atendimentos por Fonte de Remuneração");
    r.tamanho = QPageSize(QPageSize::A4);
    const double largura = r.larguraUtil();
    // 30 mm header: organisation line at 0 mm, the establishment's name at 6, the title from 12 to
    // 20, date and kVersao at 22, and a rule at 28.
    r.cabecalhoPagina.altura = 30;
    r.cabecalhoPagina.texto(0, 0, 40, 5, u8("VELT - Veltaria - "), 8, true)
        .texto(40, 0, largura - 40, 5, u8(kOrganizacao), 8)
        .texto(0, 6, largura, 5, q(c.razao), 9, true)
        .texto(0, 12, largura, 8, r.titulo, 13, true, Qt::AlignHCenter | Qt::AlignVCenter)
        .texto(0, 22, 60, 5, u8("Data: ") + QString::fromStdString(agora().ddmmyyyy()), 8)
        .texto(largura - 40, 22, 40, 5, QString::fromUtf8(kVersao), 8, false, kDireita)
        .linha(0, 28, largura, 28);
    const std::vector<Coluna> colunas = {{0, 30, "Competência", false},
                                         {32, 110, "Tipo de Fonte Remuneração", false},
                                         {144, largura - 144, "Quantidade", true}};
    // 26 mm column header: manager, CNES and provider lines at 0, 6 and 12 mm, column titles at 18
    // and a rule at 25. Because they sit in the column header band, these lines repeat on every
    // page.
    r.cabecalhoColunas.altura = 26;
    r.cabecalhoColunas.texto(0, 0, 22, 5, u8("Gestor:"), 9, true)
        .texto(23, 0, largura - 23, 5,
               q(c.identificacao) + u8("  -  UF: ") + q(c.uf) + u8("  -  Cod Município: ") + q(c.codmunic), 9)
        .texto(0, 6, 22, 5, u8("CNES:"), 9, true)
        .texto(23, 6, 40, 5, q(c.cnes), 9)
        .texto(0, 12, 22, 5, u8("Prestador:"), 9, true)
        .texto(23, 12, largura - 23, 5, q(c.razao), 9);
    for (const Coluna& col : colunas)
        r.cabecalhoColunas.texto(col.x, 18, col.largura, 6, u8(col.titulo), 9, true,
                                 col.direita ? kDireita : Qt::AlignLeft | Qt::AlignVCenter);
    r.cabecalhoColunas.linha(0, 25, largura, 25);
    for (const auto& l : d.linhas)
        r.detalhe(linhaDe(colunas, {q(l.competencia.aaaamm()), q(l.descricao), n(l.quantidade)}));
    // Added once as a group footer after all detail rows, so it follows the last line of the body
    // instead of sitting at the page foot; it carries the total, a signature line and a blank date
    // to fill in.
    render::Banda resumo;
    resumo.altura = 32;
    resumo.linha(0, 1, largura, 1)
        .texto(0, 3, 60, 5, u8("Total de Atendimentos"), 9, true)
        .texto(144, 3, largura - 144, 5, n(d.total), 9, true, kDireita)
        .texto(0, 16, 110, 5, u8("Assinatura:_________________________________"), 9)
        .texto(0, 24, 80, 5, u8("Data: ___/___/______"), 9);
    r.rodapeGrupo(std::move(resumo));
    r.rodapePagina.altura = 8;
    r.rodapePagina.linha(0, 1, largura, 1)
        .texto(largura - 40, 2, 40, 5, u8("página {pagina} de {paginas}"), 8, false, kDireita);
    return r;
}

}  // namespace velt::relatorios
