#include "common/Estacao.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <climits>
#include <vector>
#endif

namespace velt::estacao {

namespace {

std::string ambiente(const char* nome) {
    const char* v = std::getenv(nome);
    return v ? std::string(v) : std::string();
}

}  // namespace

#ifdef _WIN32

std::string nome() {
    char b[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD n = sizeof b;
    if (GetComputerNameA(b, &n)) return std::string(b, n);
    return ambiente("COMPUTERNAME");
}

std::string usuario() {
    return ambiente("USERNAME");
}

#else

std::string nome() {
    char b[256] = {};
    if (::gethostname(b, sizeof b - 1) != 0) return {};
    return b;
}

std::string usuario() {
    // The account of the process, not what the environment claims; the environment only when
    // the account has no entry (a container without a passwd line).
    long tamanho = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> b(tamanho > 0 ? std::size_t(tamanho) : 16384);
    passwd pw{};
    passwd* achado = nullptr;
    if (::getpwuid_r(::geteuid(), &pw, b.data(), b.size(), &achado) == 0 && achado && achado->pw_name)
        return achado->pw_name;
    return ambiente("USER");
}

#endif

}  // namespace velt::estacao
