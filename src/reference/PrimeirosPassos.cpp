/*
 * Counts the rows of each setup table, in the fixed order of kPassos, so the caller can tell which
 * loads a new database still lacks; a step counts as done once its table has a row.
 */
#include "reference/PrimeirosPassos.h"

#include <algorithm>
#include <iterator>

#include "data/Database.h"

namespace velt {
namespace {

struct Definicao {
    const char* titulo;
    const char* menu;
    const char* contagem;  // fixed text: no value of the user's enters it
};

// Gestor comes second: its municipality must already be in the table.
constexpr Definicao kPassos[] = {
    {"Municípios", "mnuImpMunicipios", "select count(*) as N from TB_MUNICIPIO"},
    {"Gestor", "mnuGestor", "select count(*) as N from TB_GESTOR"},
    {"Procedimentos", "mnuImpProcedimentos", "select count(*) as N from TB_PROCEDIMENTO"},
    {"CID", "mnuImpCid", "select count(*) as N from TB_CID"},
    {"Operadoras", "mnuImpOperadoras", "select count(*) as N from TB_OPERADORA"},
    {"Motivos de alta", "mnuImpAlta", "select count(*) as N from TB_TIPO_ALTA"},
    {"Estabelecimentos (CNES Local)", "mnuImpCnesLocal", "select count(*) as N from TB_ESTABELECIMENTO"},
    {"CNES Válidos", "mnuImpCnesValidos", "select count(*) as N from TB_CNES"},
};

}  // namespace

std::vector<PassoInicial> ContaPassosIniciais(Database& db) {
    std::vector<PassoInicial> passos;
    passos.reserve(std::size(kPassos));
    // All eight counts share one read-only transaction, committed after the last.
    Transaction tx(db, Transaction::Modo::SomenteLeitura);
    for (const auto& d : kPassos) {
        Statement s = db.prepare(d.contagem);
        Cursor c = s.open(tx);
        // A count that returns no row is taken as 0, which leaves the step not done.
        std::int64_t n = c.next() ? c.integer("N") : 0;
        c.close();
        passos.push_back(PassoInicial{d.titulo, d.menu, n});
    }
    tx.commit();
    return passos;
}

bool FaltaPassoInicial(const std::vector<PassoInicial>& passos) {
    // An empty list has no missing step and yields false.
    return std::any_of(passos.begin(), passos.end(), [](const PassoInicial& p) { return !p.feito(); });
}

}  // namespace velt
