#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/SenhaZip.h"

namespace velt {

class Driver;

// How far an entry may grow while it is extracted. A batch is fixed-width text with distinct
// records: deflate at level 9 shrinks a batch of ten records 11 times and one of 20,000 records
// that share one address and differ only in name, number and dates 58 times. An entry that
// inflates past 256 times its compressed size (the archive's size when the declared one is
// larger) is a bomb, not a batch (zeros deflate about 1,000 times, other methods far more); 2 GiB
// is far above the largest month of the largest hospital (some 100,000 lines of 392 bytes).
struct LimitesExtracao {
    std::uint64_t fator = 256;
    std::uint64_t minimo = 64 * 1024;  // small entries compress poorly: no ratio below this size
    std::uint64_t maximo = std::uint64_t(2) << 30;
};

struct ResultadoExtracao {
    std::vector<std::filesystem::path> extraidos;  // files written, in archive order
    std::vector<std::string> ignorados;            // entries that are not batch files, never written
    bool falhou = false;                           // a problem was reported for this archive
};

// Extracts every batch file (an entry whose name ends in ".VLT", in any case) of a
// password-protected archive straight into the folder, whatever folder names the archive stores
// (nothing is ever written outside it), replacing files of the same name and keeping each
// entry's stored date as the file's modification date (the batch generation date). Each file is
// written under a new name of its own created exclusively beside its final name (never through a
// path that exists), readable by owner and group only, and renamed when whole; other entries are
// left in the archive. Problems are shown through the driver, never thrown, at most one box per
// archive: a wrong password "Erro na descompactação - password", a file that is not a zip archive
// "Arquivo de zip invalido", anything else "Erro na Descompactação", each followed by " - arquivo "
// and the archive's name, then the cause when known (a damaged archive, an entry larger than a
// batch can be, a full disk...).
ResultadoExtracao ExtraiArquivoZip(const std::filesystem::path& zip, const std::filesystem::path& destino,
                                   Driver& driver, const std::string& senha = kSenhaRemessa,
                                   const LimitesExtracao& limites = {});

// The name an entry gets in the destination folder: the part after its last folder separator
// of either kind; empty for a folder entry or a name that would climb ("..", ".").
std::string NomeEntradaZip(const std::string& nomeArmazenado);

// True for the name of a batch file: it ends in ".VLT", in any case.
bool NomeDeRemessa(const std::string& nome);

}  // namespace velt
