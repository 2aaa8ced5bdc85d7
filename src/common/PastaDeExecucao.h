#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace velt {

// A folder of one run inside a folder that several runs share (a work folder on a network disk
// used by several workstations): created exclusively under a name no other run uses, held by the
// run while this object lives (a lock on a file inside it, which the system lets go when the
// process ends, however it ends), and removed with everything in it when the object goes.
class PastaDeExecucao {
public:
    // Creates it inside `pai`, its name beginning with `prefixo`. Throws ErroArquivo.
    PastaDeExecucao(const std::filesystem::path& pai, const std::string& prefixo);
    ~PastaDeExecucao();
    PastaDeExecucao(const PastaDeExecucao&) = delete;
    PastaDeExecucao& operator=(const PastaDeExecucao&) = delete;

    const std::filesystem::path& caminho() const { return caminho_; }
    // The name of the lock file inside it, which the run's listings leave out.
    static const char* arquivoTrava();

    // Removes the folders of `pai` beginning with `prefixo` that no living run holds (left by a
    // run that was killed, or whose machine stopped); returns those removed.
    static std::vector<std::filesystem::path> removeAbandonadas(const std::filesystem::path& pai,
                                                                const std::string& prefixo);

private:
    std::filesystem::path caminho_;
    int fd_ = -1;
};

}  // namespace velt
