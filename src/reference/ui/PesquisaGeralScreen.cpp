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

    Label1 = new QLabel("Valor da Pesquisa:", this);
    Label1->setObjectName("Label1");
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Label2 = new QLabel("Chave para Pesquisa", this);
    Label2->setObjectName("Label2");
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setMaximumHeight(60);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName("DBGrid1");
    preparaGrade(DBGrid1);
    modelo_ = new ModeloConsulta(nullptr, {}, this);
    DBGrid1->setModel(modelo_);
    BitBtn1 = new QPushButton("OK", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setAutoDefault(false);

    auto* g = new QGridLayout(this);
    g->addWidget(Label1, 0, 0);
    g->addWidget(Label2, 0, 1);
    g->addWidget(Edit1, 1, 0);
    g->addWidget(ListBox1, 1, 1);
    g->addWidget(DBGrid1, 2, 0, 1, 2);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BitBtn1);
    g->addLayout(botoes, 3, 0, 1, 2);
    setTabOrder(Edit1, ListBox1);
    setTabOrder(ListBox1, DBGrid1);
    setTabOrder(DBGrid1, BitBtn1);
    resize(640, 480);

    // The keys as the clerk reads them; the search uses them by their place in the list.
    for (const auto& c : consulta_->chaves()) ListBox1->addItem(tituloLegivel(c));

    connect(Edit1, &QLineEdit::textChanged, this, &PesquisaGeralScreen::Edit1Change);
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int) { executa(); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    for (QObject* o :
         {static_cast<QObject*>(Edit1), static_cast<QObject*>(ListBox1), static_cast<QObject*>(DBGrid1),
          static_cast<QObject*>(Label1), static_cast<QObject*>(Label2)})
        o->installEventFilter(this);
}

PesquisaGeralScreen::~PesquisaGeralScreen() {
    // The grid lets go of the rows before the data sets holding them go.
    modelo_->reinicia(nullptr);
}

void PesquisaGeralScreen::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    {
        QSignalBlocker b(ListBox1);
        ListBox1->setCurrentRow(0);
    }
    executa();
    Edit1->setFocus();
}

void PesquisaGeralScreen::Edit1Change(const QString& texto) {
    // The value is typed in capitals.
    if (texto != texto.toUpper()) {
        const int cursor = Edit1->cursorPosition();
        QSignalBlocker b(Edit1);
        Edit1->setText(texto.toUpper());
        Edit1->setCursorPosition(cursor);
    }
    executa();
}

void PesquisaGeralScreen::executa() {
    const int chave = ListBox1->currentRow();
    try {
        consulta_->defineChave(chave < 0 ? 0 : std::size_t(chave));
        consulta_->defineValor(paraCp1252(Edit1->text()));
        ConjuntoConsulta& c = consulta_->executa();
        modelo_->reinicia(&c);
    } catch (const std::exception& e) {
        modelo_->reinicia(nullptr);
        mostraCaixa(this, Caixa{"", QString::fromUtf8(e.what()), Driver::Icone::Erro, false});
        return;
    }
    // The columns are the same at every key: widened once, on the first rows shown.
    if (!colunasAjustadas_ && modelo_->rowCount() > 0) {
        ajustaColunas(DBGrid1);
        colunasAjustadas_ = true;
    }
    if (modelo_->rowCount() > 0) DBGrid1->setCurrentIndex(modelo_->index(0, 0));
}

std::string PesquisaGeralScreen::valorCampo(const std::string& campo) const {
    if (modelo_->rowCount() == 0) return {};
    const QModelIndex atual = DBGrid1->currentIndex();
    return modelo_->valor(atual.isValid() ? atual.row() : 0, campo);
}

bool PesquisaGeralScreen::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::MouseButtonPress && (objeto == Label1 || objeto == Label2)) {
        executa();
        return false;
    }
    if (evento->type() != QEvent::KeyPress) return QDialog::eventFilter(objeto, evento);
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    if (objeto == Edit1 || objeto == ListBox1) {
        if (enter || tecla == Qt::Key_Down) {
            focusNextChild();
            return true;
        }
        if (tecla == Qt::Key_Up) {
            focusPreviousChild();
            return true;
        }
    } else if (objeto == DBGrid1 && enter) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace velt::ui
