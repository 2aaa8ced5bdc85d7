/*
 * Builds a dialog that prints attendances per source of payment and kind of discharge, filtered by
 * a CNES, a competência or both, through the shared search selector. The constructor puts the
 * selector's option group above a grid holding its two CNES and competência pairs, then the
 * buttons. imprime runs the manager check first, then inside executaProtegido reads only the
 * fields that belong to the checked option into a FiltroCnes. It runs FontePorAlta with that
 * filter and hands the report built from the rows and the same filter to visualiza.
 */
#include "reports/ui/FonteRemuneracaoAltaScreen.h"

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
#include "reports/ui/ApoioTelasRelatorio.h"
#include "ui/AbreArquivo.h"
#include "ui/Contexto.h"
#include "ui/GradeLegivel.h"
#include "ui/ImpressaoRelatorio.h"
#include "ui/JanelaFilha.h"
#include "ui/QtDriver.h"
#include "ui/Texto.h"

namespace velt::ui {

namespace fs = std::filesystem;

using apoio::botao;
using apoio::grade;
using apoio::u8;

FonteRemuneracaoAltaScreen::FonteRemuneracaoAltaScreen(QWidget* pai) : QDialog(pai) {
    setObjectName("FrmFonteRemuAlta");
    setWindowTitle(u8("Total de Atendimentos Por Fonte de Remuneração x Alta"));  // its menu entry's title
    // cria must run before the grid below is filled, because the grid takes seletor_'s field
    // pointers (edtCnes, MkeCmpt, edtCnes1, MkeCmpt1), which exist only after cria.
    seletor_.cria(this, u8("Selecione o Tipo de Pesquisa, para todos clique em imprimir sem preencher"),
                  false);
    botaoImprimir = botao(this, "botaoImprimir", "Imprimir");
    botaoSair = botao(this, "botaoSair", "Sair");
    auto* campos = new QGridLayout;
    campos->addWidget(new QLabel(u8("CNES"), this), 0, 0);
    campos->addWidget(seletor_.edtCnes, 0, 1);
    campos->addWidget(new QLabel(u8("Competência"), this), 0, 2);
    campos->addWidget(seletor_.MkeCmpt, 0, 3);
    // The second row's pair is read only when the checked option is neither 0 nor 1.
    campos->addWidget(new QLabel(u8("CNES"), this), 1, 0);
    campos->addWidget(seletor_.edtCnes1, 1, 1);
    campos->addWidget(new QLabel(u8("Competência"), this), 1, 2);
    campos->addWidget(seletor_.MkeCmpt1, 1, 3);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(botaoImprimir);
    botoes->addStretch();
    botoes->addWidget(botaoSair);
    auto* l = new QVBoxLayout(this);
    l->addWidget(seletor_.grupo);
    l->addLayout(campos);
    l->addLayout(botoes);
    connect(botaoImprimir, &QPushButton::clicked, this, [this] { imprime(); });
    connect(botaoSair, &QPushButton::clicked, this, &QDialog::reject);
}

void FonteRemuneracaoAltaScreen::imprime() {
    // The manager check sits outside executaProtegido, so a refused check returns before any query
    // or preview.
    if (!passaGuarda(this)) return;
    executaProtegido(this, [this] {
        // Here the option chosen decides, whatever its fields hold.
        auto competencia = [](const QLineEdit* e) -> std::optional<Competencia> {
            // A blank or half-typed mask gives an empty Competencia, which becomes nullopt, so the
            // filter's competência stays unset instead of holding an empty value.
            const Competencia c = Competencia::daMascara(e->text().toStdString());
            if (c.vazia()) return std::nullopt;
            return c;
        };
        FiltroCnes filtro;
        // Id 0 sets only the CNES and id 1 sets only the competência. Any other id takes both
        // fields of the second row, including -1, which checkedId returns when no button is
        // checked. For example, option 2 with a blank CNES and a full month gives an empty cnes
        // string and a set competência.
        switch (seletor_.botoes->checkedId()) {
            case 0:
                filtro.cnes = seletor_.edtCnes->text().trimmed().toStdString();
                break;
            case 1:
                filtro.competencia = competencia(seletor_.MkeCmpt);
                break;
            default:
                filtro.cnes = seletor_.edtCnes1->text().trimmed().toStdString();
                filtro.competencia = competencia(seletor_.MkeCmpt1);
        }
        // The same filter goes to the query and to the report builder.
        const auto linhas = FontePorAlta(banco(), filtro);
        visualiza(relatorios::RelatorioFonteAlta(linhas, filtro), this);
    });
}

}  // namespace velt::ui
