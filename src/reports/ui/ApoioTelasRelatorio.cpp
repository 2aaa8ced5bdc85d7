/*
 * Helpers the report screens share: they create named widgets parented to the given screen, fill a
 * read-only grid, and name and open the generated workbook. Since every widget has a parent, Qt
 * frees it with the screen.
 */
#include "reports/ui/ApoioTelasRelatorio.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <cstdio>

#include "common/DataHora.h"
#include "gestor/Gestor.h"
#include "ui/AbreArquivo.h"
#include "ui/Contexto.h"
#include "ui/GradeLegivel.h"

namespace velt::ui::apoio {

namespace fs = std::filesystem;

QLineEdit* edita(QWidget* pai, const char* nome, const char* mascara) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    if (mascara)
        e->setInputMask(mascara);
    else {
        // Without a mask the edit takes at most seven characters and the validator allows digits
        // only; the validator is parented to the edit and goes with it.
        e->setMaxLength(7);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
    }
    return e;
}

QTableWidget* grade(QWidget* pai, const char* nome, const QStringList& colunas, bool linhaInteira) {
    auto* g = new QTableWidget(0, int(colunas.size()), pai);
    g->setObjectName(nome);
    g->setHorizontalHeaderLabels(colunas);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (linhaInteira) g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    tornaLegivel(g);
    return g;
}

QPushButton* botao(QWidget* pai, const char* nome, const char* texto) {
    auto* b = new QPushButton(u8(texto), pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

namespace {

// The colour switches each time the CNES changes.
void pintaFaixas(QTableWidget* g) {
    const QColor claro(159, 193, 244), escuro(0, 128, 192);
    QColor atual = claro;
    for (int r = 0; r < g->rowCount(); ++r) {
        // Each row's first cell is compared with the previous row's, so the colour flips at every
        // change of value; e.g. A, A, B, A gives light, light, dark, light.
        if (r > 0 && g->item(r, 0)->text() != g->item(r - 1, 0)->text())
            atual = atual == claro ? escuro : claro;
        for (int c = 0; c < g->columnCount(); ++c)
            if (auto* it = g->item(r, c)) it->setBackground(atual);
    }
}

}  // namespace

void preenche(QTableWidget* g, const std::vector<QStringList>& linhas) {
    g->setRowCount(int(linhas.size()));
    for (int r = 0; r < int(linhas.size()); ++r)
        for (int c = 0; c < int(linhas[r].size()); ++c) g->setItem(r, c, new QTableWidgetItem(linhas[r][c]));
    pintaFaixas(g);
}

fs::path caminhoPlanilha(const char* prefixo) {
    std::string dir = ".";
    // Without a manager record the workbook goes to the current directory.
    if (auto g = LeGestor(banco())) dir = g->dirtrab;
    const DataHora h = agora();
    char nome[64];
    // The name is the prefix followed by a two-digit year, then month, day, hour, minute and
    // second, each zero-padded; two calls within the same second produce the same name.
    std::snprintf(nome, sizeof nome, "%s%02d%02d%02d%02d%02d%02d.xlsx", prefixo, h.ano % 100, h.mes, h.dia,
                  h.hora, h.minuto, h.segundo);
    return fs::path(dir) / nome;
}

void abrePlanilha(QWidget* tela, const fs::path& arquivo) {
    abreNoSistema(tela, QString::fromStdString(arquivo.string()));
}

}  // namespace velt::ui::apoio
