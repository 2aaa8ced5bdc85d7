// Every reference reload run whole against the embedded database, its input file(s) made of the
// fuzzer's bytes: the first byte chooses the reload, the rest is the file (the files of the
// reloads that read several are separated by kSeparador). Each run commits or undoes its own
// transaction, as the screens do.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ApoioFuzz.h"
#include "reference/ImportaArquivoUnico.h"
#include "reference/ImportaCnesAdesao.h"
#include "reference/ImportaCnesValidos.h"
#include "reference/ImportaFces.h"
#include "reference/ImportaMunicipio.h"
#include "reference/ImportaProcedimento.h"

using namespace velt;

namespace {

std::filesystem::path arquivo(const std::filesystem::path& dir, const std::string& nome,
                              std::string_view bytes) {
    const auto p = dir / nome;
    std::filesystem::rename(fuzz::escreve("entrada", bytes), p);
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    if (tamanho == 0) return 0;
    Database& db = fuzz::banco();
    test::ScriptedDriver driver;
    const std::string_view bytes(reinterpret_cast<const char*>(dados) + 1, tamanho - 1);
    const auto dir = fuzz::pastaVazia("ref");
    switch (dados[0] % 8) {
        case 0:
            arquivo(dir, "operadoras.txt", bytes);
            ImportaArquivoUnico(db, driver, membroOperadora()).executa(dir);
            break;
        case 1:
            arquivo(dir, "tb_cid.txt", bytes);
            ImportaArquivoUnico(db, driver, membroCid()).executa(dir);
            break;
        case 2:
            arquivo(dir, "alta.txt", bytes);
            ImportaArquivoUnico(db, driver, membroAlta()).executa(dir);
            break;
        case 3:
            ImportaMunicipio(db, driver).executa(arquivo(dir, "municipios.csv", bytes));
            break;
        case 4:
            arquivo(dir, "CNESVAL.txt", bytes);
            ImportaCnesValidos(db, driver).executa(dir, Competencia::deMMBarraAAAA("11/2020"));
            break;
        case 5:
            ImportaCnesAdesao(db, driver).executa(arquivo(dir, "TERMOSADESAOCNES.txt", bytes));
            break;
        case 6: {
            const auto partes = fuzz::divide(bytes, fuzz::kSeparador, std::size(kArquivosProcedimento));
            for (std::size_t i = 0; i < partes.size(); ++i) arquivo(dir, kArquivosProcedimento[i], partes[i]);
            ImportaProcedimento(db, driver).executa(dir);
            break;
        }
        case 7: {
            const auto partes = fuzz::divide(bytes, fuzz::kSeparador, 3);
            arquivo(dir, "lfces002.txt", partes[0]);
            arquivo(dir, "lfces004.txt", partes[1]);
            arquivo(dir, "lfces006.txt", partes[2]);
            ImportaFces(db, driver)
                .executa(dir, (dados[0] & 8) ? FiltroFces::ApresentacaoObrigatoria : FiltroFces::Todos);
            break;
        }
    }
    return 0;
}
