#pragma once
#include <QWidget>
#include <functional>

#include "reports/Painel.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velt::ui {

class GraficoBarras;

// "Painel": the main window's home, a competência at a glance: batches, records, the last
// compaction and backup, the reference tables, and two charts of the last 12 months. It reads
// nothing itself: `monta` gives the figures, `verLista` opens the non-senders list of a
// competência typed MM/AAAA.
class PainelScreen : public QWidget {
    Q_OBJECT
public:
    using Montador = std::function<Painel(const Competencia&)>;
    // `marca` tells whether the figures may have changed since they were read (see atualizaSeMudou).
    PainelScreen(Montador monta, std::function<std::string()> marca,
                 std::function<void(const QString&)> verLista, QWidget* parent = nullptr);

    // Reads the figures of the competência in the field again (the current month when it is empty or
    // not a month); a failure is shown in the panel itself, not in a box.
    void atualiza();
    // Reads them again only when `marca` answers otherwise than at the last reading: after an
    // import, a removal or a reload, not at every activation of the window.
    void atualizaSeMudou();
    const Painel& painel() const { return painel_; }

private:
    void mostra();
    void mostraGraficos();

    Montador monta_;
    std::function<std::string()> marca_;
    std::string ultimaMarca_;
    std::function<void(const QString&)> verLista_;
    Painel painel_;
    QLineEdit* competencia_;
    QPushButton* atualizar_;
    QLabel* falha_;
    QLabel *esperados_, *recebidas_, *importadas_, *comErros_, *naoEnviaram_;
    QPushButton* verListaBotao_;
    QLabel *internacoes_, *ambulatoriais_, *consolidados_;
    QLabel *compactacao_, *arquivo_, *backup_, *avisoBackup_;
    QPushButton* abrirPasta_;
    QGridLayout* tabelas_;
    GraficoBarras* graficoRegistros_;
    GraficoBarras* graficoRemessas_;
};

}  // namespace velt::ui
