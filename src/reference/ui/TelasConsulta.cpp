/*
 * TelaConsulta is the modal look-up screen built from a DefinicaoTela. It has a title panel, a
 * filter edit NOME, a "..." button and a grid over a ModeloConsulta bound to the screen's own data
 * set. A search detaches the model, lets BuscaConsulta reopen the data set with the typed filter,
 * then reattaches the model and widens the columns. F2 in NOME opens PesquisaGeralScreen for types
 * that have one and copies the chosen field back. Municipalities sort through OrdenaGrade and
 * scale their fonts down on narrow screens; CNES adherence accepts at most seven digits.
 */
#include "reference/ui/TelasConsulta.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>

#include "common/Texto.h"
#include "reference/ui/PesquisaGeralScreen.h"
#include "ui/Contexto.h"
#include "ui/OrdenaGrade.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

namespace {

// Red comes from the low byte, then green, then blue, so 0x0000FF gives pure red and 0xFF0000
// gives pure blue.
QColor corDe(unsigned bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QPushButton* botao(QWidget* dono, const char* objeto, const char* texto) {
    auto* b = new QPushButton(QString::fromUtf8(texto), dono);
    b->setObjectName(objeto);
    b->setAutoDefault(false);  // Enter belongs to the filter edit, never to a button
    return b;
}

}  // namespace

TelaConsulta::TelaConsulta(QWidget* dono, const DefinicaoTela& definicao)
    : QDialog(dono), def_(definicao), conjunto_(CriaConjuntoConsulta(banco(), definicao.tipo)) {
    setObjectName(def_.objeto);
    setWindowTitle(QString::fromUtf8(def_.legenda));
    setModal(true);

    painelTitulo = new QLabel(QString::fromUtf8(def_.titulo), this);
    painelTitulo->setObjectName("painelTitulo");
    painelTitulo->setAutoFillBackground(true);
    QFont f = painelTitulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    painelTitulo->setFont(f);
    painelTitulo->setMinimumHeight(40);

    rotuloFiltro = new QLabel(QString::fromUtf8(def_.rotulo), this);
    rotuloFiltro->setObjectName("rotuloFiltro");
    NOME = new QLineEdit(this);
    NOME->setObjectName("NOME");
    NOME->setToolTip(def_.grafiaNova ? QString("Digite o valor da chave ou Pressione a tecla <F2>")
                                     : QString("Digite o valor da chave ou Precione a tecla <F2>"));
    rotuloFiltro->setBuddy(NOME);
    botaoPesquisar = new QToolButton(this);
    botaoPesquisar->setObjectName("botaoPesquisar");
    botaoPesquisar->setText("...");
    botaoPesquisar->setToolTip(QString::fromUtf8(
        def_.grafiaNova ? "Clique Aqui Para Abrir a Tabela - Para visualizar todos os registros o valor da "
                          "chave deve estar vazio"
                        : "Clique Aqui Para Abrir a Tabela - Para visualizar todos os registros o valor da "
                          "chave deve está vazio"));

    gradeConsulta = new QTableView(this);
    gradeConsulta->setObjectName("gradeConsulta");
    preparaGrade(gradeConsulta);
    modelo_ = new ModeloConsulta(conjunto_.get(), def_.colunas, this);
    // The shading delegate is parented to the grid and is destroyed with it.
    if (def_.sombreada) gradeConsulta->setItemDelegate(new SombraLinhas(gradeConsulta));
    if (def_.tipo == TipoConsulta::Municipio) {
        // A sort must see every row, not only those the grid has read so far.
        connect(gradeConsulta->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this] { modelo_->buscaTodas(); });
        // In this branch the model reaches the grid through OrdenaGrade::instala; setModel is
        // called only in the other branch.
        ordena_ = OrdenaGrade::instala(gradeConsulta, modelo_);
    } else {
        gradeConsulta->setModel(modelo_);
    }

    botaoSair = botao(this, "botaoSair", "&Sair");
    connect(botaoSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(botaoPesquisar, &QToolButton::clicked, this, &TelaConsulta::pesquisa);

    auto* g = new QGridLayout(this);
    g->addWidget(painelTitulo, 0, 0, 1, 3);
    g->addWidget(rotuloFiltro, 1, 0);
    g->addWidget(NOME, 1, 1);
    g->addWidget(botaoPesquisar, 1, 2);
    g->addWidget(gradeConsulta, 2, 0, 1, 3);
    g->setColumnStretch(1, 1);
    auto* botoes = new QHBoxLayout;
    // The record buttons ("Incluir", "Alterar", "Deletar", "Listar") never do anything: not shown.
    botoes->addStretch();
    botoes->addWidget(botaoSair);
    g->addLayout(botoes, 3, 0, 1, 3);

    if (def_.tipo == TipoConsulta::CnesAdesao) {
        // NOME takes at most seven characters, and NOMEChange clears the whole edit whenever the
        // text holds anything but digits.
        NOME->setMaxLength(7);
        connect(NOME, &QLineEdit::textChanged, this, &TelaConsulta::NOMEChange);
    }
    if (def_.tipo == TipoConsulta::Municipio) {
        // A display narrower than the screen was drawn for gets the screen scaled down.
        if (QScreen* tela = QGuiApplication::primaryScreen(); tela && tela->geometry().width() < 1024) {
            // A screen 800 pixels wide gives razao 0.78125, so a 10-point font becomes about 7.8
            // points. A font sized in pixels reports pointSizeF as -1 and keeps its size.
            const double razao = double(tela->geometry().width()) / 1024.0;
            QFont fonte = font();
            if (fonte.pointSizeF() > 0) fonte.setPointSizeF(fonte.pointSizeF() * razao);
            setFont(fonte);
        }
    }
    NOME->installEventFilter(this);
    resize(800, 560);
}

TelaConsulta::~TelaConsulta() {
    // QObject deletes the child modelo_ only after members such as conjunto_ are destroyed, so the
    // model lets go of the data set here first.
    modelo_->reinicia(nullptr);
}

void TelaConsulta::aplicaCores(unsigned formulario, unsigned painel, unsigned grade) {
    // The window colour is drawn only when auto-fill is on.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, corDe(formulario));
    setPalette(p);
    QPalette pp = painelTitulo->palette();
    pp.setColor(QPalette::Window, corDe(painel));
    painelTitulo->setPalette(pp);
    QPalette pg = gradeConsulta->palette();
    pg.setColor(QPalette::Base, corDe(grade));
    gradeConsulta->setPalette(pg);
}

void TelaConsulta::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The grid starts empty until a search.
    modelo_->reinicia(nullptr);
    conjunto_->fecha();
    modelo_->reinicia(conjunto_.get());
    NOME->setFocus();
}

void TelaConsulta::pesquisa() {
    busca(false);
}

void TelaConsulta::busca(bool doF2) {
    // The grid lets go of the old rows before the data set is reopened under it.
    modelo_->reinicia(nullptr);
    QtDriver driver(this);
    // The filter is passed as CP1252 bytes; doF2 is true only when the search follows a value
    // chosen with F2.
    BuscaConsulta(*conjunto_, def_.tipo, paraCp1252(NOME->text()), doF2, driver);
    modelo_->reinicia(conjunto_.get());
    ajustaColunas(gradeConsulta);
    // The index is taken from the grid's own model rather than from modelo_, so it matches
    // whichever model the view holds.
    if (modelo_->rowCount() > 0) gradeConsulta->setCurrentIndex(gradeConsulta->model()->index(0, 0));
}

void TelaConsulta::NOMEKeyDownF2() {
    // Types without a general search ignore F2, though eventFilter still consumes the key.
    if (!TemPesquisaGeral(def_.tipo)) return;
    const DefinicaoPesquisaGeral d = PesquisaGeralDe(def_.tipo);
    std::string valor;
    {
        // Titled after the screen it searches for, not after its table.
        PesquisaGeralScreen janela(this, banco(), QString::fromUtf8("Pesquisa - ") + windowTitle(), d.sqlBase,
                                   d.chaves);
        janela.exec();
        // The value is read after exec returns and before the dialog is destroyed at the end of
        // the block. Closing and OK both return the current row's field, and the value is "" when
        // the grid had no rows.
        valor = janela.valorCampo(d.campo);
    }
    if (d.apara) valor = std::string(apara(valor));
    NOME->setText(deCp1252(valor));
    // Only municipalities and CNES adherence search at once; the other types just fill NOME. For
    // CNES adherence, setText also fires NOMEChange, which checks for digits.
    if (def_.tipo == TipoConsulta::Municipio || def_.tipo == TipoConsulta::CnesAdesao) {
        NOME->setFocus();
        busca(true);
    }
}

void TelaConsulta::NOMEChange(const QString& texto) {
    // Any non-digit content, pasted text included, clears the whole edit and shows
    // kSomenteNumeros. The clear is done with signals blocked so it does not re-enter this method.
    if (SoDigitos(paraCp1252(texto))) return;
    {
        QSignalBlocker b(NOME);
        NOME->clear();
    }
    QtDriver(this).mensagem("", kSomenteNumeros, Driver::Icone::Nenhum);
}

bool TelaConsulta::eventFilter(QObject* objeto, QEvent* evento) {
    // Only key presses in NOME are handled here; every other event passes on unchanged.
    if (objeto != NOME || evento->type() != QEvent::KeyPress) return QDialog::eventFilter(objeto, evento);
    auto* k = static_cast<QKeyEvent*>(evento);
    if (k->key() == Qt::Key_F2) {
        NOMEKeyDownF2();
        return true;
    }
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        busca(false);  // the grid always answers the filter typed
        return true;   // never the dialog's default button
    }
    // For CNES adherence, a printable non-digit key is refused before it reaches the edit. Control
    // keys such as Backspace have text below a space and pass through. The paste shortcut is let
    // through and checked afterwards by NOMEChange.
    if (def_.tipo == TipoConsulta::CnesAdesao && !k->matches(QKeySequence::Paste)) {
        const QString t = k->text();
        if (!t.isEmpty() && t[0] >= QChar(' ') && !t[0].isDigit()) {
            QtDriver(this).mensagem("", kSomenteNumeros, Driver::Icone::Nenhum);
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace velt::ui
