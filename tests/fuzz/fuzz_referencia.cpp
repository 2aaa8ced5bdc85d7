// The line reading and field cutting every reference reload shares, and the per-line cuts of the
// single-file tables (operators, CID-10, discharge reasons) and of the municipalities, over any bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ApoioFuzz.h"
#include "reference/CadastraCnes.h"
#include "reference/ImportaArquivoUnico.h"
#include "reference/ImportaMunicipio.h"
#include "reference/ImportaProcedimento.h"
#include "reference/LeituraReferencia.h"

using namespace velt;
using namespace velt::referencia;

// Each line read goes through every cut. Most results are discarded, and only the length rules
// below and the final line count are checked.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string_view bytes(reinterpret_cast<const char*>(dados), tamanho);
    const auto arquivo = fuzz::escreve("referencia.txt", bytes);
    LeitorLinhas leitor(arquivo);
    std::string linha;
    std::int64_t lidas = 0;
    while (leitor.proxima(linha)) {
        ++lidas;
        for (const auto* m : {&membroOperadora(), &membroCid(), &membroAlta()}) {
            // Each member's key length comes from `tamanhoChave`.
            campo(linha, 1, m->tamanhoChave);
            m->valores(linha);
        }
        const auto mun = cortaLinhaMunicipio(linha);
        fuzz::confere(mun.codigo.size() <= 10 && mun.nome.size() <= 60 && mun.sigla.size() <= 2,
                      "municipality field wider than its column");
        grupoProcedimentoAceito(campo(linha, 1, 10));
        CadastraCnes::cnesValido(linha);
        CadastraCnes::cnpjValido(linha);
        const auto m = maiusculas(linha);
        fuzz::confere(m.size() == linha.size(), "upper case changed the length");
        const auto a = apara(linha);
        fuzz::confere(a.size() <= linha.size(), "trim grew the text");
        fuzz::confere(aparaDireita(linha).size() <= linha.size(), "key grew the text");
        // Up to four arbitrary cuts, start from a byte modulo 300 and end from the byte mirrored
        // from the line's end. For example, a line "A…Z" gives start 65 and end 65 + 90 = 155, so
        // cuts past the line's end are exercised.
        for (std::size_t i = 0; i < 4 && i < linha.size(); ++i) {
            const std::size_t ini = static_cast<unsigned char>(linha[i]) % 300;
            campo(linha, ini, ini + static_cast<unsigned char>(linha[linha.size() - 1 - i]));
        }
    }
    // ContaLinhas reads the same file on its own and must reach the same count as the loop.
    fuzz::confere(lidas == ContaLinhas(arquivo), "the line count and the lines read disagree");
    return 0;
}
