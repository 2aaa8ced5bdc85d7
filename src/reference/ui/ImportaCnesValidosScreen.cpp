/*
 * Holds the "Importação dos CNES Válidos" window: a competência typed as MM/AAAA, a folder picked
 * with a browse button, a progress bar and import/exit buttons. The folder lives in a static
 * shared by every instance and is updated only by the browse button. BitBtn5Click runs
 * ImportaCnesValidos on that folder and the parsed competência, reports progress through
 * DriverCnesValidos and, on an invalid competência or a missing file, clears the field for a new
 * entry.
 */
#include "reference/ui/ImportaCnesValidosScreen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <exception>

#include "reference/ImportaCnesValidos.h"
#include "reference/ui/DialogosReferencia.h"
#include "ui/Contexto.h"
#include "ui/QtDriver.h"

namespace velt::ui {
namespace {

// Sends the import's progress to this window's bar; every other driver call is left to QtDriver.
class DriverCnesValidos : public QtDriver {
public:
    DriverCnesValidos(QWidget* pai, QProgressBar* barra) : QtDriver(pai), barra_(barra) {}
    void progresso(std::int64_t posicao, std::int64_t maximo) override {
        // A maximum of 0 leaves the bar empty (a Qt bar without range would show a busy indicator).
        barra_->setRange(0, maximo > 0 ? int(maximo) : 1);
        // The position is narrowed to int, the same as the maximum.
        barra_->setValue(maximo > 0 ? int(posicao) : 0);
    }

private:
    QProgressBar* barra_;
};

}  // namespace

// Function-local static: the folder survives closing the window and is shared by every instance
// for the rest of the run.
QString& ImportaCnesValidosScreen::pastaLembrada() {
    static QString pasta;
    return pasta;
}

// A dialog-style window with only a title bar; CustomizeWindowHint without close or minimize hints
// drops those buttons, and the size is fixed.
ImportaCnesValidosScreen::ImportaCnesValidosScreen(QWidget* dono)
    : QWidget(dono,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("FrmImportacaoCNESValidos");
    setWindowTitle("Importação dos CNES Válidos");
    // The widget is destroyed when closed, so each opening builds a new one; only the static
    // folder carries over.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* rotuloCompetencia = new QLabel("Competência:", this);
    campoCompetencia = new QLineEdit(this);
    campoCompetencia->setObjectName("campoCompetencia");
    // Two digits, a slash and four digits, all required, with "_" marking empty places; "03/2024"
    // fills it completely.
    campoCompetencia->setInputMask("99/9999;_");
    campoCompetencia->setMaximumWidth(90);
    auto* rotuloPasta = new QLabel("Diretório (Pasta onde se encontra o arquivo CNESVAL.txt)", this);
    // Starts with the folder remembered from earlier openings.
    ed_Arquivo = new QLineEdit(pastaLembrada(), this);
    ed_Arquivo->setObjectName("ed_Arquivo");
    auto* botaoPasta = new QToolButton(this);
    botaoPasta->setObjectName("botaoPasta");
    botaoPasta->setText("...");
    botaoPasta->setAutoRaise(false);
    Progresso = new QProgressBar(this);
    Progresso->setObjectName("Progresso");
    Progresso->setRange(0, 1);
    Progresso->setValue(0);
    Progresso->setTextVisible(false);
    botaoImportar = new QPushButton("Importar", this);
    botaoImportar->setObjectName("botaoImportar");
    botaoSair = new QPushButton("Sair", this);
    botaoSair->setObjectName("botaoSair");

    auto* g = new QGridLayout(this);
    g->addWidget(rotuloCompetencia, 0, 0);
    g->addWidget(campoCompetencia, 0, 1, Qt::AlignLeft);
    g->addWidget(rotuloPasta, 1, 0, 1, 3);
    g->addWidget(ed_Arquivo, 2, 0, 1, 2);
    g->addWidget(botaoPasta, 2, 2);
    g->addWidget(Progresso, 3, 0, 1, 3);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(botaoImportar);
    botoes->addWidget(botaoSair);
    g->addLayout(botoes, 4, 0, 1, 3);
    // Fixed at the layout's preferred size, widened to at least 440 pixels.
    setFixedSize(sizeHint().expandedTo(QSize(440, 0)));

    connect(botaoPasta, &QToolButton::clicked, this, &ImportaCnesValidosScreen::SpeedButton3Click);
    connect(botaoImportar, &QPushButton::clicked, this, &ImportaCnesValidosScreen::BitBtn5Click);
    connect(botaoSair, &QPushButton::clicked, this, &QWidget::close);
}

void ImportaCnesValidosScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Focus goes to the competência field each time the window is shown.
    campoCompetencia->setFocus();
}

// An empty answer means the user cancelled; the remembered folder and the field then stay as they
// were.
void ImportaCnesValidosScreen::SpeedButton3Click() {
    QString escolhida = escolhePasta(this, "Pasta para ler o Arquivo", ed_Arquivo->text());
    if (escolhida.isEmpty()) return;
    // The choice is stored in the shared static before the field shows it, so the import and later
    // windows use it.
    pastaLembrada() = escolhida;
    ed_Arquivo->setText(escolhida);
}

void ImportaCnesValidosScreen::BitBtn5Click() {
    // Both buttons are off during the run, so the window can't be closed or the import restarted.
    botaoImportar->setEnabled(false);
    botaoSair->setEnabled(false);
    try {
        DriverCnesValidos driver(this, Progresso);
        ImportaCnesValidos imp(banco(), driver);
        // The folder comes from pastaLembrada(), not from ed_Arquivo's text, so only a folder
        // picked with the browse button counts.
        auto r = imp.executa(pastaLembrada().toStdString(),
                             Competencia::deMMBarraAAAA(campoCompetencia->text().toStdString()));
        using Situacao = ResultadoCnesValidos::Situacao;
        // These two outcomes empty the competência and focus it for a new entry; every other
        // outcome keeps what was typed.
        if (r.situacao == Situacao::CompetenciaInvalida || r.situacao == Situacao::ArquivoAusente) {
            campoCompetencia->clear();
            campoCompetencia->setFocus();
        }
    } catch (const std::exception& e) {
        // A std::exception is shown with its own text under the code "VELT02".
        mostraCaixa(this, Caixa{"VELT02", QString::fromUtf8(e.what()), velt::Driver::Icone::Erro, false});
    }
    // Both buttons come back after success and after a caught failure.
    botaoImportar->setEnabled(true);
    botaoSair->setEnabled(true);
}

}  // namespace velt::ui
