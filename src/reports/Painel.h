#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/Competencia.h"
#include "common/DataHora.h"

namespace velt {

class Database;

// A reference table as the home panel shows it: its rows, when it was last loaded and, when it
// is empty, the menu entry that loads it.
struct TabelaDoPainel {
    std::string nome;    // "Municípios"
    std::string tabela;  // "TB_MUNICIPIO"
    std::int64_t linhas = 0;
    std::optional<DataHora> carga;  // the last load the log of operations holds
    std::string comoCarregar;       // "Importação › Municípios"; said only when the table is empty
};

// One competência of the panel's charts.
struct MesDoPainel {
    Competencia competencia;
    std::int64_t internacoes = 0, ambulatoriais = 0, consolidados = 0;  // records stored
    std::int64_t recebidas = 0;                                         // batches received
};

// The month at a glance. Counts of batches are of batch numbers (one per establishment and month):
// a batch sent again is one batch.
struct Painel {
    Competencia competencia;
    std::int64_t esperados = 0;    // establishments of the register whose CNES is valid
    std::int64_t recebidas = 0;    // batches of the competência with any control row
    std::int64_t importadas = 0;   // of those, imported
    std::int64_t comErros = 0;     // refused for their errors and never imported since
    std::int64_t naoEnviaram = 0;  // expected establishments without a batch of the competência
    std::int64_t internacoes = 0, ambulatoriais = 0, consolidados = 0;  // records of the competência

    std::optional<DataHora> ultimaCompactacao;  // the last compaction that ended well
    Competencia competenciaCompactada;          // its competência
    std::string arquivoCompactado;              // the archive it wrote
    std::optional<DataHora> ultimoBackup;       // the last backup that ended well
    std::optional<int> diasDesdeBackup;         // whole days from it to `agora`
    bool avisoBackup = false;                   // none, or older than kDiasAvisoBackup days

    std::vector<TabelaDoPainel> tabelas;
    std::vector<MesDoPainel> meses;  // the 12 competências ending with this one, oldest first
};

inline constexpr int kDiasAvisoBackup = 7;
inline constexpr int kMesesDoPainel = 12;

// Reads every figure of the panel in one read-only transaction. `agora` dates the backup's age.
Painel MontaPainel(Database& db, const Competencia& competencia, const DataHora& agora);

// What changes whenever the panel's figures may have: every import, removal, reload, compaction
// and backup adds a row to the log of operations. Cheap enough to ask at each activation.
std::string MarcaDoPainel(Database& db);

// The competência `meses` months before (negative: after) the given one.
Competencia MesesAntes(const Competencia& c, int meses);

}  // namespace velt
