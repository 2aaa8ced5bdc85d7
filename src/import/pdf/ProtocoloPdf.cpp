/*
 * Builds the one-page import protocol as a banded report and saves it as PDF. The page header
 * carries the fixed caption and title, there is one detail band for each caption and value from
 * LinhasProtocolo, then a right-aligned version band, and the page footer holds blanks for
 * signature and date.
 */
#include "import/pdf/ProtocoloPdf.h"

#include <QString>
#include <string_view>

#include "common/Versao.h"

namespace velt {

namespace {

// The length comes from the view, so a view without a terminating null is still read in full.
QString deUtf8(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

}  // namespace

render::RelatorioBandas MontaProtocolo(const DadosProtocolo& d) {
    render::RelatorioBandas r;
    r.titulo = deUtf8(kTituloProtocolo);
    const double largura = 190;

    r.cabecalhoPagina.altura = 28;
    r.cabecalhoPagina.texto(0, 0, largura, 7, deUtf8(kCabecalhoProtocolo), 10, true)
        .texto(0, 8, largura, 9, deUtf8(kTituloProtocolo), 14, true, Qt::AlignHCenter | Qt::AlignVCenter)
        .linha(0, 20, largura, 20);

    // Each caption beside its value; the long captions of the totals take most of the line.
    for (const auto& l : LinhasProtocolo(d)) {
        render::Banda b;
        b.altura = 8;
        // Size counts UTF-8 bytes. A caption over 20 bytes gets a 150-wide column, leaving 38 for
        // its value (190 - 150 - 2); a shorter one gets 40, leaving 148.
        double col = l.legenda.size() > 20 ? 150 : 40;
        b.texto(0, 0, col, 7, deUtf8(l.legenda), 9, true)
            .texto(col + 2, 0, largura - col - 2, 7, deUtf8(l.valor), 9);
        r.detalhe(std::move(b));
    }
    render::Banda versao;
    versao.altura = 10;
    versao.texto(0, 2, largura, 7, deUtf8(kVersao), 8, false, Qt::AlignRight | Qt::AlignVCenter);
    r.detalhe(std::move(versao));

    r.rodapePagina.altura = 24;
    r.rodapePagina.linha(0, 0, largura, 0)
        .texto(0, 6, 120, 7, deUtf8(kAssinaturaProtocolo), 10)
        .texto(125, 6, 65, 7, deUtf8(kDataAssinaturaProtocolo), 10);
    return r;
}

void EmissorProtocoloPdf::salvaPdf(const DadosProtocolo& dados, const std::filesystem::path& arquivo) {
    MontaProtocolo(dados).salvaPdf(QString::fromStdString(arquivo.string()));
}

}  // namespace velt
