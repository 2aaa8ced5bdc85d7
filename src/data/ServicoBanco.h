#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "data/Database.h"

namespace velt {

// One output line of the server's backup or restore service, as the service writes it.
using LinhaServico = std::function<void(std::string_view linha)>;

// The database server's own backup and restore, through its service manager: the embedded one
// when the location is a bare path, the server's when it is "host:path". User and password are
// those of the connection (velt.ini). Verbose output is on; every line reaches `linha` as it
// comes. A failure of the service, or an error line in its output, throws DatabaseError with the
// server's text.

// Backup with the options ignore-limbo and non-transportable. Beside a local database the file is
// written under a temporary name, readable by owner and group only, and takes its final name only
// when the service ended without error; a failure leaves no file behind.
void BackupPeloServico(const ConnectionParams& banco, const std::string& arquivoBackup,
                       const LinhaServico& linha);

// Restore with the option use-all-space, 3000 page buffers, pages of 4096 bytes: into a new file,
// or over an existing database file at the location when `substitui`.
void RestorePeloServico(const ConnectionParams& destino, const std::string& arquivoBackup,
                        const LinhaServico& linha, bool substitui);

}  // namespace velt
