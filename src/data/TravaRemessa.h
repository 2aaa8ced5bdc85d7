#pragma once
#include <string>
#include <vector>

#include "data/Database.h"

namespace velt {

class Driver;

// One decision per batch number at a time among the workstations of a database. A unit of work
// that decides about a batch (received already, an older generation, a replacement) or changes
// what is stored under its number first takes the batch number's row of TB_TRAVA_REMESSA in its
// own transaction and holds it until that transaction ends: another workstation's unit for the
// same number waits, and then decides on what the first committed. One statement per number.
class TravaRemessa {
public:
    explicit TravaRemessa(Database& db);

    // Takes the lock of each batch number for `tx` (several in sorted order, so that two units
    // never wait for each other), waiting while another transaction holds one. After a short
    // wait the driver shows the cancellable notice; giving up throws the DatabaseError whose
    // cancelada() is true. Other failures (a lost connection...) are thrown as they come.
    void trava(Transaction& tx, const std::string& remessa, Driver& driver);
    void trava(Transaction& tx, std::vector<std::string> remessas, Driver& driver);

    // The notice shown while another workstation holds a batch number.
    static std::string aviso(const std::string& remessa);

private:
    Statement trava_;
};

}  // namespace velt
