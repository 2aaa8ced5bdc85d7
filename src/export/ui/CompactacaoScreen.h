#pragma once
#include <QStringList>
#include <QWidget>

#include "export/Compactacao.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velt::ui {

// "Compactação": builds, zips and stamps the transmission file of a competência, with the
// optional workbook, then starts the backup. The backup goes on after the run; a backup that
// fails is reported when it ends.
// TForm3
class CompactacaoScreen : public QWidget {
    Q_OBJECT
public:
    explicit CompactacaoScreen(QWidget* janelaPrincipal);

    QLineEdit* campoCompetencia;
    QCheckBox* ChkExecel;
    QPushButton* botaoExecutar;
    QPushButton* botaoSair;
    QLabel* StatusBar1;

    void botaoExecutarClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The one box that ends a run: its notices and the archive to send, with "Abrir pasta".
    void mostraFim(const ResultadoCompactacao& r, const QStringList& avisos);
    QWidget* janela_;
};

}  // namespace velt::ui
