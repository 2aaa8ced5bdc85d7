#pragma once
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace velt::test {

// A small memory file system mounted over a folder, so that writing there ends with a full disk.
// The mount lives in a mount namespace of the calling thread alone (never seen by the machine)
// and is undone when the object goes. Where the process may not mount, `montado()` is false and
// `motivo()` says why (the test then skips).
class DiscoPequeno {
public:
    DiscoPequeno(const std::filesystem::path& pasta, const std::string& tamanho) : pasta_(pasta) {
        std::filesystem::create_directories(pasta);
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", pasta.c_str(), "tmpfs", 0, ("size=" + tamanho).c_str()) != 0) {
            motivo_ = std::strerror(errno);
            return;
        }
        montado_ = true;
    }
    ~DiscoPequeno() {
        if (montado_) ::umount2(pasta_.c_str(), MNT_DETACH);
    }
    DiscoPequeno(const DiscoPequeno&) = delete;
    DiscoPequeno& operator=(const DiscoPequeno&) = delete;

    bool montado() const { return montado_; }
    const std::string& motivo() const { return motivo_; }

private:
    std::filesystem::path pasta_;
    bool montado_ = false;
    std::string motivo_;
};

}  // namespace velt::test
