// The batch file's line reader, the header cut and its rules, the data-line split, and the pure
// checks every field goes through, over any bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ApoioFuzz.h"
#include "common/Validacao.h"
#include "import/LeitorRemessa.h"

using namespace velt;

namespace {

// Runs every pure field check on one piece of text. Most results are ignored, and only the
// agreements below are checked. ComoInteiro may give nothing, but when it gives a value LeInteiro
// must succeed with that same value.
void validaCampo(std::string_view v) {
    const auto leitura = LeInteiro(v);
    const auto inteiro = ComoInteiro(v);
    fuzz::confere(!inteiro || (leitura.ok && leitura.valor == *inteiro),
                  "ComoInteiro disagrees with LeInteiro");
    const int t = TipoConteudo(v);
    fuzz::confere(t >= tipo::Vazio && t <= tipo::Outro, "TipoConteudo out of range");
    ValidaData(v);
    ValidaCompetencia(v);
    ValidaCNS(v);
    ValidaCNSProvisorio(v);
    ValidaCNSDefinitivo(v);
    ValidaCNPJ(v);
    ValidaCNES(v);
    SoDigitos(v);
    fuzz::confere(CompletaEsquerda(v, 15, '0').size() >= 15, "CompletaEsquerda shorter than asked");
    fuzz::confere(CompletaDireita(v, 15, ' ').size() >= 15, "CompletaDireita shorter than asked");
    CompletaData(v);
    fuzz::confere(TrocaAspas(v).size() == v.size(), "TrocaAspas changed the length");
    fuzz::confere(RetiraPontuacao(v).size() <= v.size(), "RetiraPontuacao grew the text");
    NomeSemExtensao(v);
    // Needs at least two characters for the digit positions `size() - 1` and `size()`. The last
    // argument is taken from the data (`v[0] & 1`) so both of its values get fuzzed.
    if (v.size() >= 2) {
        DigitoModulo11(v, v.size() - 1, "98765432", v[0] & 1);
        ConfereDigito(v, v.size(), "98765432", v[0] & 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string_view bytes(reinterpret_cast<const char*>(dados), tamanho);
    // The name has the CNES-and-competência form a batch file has.
    const auto arquivo = fuzz::escreve("2000016202011.VLT", bytes);
    LeitorLinhas leitor(arquivo);
    std::string_view linha;
    bool cabecalho = true;
    RegistroRemessa registro;
    std::size_t lidos = 0;
    // The first line is cut as the header. Later lines of record length, or one byte shorter, are
    // split into fields, and any other length is checked as a single field. `lidos` sums line
    // lengths without endings, so it can never pass the file size.
    while (leitor.proxima(linha)) {
        lidos += linha.size();
        fuzz::confere(lidos <= tamanho, "the reader gave more bytes than the file has");
        if (cabecalho) {
            cabecalho = false;
            const auto c = CabecalhoRemessa::corta(linha);
            VersaoAceita(c.versao);
            MarcadorOrigemValido(c.marcador, Competencia::deAAAAMM(fuzz::kCompetencia));
            validaCampo(c.cnes);
            continue;
        }
        if (linha.size() != kTamanhoRegistro && linha.size() != kTamanhoRegistro - 1) {
            validaCampo(linha);
            continue;
        }
        registro.carrega(linha);
        for (auto campo : registro.campos()) validaCampo(campo);
    }
    return 0;
}
