/*
 * Holds three report screens over attendances by source of payment, built with local helpers for
 * text, read-only grids and buttons. TFrmFonteRemuAlta reads the CNES and the competência as plain
 * strings, according to the selector's checked option, and previews FontePorAlta's report after
 * the manager check. TFrmConsultaQuantFonteRemuneracao runs QuantidadePorFonte into resultado_ and
 * fills a grid and a total from it. Its print button builds a PDF from that stored result, writes
 * it to the Protocolos folder of the work directory and previews it. TForm15 lists per-CNES counts
 * per source for one competência and removes a work file when its Sair button closes it.
 */
#include "reports/ui/FonteScreen.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <filesystem>

#include "common/ArquivoAtomico.h"
#include "common/DataHora.h"
#include "gestor/Gestor.h"
#include "gestor/ui/JanelaDependente.h"
#include "reports/pdf/RelatoriosTotais.h"
#include "ui/AbreArquivo.h"
#include "ui/Contexto.h"
#include "ui/GradeLegivel.h"
#include "ui/ImpressaoRelatorio.h"
#include "ui/JanelaFilha.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

namespace fs = std::filesystem;

namespace {

// Literals are read as UTF-8, so accented titles such as "Competência" reach Qt intact.
QString u8(const char* s) {
    return QString::fromUtf8(s);
}

// The grid starts with no rows and one column per header. Each search sizes it later with
// setRowCount, and the edit triggers are off, so cells only display.
QTableWidget* grade(QWidget* pai, const char* nome, const QStringList& colunas) {
    auto* g = new QTableWidget(0, int(colunas.size()), pai);
    g->setObjectName(nome);
    g->setHorizontalHeaderLabels(colunas);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    tornaLegivel(g);
    return g;
}

// With autoDefault off, a button that gets focus does not become the dialog's default, so Enter in
// a field does not press it.
QPushButton* botao(QWidget* pai, const char* nome, const char* texto) {
    auto* b = new QPushButton(u8(texto), pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// ---------------------------------------------------------------- source and discharge

TFrmFonteRemuAlta::TFrmFonteRemuAlta(QWidget* pai) : QDialog(pai) {
    setObjectName("FrmFonteRemuAlta");
    setWindowTitle(u8("Total de Atendimentos Por Fonte de Remuneração x Alta"));  // its menu entry's title
    // cria must run before the grid below, which takes seletor_'s field pointers.
    seletor_.cria(this, u8("Selecione o Tipo de Pesquisa, para todos clique em imprimir sem preencher"),
                  false);
    SpeedButton4 = botao(this, "SpeedButton4", "Imprimir");
    BitBtn2 = botao(this, "BitBtn2", "Sair");
    auto* campos = new QGridLayout;
    campos->addWidget(new QLabel(u8("CNES"), this), 0, 0);
    campos->addWidget(seletor_.edtCnes, 0, 1);
    campos->addWidget(new QLabel(u8("Competência"), this), 0, 2);
    campos->addWidget(seletor_.MkeCmpt, 0, 3);
    campos->addWidget(new QLabel(u8("CNES"), this), 1, 0);
    campos->addWidget(seletor_.edtCnes1, 1, 1);
    campos->addWidget(new QLabel(u8("Competência"), this), 1, 2);
    campos->addWidget(seletor_.MkeCmpt1, 1, 3);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(SpeedButton4);
    botoes->addStretch();
    botoes->addWidget(BitBtn2);
    auto* l = new QVBoxLayout(this);
    l->addWidget(seletor_.grupo);
    l->addLayout(campos);
    l->addLayout(botoes);
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmFonteRemuAlta::SpeedButton4Click() {
    if (!passaGuarda(this)) return;
    executaProtegido(this, [this] {
        // Whichever of the two strings the checked option does not set stays empty.
        std::string cnes, cmpt;
        switch (seletor_.botoes->checkedId()) {
            case 0:
                cnes = seletor_.edtCnes->text().trimmed().toStdString();
                break;
            case 1:
                // CompetenciaDaMascara turns the masked field text into the string that
                // FontePorAlta and the report receive.
                cmpt = CompetenciaDaMascara(seletor_.MkeCmpt->text().toStdString());
                break;
            // Any id other than 0 or 1 reads both fields of the second row, including -1 when no
            // option is checked.
            default:
                cnes = seletor_.edtCnes1->text().trimmed().toStdString();
                cmpt = CompetenciaDaMascara(seletor_.MkeCmpt1->text().toStdString());
        }
        // The query and the report get the same cnes and cmpt strings.
        const auto linhas = FontePorAlta(banco(), cnes, cmpt);
        visualiza(relatorios::RelatorioFonteAlta(linhas, cnes, cmpt), this);
    });
}

// ---------------------------------------------------------------- quantity per source

TFrmConsultaQuantFonteRemuneracao::TFrmConsultaQuantFonteRemuneracao(QWidget* pai) : QDialog(pai) {
    setObjectName("FrmConsultaQuantFonteRemuneracao");
    setWindowTitle(u8("Quantidade de Atendimentos por Fonte de Remuneração"));
    MkEdtCnes = new QLineEdit(this);
    MkEdtCnes->setObjectName("MkEdtCnes");
    // The field has a length cap but no validator, so non-digit text reaches QuantidadePorFonte,
    // and the result's cnesValido decides.
    MkEdtCnes->setMaxLength(7);
    cbMes = new QComboBox(this);
    cbMes->setObjectName("cbMes");
    for (const char* m : {"Todos", "Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho",
                          "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"})
        cbMes->addItem(u8(m));
    CbAno = new QComboBox(this);
    CbAno->setObjectName("CbAno");
    // No items are added here, so the year is whatever text the user types in the editable combo.
    CbAno->setEditable(true);
    btnExecutar = botao(this, "btnExecutar", "Executar");
    BtnImprimir = botao(this, "BtnImprimir", "Imprimir");
    BitBtn2 = botao(this, "BitBtn2", "Sair");
    DBGRemessa =
        grade(this, "DBGRemessa", {u8("CNES"), u8("Competência"), u8("Quantidade"), u8("Tipo de Fonte")});
    DBGRemessa->horizontalHeader()->setStretchLastSection(true);
    lblTotal = new QLabel(u8("0"), this);
    lblTotal->setObjectName("lblTotal");

    auto* campos = new QHBoxLayout;
    campos->addWidget(new QLabel(u8("CNES"), this));
    campos->addWidget(MkEdtCnes);
    campos->addWidget(new QLabel(u8("Mês"), this));
    campos->addWidget(cbMes);
    campos->addWidget(new QLabel(u8("Ano"), this));
    campos->addWidget(CbAno);
    campos->addWidget(btnExecutar);
    campos->addWidget(BtnImprimir);
    campos->addStretch();
    campos->addWidget(BitBtn2);
    auto* total = new QHBoxLayout;
    total->addStretch();
    total->addWidget(new QLabel(u8("Total Atendimentos:"), this));
    total->addWidget(lblTotal);
    auto* l = new QVBoxLayout(this);
    l->addLayout(campos);
    l->addWidget(DBGRemessa, 1);
    l->addLayout(total);
    resize(700, 440);
    connect(btnExecutar, &QPushButton::clicked, this, [this] { btnExecutarClick(); });
    connect(BtnImprimir, &QPushButton::clicked, this, [this] { BtnImprimirClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// Each run replaces resultado_, which BtnImprimirClick reads. Printing before any run uses the
// default-constructed result.
void TFrmConsultaQuantFonteRemuneracao::btnExecutarClick() {
    executaProtegido(this, [this] {
        QtDriver driver(this);
        resultado_ = QuantidadePorFonte(banco(), driver, MkEdtCnes->text().toStdString(),
                                        cbMes->currentIndex(), CbAno->currentText().toStdString());
        // On an invalid CNES, focus goes back to the field and the grid and total are left
        // untouched.
        if (!resultado_.cnesValido) {
            MkEdtCnes->setFocus();
            return;
        }
        // setRowCount both grows and trims, so rows from a longer earlier run go away, and every
        // cell then gets a fresh item.
        DBGRemessa->setRowCount(int(resultado_.linhas.size()));
        for (int r = 0; r < int(resultado_.linhas.size()); ++r) {
            const auto& x = resultado_.linhas[r];
            // Text fields from the result are decoded with deCp1252 and the count is formatted as
            // a number. The four values fill the four header columns in order.
            const QStringList v = {deCp1252(x.cnes), deCp1252(x.competencia), QString::number(x.quantidade),
                                   deCp1252(x.descricao)};
            for (int c = 0; c < 4; ++c) DBGRemessa->setItem(r, c, new QTableWidgetItem(v[c]));
        }
        lblTotal->setText(QString::number(resultado_.total));
    });
}

// The PDF is built from resultado_ as last stored, together with the CNES field's current text,
// which may have been edited since the last run.
void TFrmConsultaQuantFonteRemuneracao::BtnImprimirClick() {
    executaProtegido(this, [this] {
        const auto g = LeGestor(banco());
        // Without a manager record, the folder is ./Protocolos, relative to the process's working
        // directory.
        const fs::path pasta = fs::path(g ? g->dirtrab : std::string(".")) / "Protocolos";
        std::error_code ec;
        CriaPastas(pasta, ec);  // a failure shows when the PDF is written
        relatorios::CabecalhoFonteQuantidade c;
        // Without a manager record, the header's identification, state and municipality code keep
        // their defaults.
        if (g) {
            c.identificacao = g->identificacao;
            c.uf = g->uf;
            c.codmunic = g->codmunic;
        }
        c.cnes = MkEdtCnes->text().toStdString();
        c.razao = RazaoSocialFonte(banco(), c.cnes);
        const auto relatorio = relatorios::RelatorioFonteQuantidade(resultado_, c);
        const DataHora h = agora();
        // The name is "AtendimTpRemu", then year mod 100, month, day, hour, minute and second as
        // two digits each, then ".PDF". With every field under 100 that is 13 + 12 + 4 = 29
        // characters, well inside the 64-byte buffer. Two prints within the same second produce
        // the same name.
        char nome[64];
        std::snprintf(nome, sizeof nome, "AtendimTpRemu%02d%02d%02d%02d%02d%02d.PDF", h.ano % 100, h.mes,
                      h.dia, h.hora, h.minuto, h.segundo);
        const fs::path arquivo = pasta / nome;
        // The PDF is written before the notice and the preview, so the path named in the notice
        // already refers to the written file.
        relatorio.salvaPdf(QString::fromStdString(arquivo.string()));
        avisaArquivoGravado(this, deUtf8("O relatório foi salvo na pasta " + arquivo.string()),
                            QString::fromStdString(arquivo.string()));
        visualiza(relatorio, this);
    });
}

// ---------------------------------------------------------------- movement per source

TForm15::TForm15(QWidget* janelaPrincipal) : QWidget(janelaPrincipal, kTelaSobreADona) {
    setObjectName("Form15");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u8("Movimento por Fonte de Remuneração"));
    MaskEdit1 = new QLineEdit(this);
    MaskEdit1->setObjectName("MaskEdit1");
    // The mask takes two digits, a slash and four digits (month then year), with '_' shown for
    // blanks.
    MaskEdit1->setInputMask("99/9999;_");
    SpeedButton1 = botao(this, "SpeedButton1", "Executar");
    BitBtn2 = botao(this, "BitBtn2", "Sair");
    QStringList colunas = {u8("CNES")};
    // The header has CNES, then one column per kFontesMovimento entry, then TOTAL. The fill loop
    // writes x.fontes from column 1 on and the total right after them, so TOTAL lines up only when
    // each row's fontes has kFontesMovimento's size.
    for (const char* f : kFontesMovimento) colunas << u8(f);
    colunas << u8("TOTAL");
    DBGMovimento = grade(this, "DBGMovimento", colunas);
    // The grid stays hidden until a search succeeds.
    DBGMovimento->hide();

    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(u8("Competência:"), this));
    topo->addWidget(MaskEdit1);
    topo->addWidget(SpeedButton1);
    topo->addStretch();
    topo->addWidget(BitBtn2);
    auto* legenda = new QVBoxLayout;
    // Each legend text gets its own label, stacked under the grid.
    for (const char* t : kLegendaFontes) legenda->addWidget(new QLabel(u8(t), this));
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(DBGMovimento, 1);
    l->addLayout(legenda);
    resize(760, 480);
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

void TForm15::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Focus goes to the competência on every show, so typing can start at once.
    MaskEdit1->setFocus();
}

void TForm15::SpeedButton1Click() {
    // Hiding first means a refused or failed search leaves no earlier grid on screen.
    DBGMovimento->hide();
    executaProtegido(this, [this] {
        QtDriver driver(this);
        const auto r = MovimentoPorFonte(banco(), driver, MaskEdit1->text().toStdString());
        // When the query did not run, focus returns to the competência and the grid stays hidden.
        if (!r.executou) {
            MaskEdit1->setFocus();
            return;
        }
        DBGMovimento->setRowCount(int(r.linhas.size()));
        for (int i = 0; i < int(r.linhas.size()); ++i) {
            const auto& x = r.linhas[i];
            DBGMovimento->setItem(i, 0, new QTableWidgetItem(deCp1252(x.cnes)));
            for (int c = 0; c < int(x.fontes.size()); ++c)
                DBGMovimento->setItem(i, c + 1, new QTableWidgetItem(QString::number(x.fontes[c])));
            // TOTAL goes in the column after the last source, at index fontes.size() + 1.
            DBGMovimento->setItem(i, int(x.fontes.size()) + 1,
                                  new QTableWidgetItem(QString::number(x.total)));
        }
        DBGMovimento->show();
    });
}

void TForm15::BitBtn2Click() {
    // The scratch table older versions kept in the work directory goes with the screen.
    executaProtegido(this, [] {
        if (auto g = LeGestor(banco())) {
            std::error_code ec;
            // The error_code overload reports a missing file or a failed removal through ec
            // instead of throwing, and ec is not checked.
            fs::remove(fs::path(g->dirtrab) / "TbAuxMov.DB", ec);
        }
    });
    // Only the Sair button reaches this removal. Closing from the window frame skips it, and since
    // WA_DeleteOnClose is set, close also deletes the widget.
    close();
}

}  // namespace velt::ui
