/*
 * Shows the operations history in a dialog, filtered and exportable to a workbook. The constructor
 * builds the filter row, the grid and the total label. It then fills the workstation list from
 * EstacoesDoHistorico and runs filtra once. filtra turns the filter fields into a FiltroHistorico,
 * checking competência and dates first. It then stores the query result in linhas_ and rebuilds
 * the grid from it. geraPlanilha writes those same stored rows, so the workbook matches what was
 * last shown.
 */
#include "maintenance/ui/HistoricoOperacoesScreen.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdio>
#include <optional>

#include "common/Competencia.h"
#include "common/Cp1252.h"
#include "common/Validacao.h"
#include "gestor/Gestor.h"
#include "maintenance/PlanilhaHistorico.h"
#include "ui/Contexto.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

namespace fs = std::filesystem;

namespace {

// A masked date, empty when left blank; nullopt with `valida` false when it is not a date.
std::optional<DataHora> leData(const QLineEdit* campo, bool fimDoDia, bool& valida) {
    const std::string t = paraUtf8(campo->text());
    // A blank masked field still holds its separators, so emptiness is tested by the absence of
    // any digit. That case means no bound and leaves valida untouched.
    if (t.find_first_of("0123456789") == std::string::npos) return std::nullopt;
    // A full "DD/MM/AAAA" text of 10 characters becomes "DDMMAAAA" by taking positions 0-1, 3-4
    // and 6-9. Any other length goes to ValidaData as typed.
    const std::string digitos = t.size() == 10 ? t.substr(0, 2) + t.substr(3, 2) + t.substr(6, 4) : t;
    if (!ValidaData(digitos)) {
        valida = false;
        return std::nullopt;
    }
    // The aggregate takes year, month and day in that order, read from positions 4-7, 2-3 and 0-1
    // of the digits.
    DataHora d{std::stoi(digitos.substr(4, 4)), std::stoi(digitos.substr(2, 2)),
               std::stoi(digitos.substr(0, 2))};
    // For the upper bound, the last instant of the day makes the whole of that day fall inside the
    // period.
    if (fimDoDia) d.hora = 23, d.minuto = 59, d.segundo = 59, d.decimilesimos = 9999;
    return d;
}

QString dataHora(const DataHora& d) {
    return deUtf8(d.ddmmyyyy() + " " + d.hhnnss());
}

// An absent count shows as an empty cell rather than zero.
QString numero(const std::optional<std::int64_t>& n) {
    return n ? QString::number(*n) : QString();
}

}  // namespace

HistoricoOperacoesScreen::HistoricoOperacoesScreen(QWidget* pai) : QDialog(pai) {
    setObjectName("HistoricoOperacoes");
    setWindowTitle(u8"Histórico de operações");
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 560);

    campoCompetencia = new QLineEdit(this);
    campoCompetencia->setObjectName("campoCompetencia");
    campoCompetencia->setInputMask("99/9999");
    comboOperacao = new QComboBox(this);
    comboOperacao->setObjectName("comboOperacao");
    // "Todas" carries empty data. filtra reads the item data, not the label, so "Todas" passes an
    // empty operation.
    comboOperacao->addItem("Todas", QString());
    // The description is shown, and the operation's name is what filtra passes on.
    for (const auto& t : tiposDeOperacao()) comboOperacao->addItem(deUtf8(t.descricao), QString(t.nome));
    comboEstacao = new QComboBox(this);
    comboEstacao->setObjectName("comboEstacao");
    comboEstacao->addItem("Todas", QString());
    campoDesde = new QLineEdit(this);
    campoDesde->setObjectName("campoDesde");
    campoDesde->setInputMask("99/99/9999");
    campoAte = new QLineEdit(this);
    campoAte->setObjectName("campoAte");
    campoAte->setInputMask("99/99/9999");
    botaoFiltrar = new QPushButton("&Filtrar", this);
    botaoFiltrar->setObjectName("botaoFiltrar");
    botaoPlanilha = new QPushButton("&Excel", this);
    botaoPlanilha->setObjectName("botaoPlanilha");

    const QStringList titulos = {"Data e hora",   u8"Estação", u8"Usuário", u8"Operação",
                                 u8"Competência", "Remessa",   u8"Geração", "Resultado",
                                 "Registros",     "Linhas",    "Mensagem"};
    // The column count comes from titulos. The valores array in filtra must keep the same eleven
    // entries in the same order.
    grade = new QTableWidget(0, int(titulos.size()), this);
    grade->setObjectName("grade");
    grade->setHorizontalHeaderLabels(titulos);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->horizontalHeader()->setStretchLastSection(true);
    rotuloTotal = new QLabel(this);
    rotuloTotal->setObjectName("rotuloTotal");

    auto* filtros = new QHBoxLayout;
    // Adds each label and its field next to each other in the single filter row.
    auto rotulo = [&](const QString& texto, QWidget* campo) {
        filtros->addWidget(new QLabel(texto, this));
        filtros->addWidget(campo);
    };
    rotulo(u8"Competência:", campoCompetencia);
    rotulo(u8"Operação:", comboOperacao);
    rotulo(u8"Estação:", comboEstacao);
    rotulo(u8"De:", campoDesde);
    rotulo(u8"Até:", campoAte);
    filtros->addWidget(botaoFiltrar);
    filtros->addWidget(botaoPlanilha);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filtros);
    layout->addWidget(grade);
    layout->addWidget(rotuloTotal);

    connect(botaoFiltrar, &QPushButton::clicked, this, &HistoricoOperacoesScreen::filtra);
    // An empty path means there were no rows. Otherwise the written file is opened with the
    // desktop's handler for it.
    connect(botaoPlanilha, &QPushButton::clicked, this, [this] {
        try {
            const fs::path arquivo = geraPlanilha();
            if (arquivo.empty()) {
                QtDriver(this).mensagem("", "Não há informações para gerar Excel.", Driver::Icone::Nenhum);
                return;
            }
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(arquivo.string())));
        } catch (const std::exception& e) {
            QtDriver(this).erro(e.what());
        }
    });

    // Workstations load before the first filter. If loading throws, filtra is skipped and the grid
    // starts empty.
    try {
        for (const std::string& e : EstacoesDoHistorico(banco())) comboEstacao->addItem(deUtf8(e), deUtf8(e));
        filtra();
    } catch (const std::exception& e) {
        QtDriver(this).erro(e.what());
    }
}

void HistoricoOperacoesScreen::filtra() {
    FiltroHistorico f;
    const std::string cmpt = paraUtf8(campoCompetencia->text());
    // The same digit test as leData, applied to the "99/9999" mask.
    if (cmpt.find_first_of("0123456789") != std::string::npos) {
        const Competencia c = Competencia::deMMBarraAAAA(cmpt);
        // An invalid competência returns before the query, so the grid and linhas_ keep the
        // previous result.
        if (!c.valida()) {
            QtDriver(this).erro("Competência Inválida.\nInforme uma competência válida.");
            return;
        }
        f.competencia = c;
    }
    f.operacao = paraUtf8(comboOperacao->currentData().toString());
    f.estacao = paraUtf8(comboEstacao->currentData().toString());
    // One flag is shared by both dates. Either read can clear it, and both are read before the
    // single check.
    bool valida = true;
    f.desde = leData(campoDesde, false, valida);
    f.ate = leData(campoAte, true, valida);
    if (!valida) {
        QtDriver(this).erro("Data inválida.");
        return;
    }
    try {
        // linhas_ is replaced only when the query succeeds. On failure the grid and the export
        // keep the earlier rows.
        linhas_ = ConsultaHistorico(banco(), f);
    } catch (const std::exception& e) {
        QtDriver(this).erro(e.what());
        return;
    }
    // setRowCount trims or extends the grid to the new size. Every cell is then given a new item.
    grade->setRowCount(int(linhas_.size()));
    for (int r = 0; r < int(linhas_.size()); ++r) {
        const LinhaHistorico& l = linhas_[std::size_t(r)];
        // A competência is shown only when complete, and is blank otherwise.
        const QString cmptTexto = l.competencia.completa() ? deUtf8(l.competencia.mmBarraAaaa()) : "";
        const QString valores[] = {dataHora(l.momento),
                                   deUtf8(l.estacao),
                                   deUtf8(l.usuario),
                                   deUtf8(DescricaoOperacao(l.operacao)),
                                   cmptTexto,
                                   deUtf8(l.remessa),
                                   l.geracao ? dataHora(*l.geracao) : QString(),
                                   deUtf8(DescricaoDesfecho(l.desfecho)),
                                   numero(l.registros),
                                   numero(l.linhas),
                                   deUtf8(l.mensagem)};
        for (int c = 0; c < int(std::size(valores)); ++c)
            grade->setItem(r, c, new QTableWidgetItem(valores[c]));
    }
    // The total counts the rows shown, which are the rows the export would write.
    rotuloTotal->setText(QString(u8"Total de Registros:  ") + QString::number(linhas_.size()));
}

fs::path HistoricoOperacoesScreen::geraPlanilha() {
    if (linhas_.empty()) return {};
    fs::path dir = ".";
    // The work directory is stored in CP1252 and converted for the path. "." is used when there is
    // no record or its directory is empty.
    if (auto g = LeGestor(banco()); g && !g->dirtrab.empty()) dir = fs::path(cp1252::toUtf8(g->dirtrab));
    const DataHora h = agora();
    char nome[64];
    // Each field is zero-padded to two digits, and ano % 100 keeps the last two digits of the
    // year. Two exports in the same second get the same name, and the same h is written into the
    // workbook.
    std::snprintf(nome, sizeof nome, "HistoricoOperacoes%02d%02d%02d%02d%02d%02d.xlsx", h.ano % 100, h.mes,
                  h.dia, h.hora, h.minuto, h.segundo);
    const fs::path arquivo = dir / nome;
    SalvaPlanilhaHistorico(arquivo, linhas_, h);
    return arquivo;
}

}  // namespace velt::ui
