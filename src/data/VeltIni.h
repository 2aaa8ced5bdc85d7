#pragma once
#include <filesystem>
#include <string>

#include "data/Database.h"

namespace velt {

// Reads the connection file "velt.ini" of a folder (the current directory): line 1 user,
// line 2 password (blanks kept, may be empty), line 3 the database location (blanks after it dropped). Throws
// std::runtime_error with the failure's text when the file cannot be read, and with the file and
// the wrong line's number when the file is empty, a user or location is missing or blank, a line
// holds control characters (a binary or otherwise garbled file), or the file is written as
// sections and keys.
ConnectionParams LeVeltIni(const std::filesystem::path& pasta);

// Reads the lines of a text file, each without its line end (CR LF, LF or CR).
std::vector<std::string> LeLinhas(const std::filesystem::path& arquivo);

}  // namespace velt
