#pragma once
#include <filesystem>
#include <string>

namespace velt {

class Driver;

// Packs the transmission file into a new archive: one entry named `entrada` (no folder),
// deflate level 9, traditional zip encryption with the password. The archive is written under a
// new name of its own beside `zip`, readable by owner and group only, and takes the name `zip`
// only when whole; after a failure neither it nor the zip library's own scratch file is left.
// Returns the failure's cause in Portuguese ("não há espaço livre no disco"), or an empty text
// when the archive was written.
std::string CompactaArquivoTransmissao(const std::filesystem::path& zip, const std::filesystem::path& arquivo,
                                       const std::string& entrada, const std::string& senha);

// Rewrites the archive with every byte increased by 32 (modulo 256), through a new scratch file
// beside it that replaces the archive only when whole. When the scratch file cannot be written,
// shows "Falha na compactação do arquivo - reexecutar a operação" and deletes the archive. An
// archive that cannot be opened throws std::filesystem::filesystem_error.
void DeslocaBytesZip(const std::filesystem::path& zip, Driver& driver);

}  // namespace velt
