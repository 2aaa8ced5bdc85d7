#include "data/TravaRemessa.h"

#include <algorithm>

#include "common/Driver.h"
#include "data/EsperaTrava.h"
#include "data/Firebird.h"

namespace velt {

namespace {

// The statement met another transaction's hold of the row: the wait ran out (the transaction's
// lock timeout), or the row it waited for was written by a transaction that then committed
// (reported as a conflict, or as the key already present when both inserted it first). Read
// committed, the same statement run again sees that commit and takes the row.
bool esperaDeNovo(const DatabaseError& e) {
    if (e.codigos().empty()) return false;
    switch (e.codigos().front()) {
        case isc_lock_timeout:
        case isc_lock_conflict:
        case isc_deadlock:
        case isc_update_conflict:
        case isc_unique_key_violation:
        case isc_no_dup:
            return true;
        default:
            return false;
    }
}

}  // namespace

TravaRemessa::TravaRemessa(Database& db)
    // Updating the row holds it until the transaction ends; the row of a number seen for the
    // first time is inserted, which holds its key the same way.
    : trava_(db.prepare(R"(update or insert into tb_trava_remessa (nu_remessa)
        values (:remessa)
        matching (nu_remessa))")) {}

std::string TravaRemessa::aviso(const std::string& remessa) {
    return "Aguardando outra estação terminar de gravar a remessa " + remessa + "...";
}

void TravaRemessa::trava(Transaction& tx, const std::string& remessa, Driver& driver) {
    AguardaTrava(tx.database(), driver, aviso(remessa), [&] {
        for (;;) {
            try {
                trava_.bind("remessa", remessa).execute(tx);
                return;
            } catch (const DatabaseError& e) {
                if (!esperaDeNovo(e)) throw;
            }
        }
    });
}

void TravaRemessa::trava(Transaction& tx, std::vector<std::string> remessas, Driver& driver) {
    std::sort(remessas.begin(), remessas.end());
    remessas.erase(std::unique(remessas.begin(), remessas.end()), remessas.end());
    for (const auto& r : remessas) trava(tx, r, driver);
}

}  // namespace velt
