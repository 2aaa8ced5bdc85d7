/*
 * A modal search dialog over a ConsultaGeral. The clerk types a value, which is forced to
 * capitals, and picks a key from the list. Every change reruns the query and points a
 * ModeloConsulta grid at the resulting data set. After exec returns, the opener reads the grid's
 * current row through valorCampo. An event filter makes Enter and the arrow keys move focus
 * between the edit, the key list and the grid, and a click on either label reruns the search.
 */
#include "reference/ui/PesquisaGeralScreen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <exception>

#include "reference/ui/ModeloConsulta.h"
#include "reference/ui/NomesLegiveis.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

PesquisaGeralScreen::PesquisaGeralScreen(QWidget* dono, Database& db, const QString& titulo,
                                         const std::string& sqlBase, std::vector<std::string> chaves)
    : QDialog(dono), consulta_(std::make_unique<ConsultaGeral>(db, sqlBase, chaves)) {
    setObjectName("F_ConsultaQuery");
    setWindowTitle(titulo.isEmpty() ? QString("Tela de Pesquisa") : titulo);
    setModal(true);

    rotuloValor = new QLabel("Valor da Pesquisa:", this);
    rotuloValor->setObjectName("rotuloValor");
    campoValor = new QLineEdit(this);
    campoValor->setObjectName("campoValor");
    rotuloChave = new QLabel("Chave para Pesquisa", this);
    rotuloChave->setObjectName("rotuloChave");
    listaChaves = new QListWidget(this);
    listaChaves->setObjectName("listaChaves");
    listaChaves->setMaximumHeight(60);
    gradePesquisa = new QTableView(this);
    gradePesquisa->setObjectName("gradePesquisa");
    preparaGrade(gradePesquisa);
    // The model starts with no data set and an empty column list, so it shows every field of the
    // result; the first executa in showEvent gives it its rows.
    modelo_ = new ModeloConsulta(nullptr, {}, this);
    gradePesquisa->setModel(modelo_);
    botaoOk = new QPushButton("OK", this);
    botaoOk->setObjectName("botaoOk");
    botaoOk->setAutoDefault(false);

    auto* g = new QGridLayout(this);
    g->addWidget(rotuloValor, 0, 0);
    g->addWidget(rotuloChave, 0, 1);
    g->addWidget(campoValor, 1, 0);
    g->addWidget(listaChaves, 1, 1);
    g->addWidget(gradePesquisa, 2, 0, 1, 2);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(botaoOk);
    g->addLayout(botoes, 3, 0, 1, 2);
    setTabOrder(campoValor, listaChaves);
    setTabOrder(listaChaves, gradePesquisa);
    setTabOrder(gradePesquisa, botaoOk);
    resize(640, 480);

    // The keys as the clerk reads them; the search uses them by their place in the list.
    for (const auto& c : consulta_->chaves()) listaChaves->addItem(tituloLegivel(c));

    // Edit1Change both forces capitals and reruns the query, so each keystroke costs one query.
    connect(campoValor, &QLineEdit::textChanged, this, &PesquisaGeralScreen::Edit1Change);
    // Choosing another key reruns the query at once; the row number passed in is ignored because
    // executa reads currentRow itself.
    connect(listaChaves, &QListWidget::currentRowChanged, this, [this](int) { executa(); });
    connect(botaoOk, &QPushButton::clicked, this, &QDialog::accept);
    for (QObject* o : {static_cast<QObject*>(campoValor), static_cast<QObject*>(listaChaves),
                       static_cast<QObject*>(gradePesquisa), static_cast<QObject*>(rotuloValor),
                       static_cast<QObject*>(rotuloChave)})
        o->installEventFilter(this);
}

PesquisaGeralScreen::~PesquisaGeralScreen() {
    // The grid lets go of the rows before the data sets holding them go.
    modelo_->reinicia(nullptr);
}

void PesquisaGeralScreen::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    {
        // The signal is blocked so that selecting row 0 does not fire currentRowChanged; otherwise
        // the query would run twice, once here and once in the executa call below.
        QSignalBlocker b(listaChaves);
        listaChaves->setCurrentRow(0);
    }
    executa();
    campoValor->setFocus();
}

void PesquisaGeralScreen::Edit1Change(const QString& texto) {
    // The value is typed in capitals.
    if (texto != texto.toUpper()) {
        // The cursor is saved because setText moves it to the end. Blocking the signal keeps
        // setText from re-entering Edit1Change, so each keystroke runs executa once.
        const int cursor = campoValor->cursorPosition();
        QSignalBlocker b(campoValor);
        campoValor->setText(texto.toUpper());
        campoValor->setCursorPosition(cursor);
    }
    executa();
}

void PesquisaGeralScreen::executa() {
    const int chave = listaChaves->currentRow();
    try {
        // With no key selected, currentRow returns -1 and the first key is used instead.
        consulta_->defineChave(chave < 0 ? 0 : std::size_t(chave));
        consulta_->defineValor(paraCp1252(campoValor->text()));
        ConjuntoConsulta& c = consulta_->executa();
        modelo_->reinicia(&c);
    } catch (const std::exception& e) {
        // On failure the grid is detached from the data set and a box shows the exception text;
        // the column widths and the widened flag stay as they were.
        modelo_->reinicia(nullptr);
        mostraCaixa(this, Caixa{"", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
        return;
    }
    // The columns are the same at every key: widened once, on the first rows shown.
    if (!colunasAjustadas_ && modelo_->rowCount() > 0) {
        ajustaColunas(gradePesquisa);
        colunasAjustadas_ = true;
    }
    // The first row is made current, so pressing OK without touching the grid still returns the
    // first row through valorCampo.
    if (modelo_->rowCount() > 0) gradePesquisa->setCurrentIndex(modelo_->index(0, 0));
}

std::string PesquisaGeralScreen::valorCampo(const std::string& campo) const {
    // With no rows, valorCampo returns "" without asking the model.
    if (modelo_->rowCount() == 0) return {};
    const QModelIndex atual = gradePesquisa->currentIndex();
    // If the grid has no current index, the first row is read.
    return modelo_->valor(atual.isValid() ? atual.row() : 0, campo);
}

bool PesquisaGeralScreen::eventFilter(QObject* objeto, QEvent* evento) {
    // A click on either label reruns the query but returns false, so the label still receives the
    // click.
    if (evento->type() == QEvent::MouseButtonPress && (objeto == rotuloValor || objeto == rotuloChave)) {
        executa();
        return false;
    }
    if (evento->type() != QEvent::KeyPress) return QDialog::eventFilter(objeto, evento);
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    // In the edit and the key list, Enter and Down move focus forward and Up moves it back. These
    // keys are consumed, so the arrows never change the selected row of the list.
    if (objeto == campoValor || objeto == listaChaves) {
        if (enter || tecla == Qt::Key_Down) {
            focusNextChild();
            return true;
        }
        if (tecla == Qt::Key_Up) {
            focusPreviousChild();
            return true;
        }
    } else if (objeto == gradePesquisa && enter) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace velt::ui
