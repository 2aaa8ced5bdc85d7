// The banded engine: bands on every page, page numbers, paper, page breaks and their hook,
// drawing a range of pages; every PDF read back by pdftotext.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <regex>

#include "render/RelatorioBandas.h"
#include "reports/PdfTexto.h"
#include "support/TestDatabase.h"

namespace velt::test {
namespace {

using render::Banda;
using render::RelatorioBandas;

Banda linha(const QString& t, double altura = 6) {
    Banda b;
    b.altura = altura;
    b.texto(0, 0, 150, altura, t);
    return b;
}

// Numbered bands read one at a time; on a page break before band k it repeats "TOPO k".
class FonteNumerada : public render::FonteBandas {
public:
    explicit FonteNumerada(int n) : n_(n) {}
    void inicia() override {
        i_ = 0;
        ++inicios;
    }
    bool proxima(Banda& b) override {
        if (i_ >= n_) return false;
        b = linha(QString("DETALHE %1").arg(++i_, 4, 10, QChar('0')));
        ++lidas;
        return true;
    }
    std::vector<Banda> aoQuebrarPagina(const Banda&) override {
        return {linha(QString("TOPO %1").arg(i_, 4, 10, QChar('0')))};
    }
    int inicios = 0;
    int lidas = 0;

private:
    int n_, i_ = 0;
};

RelatorioBandas comBandasFixas(QPageSize tamanho) {
    RelatorioBandas r;
    r.titulo = "Teste";
    r.tamanho = tamanho;
    r.cabecalhoPagina = linha(QString::fromUtf8("CABEÇALHO DA PÁGINA"), 12);
    r.cabecalhoColunas = linha("COLUNAS", 8);
    r.rodapePagina = linha(QString::fromUtf8("página {pagina} de {paginas}"), 8);
    return r;
}

TEST(RelatorioBandas, BandasDeTodaPaginaNumeracaoEPapel) {
    garanteQt();
    struct Caso {
        const char* nome;
        QPageSize tamanho;
        const char* papel;
    };
    for (const Caso& c : {Caso{"carta", QPageSize(QPageSize::Letter), "(letter)"},
                          Caso{"a4", QPageSize(QPageSize::A4), "(A4)"}}) {
        SCOPED_TRACE(c.nome);
        TempDir dir;
        RelatorioBandas r = comBandasFixas(c.tamanho);
        for (int i = 1; i <= 100; ++i) {
            r.detalhe(linha(QString("DETALHE %1").arg(i, 4, 10, QChar('0'))));
            if (i % 10 == 0) r.rodapeGrupo(linha(QString("TOTAL DO GRUPO %1").arg(i / 10)));
        }
        const auto pdf = dir / "r.pdf";
        r.salvaPdf(QString::fromStdString(pdf.string()));
        EXPECT_NE(paginaInfo(pdf).find(c.papel), std::string::npos) << paginaInfo(pdf);
        const auto paginas = paginasPdf(pdf);
        ASSERT_EQ(int(paginas.size()), r.paginas());
        ASSERT_GE(paginas.size(), 3u);
        int proximo = 1;
        for (std::size_t p = 0; p < paginas.size(); ++p) {
            const auto l = linhasDe(paginas[p]);
            std::vector<std::string> texto;
            for (const auto& s : l)
                if (!compacta(s).empty()) texto.push_back(compacta(s));
            ASSERT_GE(texto.size(), 4u);
            EXPECT_EQ(texto.front(), "CABEÇALHO DA PÁGINA");
            EXPECT_EQ(texto[1], "COLUNAS");
            EXPECT_EQ(texto.back(),
                      "página " + std::to_string(p + 1) + " de " + std::to_string(paginas.size()));
            // The body continues where the last page stopped, each group closed by its footer.
            for (std::size_t i = 2; i + 1 < texto.size(); ++i) {
                std::smatch m;
                if (std::regex_match(texto[i], m, std::regex("DETALHE (\\d+)"))) {
                    EXPECT_EQ(std::stoi(m[1]), proximo);
                    ++proximo;
                } else {
                    EXPECT_EQ(texto[i], "TOTAL DO GRUPO " + std::to_string((proximo - 1) / 10));
                    EXPECT_EQ((proximo - 1) % 10, 0);
                }
            }
        }
        EXPECT_EQ(proximo, 101);
    }
}

TEST(RelatorioBandas, FonteLidaAoPaginarComBandasNaQuebra) {
    garanteQt();
    TempDir dir;
    RelatorioBandas r = comBandasFixas(QPageSize(QPageSize::A4));
    auto fonte = std::make_shared<FonteNumerada>(120);
    r.defineFonte(fonte);
    const auto pdf = dir / "f.pdf";
    r.salvaPdf(QString::fromStdString(pdf.string()));
    // Once to count the pages for "{paginas}", once to draw: every drawing reads from the start.
    EXPECT_EQ(fonte->inicios, 2);
    const auto paginas = paginasPdf(pdf);
    ASSERT_GE(paginas.size(), 3u);
    int detalhes = 0;
    for (std::size_t p = 0; p < paginas.size(); ++p) {
        std::vector<std::string> texto;
        for (const auto& s : linhasDe(paginas[p]))
            if (!compacta(s).empty()) texto.push_back(compacta(s));
        std::smatch m;
        if (p > 0) {
            // The band the hook gave comes first on the new page, before the band that did not fit.
            ASSERT_TRUE(std::regex_match(texto[2], m, std::regex("TOPO (\\d+)"))) << texto[2];
            EXPECT_EQ(texto[3], "DETALHE " + std::string(m[1]));
        } else {
            EXPECT_EQ(texto[2], "DETALHE 0001");
        }
        for (const auto& t : texto) detalhes += t.rfind("DETALHE ", 0) == 0;
    }
    EXPECT_EQ(detalhes, 120);
}

TEST(RelatorioBandas, SemCorpoNaoTemPaginaQuandoPedido) {
    garanteQt();
    RelatorioBandas r = comBandasFixas(QPageSize(QPageSize::A4));
    r.defineFonte(std::make_shared<FonteNumerada>(0));
    EXPECT_EQ(r.paginas(), 1);  // a report with fixed content still has its page
    EXPECT_FALSE(r.semPaginas());
    r.imprimeSemCorpo = false;
    EXPECT_EQ(r.paginas(), 0);
    EXPECT_TRUE(r.semPaginas());
    r.defineFonte(std::make_shared<FonteNumerada>(1));
    EXPECT_EQ(r.paginas(), 1);
    EXPECT_FALSE(r.semPaginas());
}

TEST(RelatorioBandas, DesenhaSoAsPaginasPedidas) {
    garanteQt();
    TempDir dir;
    RelatorioBandas r = comBandasFixas(QPageSize(QPageSize::A4));
    r.defineFonte(std::make_shared<FonteNumerada>(150));
    ASSERT_GE(r.paginas(), 4);
    const auto pdf = dir / "parte.pdf";
    {
        QPdfWriter w(QString::fromStdString(pdf.string()));
        w.setPageLayout(r.layout());
        QPainter p(&w);
        r.desenha(p, w, 2, 3);
    }
    const auto paginas = paginasPdf(pdf);
    ASSERT_EQ(paginas.size(), 2u);
    EXPECT_NE(compacta(paginas[0]).find("página 2 de " + std::to_string(r.paginas())), std::string::npos);
    EXPECT_NE(compacta(paginas[1]).find("página 3 de " + std::to_string(r.paginas())), std::string::npos);
}

// A page on screen: drawn alone on an image, the body read no further than that page.
TEST(RelatorioBandas, UmaPaginaNaTelaLeSoAteEla) {
    garanteQt();
    RelatorioBandas r;
    r.tamanho = QPageSize(QPageSize::A4);
    r.cabecalhoPagina = linha("TOPO", 12);
    auto fonte = std::make_shared<FonteNumerada>(5000);
    r.defineFonte(fonte);
    const double porMm = 96 / 25.4;
    QImage imagem(int(190 * porMm), int(277 * porMm), QImage::Format_RGB32);
    imagem.fill(Qt::white);
    const int porPagina = int((277.0 - 12) / 6);
    for (int pagina : {1, 3}) {
        fonte->lidas = 0;
        QPainter p(&imagem);
        int novas = 0;
        r.desenha(p, porMm, pagina, pagina, [&] { ++novas; });
        EXPECT_EQ(novas, 0);
        EXPECT_LE(fonte->lidas, (pagina + 1) * porPagina + 1);
        EXPECT_GE(fonte->lidas,
                  pagina * (porPagina - 1));  // the pages after the first begin with the hook's band
    }
    // Something was drawn: the image is no longer blank.
    bool escrito = false;
    for (int y = 0; y < imagem.height() && !escrito; ++y)
        for (int x = 0; x < imagem.width() && !escrito; ++x)
            escrito = imagem.pixel(x, y) != QColor(Qt::white).rgb();
    EXPECT_TRUE(escrito);
}

TEST(RelatorioBandas, ArquivoInteiroOuNada) {
    garanteQt();
    TempDir dir;
    RelatorioBandas r = comBandasFixas(QPageSize(QPageSize::A4));
    r.detalhe(linha("UM"));
    // A folder that does not exist: nothing is left behind, and the failure says so.
    EXPECT_THROW(r.salvaPdf(QString::fromStdString((dir / "nao-existe" / "x.pdf").string())),
                 std::runtime_error);
    const auto pdf = dir / "x.pdf";
    escreveArquivo(pdf, "ANTERIOR");
    r.salvaPdf(QString::fromStdString(pdf.string()));
    EXPECT_EQ(leArquivo(pdf).substr(0, 5), "%PDF-");
    std::vector<std::string> nomes;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        nomes.push_back(e.path().filename());
    EXPECT_EQ(nomes, std::vector<std::string>{"x.pdf"});
}

}  // namespace
}  // namespace velt::test
