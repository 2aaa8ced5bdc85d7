#pragma once
#include <functional>
#include <string_view>

namespace velt {

class Database;
class Driver;

// Runs work that may wait for rows another workstation holds (the numbering counters) on a
// thread of its own while this one keeps the screen alive. After a short wait the driver shows
// the notice; when the user gives up, the engine's wait is broken off and the work fails with a
// DatabaseError whose cancelada() is true. Any failure of the work reaches the caller as thrown.
// The work must not talk to the driver: it runs off the screen's thread.
void AguardaTrava(Database& db, Driver& driver, std::string_view aviso,
                  const std::function<void()>& trabalho);

}  // namespace velt
