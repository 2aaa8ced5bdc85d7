// The transmission file read back line by line (the workbook made from a file) and the fill rules
// of its fields, over any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ApoioFuzz.h"
#include "export/PlanilhaDoArquivo.h"
#include "transmissao/RegistroTransmissao.h"

using namespace velt;

// The first byte is the fill width (0 to 255), and the field text is capped at 300 bytes. Each
// fill must come out at exactly the width, so a longer text must be cut and a shorter one padded.
// `cortados` is indexed by 1-based field number.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    if (tamanho == 0) return 0;
    const std::size_t largura = dados[0];
    const std::string_view bytes(reinterpret_cast<const char*>(dados) + 1, tamanho - 1);

    fuzz::confere(PreencheTP(bytes.substr(0, 300), largura).size() == largura, "TP fill of the wrong width");
    fuzz::confere(PreencheAS(bytes.substr(0, 300), largura).size() == largura, "AS fill of the wrong width");
    const auto cortados = CortaLinhaTransmissao(bytes);
    for (std::size_t n = 1; n <= kCamposTransmissao; ++n)
        fuzz::confere(cortados[n].size() <= kLayoutTransmissao[n - 1].largura,
                      "a field wider than its layout");

    const auto dir = fuzz::pastaVazia("vlt");
    const auto arquivo = dir / "TRANSMISSAO.VLT";
    std::filesystem::rename(fuzz::escreve("entrada", bytes), arquivo);
    test::ScriptedDriver driver;
    const auto r = GeraPlanilhaDoArquivo(arquivo.string(), driver);
    // Whether or not the read succeeds, the reported result must match what is on disk.
    fuzz::confere(r.gerada == std::filesystem::exists(r.planilha), "workbook reported and file disagree");
    return 0;
}
