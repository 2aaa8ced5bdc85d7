/*
 * Builds and drives the three-way search choice. cria creates the radio group and the four edits
 * on the given screen. A click on a radio calls escolhe, which enables only the edits of that
 * choice and empties the rest. filtro turns the edits' contents into a FiltroCnes, and limpa
 * empties all four. cria must run before any other member, since the others use the edit pointers
 * it sets.
 */
#include "reports/ui/SeletorPesquisa.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

#include "common/Texto.h"
#include "reports/ui/ApoioTelasRelatorio.h"

namespace velt::ui {

using apoio::edita;
using apoio::u8;

void SeletorPesquisa::cria(QWidget* tela, const QString& titulo, bool foco) {
    grupo = new QGroupBox(titulo, tela);
    grupo->setObjectName("grupoPesquisa");
    botoes = new QButtonGroup(grupo);
    auto* l = new QHBoxLayout(grupo);
    const char* itens[] = {"Cnes", "Competência", "Cnes/Competência"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(u8(itens[i]), grupo);
        b->setObjectName(QString("RadioItem%1").arg(i));
        botoes->addButton(b, i);
        l->addWidget(b);
    }
    // Cnes starts chosen and only edtCnes is left enabled, which matches escolhe(0, ...) without
    // calling it, so the focus is not moved here.
    botoes->button(0)->setChecked(true);
    edtCnes = edita(tela, "edtCnes", nullptr);
    // The two competência edits take a two-digit/four-digit month and year input mask with '_' as
    // the blank; the CNES edits get none.
    MkeCmpt = edita(tela, "MkeCmpt", "99/9999;_");
    MkeCmpt1 = edita(tela, "MkeCmpt1", "99/9999;_");
    edtCnes1 = edita(tela, "edtCnes1", nullptr);
    MkeCmpt->setEnabled(false);
    MkeCmpt1->setEnabled(false);
    edtCnes1->setEnabled(false);
    // The lambda captures this, so the struct must outlive the connection; using tela as context
    // ends the connection when the screen is destroyed.
    QObject::connect(botoes, &QButtonGroup::idClicked, tela, [this, foco](int id) { escolhe(id, foco); });
}

void SeletorPesquisa::escolhe(int item, bool foco) {
    edtCnes->setEnabled(item == 0);
    MkeCmpt->setEnabled(item == 1);
    MkeCmpt1->setEnabled(item == 2);
    edtCnes1->setEnabled(item == 2);
    // Each choice clears the edits of the other two. filtro reads all four edits whatever their
    // enabled state, so a value typed under an earlier choice would otherwise still win.
    if (item != 0) edtCnes->clear();
    if (item != 1) MkeCmpt->clear();
    if (item != 2) {
        MkeCmpt1->clear();
        edtCnes1->clear();
    }
    if (item == 0 && foco) edtCnes->setFocus();
}

FiltroCnes SeletorPesquisa::filtro() const {
    // A CNES edit counts as filled only when apara leaves some of its text.
    auto cnes = [](const QLineEdit* e) { return std::string(apara(e->text().toStdString())); };
    auto competencia = [](const QLineEdit* e) { return Competencia::daMascara(e->text().toStdString()); };
    FiltroCnes f;
    // Edits are tried in a fixed order, so a CNES in edtCnes wins even if a competência is also
    // filled. The second-row pair applies only when both of its edits are filled, and with nothing
    // filled f is returned as default-built. Each lambda runs again for the assignment.
    if (!cnes(edtCnes).empty()) {
        f.cnes = cnes(edtCnes);
    } else if (!competencia(MkeCmpt).vazia()) {
        f.competencia = competencia(MkeCmpt);
    } else if (!competencia(MkeCmpt1).vazia() && !cnes(edtCnes1).empty()) {
        f.cnes = cnes(edtCnes1);
        f.competencia = competencia(MkeCmpt1);
    }
    return f;
}

void SeletorPesquisa::limpa() {
    edtCnes->clear();
    MkeCmpt->clear();
    MkeCmpt1->clear();
    edtCnes1->clear();
}

}  // namespace velt::ui
