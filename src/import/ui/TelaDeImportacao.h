#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

class QCheckBox;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace velt::ui {

// What the two import screens share: a window over the main one, which stays disabled while it
// is open; the competência field; the "Abrir cada protocolo" choice, remembered per screen; the
// progress bar and status line; a close refused while a run goes on.
class TelaDeImportacao : public QWidget {
    Q_OBJECT
public:
    ~TelaDeImportacao() override;
    bool executando() const { return executando_; }

protected:
    // Makes the competência field; `chaveAbreCada`: where the choice of protocols is remembered.
    TelaDeImportacao(QWidget* janelaPrincipal, const char* chaveAbreCada);
    // Made after the screen's own widgets, so that the tab order runs from them on: the choice of
    // protocols (`dicaAbreCada` its tool tip), the run button, "Sair", the progress and status.
    void criaComandos(const char* dicaAbreCada, const char* textoExecutar, const char* nomeExecutar);

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    // The field as the masked edit holds it: blanks where nothing was typed.
    QString textoCompetencia() const;
    // The choice of protocols on the left, then the run button and "Sair".
    QHBoxLayout* linhaDeBotoes();
    // Runs the import with the commands disabled; what it throws is shown in a box.
    void executa(const std::function<void()>& importacao);
    // The summary as a window of its own (a child would be disabled along with this screen),
    // kept above this screen, which stays disabled until it closes and then focuses `foco`.
    void mostraResumo(QDialog* resumo, QWidget* foco);
    // The status line and the hidden list emptied once a run is over.
    void limpaAoTerminar();
    virtual void habilitaComandos(bool sim);

    QPointer<QWidget> janela_;
    QLabel* rotuloCompetencia;
    QLineEdit* campoCompetencia;
    QCheckBox* abreCadaProtocolo = nullptr;
    QPushButton* botaoExecutar = nullptr;
    QPushButton* botaoSair = nullptr;
    QProgressBar* progresso = nullptr;
    QLabel* barraDeStatus = nullptr;
    QListWidget* listaDaPasta = nullptr;  // never shown: the files of the folder being read

private:
    QString chaveAbreCada_;
    bool executando_ = false;
};

}  // namespace velt::ui
