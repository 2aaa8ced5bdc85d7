/*
 * The screen reads a competência typed as MM/AAAA and a workbook checkbox, and "Executar" runs a
 * Compactacao over the database through a driver that beeps after each yes/no question and gathers
 * the run's notices. Those notices come out in one box at the end, built by mostraFim. A backup
 * the run starts outlives the run: it is handed to a BackupsPendentes object under the main
 * window, and its end is posted to the application's event loop from the backup's own thread. Both
 * buttons stay disabled for the run and are re-enabled only if the screen still exists afterwards.
 */
#include "export/ui/CompactacaoScreen.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "export/Compactacao.h"
#include "gestor/ui/JanelaDependente.h"
#include "ui/Contexto.h"
#include "ui/JanelaFilha.h"
#include "ui/MarcaComQuebra.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

namespace {

// PerguntaSimNao: the question box titled "Atenção", then a beep.
class DriverCompactacao : public QtDriver {
public:
    using QtDriver::QtDriver;
    bool pergunta(std::string_view titulo, std::string_view texto) override {
        // The beep comes only once the base question has returned its answer.
        bool r = QtDriver::pergunta(titulo, texto);
        QApplication::beep();
        return r;
    }
};

// Backups started by compactions, kept until they end: the program waits for them before it
// closes rather than cutting a backup short.
class BackupsPendentes : public QObject {
public:
    explicit BackupsPendentes(QObject* dono) : QObject(dono) { setObjectName("BackupsPendentes"); }
    void guarda(std::unique_ptr<BackupEmSegundoPlano> b) {
        // Finished backups are pruned only here, when a new one arrives, so the list holds the new
        // backup plus any still running; otherwise it goes only with this object's Qt owner.
        std::erase_if(lista_, [](const auto& x) { return x->terminou(); });
        lista_.push_back(std::move(b));
    }

private:
    std::vector<std::unique_ptr<BackupEmSegundoPlano>> lista_;
};

// Finds the single BackupsPendentes among the direct children of the window, or of qApp when there
// is no window, by its object name. The first call creates it, and its Qt parent owns it, so
// repeated runs share one list.
BackupsPendentes& pendentes(QWidget* janela) {
    QObject* dono = janela ? static_cast<QObject*>(janela) : static_cast<QObject*>(qApp);
    auto* p = dono->findChild<BackupsPendentes*>("BackupsPendentes", Qt::FindDirectChildrenOnly);
    return p ? *p : *new BackupsPendentes(dono);
}

}  // namespace

CompactacaoScreen::CompactacaoScreen(QWidget* janelaPrincipal)
    : QWidget(janelaPrincipal, kTelaSobreADona), janela_(janelaPrincipal) {
    setObjectName("Form3");
    setWindowTitle(QString::fromUtf8("Compactação"));

    auto* label = new QLabel(QString::fromUtf8("Competência:"), this);
    label->setObjectName("rotuloCompetencia");
    campoCompetencia = new QLineEdit(this);
    campoCompetencia->setObjectName("campoCompetencia");
    // Two digits, a slash and four digits, with blanks shown as underscores; the length of 7 fits
    // "MM/AAAA" exactly.
    campoCompetencia->setInputMask("99/9999;_");
    campoCompetencia->setMaxLength(7);
    campoCompetencia->setMaximumWidth(90);
    ChkExecel = new MarcaComQuebra(this);  // its long caption wraps
    ChkExecel->setObjectName("ChkExecel");
    ChkExecel->setText(
        QString::fromUtf8("Selecione para gerar planilha excel com todos os registros que serão "
                          "exportados/compatados. Atenção o "
                          "processo poderá ficar mais lento e será exigido mais memória disponivel."));
    botaoExecutar = new QPushButton("Executar", this);
    botaoExecutar->setObjectName("botaoExecutar");
    botaoSair = new QPushButton("Sair", this);
    botaoSair->setObjectName("botaoSair");
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Its room is there from the start: a notice appearing neither widens nor lengthens the window.
    StatusBar1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // One text line plus the frame on both sides plus 2 pixels; for example, a font height of 16
    // and a frame of 2 give 16 + 4 + 2 = 22.
    StatusBar1->setMinimumHeight(StatusBar1->fontMetrics().height() + 2 * StatusBar1->frameWidth() + 2);

    auto* linha = new QHBoxLayout;
    linha->addWidget(label);
    linha->addWidget(campoCompetencia);
    linha->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(botaoExecutar);
    botoes->addWidget(botaoSair);
    auto* v = new QVBoxLayout(this);
    v->addLayout(linha);
    v->addWidget(ChkExecel);
    v->addLayout(botoes);
    v->addWidget(StatusBar1);

    connect(botaoExecutar, &QPushButton::clicked, this, &CompactacaoScreen::botaoExecutarClick);
    connect(botaoSair, &QPushButton::clicked, this, &QWidget::close);
}

void CompactacaoScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    campoCompetencia->setFocus();
}

void CompactacaoScreen::botaoExecutarClick() {
    botaoExecutar->setEnabled(false);
    botaoSair->setEnabled(false);
    // The run can show boxes, and the screen may be destroyed before it returns; this pointer
    // becomes null when that happens, and every later step checks it.
    QPointer<CompactacaoScreen> eu(this);
    executaProtegido(this, [&] {
        DriverCompactacao driver(this, nullptr, StatusBar1);
        Compactacao c(banco(), driver);
        // Reported from the backup's own thread when it ends, success too (the file exists only
        // then): shown on the screens' thread after the run's own box.
        auto aoTerminar = [](const ResultadoBackup& b) {
            // The title is "VELT02" on success and "ERRO" on failure. The box is copied into the
            // queued call, so nothing of `b` is read once the backup's thread has moved on.
            Caixa caixa{b.sucesso ? "VELT02" : "ERRO", deUtf8(TextoFimDoBackup(b)),
                        b.sucesso ? Driver::Icone::Informacao : Driver::Icone::Erro, false};
            // Queued to qApp with no parent widget, so the box is shown on the screens' thread
            // even when this screen has already closed.
            QMetaObject::invokeMethod(
                qApp, [caixa] { mostraCaixa(nullptr, caixa); }, Qt::QueuedConnection);
        };
        // The run's notices come together in one box at its end, the archive to send named in it.
        driver.juntaAvisos();
        ResultadoCompactacao r;
        try {
            r = c.executa(Competencia::deMMBarraAAAA(paraUtf8(campoCompetencia->text())),
                          ChkExecel->isChecked(), aoTerminar);
        } catch (...) {
            // Notices gathered before an exception would otherwise never be shown, so they get
            // their box first. The rethrow then hands the failure on to executaProtegido
            // unchanged.
            if (!driver.avisosJuntos().isEmpty())
                mostraCaixa(this, Caixa{"VELT02", driver.avisosJuntos().join("\n\n"),
                                        Driver::Icone::Informacao, false});
            throw;
        }
        // The backup is kept under the main window rather than this screen, so it goes on even
        // after the screen closes.
        if (r.backup) pendentes(janela_).guarda(std::move(r.backup));
        mostraFim(r, driver.avisosJuntos());
        // The end box may have outlived the screen, so no widget is touched after it is gone.
        if (!eu) return;
        using Fim = ResultadoCompactacao::Fim;
        // The inputs are reset only after a completed run or an invalid competência; every other
        // ending leaves the field and the checkbox as they were.
        if (r.fim == Fim::Concluida || r.fim == Fim::CompetenciaInvalida) {
            campoCompetencia->clear();
            campoCompetencia->setFocus();
            ChkExecel->setChecked(false);
        }
    });
    // The same guard applies here, since the buttons belong to the screen.
    if (!eu) return;
    botaoExecutar->setEnabled(true);
    botaoSair->setEnabled(true);
}

void CompactacaoScreen::mostraFim(const ResultadoCompactacao& r, const QStringList& avisos) {
    QString texto = avisos.join("\n\n");
    QString pasta;
    if (r.zipado) {
        const QString zip = QString::fromStdString(r.arquivoZip.string());
        texto += QString::fromUtf8("\n\nArquivo para enviar:\n") + QDir::toNativeSeparators(zip);
        pasta = QFileInfo(zip).absolutePath();
    } else if (!r.arquivoTransmissao.empty()) {
        pasta = QFileInfo(QString::fromStdString(r.arquivoTransmissao.string())).absolutePath();
    }
    // With no notices and no archive, no box is shown, even when a folder was found.
    if (texto.trimmed().isEmpty()) return;
    mostraCaixa(this, Caixa{"VELT02", texto.trimmed(), Driver::Icone::Informacao, false, pasta});
}

}  // namespace velt::ui
