// velt02-cli: the engines of VELT02 from the command line, for scripts and batch work.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/Comando.h"
#include "common/Sinais.h"
#include "data/DataModule.h"

using namespace velt;

namespace {

// A signal stops the command at the engine's next pause between records or steps.
class DriverInterrompivel : public cli::CliDriver {
public:
    void processaEventos() override { sinais::verifica(); }
};

int executa(int argc, char** argv) {
    sinais::instala({});
    std::vector<std::string> args(argv + 1, argv + argc);
    DriverInterrompivel driver;
    std::unique_ptr<TDM> dm;
    auto abreBanco = [&]() -> TDM& {
        if (!dm) {
            dm = std::make_unique<TDM>(std::filesystem::current_path());
            dm->naoCriaBancoAusente();
            if (!dm->DataModuleCreate(driver) && !dm->conectado()) throw std::runtime_error("");
        }
        return *dm;
    };
    try {
        // A command that returned has done its work and said so: a signal that came after its
        // last step undid nothing.
        return cli::ExecutaLinhaDeComando(args, driver, abreBanco);
    } catch (const sinais::Interrupcao& i) {
        std::cerr << sinais::mensagem(i.sinal) << std::endl;
        return 1;
    } catch (const std::exception& e) {
        if (*e.what()) std::cerr << e.what() << std::endl;
        if (const int s = sinais::recebido()) std::cerr << sinais::mensagem(s) << std::endl;
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int status = executa(argc, argv);
    // Everything the command wrote is closed and its attachment detached by now. The engine's own
    // threads may still be winding down behind a service: leaving without running the exit
    // handlers keeps them from running beside the library's unloading.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    _exit(status);
}
