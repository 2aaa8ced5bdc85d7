/*
 * Writes files whole or not at all. The bytes go to a temporary file created exclusively beside
 * the target, named target + ".parcial-" + process id + "-" + 8 random letters and digits. That
 * file is synced, renamed over the target, and then the folder is synced. ArquivoAtomico buffers
 * the bytes itself, while CaminhoTemporario only reserves the name for a library that writes by
 * path. Before each new temporary file, leftovers of dead writers of the same target are removed.
 * Failures throw ErroArquivo, which carries the errno translated by DescreveErroSistema, and the
 * object discards its temporary file first.
 */
#include "common/ArquivoAtomico.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>

namespace velt {

namespace fs = std::filesystem;

namespace {

// The folder's entry of a renamed file reaches the disk only when the folder itself is synced.
void sincronizaPasta(const fs::path& arquivo) {
    fs::path pasta = arquivo.parent_path();
    // A bare file name has an empty parent; "." makes the sync open the current folder instead.
    if (pasta.empty()) pasta = ".";
    int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void removeSemFalha(const fs::path& p) noexcept {
    if (!p.empty()) ::unlink(p.c_str());
}

}  // namespace

std::string DescreveErroSistema(int codigo) {
    switch (codigo) {
        // Code 0 is a failure that came with no errno.
        case 0:
            return "falha de gravação";
        case ENOSPC:
            return "não há espaço livre no disco";
        case EDQUOT:
            return "a cota de disco do usuário se esgotou";
        case EFBIG:
            return "o arquivo passou do tamanho máximo permitido";
        case EIO:
            return "erro de leitura ou gravação no disco";
        case EROFS:
            return "o disco só permite leitura";
        case EACCES:
        case EPERM:
            return "permissão negada";
        case ENOENT:
            return "a pasta não existe";
        case ENOTDIR:
            return "uma parte do caminho não é uma pasta";
        case EISDIR:
        case ENOTEMPTY:
            return "já existe uma pasta com esse nome";
        case EEXIST:
            return "o arquivo já existe";
        case ELOOP:
            return "o caminho é um link simbólico";
        case ENAMETOOLONG:
            return "o nome do arquivo é longo demais";
        case EMFILE:
        case ENFILE:
            return "há arquivos abertos demais";
        default:
            return std::strerror(codigo);
    }
}

ErroArquivo::ErroArquivo(const fs::path& caminho, int codigo)
    : std::runtime_error(caminho.string() + ": " + DescreveErroSistema(codigo)), codigo_(codigo) {}

void CriaPastas(const fs::path& pasta) {
    if (pasta.empty()) return;
    std::error_code ec;
    if (fs::is_directory(pasta, ec)) return;
    const fs::path acima = pasta.parent_path();
    // Recursion creates folders from the top down; the acima != pasta test stops at the root,
    // whose parent is itself.
    if (!acima.empty() && acima != pasta) CriaPastas(acima);
    if (::mkdir(pasta.c_str(), kModoPasta) != 0) {
        // EEXIST is accepted only when the entry is a folder; a plain file of that name still
        // throws.
        if (errno == EEXIST && fs::is_directory(pasta, ec)) return;  // made meanwhile by another run
        throw ErroArquivo(pasta, errno);
    }
    // mkdir's mode passes through the umask, which may take too little.
    if (::chmod(pasta.c_str(), kModoPasta) != 0) throw ErroArquivo(pasta, errno);
}

void CriaPastas(const fs::path& pasta, std::error_code& ec) noexcept {
    ec.clear();
    try {
        CriaPastas(pasta);
    } catch (const ErroArquivo& e) {
        // A code of 0 becomes EIO so that `ec` never reads as success after a failure.
        ec.assign(e.codigo() ? e.codigo() : EIO, std::generic_category());
    } catch (...) {
        ec = std::make_error_code(std::errc::not_enough_memory);
    }
}

void RestringeArquivo(const fs::path& arquivo) {
    if (::chmod(arquivo.c_str(), kModoArquivoPaciente) != 0) throw ErroArquivo(arquivo, errno);
}

bool ProcessoVivo(long pid) {
    if (pid <= 0) return false;
    // Signal 0 only checks that the process exists; EPERM means it exists under another user, so
    // it counts as alive.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

int RemoveSobras(const fs::path& pasta, std::string_view marca,
                 const std::function<bool(std::string_view base)>& baseAceita) {
    int removidos = 0;
    std::error_code ec;
    for (fs::directory_iterator it(pasta.empty() ? fs::path(".") : pasta, ec), fim; !ec && it != fim;
         it.increment(ec)) {
        const std::string nome = it->path().filename().string();
        const auto p = nome.rfind(marca);
        // rfind takes the last mark, and a mark at position 0 would leave no base, so that name is
        // skipped.
        if (p == std::string::npos || p == 0) continue;
        std::string_view resto = std::string_view(nome).substr(p + marca.size());
        const auto traco = resto.find('-');
        // For example, "saida.txt.parcial-1234-aB3dE6fG" gives base "saida.txt", pid "1234" and
        // suffix "aB3dE6fG"; these checks reject an empty pid or an empty suffix.
        if (traco == 0 || traco == std::string_view::npos || traco + 1 == resto.size()) continue;
        const std::string_view pid = resto.substr(0, traco), sufixo = resto.substr(traco + 1);
        auto so = [](std::string_view s, auto aceita) { return std::all_of(s.begin(), s.end(), aceita); };
        // Limiting the pid to 9 digits keeps std::stol within the range of long.
        if (pid.size() > 9 || !so(pid, [](char c) { return c >= '0' && c <= '9'; }) ||
            !so(sufixo, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            continue;
        if (!baseAceita(std::string_view(nome).substr(0, p))) continue;
        if (ProcessoVivo(std::stol(std::string(pid)))) continue;
        std::error_code ec2;
        // symlink_status keeps a matching symlink or folder from being followed or removed.
        if (!fs::is_regular_file(it->symlink_status(ec2))) continue;
        if (::unlink(it->path().c_str()) == 0) ++removidos;
    }
    return removidos;
}

namespace {
// What the writers of whole files put between a target's name and their process id.
constexpr std::string_view kMarcaTemporario = ".parcial-";
}  // namespace

int CriaTemporarioExclusivo(const fs::path& destino, fs::path& caminho) {
    static const char kLetras[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device semente;
    std::mt19937_64 gerador((std::uint64_t(semente()) << 32) ^ semente());
    // sizeof counts the terminating NUL, so the last index is 61, the final digit.
    std::uniform_int_distribution<int> letra(0, int(sizeof kLetras) - 2);
    // What an earlier writer of this target left when it was killed goes first. The name holds
    // ".parcial" so that no run takes an unfinished file for one of its inputs, and the writer's
    // process id so that the next writer knows a leftover from a file still being written.
    const std::string alvo = destino.filename().string();
    // Only leftovers named for this same target are candidates.
    RemoveSobras(destino.parent_path(), kMarcaTemporario, [&](std::string_view b) { return b == alvo; });
    const std::string base = alvo + std::string(kMarcaTemporario) + std::to_string(::getpid()) + "-";
    // A name clash retries with new letters, and any other open error throws at once; after 100
    // clashes EEXIST is thrown.
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        std::string nome = base;
        for (int i = 0; i < 8; ++i) nome += kLetras[letra(gerador)];
        fs::path p = destino.parent_path() / nome;
        int fd =
            ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kModoArquivoPaciente);
        if (fd >= 0) {
            // The umask may have taken more than the group's write bit; the mode is ours to set.
            ::fchmod(fd, kModoArquivoPaciente);
            caminho = std::move(p);
            return fd;
        }
        if (errno != EEXIST) throw ErroArquivo(destino, errno);
    }
    throw ErroArquivo(destino, EEXIST);
}

ArquivoAtomico::ArquivoAtomico(fs::path destino, std::size_t buffer)
    : destino_(std::move(destino)), buffer_(buffer ? buffer : 1) {
    fd_ = CriaTemporarioExclusivo(destino_, temp_);
}

ArquivoAtomico::~ArquivoAtomico() {
    descarta();
}

// falha closes and removes the temporary file before throwing, so later calls see fd_ < 0 and
// throw EBADF.
void ArquivoAtomico::falha(int codigo, const fs::path& caminho) {
    descarta();
    throw ErroArquivo(caminho, codigo);
}

void ArquivoAtomico::esvazia() {
    std::size_t feito = 0;
    while (feito < usado_) {
        // Short writes loop until the whole buffer is written, and EINTR retries.
        ssize_t n = ::write(fd_, buffer_.data() + feito, usado_ - feito);
        if (n < 0) {
            if (errno == EINTR) continue;
            falha(errno, destino_);
        }
        // A write of zero bytes counts as EIO, so the loop cannot spin forever.
        if (n == 0) falha(EIO, destino_);
        feito += std::size_t(n);
    }
    usado_ = 0;
}

void ArquivoAtomico::escreve(const void* dados, std::size_t n) {
    if (fd_ < 0) throw ErroArquivo(destino_, EBADF);
    const char* p = static_cast<const char*>(dados);
    while (n > 0) {
        // With a 64 KiB buffer holding 60000 bytes and n = 10000, 5536 bytes fill it and flush it,
        // and the other 4464 stay buffered.
        std::size_t cabe = std::min(n, buffer_.size() - usado_);
        std::memcpy(buffer_.data() + usado_, p, cabe);
        usado_ += cabe;
        p += cabe;
        n -= cabe;
        tamanho_ += cabe;
        if (usado_ == buffer_.size()) esvazia();
    }
}

void ArquivoAtomico::reescreve(std::uint64_t posicao, const void* dados, std::size_t n) {
    if (fd_ < 0) throw ErroArquivo(destino_, EBADF);
    // The range must lie within tamanho_, which counts buffered bytes too: with tamanho_ 100,
    // posicao 96 and n 8 gives 104 and fails with EINVAL.
    if (posicao + n > tamanho_) falha(EINVAL, destino_);
    // Buffered bytes go out first; a later flush of them would otherwise overwrite the rewritten
    // range.
    esvazia();
    const char* p = static_cast<const char*>(dados);
    while (n > 0) {
        // pwrite leaves the file offset alone, so later escreve calls keep appending at the end.
        ssize_t k = ::pwrite(fd_, p, n, off_t(posicao));
        if (k < 0) {
            if (errno == EINTR) continue;
            falha(errno, destino_);
        }
        if (k == 0) falha(EIO, destino_);
        p += k;
        n -= std::size_t(k);
        posicao += std::uint64_t(k);
    }
}

void ArquivoAtomico::conclui() {
    if (fd_ < 0) throw ErroArquivo(destino_, EBADF);
    esvazia();
    // The time is set before the sync and rename so that it travels with the file; a failure here
    // is ignored.
    if (mtime_) {
        struct timespec t[2] = {{*mtime_, 0}, {*mtime_, 0}};
        ::futimens(fd_, t);
    }
    if (::fsync(fd_) != 0) falha(errno, destino_);
    int fd = fd_;
    // fd_ is cleared before close, so a failing close cannot be followed by a second close in
    // descarta.
    fd_ = -1;
    if (::close(fd) != 0) falha(errno, destino_);
    if (::rename(temp_.c_str(), destino_.c_str()) != 0) falha(errno, destino_);
    // concluido_ is set only after the rename succeeds; every earlier failure went through falha
    // and removed the temporary file.
    concluido_ = true;
    temp_.clear();
    sincronizaPasta(destino_);
}

void ArquivoAtomico::descarta() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // After conclui the temporary name is now the target, and this guard keeps it from being
    // unlinked.
    if (!concluido_) removeSemFalha(temp_);
    temp_.clear();
    usado_ = 0;
}

CaminhoTemporario::CaminhoTemporario(fs::path destino) : destino_(std::move(destino)) {
    ::close(CriaTemporarioExclusivo(destino_, temp_));
}

CaminhoTemporario::~CaminhoTemporario() {
    descarta();
}

void CaminhoTemporario::conclui() {
    // After conclui or descarta there is no temporary file left to put in place.
    if (temp_.empty()) throw ErroArquivo(destino_, ENOENT);
    int fd = ::open(temp_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        int e = errno;
        descarta();
        throw ErroArquivo(destino_, e);
    }
    int e = 0;
    // A library may have replaced the file with one of another mode; errno is saved before close
    // can change it.
    if (::fchmod(fd, kModoArquivoPaciente) != 0 || ::fsync(fd) != 0) e = errno;
    ::close(fd);
    // The rename runs only when chmod and sync succeeded.
    if (e == 0 && ::rename(temp_.c_str(), destino_.c_str()) != 0) e = errno;
    if (e != 0) {
        descarta();
        throw ErroArquivo(destino_, e);
    }
    concluido_ = true;
    temp_.clear();
    sincronizaPasta(destino_);
}

void CaminhoTemporario::descarta() noexcept {
    if (!concluido_) removeSemFalha(temp_);
    temp_.clear();
}

}  // namespace velt
