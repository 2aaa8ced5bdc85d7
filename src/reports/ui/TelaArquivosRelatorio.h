#pragma once
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>

class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace velt::render {
class RelatorioBandas;
}

namespace velt::ui {

// The file dialog of the two screens (title, filter, starting folder), replaceable so tests
// choose files without it.
using SeletorArquivosRelatorio = std::function<QStringList(QWidget* pai, const QString& titulo,
                                                           const QString& filtro, const QString& pasta)>;
void defineSeletorArquivosRelatorio(SeletorArquivosRelatorio f);  // empty restores the real dialog

// Printing without preview ("Imprimir (todos)"): the default printer unless replaced (tests send
// it to a PDF printer). Answers whether the printing succeeded.
using ImpressoraRelatorio = std::function<bool(const render::RelatorioBandas&, QWidget* pai)>;
void defineImpressoraRelatorio(ImpressoraRelatorio f);  // empty restores the default printer

// The screen the error files and the notification files share: choose files, then preview the
// selected one, print them all or delete them all. The main window is disabled while it is open.
class TelaArquivosRelatorio : public QWidget {
    Q_OBJECT
public:
    enum class Tipo { Erros, Agravo };
    TelaArquivosRelatorio(Tipo tipo, QWidget* janelaPrincipal);
    QStringList arquivos() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void localiza();
    void executa();
    render::RelatorioBandas relatorio(const QString& arquivo) const;

    Tipo tipo_;
    std::string identificacaoCp1252_;  // the manager's, read when the screen is shown
    QGroupBox* grupoArquivos;
    QPushButton* botaoLocalizar;
    QListWidget* listaArquivos;
    QGroupBox* grupoOperacoes;
    QRadioButton* opVisualizar;
    QRadioButton* opImprimir;
    QRadioButton* opRemover;
    QPushButton* botaoExecutar;
    QPushButton* botaoSair;
};

}  // namespace velt::ui
