#include "common/PastaDeExecucao.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <system_error>

#include "common/ArquivoAtomico.h"

namespace velt {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTrava = ".trava";
// A folder made a moment ago may not hold its lock file yet: only an older one without it is left.
constexpr auto kSemTravaAbandonada = std::chrono::minutes(2);

// An exclusive lock of the open file, taken at once or not at all. Held per open file (not per
// process), so that two runs of one process tell each other apart as two processes do.
bool trava(int fd) {
#ifdef F_OFD_SETLK
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &l) == 0) return true;
    if (errno != EINVAL) return false;
#endif
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

}  // namespace

const char* PastaDeExecucao::arquivoTrava() {
    return kTrava;
}

PastaDeExecucao::PastaDeExecucao(const fs::path& pai, const std::string& prefixo) {
    static const char kLetras[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device semente;
    std::mt19937_64 gerador((std::uint64_t(semente()) << 32) ^ semente() ^ std::uint64_t(::getpid()));
    std::uniform_int_distribution<int> letra(0, int(sizeof kLetras) - 2);
    for (int tentativa = 0; tentativa < 100; ++tentativa) {
        std::string nome = prefixo;
        for (int i = 0; i < 12; ++i) nome += kLetras[letra(gerador)];
        const fs::path p = pai / nome;
        if (::mkdir(p.c_str(), kModoPasta) != 0) {
            if (errno == EEXIST) continue;
            throw ErroArquivo(p, errno);
        }
        ::chmod(p.c_str(), kModoPasta);  // whatever the umask took
        const fs::path t = p / kTrava;
        fd_ = ::open(t.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0 || !trava(fd_)) {
            const int e = errno;
            if (fd_ >= 0) ::close(fd_);
            fd_ = -1;
            std::error_code ec;
            fs::remove_all(p, ec);
            throw ErroArquivo(t, e);
        }
        caminho_ = p;
        return;
    }
    throw ErroArquivo(pai / prefixo, EEXIST);
}

PastaDeExecucao::~PastaDeExecucao() {
    // The lock goes first: a folder is never removed while its files are open here.
    if (fd_ >= 0) ::close(fd_);
    std::error_code ec;
    if (!caminho_.empty()) fs::remove_all(caminho_, ec);
}

std::vector<fs::path> PastaDeExecucao::removeAbandonadas(const fs::path& pai, const std::string& prefixo) {
    std::vector<fs::path> removidas;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(pai, ec)) {
        const std::string nome = e.path().filename().string();
        if (nome.rfind(prefixo, 0) != 0 || !e.is_directory(ec) || e.is_symlink(ec)) continue;
        const fs::path t = e.path() / kTrava;
        const int fd = ::open(t.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        bool abandonada = false;
        if (fd >= 0) {
            abandonada = trava(fd);
            ::close(fd);
        } else if (errno == ENOENT) {
            const auto quando = fs::last_write_time(e.path(), ec);
            abandonada = !ec && fs::file_time_type::clock::now() - quando > kSemTravaAbandonada;
        }
        if (!abandonada) continue;
        fs::remove_all(e.path(), ec);
        if (!ec) removidas.push_back(e.path());
    }
    return removidas;
}

}  // namespace velt
