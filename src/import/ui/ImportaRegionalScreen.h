#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace velt::ui {

// The file dialog of "Processar" (title, filter), replaceable so tests choose files without it.
using SeletorRegionais = std::function<QStringList(QWidget* pai, const QString& filtro)>;
void defineSeletorRegionais(SeletorRegionais f);  // empty restores the real dialog

// "Importa Regional": imports the transmission files of regional offices for one competência.
// TForm25
class ImportaRegionalScreen : public QWidget {
    Q_OBJECT
public:
    explicit ImportaRegionalScreen(QWidget* janelaPrincipal);
    ~ImportaRegionalScreen() override;
    bool executando() const { return executando_; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void BtnImportarClick();
    QString textoCompetencia() const;
    void habilitaComandos(bool sim);

    QPointer<QWidget> janela_;
    QLineEdit* MaskEdit1;
    QListWidget* ListBox1;
    QPushButton* BtnImportar;
    QPushButton* BtnFechar;
    QProgressBar* Progresso;
    QLabel* StatusBar1;
    QListWidget* FileListBox1;
    QCheckBox* abreCadaProtocolo_;
    bool executando_ = false;
};

}  // namespace velt::ui
