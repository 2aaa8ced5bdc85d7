#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace velt {

// A workbook of one sheet holding the rows given, one cell a text (UTF-8). A text of digits
// without a leading zero goes in as a number; codes with leading zeros stay texts. Written whole
// or not at all; throws std::runtime_error on failure. Used by the report previews' "Planilha
// Excel" export.
void SalvaPlanilhaLinhas(const std::filesystem::path& arquivo, const std::string& folha,
                         const std::vector<std::vector<std::string>>& linhas);

}  // namespace velt
