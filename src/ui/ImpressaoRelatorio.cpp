#include "ui/ImpressaoRelatorio.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "reports/render/RelatorioBandas.h"
#include "ui/ExportaRelatorio.h"
#include "ui/Icones.h"

namespace velt::ui {

bool imprime(const render::RelatorioBandas& relatorio, QPrinter& impressora) {
    // A report without pages prints nothing: not even a blank sheet.
    if (relatorio.semPaginas()) return true;
    impressora.setDocName(relatorio.titulo);
    impressora.setPageLayout(relatorio.layout());
    int primeira = 0, ultima = 0;
    if (impressora.printRange() == QPrinter::PageRange) {
        primeira = impressora.fromPage();
        ultima = impressora.toPage();
    }
    QPainter p;
    if (!p.begin(&impressora)) return false;
    relatorio.desenha(p, impressora, primeira, ultima);
    return p.end();
}

namespace {

// A preview fits the screen it opens on, whatever size it asks for, and stands inside it.
void cabeNaTela(QWidget* janela, QWidget* pai, QSize desejado) {
    QScreen* tela = pai ? pai->screen() : QGuiApplication::primaryScreen();
    if (!tela) tela = QGuiApplication::primaryScreen();
    if (!tela) {
        janela->resize(desejado);
        return;
    }
    const QRect area = tela->availableGeometry();
    // Room for the frame the window manager adds around it.
    const QSize tamanho = desejado.boundedTo(area.size() - QSize(16, 48));
    janela->resize(tamanho);
    QRect r(QPoint(), tamanho);
    r.moveCenter(area.center());
    janela->move(r.topLeft().x(), std::max(area.top(), r.top() - 16));
}

// The three exports beside the preview's own buttons.
template <typename Adiciona>
void ofereceExportacoes(Adiciona&& adiciona) {
    adiciona(FormatoExportacao::Pdf, "exportaPdf");
    adiciona(FormatoExportacao::RichText, "exportaRtf");
    if (temGravadorPlanilha()) adiciona(FormatoExportacao::Planilha, "exportaPlanilha");
}

}  // namespace

void visualiza(const render::RelatorioBandas& relatorio, QWidget* pai, bool maximizada) {
    JanelaVisualizacao janela(relatorio, pai);
    if (maximizada) janela.setWindowState(janela.windowState() | Qt::WindowMaximized);
    janela.exec();
}

bool imprimeSemVisualizar(const render::RelatorioBandas& relatorio, QWidget* pai, bool comDialogo) {
    QPrinter impressora(QPrinter::HighResolution);
    if (comDialogo) {
        impressora.setPageLayout(relatorio.layout());
        QPrintDialog dlg(&impressora, pai);
        dlg.setObjectName(QStringLiteral("DialogoImpressora"));
        if (dlg.exec() != QDialog::Accepted) return true;
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        // Without a printer the job would silently go nowhere.
        return false;
    }
    return imprime(relatorio, impressora);
}

namespace {

// A button of the preview's bar: its icon, and its text where it has one (the page arrows have none).
QPushButton* botao(QWidget* pai, const char* nome, const char* icone, const char* texto, const char* dica) {
    auto* b = new QPushButton(ui::icone(QString::fromUtf8(icone)), QString::fromUtf8(texto), pai);
    b->setObjectName(QString::fromUtf8(nome));
    b->setAutoDefault(false);
    b->setToolTip(QString::fromUtf8(dica));
    return b;
}

}  // namespace

JanelaVisualizacao::JanelaVisualizacao(const render::RelatorioBandas& relatorio, QWidget* pai)
    : QDialog(pai), relatorio_(relatorio) {
    setObjectName(QStringLiteral("VisualizacaoRelatorio"));
    setWindowTitle(relatorio.titulo);
    auto* barra = new QHBoxLayout;
    auto* primeira = botao(this, "btnPrimeira", "go-first", "", "Primeira página");
    auto* anterior = botao(this, "btnAnterior", "go-previous", "", "Página anterior");
    posicao_ = new QLabel(this);
    posicao_->setObjectName(QStringLiteral("lblPagina"));
    auto* proxima = botao(this, "btnProxima", "go-next", "", "Próxima página");
    auto* ultima = botao(this, "btnUltima", "go-last", "", "Última página");
    auto* reduz = botao(this, "btnReduzir", "zoom-out", "", "Reduzir");
    auto* amplia = botao(this, "btnAmpliar", "zoom-in", "", "Ampliar");
    auto* largura = botao(this, "btnLargura", "zoom-fit-width", "", "Largura da página");
    auto* imprimir = botao(this, "btnImprimir", "document-print", "Imprimir", "Imprimir");
    auto* sair = botao(this, "btnSair", "application-exit", "Sair", "Fechar a visualização");
    for (QWidget* w : std::initializer_list<QWidget*>{primeira, anterior, posicao_, proxima, ultima, reduz,
                                                      amplia, largura})
        barra->addWidget(w);
    barra->addStretch();
    ofereceExportacoes([&](FormatoExportacao f, const char* nome) {
        static const char* const kIcones[] = {"application-pdf", "text-rtf", "x-office-spreadsheet"};
        auto* b = botao(this, nome, kIcones[int(f)], "", "");
        b->setText(nomeDoFormato(f));
        b->setToolTip(QString::fromUtf8("Exportar como ") + nomeDoFormato(f));
        connect(b, &QPushButton::clicked, this, [this, f] { exportaComDialogo(relatorio_, f, this); });
        barra->addWidget(b);
    });
    barra->addWidget(imprimir);
    barra->addWidget(sair);

    folha_ = new QLabel;
    folha_->setObjectName(QStringLiteral("folha"));
    rolagem_ = new QScrollArea(this);
    rolagem_->setWidget(folha_);
    rolagem_->setAlignment(Qt::AlignHCenter);
    rolagem_->setBackgroundRole(QPalette::Dark);
    auto* l = new QVBoxLayout(this);
    l->addLayout(barra);
    l->addWidget(rolagem_, 1);
    cabeNaTela(this, pai, QSize(900, 760));

    connect(primeira, &QPushButton::clicked, this, [this] { mostraPagina(1); });
    connect(anterior, &QPushButton::clicked, this, [this] { mostraPagina(pagina_ - 1); });
    connect(proxima, &QPushButton::clicked, this, [this] { mostraPagina(pagina_ + 1); });
    connect(ultima, &QPushButton::clicked, this, [this] { mostraPagina(paginas_); });
    connect(reduz, &QPushButton::clicked, this, [this] { defineZoom(zoom_ / 1.25); });
    connect(amplia, &QPushButton::clicked, this, [this] { defineZoom(zoom_ * 1.25); });
    connect(imprimir, &QPushButton::clicked, this, [this] { imprimeDaVisualizacao(); });
    connect(largura, &QPushButton::clicked, this, [this] { ajustaLargura(); });
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);

    paginas_ = relatorio_.paginas();
    // Opens at the page's width within the window (not yet laid out: its own width counts).
    zoom_ = zoomDaLargura(width() - l->contentsMargins().left() - l->contentsMargins().right());
    mostraPagina(1);
}

double JanelaVisualizacao::zoomDaLargura(int larguraDaArea) const {
    const double larguraMm = relatorio_.layout().fullRectPoints().width() * (25.4 / 72.0);
    const double larguraPx = larguraMm * logicalDpiX() / 25.4;
    const int livre =
        larguraDaArea - 2 * rolagem_->frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 20;
    return larguraPx > 0 && livre > 0 ? std::clamp(livre / larguraPx, 0.25, 6.0) : zoom_;
}

void JanelaVisualizacao::ajustaLargura() {
    defineZoom(zoomDaLargura(rolagem_->width()));
}

void JanelaVisualizacao::mostraPagina(int n) {
    pagina_ = std::clamp(n, 1, std::max(1, paginas_));
    posicao_->setText(QString::fromUtf8("página %1 de %2").arg(paginas_ ? pagina_ : 0).arg(paginas_));
    desenhaPagina();
}

void JanelaVisualizacao::defineZoom(double zoom) {
    zoom_ = std::clamp(zoom, 0.25, 6.0);
    desenhaPagina();
}

void JanelaVisualizacao::desenhaPagina() {
    // The sheet at screen resolution times the zoom, its margins left white.
    const double porMm = logicalDpiY() / 25.4 * zoom_;
    const QSizeF folhaMm = relatorio_.layout().fullRectPoints().size() * (25.4 / 72.0);
    QImage imagem(QSize(int(folhaMm.width() * porMm), int(folhaMm.height() * porMm)), QImage::Format_RGB32);
    imagem.fill(Qt::white);
    if (paginas_ > 0) {
        QPainter p(&imagem);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.translate(relatorio_.margem * porMm, relatorio_.margem * porMm);
        relatorio_.desenha(p, porMm, pagina_, pagina_, [] {});
    }
    folha_->setPixmap(QPixmap::fromImage(imagem));
    folha_->resize(imagem.size());
}

void JanelaVisualizacao::imprimeDaVisualizacao() {
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPageLayout(relatorio_.layout());
    impressora.setFromTo(1, paginas_);
    QPrintDialog dlg(&impressora, this);
    dlg.setObjectName(QStringLiteral("DialogoImpressora"));
    dlg.setMinMax(1, std::max(1, paginas_));
    if (dlg.exec() == QDialog::Accepted) imprime(relatorio_, impressora);
}

}  // namespace velt::ui
