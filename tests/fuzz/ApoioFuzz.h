#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "data/Database.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

// What the fuzz targets share: one work folder per process, the input written to a file there,
// and, for the readers that only run against the database, one embedded database with the
// reference rows the batch generator's records pass against.
namespace velt::fuzz {

// The process's own work folder (removed at exit).
const std::filesystem::path& pasta();

// The folder `nome` inside the work folder, emptied.
std::filesystem::path pastaVazia(const std::string& nome);

// Writes the bytes to `nome` in the work folder exactly as given; returns its path.
std::filesystem::path escreve(const std::string& nome, std::string_view bytes);

// The database (created at the first call, with the manager's record and the generator's reference
// rows; the clock fixed on 15/12/2020, after the competência 202011 the seeds are made for).
Database& banco();

// The input split at every occurrence of the separator, at most `partes` parts (the last takes
// the rest); missing parts are empty.
std::vector<std::string_view> divide(std::string_view texto, std::string_view separador, std::size_t partes);

inline constexpr std::string_view kSeparador = "\n--8<--\n";
inline constexpr const char* kCompetencia = "202011";

// Stops the process with a message when an invariant of the code under test does not hold.
[[noreturn]] void falha(const std::string& oque);
inline void confere(bool ok, const char* oque) {
    if (!ok) falha(oque);
}

}  // namespace velt::fuzz
