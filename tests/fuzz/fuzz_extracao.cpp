// Extraction of an establishment's archive (any bytes as the zip file): nothing may be written
// outside the destination folder, and every file reported extracted must be there.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ApoioFuzz.h"
#include "import/Extracao.h"

using namespace velt;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string_view bytes(reinterpret_cast<const char*>(dados), tamanho);
    const auto base = fuzz::pastaVazia("zip");
    const auto destino = base / "run";
    fs::create_directories(destino);
    const auto zip = base / "REMESSA.ZIP";
    fs::rename(fuzz::escreve("entrada", bytes), zip);
    test::ScriptedDriver driver;
    const auto r = ExtraiArquivoZip(zip, destino, driver);
    for (const auto& p : r.extraidos) {
        fuzz::confere(p.parent_path() == destino, "an entry extracted outside the run folder");
        fuzz::confere(fs::is_regular_file(fs::symlink_status(p)), "a reported entry is not a plain file");
    }
    for (const auto& e : fs::directory_iterator(base)) {
        const auto nome = e.path().filename();
        fuzz::confere(nome == "run" || nome == "REMESSA.ZIP", "a file written beside the run folder");
    }
    fuzz::confere(driver.mensagens.size() <= 1, "more than one box for one archive");
    return 0;
}
