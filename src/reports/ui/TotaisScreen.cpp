/*
 * Holds local helpers for building edits and grids, painting grid bands, naming and opening
 * workbooks and showing a busy state. On top of them sit the search selector and two report
 * dialogs, one for totals and one for attendances. Each dialog runs a search through the
 * selector's filter into a vector of rows, fills the grid from it and keeps the rows for printing
 * and for writing a workbook to the manager's work directory. The attendances dialog also keeps
 * aberto_, which enables print and Excel only after a search with rows; printing or exporting
 * clears the screen again.
 */
#include "reports/ui/TotaisScreen.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

#include "common/DataHora.h"
#include "gestor/Gestor.h"
#include "gestor/ui/JanelaDependente.h"
#include "reports/PlanilhaTotais.h"
#include "reports/pdf/RelatoriosTotais.h"
#include "ui/AbreArquivo.h"
#include "ui/Contexto.h"
#include "ui/GradeLegivel.h"
#include "ui/ImpressaoRelatorio.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

namespace fs = std::filesystem;

namespace {

// Turns this file's UTF-8 literals into QString.
QString u8(const char* s) {
    return QString::fromUtf8(s);
}

// A null mask makes a CNES edit of at most seven characters, digits only; otherwise the given Qt
// input mask applies.
QLineEdit* edita(QWidget* pai, const char* nome, const char* mascara) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    if (mascara)
        e->setInputMask(mascara);
    else {
        e->setMaxLength(7);
        // The validator is parented to the edit, so it is deleted with it. '[0-9]*' also accepts
        // the empty text.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
    }
    return e;
}

QTableWidget* grade(QWidget* pai, const char* nome, const QStringList& colunas) {
    // Starts with zero rows; preenche sets the count.
    auto* g = new QTableWidget(0, int(colunas.size()), pai);
    g->setObjectName(nome);
    g->setHorizontalHeaderLabels(colunas);
    // Read-only cells, whole-row selection and no row numbers.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    tornaLegivel(g);
    return g;
}

// Rows are painted in bands by establishment: the colour switches each time the CNES changes.
void pintaFaixas(QTableWidget* g) {
    // Example: CNES values A, A, B, A give light, light, dark, light, since only a change from the
    // row above switches the colour.
    const QColor claro(159, 193, 244), escuro(0, 128, 192);
    QColor atual = claro;
    for (int r = 0; r < g->rowCount(); ++r) {
        // Column 0 is compared as text, so rows must arrive grouped by it for each establishment
        // to get one band.
        if (r > 0 && g->item(r, 0)->text() != g->item(r - 1, 0)->text())
            atual = atual == claro ? escuro : claro;
        for (int c = 0; c < g->columnCount(); ++c)
            if (auto* it = g->item(r, c)) it->setBackground(atual);
    }
}

void preenche(QTableWidget* g, const std::vector<QStringList>& linhas) {
    // setRowCount drops the extra rows of an earlier fill, and setItem replaces existing cells,
    // the table deleting the old items.
    g->setRowCount(int(linhas.size()));
    for (int r = 0; r < int(linhas.size()); ++r)
        for (int c = 0; c < int(linhas[r].size()); ++c) g->setItem(r, c, new QTableWidgetItem(linhas[r][c]));
    pintaFaixas(g);
}

// The workbook goes to the manager's work directory under a name of the moment, then opens in
// the desktop's spreadsheet program.
fs::path caminhoPlanilha(const char* prefixo) {
    // Without a manager record the workbook goes to the current directory.
    std::string dir = ".";
    if (auto g = LeGestor(banco())) dir = g->dirtrab;
    const DataHora h = agora();
    char nome[64];
    // The name is the prefix followed by two digits each for year modulo 100, month, day, hour,
    // minute and second. Two saves in the same second get the same name. The 64-byte buffer bounds
    // the result, and snprintf truncates anything longer.
    std::snprintf(nome, sizeof nome, "%s%02d%02d%02d%02d%02d%02d.xlsx", prefixo, h.ano % 100, h.mes, h.dia,
                  h.hora, h.minuto, h.segundo);
    return fs::path(dir) / nome;
}

// Hands the workbook's path to abreNoSistema.
void abrePlanilha(QWidget* tela, const fs::path& arquivo) {
    abreNoSistema(tela, QString::fromStdString(arquivo.string()));
}

// The screen is disabled with the hourglass while the workbook is written.
template <typename F>
void ocupado(QWidget* tela, F&& f) {
    // Restaura's destructor restores the cursor and re-enables the screen even when f throws, so
    // the override cursor is pushed once and popped once.
    tela->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restaura {
        QWidget* t;
        ~Restaura() {
            QApplication::restoreOverrideCursor();
            t->setEnabled(true);
        }
    } r{tela};
    f();
}

}  // namespace

void SeletorPesquisa::cria(QWidget* tela, const QString& titulo, bool foco) {
    grupo = new QGroupBox(titulo, tela);
    // The group is named RadioGroup1, and the edits come from this file's edita.
    grupo->setObjectName("RadioGroup1");
    botoes = new QButtonGroup(grupo);
    auto* l = new QHBoxLayout(grupo);
    const char* itens[] = {"Cnes", "Competência", "Cnes/Competência"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(u8(itens[i]), grupo);
        b->setObjectName(QString("RadioItem%1").arg(i));
        botoes->addButton(b, i);
        l->addWidget(b);
    }
    botoes->button(0)->setChecked(true);
    edtCnes = edita(tela, "edtCnes", nullptr);
    MkeCmpt = edita(tela, "MkeCmpt", "99/9999;_");
    MkeCmpt1 = edita(tela, "MkeCmpt1", "99/9999;_");
    edtCnes1 = edita(tela, "edtCnes1", nullptr);
    MkeCmpt->setEnabled(false);
    MkeCmpt1->setEnabled(false);
    edtCnes1->setEnabled(false);
    // tela as context ends the connection when the screen goes; the captured this must live at
    // least as long.
    QObject::connect(botoes, &QButtonGroup::idClicked, tela, [this, foco](int id) { escolhe(id, foco); });
}

void SeletorPesquisa::escolhe(int item, bool foco) {
    edtCnes->setEnabled(item == 0);
    MkeCmpt->setEnabled(item == 1);
    MkeCmpt1->setEnabled(item == 2);
    edtCnes1->setEnabled(item == 2);
    // Each choice empties the other choices' edits, because filtro passes all four texts on.
    if (item != 0) edtCnes->clear();
    if (item != 1) MkeCmpt->clear();
    if (item != 2) {
        MkeCmpt1->clear();
        edtCnes1->clear();
    }
    if (item == 0 && foco) edtCnes->setFocus();
}

// Hands the four raw texts to EscolheFiltroCnes, which picks the filter; nothing is trimmed or
// parsed here.
FiltroCnes SeletorPesquisa::filtro() const {
    return EscolheFiltroCnes(edtCnes->text().toStdString(), MkeCmpt->text().toStdString(),
                             MkeCmpt1->text().toStdString(), edtCnes1->text().toStdString());
}

void SeletorPesquisa::limpa() {
    edtCnes->clear();
    MkeCmpt->clear();
    MkeCmpt1->clear();
    edtCnes1->clear();
}

// ---------------------------------------------------------------- totals

Tfrm_Rel_Total::Tfrm_Rel_Total(QWidget* pai) : QDialog(pai) {
    setObjectName("frm_Rel_Total");
    setWindowTitle(u8("Total de registros por CNES"));
    seletor_.cria(this, u8("Selecione o Tipo de Pesquisa"), true);
    SpeedButton1 = new QPushButton(u8("Pesquisar"), this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton2 = new QPushButton(u8("Imprimir"), this);
    SpeedButton2->setObjectName("SpeedButton2");
    SpeedButton3 = new QPushButton(u8("&Gerar Excel"), this);
    SpeedButton3->setObjectName("SpeedButton3");
    // No button takes Enter through autoDefault; SpeedButton1 is made the default below.
    for (auto* b : {SpeedButton1, SpeedButton2, SpeedButton3}) b->setAutoDefault(false);
    DBGrid1 =
        grade(this, "DBGrid1",
              {u8("CNES"), u8("Competência"), u8("Modalidade"), u8("Quantidade"), u8("Total Registros")});
    // Column 4, the record total, is filled by SpeedButton1Click but hidden.
    DBGrid1->setColumnHidden(4, true);
    Label1 = new QLabel(u8("Total de Registros:  "), this);
    Label1->setObjectName("Label1");
    Label2 = new QLabel(u8("Total de Registros:  "), this);
    Label2->setObjectName("Label2");
    // Label2 stays hidden and mirrors Label1's text.
    Label2->hide();

    auto* campos = new QGridLayout;
    campos->addWidget(new QLabel(u8("CNES"), this), 0, 0);
    campos->addWidget(seletor_.edtCnes, 0, 1);
    campos->addWidget(new QLabel(u8("Competência"), this), 0, 2);
    campos->addWidget(seletor_.MkeCmpt, 0, 3);
    campos->addWidget(new QLabel(u8("Competência"), this), 1, 0);
    campos->addWidget(seletor_.MkeCmpt1, 1, 1);
    campos->addWidget(new QLabel(u8("CNES"), this), 1, 2);
    campos->addWidget(seletor_.edtCnes1, 1, 3);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(SpeedButton1);
    botoes->addWidget(SpeedButton2);
    botoes->addWidget(SpeedButton3);
    botoes->addStretch();
    // Pesquisar is Enter's; Sair closes, as on every screen.
    SpeedButton1->setDefault(true);
    auto* sair = new QPushButton(u8("Sair"), this);
    sair->setObjectName("BtnSair");
    sair->setAutoDefault(false);
    botoes->addWidget(sair);
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    auto* l = new QVBoxLayout(this);
    l->addWidget(seletor_.grupo);
    l->addLayout(campos);
    l->addLayout(botoes);
    l->addWidget(DBGrid1, 1);
    l->addWidget(Label1);
    l->addWidget(Label2);
    resize(640, 480);

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
}

void Tfrm_Rel_Total::SpeedButton1Click() {
    executaProtegido(this, [this] {
        // linhas_ is replaced only if TotaisPorCnes returns. pesquisou_ turns true even for an
        // empty result, which lets SpeedButton3Click export it.
        linhas_ = TotaisPorCnes(banco(), seletor_.filtro());
        pesquisou_ = true;
        std::vector<QStringList> v;
        for (const auto& r : linhas_)
            v.push_back({deCp1252(r.cnes), deCp1252(r.competencia), deCp1252(r.modalidade),
                         QString::number(r.quantidade), QString::number(r.total)});
        preenche(DBGrid1, v);
        // The count is the number of rows, not a sum of quantities.
        const QString total = u8("Total de Registros:  ") + QString::number(linhas_.size());
        Label1->setText(total);
        Label2->setText(total);
    });
}

void Tfrm_Rel_Total::SpeedButton2Click() {
    // Printing needs rows; the preview report is built from the kept linhas_.
    if (linhas_.empty()) {
        QtDriver(this).mensagem("", "Não existem resultados para impressão.", Driver::Icone::Nenhum);
        return;
    }
    executaProtegido(this, [this] { visualiza(relatorios::RelatorioTotais(linhas_), this); });
}

void Tfrm_Rel_Total::SpeedButton3Click() {
    if (!pesquisou_) {
        QtDriver(this).mensagem("", "Não há informações para gerar Excel.", Driver::Icone::Nenhum);
        return;
    }
    executaProtegido(this, [this] {
        // Named TotalRegistros plus the moment, in the manager's work directory.
        const fs::path arquivo = caminhoPlanilha("TotalRegistros");
        // ocupado restores the screen and cursor before a throw leaves this lambda, and
        // abrePlanilha and the notice are then skipped.
        ocupado(this, [&] { SalvaPlanilhaTotais(arquivo, linhas_, agora()); });
        abrePlanilha(this, arquivo);
        avisaArquivoGravado(this, u8("Excel Gerado com Sucesso!"), QString::fromStdString(arquivo.string()));
    });
}

// ---------------------------------------------------------------- attendances

TFrm_RelAtendimentos::TFrm_RelAtendimentos(QWidget* pai) : QDialog(pai) {
    setObjectName("Frm_RelAtendimentos");
    setWindowTitle(u8("Relatório de Atendimentos por CNES"));
    seletor_.cria(this, u8("Selecione o Tipo de Pesquisa"), true);
    BtnExecutar = new QPushButton(u8("Executar"), this);
    BtnExecutar->setObjectName("BtnExecutar");
    BtnImprimir = new QPushButton(u8("Imprimir"), this);
    BtnImprimir->setObjectName("BtnImprimir");
    BtnExcel = new QPushButton(u8("&Gerar Excel"), this);
    BtnExcel->setObjectName("BtnExcel");
    BtnSair = new QPushButton(u8("Sair"), this);
    BtnSair->setObjectName("BtnSair");
    // All four buttons are kept from taking Enter; Enter in the edits is handled by eventFilter.
    for (auto* b : {BtnExecutar, BtnImprimir, BtnExcel, BtnSair}) b->setAutoDefault(false);
    // Print and Excel start disabled and are enabled only by a search that returns rows.
    BtnImprimir->setEnabled(false);
    BtnExcel->setEnabled(false);
    DBGMovimento = grade(this, "DBGMovimento",
                         {u8("CNES"), u8("CMPT"), u8("Atendimento Ambulatórial"), u8("Internação"),
                          u8("Atendimento Consolidado"), u8("Total de Atendimentos")});
    // Enter moves to the next control.
    for (auto* e : {seletor_.edtCnes, seletor_.MkeCmpt, seletor_.MkeCmpt1, seletor_.edtCnes1})
        e->installEventFilter(this);

    auto* campos = new QGridLayout;
    campos->addWidget(new QLabel(u8("CNES"), this), 0, 0);
    campos->addWidget(seletor_.edtCnes, 0, 1);
    campos->addWidget(new QLabel(u8("Competência"), this), 0, 2);
    campos->addWidget(seletor_.MkeCmpt, 0, 3);
    campos->addWidget(new QLabel(u8("Competência"), this), 1, 0);
    campos->addWidget(seletor_.MkeCmpt1, 1, 1);
    campos->addWidget(new QLabel(u8("CNES"), this), 1, 2);
    campos->addWidget(seletor_.edtCnes1, 1, 3);
    auto* botoes = new QHBoxLayout;
    for (auto* b : {BtnExecutar, BtnImprimir, BtnExcel}) botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(BtnSair);
    auto* l = new QVBoxLayout(this);
    l->addWidget(seletor_.grupo);
    l->addLayout(campos);
    l->addLayout(botoes);
    l->addWidget(DBGMovimento, 1);
    resize(760, 480);

    connect(BtnExecutar, &QPushButton::clicked, this, [this] { BtnExecutarClick(); });
    connect(BtnImprimir, &QPushButton::clicked, this, [this] { BtnImprimirClick(); });
    connect(BtnExcel, &QPushButton::clicked, this, [this] { BtnExcelClick(); });
    connect(BtnSair, &QPushButton::clicked, this, [this] { BtnSairClick(); });
}

void TFrm_RelAtendimentos::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Every showing puts the focus in edtCnes.
    seletor_.edtCnes->setFocus();
}

// Only the four edits carry this filter. Return or Enter is consumed and the focus moves to the
// next child in tab order, so Enter in an edit never presses a button. Other events go on as
// usual.
bool TFrm_RelAtendimentos::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Resets to the state before any search: no rows, empty edits, print and Excel disabled. The radio
// choice and which edits are enabled are kept.
void TFrm_RelAtendimentos::limpaTela() {
    aberto_ = false;
    linhas_.clear();
    DBGMovimento->setRowCount(0);
    seletor_.limpa();
    BtnImprimir->setEnabled(false);
    BtnExcel->setEnabled(false);
}

void TFrm_RelAtendimentos::BtnExecutarClick() {
    executaProtegido(this, [this] {
        const FiltroCnes f = seletor_.filtro();
        // With no usable filter the click does nothing at all, not even show a message.
        if (f.tipo == TipoPesquisaCnes::Nenhuma) return;
        QtDriver driver(this);
        linhas_ = AtendimentosPorCnes(banco(), driver, f);
        // An empty result clears the screen, edits included. The focus goes back to the edit that
        // drove the search: edtCnes, MkeCmpt, or edtCnes1 for the pair.
        if (linhas_.empty()) {
            limpaTela();
            (f.tipo == TipoPesquisaCnes::Cnes          ? seletor_.edtCnes
             : f.tipo == TipoPesquisaCnes::Competencia ? seletor_.MkeCmpt
                                                       : seletor_.edtCnes1)
                ->setFocus();
            return;
        }
        std::vector<QStringList> v;
        for (const auto& r : linhas_)
            v.push_back({deCp1252(r.cnes), deCp1252(r.competencia), QString::number(r.ambulatorial),
                         QString::number(r.internacao), QString::number(r.consolidado),
                         QString::number(r.total)});
        preenche(DBGMovimento, v);
        // aberto_ and the two buttons mark that linhas_ holds a result.
        aberto_ = true;
        BtnImprimir->setEnabled(true);
        BtnExcel->setEnabled(true);
    });
}

void TFrm_RelAtendimentos::BtnImprimirClick() {
    if (linhas_.empty()) {
        QtDriver(this).mensagem("AVISO", "NÃO EXISTEM RESULTADOS PARA IMPRESSÃO!", Driver::Icone::Aviso);
        return;
    }
    executaProtegido(this, [this] { visualiza(relatorios::RelatorioAtendimentos(linhas_), this); });
    // After the preview the screen is cleared, so printing again needs a new search.
    limpaTela();
}

void TFrm_RelAtendimentos::BtnExcelClick() {
    // Excel is refused unless the last search brought rows; any clearing sets aberto_ false.
    if (!aberto_) {
        QtDriver(this).mensagem("AVISO", "NÃO HÁ INFORMAÇÕES PARA GERAR EXCEL!", Driver::Icone::Aviso);
        return;
    }
    executaProtegido(this, [this] {
        const fs::path arquivo = caminhoPlanilha("TotalAtendimentos");
        ocupado(this, [&] { SalvaPlanilhaAtendimentos(arquivo, linhas_, agora()); });
        abrePlanilha(this, arquivo);
        const QString nome = QString::fromStdString(arquivo.string());
        // The box shows the path with the platform's separators; its last field is the file's
        // folder.
        mostraCaixa(this,
                    Caixa{"SUCESSO", u8("EXCEL GERADO COM SUCESSO!\n\n") + QDir::toNativeSeparators(nome),
                          Driver::Icone::Informacao, false, QFileInfo(nome).absolutePath()});
        // Clearing sits inside the lambda after the writing, so a failed export keeps the result
        // for another try.
        limpaTela();
    });
}

void TFrm_RelAtendimentos::BtnSairClick() {
    // Files of the scratch tables older versions kept in the work directory go with the screen.
    executaProtegido(this, [] {
        // Without a manager record nothing is removed. fs::remove with an error_code does not
        // throw, and a missing file is not an error.
        if (auto g = LeGestor(banco()))
            for (const char* nome : {"TbAuxMov.DB", "TbAuxMov2.DB"}) {
                std::error_code ec;
                fs::remove(fs::path(g->dirtrab) / nome, ec);
            }
    });
    // The screen closes whether or not the removal worked.
    close();
}

}  // namespace velt::ui
