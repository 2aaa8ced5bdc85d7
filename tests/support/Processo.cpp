/*
 * Runs external programs for tests through posix_spawn. executa waits and returns the exit status
 * with the captured output. lanca starts a screen program in the background on the offscreen Qt
 * platform. executaCli runs the command-line binary through executa.
 */
#include "support/Processo.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string_view>

#include "support/TestDatabase.h"

extern char** environ;

namespace velt::test {

SaidaProcesso executa(const std::vector<std::string>& argv, const std::filesystem::path& pasta) {
    // Output is captured into files in a private temporary folder. Both files are read before the
    // function returns, and the folder is deleted when it does.
    TempDir saida;
    auto out = saida / "stdout", err = saida / "stderr";
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addchdir_np(&acoes, pasta.c_str());
    posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&acoes, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&acoes, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    SaidaProcesso r;
    pid_t pid;
    // args[0] is used as a path and is not searched on PATH. If spawning fails, or the child ends
    // by a signal, status stays -1.
    if (posix_spawn(&pid, args[0], &acoes, nullptr, args.data(), environ) == 0) {
        int st = 0;
        waitpid(pid, &st, 0);
        if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
    }
    posix_spawn_file_actions_destroy(&acoes);
    r.out = leArquivo(out);
    r.err = leArquivo(err);
    return r;
}

pid_t lanca(const std::vector<std::string>& argv, const std::filesystem::path& pasta) {
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addchdir_np(&acoes, pasta.c_str());
    posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&acoes, 1, (pasta / "saida.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&acoes, 2, (pasta / "erros.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // The offscreen setting goes first, and any inherited QT_QPA_PLATFORM entry is dropped. 16 is
    // the length of that prefix, so only an entry with exactly that name is removed.
    std::vector<std::string> ambiente{"QT_QPA_PLATFORM=offscreen"};
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).substr(0, 16) != "QT_QPA_PLATFORM=") ambiente.emplace_back(*e);
    std::vector<char*> envp, args;
    // envp points into the strings of ambiente, which must stay alive until posix_spawn returns.
    for (auto& e : ambiente) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int r = posix_spawn(&pid, args[0], &acoes, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&acoes);
    return r == 0 ? pid : -1;
}

SaidaProcesso executaCli(const std::vector<std::string>& args, const std::filesystem::path& pasta) {
    std::vector<std::string> argv{VELT_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return executa(argv, pasta);
}

}  // namespace velt::test
