#pragma once
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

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

// The transmission archive written while its file is generated, so that compressing does not wait
// for the file to end: the bytes handed to `escreve` are compressed on a thread of their own,
// encrypted with the password and shifted by 32 as they come, into a new file beside `zip`. The
// archive is laid out as CompactaArquivoTransmissao and then DeslocaBytesZip lay out a file of the
// same bytes whose modification time is `data` and whose permissions are the patient files' (one
// entry, deflate level 9, traditional encryption checked by the time, a data descriptor). It takes
// the name `zip` only through `conclui()`; destroyed before, it leaves nothing behind.
class ZipTransmissaoEmFluxo {
public:
    ZipTransmissaoEmFluxo(const std::filesystem::path& zip, const std::string& entrada,
                          const std::string& senha, std::time_t data);
    ~ZipTransmissaoEmFluxo();
    ZipTransmissaoEmFluxo(const ZipTransmissaoEmFluxo&) = delete;
    ZipTransmissaoEmFluxo& operator=(const ZipTransmissaoEmFluxo&) = delete;

    // The next bytes of the entry. A failure of the writing thread is not said here but by `conclui`.
    void escreve(std::string_view bytes);
    // Ends the entry, waits for the thread and puts the archive in place. Returns the failure's
    // cause in Portuguese ("não há espaço livre no disco"), or an empty text when the archive
    // was written; after a failure no file is left.
    std::string conclui();
    // Drops the archive: the thread stops and the new file is removed.
    void descarta() noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velt
