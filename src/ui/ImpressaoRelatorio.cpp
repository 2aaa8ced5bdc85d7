/*
 * Prints and previews a banded report. imprime is the one path to a printer: it applies the
 * report's page layout and the printer's chosen page range, then hands a QPainter to the report's
 * own drawing. imprimeSemVisualizar and the preview's print button both end in it.
 * JanelaVisualizacao is a modal dialog with a page-and-zoom bar above a scrolling sheet and a
 * print, export and exit bar below it. Each time the page or the zoom changes, it redraws only the
 * current page into an image. Its state is the page number, the page count read once at
 * construction, and a zoom kept between 0.25 and 6.
 */
#include "ui/ImpressaoRelatorio.h"

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "render/RelatorioBandas.h"
#include "ui/ExportaRelatorio.h"
#include "ui/Icones.h"

namespace velt::ui {

bool imprime(const render::RelatorioBandas& relatorio, QPrinter& impressora) {
    // A report without pages prints nothing: not even a blank sheet.
    if (relatorio.semPaginas()) return true;
    impressora.setDocName(relatorio.titulo);
    impressora.setPageLayout(relatorio.layout());
    // Both stay zero unless the user chose a page range; a range of 3 to 5 passes 3 and 5 to the
    // report's drawing.
    int primeira = 0, ultima = 0;
    if (impressora.printRange() == QPrinter::PageRange) {
        primeira = impressora.fromPage();
        ultima = impressora.toPage();
    }
    QPainter p;
    if (!p.begin(&impressora)) return false;
    relatorio.desenha(p, impressora, primeira, ultima);
    // The result of end() is returned, so a job that fails while finishing also answers false.
    return p.end();
}

namespace {

// A preview fits the screen it opens on, whatever size it asks for, and stands inside it.
void cabeNaTela(QWidget* janela, QWidget* pai, QSize desejado) {
    // The parent's screen comes first; the primary screen is used when there is no parent or the
    // parent has no screen. With neither, the window just takes the size asked for.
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
    // Centred in the available area, then moved 16 pixels up, but never above the area's top, so a
    // window nearly as tall as the area starts at its top.
    janela->move(r.topLeft().x(), std::max(area.top(), r.top() - 16));
}

// The three exports beside the preview's own buttons.
template <typename Adiciona>
void ofereceExportacoes(Adiciona&& adiciona) {
    // PDF and rich text are always offered; the spreadsheet export only when temGravadorPlanilha
    // answers true.
    adiciona(FormatoExportacao::Pdf, "exportaPdf");
    adiciona(FormatoExportacao::RichText, "exportaRtf");
    if (temGravadorPlanilha()) adiciona(FormatoExportacao::Planilha, "exportaPlanilha");
}

}  // namespace

void visualiza(const render::RelatorioBandas& relatorio, QWidget* pai, bool maximizada) {
    // The dialog lives on the stack and exec blocks until it closes, so the report it refers to
    // outlives it here.
    JanelaVisualizacao janela(relatorio, pai);
    if (maximizada) janela.setWindowState(janela.windowState() | Qt::WindowMaximized);
    janela.exec();
}

bool imprimeSemVisualizar(const render::RelatorioBandas& relatorio, QWidget* pai, bool comDialogo) {
    QPrinter impressora(QPrinter::HighResolution);
    if (comDialogo) {
        // The layout is set before the dialog opens so that the dialog starts from the report's
        // paper and orientation; imprime sets it again.
        impressora.setPageLayout(relatorio.layout());
        QPrintDialog dlg(&impressora, pai);
        dlg.setObjectName(QStringLiteral("DialogoImpressora"));
        // A cancelled dialog is not a failure: it answers true and prints nothing.
        if (dlg.exec() != QDialog::Accepted) return true;
    } else if (QPrinterInfo::defaultPrinter().isNull()) {
        // Without a printer the job would silently go nowhere.
        return false;
    }
    return imprime(relatorio, impressora);
}

namespace {

// An action of the preview's bar: its button shows the icon, and the text beside it where asked
// (the page arrows and the zoom have their tooltip only).
QAction* acao(QToolBar* barra, const char* nome, const char* icone, const QString& texto, bool comTexto) {
    // The action belongs to the bar and reaches it through its own tool button rather than
    // addAction, so each button gets its own style.
    auto* a = new QAction(ui::icone(QString::fromUtf8(icone)), texto, barra);
    a->setObjectName(QString::fromUtf8(nome));
    auto* b = new QToolButton(barra);
    // The button carries the action's object name too, so either can be found by that name.
    b->setObjectName(a->objectName());
    b->setDefaultAction(a);
    b->setToolButtonStyle(comTexto ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    barra->addWidget(b);
    return a;
}

}  // namespace

JanelaVisualizacao::JanelaVisualizacao(const render::RelatorioBandas& relatorio, QWidget* pai)
    : QDialog(pai), relatorio_(relatorio) {
    setObjectName(QStringLiteral("VisualizacaoRelatorio"));
    setWindowTitle(relatorio.titulo);
    // Pages and zoom above the sheet, what is done with the report below it; on a narrow screen
    // the buttons that do not fit a bar go under its "»" button.
    auto* barra = new QToolBar(this);
    barra->setIconSize(QSize(22, 22));
    auto* rodape = new QToolBar(this);
    rodape->setIconSize(QSize(22, 22));
    auto* primeira = acao(barra, "btnPrimeira", "go-first", QString::fromUtf8("Primeira página"), false);
    auto* anterior = acao(barra, "btnAnterior", "go-previous", QString::fromUtf8("Página anterior"), false);
    posicao_ = new QLabel(this);
    posicao_->setObjectName(QStringLiteral("lblPagina"));
    posicao_->setContentsMargins(6, 0, 6, 0);
    barra->addWidget(posicao_);
    auto* proxima = acao(barra, "btnProxima", "go-next", QString::fromUtf8("Próxima página"), false);
    auto* ultima = acao(barra, "btnUltima", "go-last", QString::fromUtf8("Última página"), false);
    barra->addSeparator();
    auto* reduz = acao(barra, "btnReduzir", "zoom-out", QString::fromUtf8("Reduzir"), false);
    auto* amplia = acao(barra, "btnAmpliar", "zoom-in", QString::fromUtf8("Ampliar"), false);
    auto* largura =
        acao(barra, "btnLargura", "zoom-fit-width", QString::fromUtf8("Largura da página"), false);
    auto* imprimir = acao(rodape, "btnImprimir", "document-print", QString::fromUtf8("Imprimir"), true);
    ofereceExportacoes([&](FormatoExportacao f, const char* nome) {
        // These icons are indexed by int(f), so they must stay in the order of FormatoExportacao's
        // values.
        static const char* const kIcones[] = {"application-pdf", "text-rtf", "x-office-spreadsheet"};
        QAction* a = acao(rodape, nome, kIcones[int(f)], nomeDoFormato(f), true);
        a->setToolTip(QString::fromUtf8("Exportar como ") + nomeDoFormato(f));
        // The format is captured by value, so each button exports its own format.
        connect(a, &QAction::triggered, this, [this, f] { exportaComDialogo(relatorio_, f, this); });
    });
    // An empty expanding widget pushes the exit button to the right end of the lower bar.
    auto* vao = new QWidget(rodape);
    vao->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    rodape->addWidget(vao);
    auto* sair = acao(rodape, "btnSair", "application-exit", QString::fromUtf8("Sair"), true);

    // The sheet is a label showing a pixmap of the current page; the scroll area takes ownership
    // of it.
    folha_ = new QLabel;
    folha_->setObjectName(QStringLiteral("folha"));
    rolagem_ = new QScrollArea(this);
    rolagem_->setWidget(folha_);
    rolagem_->setAlignment(Qt::AlignHCenter);
    rolagem_->setBackgroundRole(QPalette::Dark);
    auto* l = new QVBoxLayout(this);
    l->addWidget(barra);
    l->addWidget(rolagem_, 1);
    l->addWidget(rodape);
    // The dialog is sized before the zoom is computed, since the opening zoom is read from this
    // width.
    cabeNaTela(this, pai, QSize(900, 760));

    connect(primeira, &QAction::triggered, this, [this] { mostraPagina(1); });
    // No bounds are checked here: mostraPagina clamps, so "previous" on page 1 stays on page 1.
    connect(anterior, &QAction::triggered, this, [this] { mostraPagina(pagina_ - 1); });
    connect(proxima, &QAction::triggered, this, [this] { mostraPagina(pagina_ + 1); });
    connect(ultima, &QAction::triggered, this, [this] { mostraPagina(paginas_); });
    // Each step multiplies or divides by 1.25 and defineZoom clamps the result, so from 1.0 eight
    // steps in reach about 5.96 and a ninth stops at 6.
    connect(reduz, &QAction::triggered, this, [this] { defineZoom(zoom_ / 1.25); });
    connect(amplia, &QAction::triggered, this, [this] { defineZoom(zoom_ * 1.25); });
    connect(imprimir, &QAction::triggered, this, [this] { imprimeDaVisualizacao(); });
    connect(largura, &QAction::triggered, this, [this] { ajustaLargura(); });
    connect(sair, &QAction::triggered, this, &QDialog::reject);

    // Read once; the count is not refreshed while the window is open.
    paginas_ = relatorio_.paginas();
    // Opens at the page's width within the window (not yet laid out: its own width counts).
    zoom_ = zoomDaLargura(width() - l->contentsMargins().left() - l->contentsMargins().right());
    mostraPagina(1);
}

double JanelaVisualizacao::zoomDaLargura(int larguraDaArea) const {
    // Points are converted to millimetres (25.4/72), then to pixels at the logical DPI: a page 595
    // points wide is about 210 mm, about 793 pixels at 96 dpi.
    const double larguraMm = relatorio_.layout().fullRectPoints().width() * (25.4 / 72.0);
    const double larguraPx = larguraMm * logicalDpiX() / 25.4;
    // The room inside the scroll area: its two frame edges, a vertical scroll bar's width and 20
    // pixels of margin are taken off.
    const int livre =
        larguraDaArea - 2 * rolagem_->frameWidth() - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 20;
    // With a 1-pixel frame and a 16-pixel scroll bar, a 1000-pixel area leaves 962 free pixels, so
    // a 793-pixel page gets a zoom of about 1.21. When either width is not positive, the zoom
    // stays as it was.
    return larguraPx > 0 && livre > 0 ? std::clamp(livre / larguraPx, 0.25, 6.0) : zoom_;
}

void JanelaVisualizacao::ajustaLargura() {
    defineZoom(zoomDaLargura(rolagem_->width()));
}

void JanelaVisualizacao::mostraPagina(int n) {
    // Clamped to 1..paginas_; with no pages the upper bound is still 1, so pagina_ stays 1.
    pagina_ = std::clamp(n, 1, std::max(1, paginas_));
    // An empty report reads "página 0 de 0" rather than "1 de 0".
    posicao_->setText(QString::fromUtf8("página %1 de %2").arg(paginas_ ? pagina_ : 0).arg(paginas_));
    desenhaPagina();
}

void JanelaVisualizacao::defineZoom(double zoom) {
    zoom_ = std::clamp(zoom, 0.25, 6.0);
    desenhaPagina();
}

void JanelaVisualizacao::desenhaPagina() {
    // The sheet at screen resolution times the zoom, its margins left white; drawn in the screen's
    // own pixels where it scales (twice as many at 2x), so the text stays sharp.
    const double porMm = logicalDpiY() / 25.4 * zoom_;
    const QSizeF folhaMm = relatorio_.layout().fullRectPoints().size() * (25.4 / 72.0);
    // Pixels per millimetre times the page size, truncated: at 96 dpi and zoom 1, about 3.78 px/mm
    // gives a 210 mm page 793 pixels.
    const QSize tamanho(int(folhaMm.width() * porMm), int(folhaMm.height() * porMm));
    const qreal escala = devicePixelRatioF();
    // The image holds escala times as many pixels, and setDevicePixelRatio makes it still measure
    // tamanho in logical units, which is why folha_ is resized to tamanho.
    QImage imagem(tamanho * escala, QImage::Format_RGB32);
    imagem.setDevicePixelRatio(escala);
    imagem.fill(Qt::white);
    // With no pages, only the white sheet is shown.
    if (paginas_ > 0) {
        QPainter p(&imagem);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The margin is scaled by porMm like every other length, as a value in millimetres.
        p.translate(relatorio_.margem * porMm, relatorio_.margem * porMm);
        // First and last are both pagina_, so only the current page is drawn; the empty lambda
        // gives desenha's last argument nothing to do.
        relatorio_.desenha(p, porMm, pagina_, pagina_, [] {});
    }
    folha_->setPixmap(QPixmap::fromImage(imagem));
    folha_->resize(tamanho);
}

void JanelaVisualizacao::imprimeDaVisualizacao() {
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPageLayout(relatorio_.layout());
    impressora.setFromTo(1, paginas_);
    QPrintDialog dlg(&impressora, this);
    dlg.setObjectName(QStringLiteral("DialogoImpressora"));
    // Kept at least 1, so an empty report still gives the dialog a valid range.
    dlg.setMinMax(1, std::max(1, paginas_));
    if (dlg.exec() == QDialog::Accepted) imprime(relatorio_, impressora);
}

}  // namespace velt::ui
