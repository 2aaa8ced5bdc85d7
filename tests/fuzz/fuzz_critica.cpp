// A whole batch file read and checked against the reference tables (the generator's rows in an
// embedded database), the error and notification files written, and, when the first byte is odd,
// every data line staged into the database inside a transaction that is then undone.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ApoioFuzz.h"
#include "common/DataHora.h"
#include "import/CacheReferencia.h"
#include "import/CopiaEstagio.h"
#include "import/CriticaRemessa.h"

using namespace velt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    if (tamanho == 0) return 0;
    Database& db = fuzz::banco();
    static CacheReferencia cache(db);
    static test::ScriptedDriver driver;
    driver.mensagens.clear();
    driver.statusLinhas.clear();
    const bool estagia = dados[0] & 1;
    const std::string_view bytes(reinterpret_cast<const char*>(dados) + 1, tamanho - 1);
    const auto dir = fuzz::pastaVazia("run");
    const std::string remessa = std::string("2000016") + fuzz::kCompetencia;
    const auto arquivo = dir / (remessa + ".VLT");
    {
        const auto p = fuzz::escreve("entrada.VLT", bytes);
        std::filesystem::rename(p, arquivo);
    }
    const ParametrosCritica parametros{Competencia::deAAAAMM(fuzz::kCompetencia), dir, remessa,
                                       DataHora{2020, 12, 2, 8, 30, 0, 0}};
    CriticaRemessa critica(db, cache, driver);
    ResultadoCritica r;
    if (estagia) {
        CopiaEstagio copia;
        r = critica.critica(arquivo, parametros, copia);
        copia.releitura();
        std::int64_t estagiados = 0;
        while (copia.proxima()) ++estagiados;
        fuzz::confere(estagiados == r.registros, "staged rows differ from the records read");
    } else {
        r = critica.critica(arquivo, parametros);
    }
    fuzz::confere(r.registros <= r.linhasLidas, "more records than lines");
    fuzz::confere(!r.cabecalhoRecusado || r.erro, "a refused header without an error");
    return 0;
}
