#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace velt {

// Files carrying patient data are readable by the owner and the group only, whatever the umask.
inline constexpr mode_t kModoArquivoPaciente = 0640;

// The cause of a failed system call in Portuguese (full disk, quota, read-only disk, ...); the
// system's own text for causes without a translation.
std::string DescreveErroSistema(int codigo);

// A file that could not be created, written or put in place. `codigo()` is the errno value
// (0 when the failure has none); the text names the file and the cause in Portuguese.
class ErroArquivo : public std::runtime_error {
public:
    ErroArquivo(const std::filesystem::path& caminho, int codigo);
    int codigo() const { return codigo_; }

private:
    int codigo_;
};

// Folders the program makes are open to the owner and the group only, whatever the umask.
inline constexpr mode_t kModoPasta = 0750;

// Creates `pasta` and any missing folder above it with kModoPasta (folders that exist are left as
// they are). Throws ErroArquivo.
void CriaPastas(const std::filesystem::path& pasta);
// The same, the failure in `ec` (cleared on success) instead of thrown.
void CriaPastas(const std::filesystem::path& pasta, std::error_code& ec) noexcept;

// Sets kModoArquivoPaciente on a file another writer made (a database, a server's output).
// Throws ErroArquivo.
void RestringeArquivo(const std::filesystem::path& arquivo);

// Whether a process of this id is running on this machine.
bool ProcessoVivo(long pid);

// Leftovers of a writer that was killed: in `pasta`, the files whose name is a `base` that
// `baseAceita` takes, then `marca`, then the id of a process that no longer runs, "-" and a
// suffix of letters and digits (the names a writer of this program gives its unfinished
// files), are removed. Any other file stays. Returns how many were removed.
int RemoveSobras(const std::filesystem::path& pasta, std::string_view marca,
                 const std::function<bool(std::string_view base)>& baseAceita);

// Creates a new file beside `destino` under a name of its own, exclusively (never through an
// existing path or symlink), with kModoArquivoPaciente. Returns its descriptor and fills `caminho`.
int CriaTemporarioExclusivo(const std::filesystem::path& destino, std::filesystem::path& caminho);

// A file written whole or not at all: the bytes go to a new temporary file beside the target,
// which `conclui()` flushes to disk and renames over the target. Destroyed without `conclui()`
// (a failure, an exception), it removes the temporary file and leaves any older target untouched.
// Write failures throw ErroArquivo, after which the object only discards.
class ArquivoAtomico {
public:
    explicit ArquivoAtomico(std::filesystem::path destino, std::size_t buffer = 64 * 1024);
    ~ArquivoAtomico();
    ArquivoAtomico(const ArquivoAtomico&) = delete;
    ArquivoAtomico& operator=(const ArquivoAtomico&) = delete;

    void escreve(const void* dados, std::size_t n);
    void escreve(std::string_view bytes) { escreve(bytes.data(), bytes.size()); }
    void escreve(char c) { escreve(&c, 1); }
    std::uint64_t tamanho() const { return tamanho_; }
    // Writes over bytes already written (a header completed at the end), at `posicao` from the
    // start; the file's length does not change.
    void reescreve(std::uint64_t posicao, const void* dados, std::size_t n);

    // The target's modification time once in place (otherwise the time of the writing).
    void defineDataModificacao(std::time_t t) { mtime_ = t; }

    // Flushes, syncs, closes and renames over the target; throws ErroArquivo (the temporary file
    // is then removed).
    void conclui();
    // Removes the temporary file now; the target is left as it was.
    void descarta() noexcept;

    const std::filesystem::path& destino() const { return destino_; }
    const std::filesystem::path& temporario() const { return temp_; }
    bool concluido() const { return concluido_; }

private:
    void esvazia();
    [[noreturn]] void falha(int codigo, const std::filesystem::path& caminho);

    std::filesystem::path destino_, temp_;
    int fd_ = -1;
    std::vector<char> buffer_;
    std::size_t usado_ = 0;
    std::uint64_t tamanho_ = 0;
    std::optional<std::time_t> mtime_;
    bool concluido_ = false;
};

// For libraries that write a file by its path (the zip, workbook and PDF writers): a new empty
// file created exclusively beside the target, which the library then opens and fills;
// `conclui()` syncs what the library wrote, restores kModoArquivoPaciente (a library may
// replace the file) and renames it over the target. Destroyed without `conclui()`, it removes the
// temporary file.
class CaminhoTemporario {
public:
    explicit CaminhoTemporario(std::filesystem::path destino);
    ~CaminhoTemporario();
    CaminhoTemporario(const CaminhoTemporario&) = delete;
    CaminhoTemporario& operator=(const CaminhoTemporario&) = delete;

    // The path to hand to the library.
    const std::filesystem::path& caminho() const { return temp_; }
    const std::filesystem::path& destino() const { return destino_; }

    void conclui();
    void descarta() noexcept;

private:
    std::filesystem::path destino_, temp_;
    bool concluido_ = false;
};

}  // namespace velt
