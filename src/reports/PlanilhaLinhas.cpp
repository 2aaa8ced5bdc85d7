/*
 * Writes a table of texts into a single-sheet xlsx workbook with libxlsxwriter. The workbook is
 * built at the temporary path of a CaminhoTemporario, and parcial.conclui() is reached only after
 * workbook_close succeeds; any earlier failure throws before it. The sheet name is cleaned of the
 * signs Excel refuses and cut to 31 bytes, and each non-empty cell goes in as a number or as a
 * text, as numero decides.
 */
#include "reports/PlanilhaLinhas.h"

#include <xlsxwriter.h>

#include <cstdlib>
#include <stdexcept>

#include "common/ArquivoAtomico.h"

namespace velt {

namespace {

void confere(lxw_error e) {
    if (e != LXW_NO_ERROR) throw std::runtime_error(std::string("Erro na planilha: ") + lxw_strerror(e));
}

bool numero(const std::string& s) {
    // Fifteen digits stay below 2^53, so strtod gives the exact integer; longer runs of digits
    // stay texts.
    if (s.empty() || s.size() > 15 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    // "0" is a number and "007" is not, so codes with leading zeros keep their zeros.
    return s == "0" || s[0] != '0';
}

}  // namespace

void SalvaPlanilhaLinhas(const std::filesystem::path& arquivo, const std::string& folha,
                         const std::vector<std::vector<std::string>>& linhas) {
    CaminhoTemporario parcial(arquivo);
    lxw_workbook* wb = workbook_new(parcial.caminho().c_str());
    if (!wb) throw std::runtime_error("Erro ao criar a planilha " + arquivo.string());
    // Sheet names are at most 31 characters and may not hold some signs.
    std::string nome;
    for (char c : folha)
        if (std::string("[]:*?/\\").find(c) == std::string::npos) nome += c;
    if (nome.empty()) nome = "Relatório";
    // Bytes are counted, not characters: after each cut, trailing UTF-8 continuation bytes and
    // then a dangling lead byte are dropped. Example: a 32-byte name ending in "ó" (0xC3 0xB3)
    // loses 0xB3, then 0xC3, and is left with 30 bytes.
    while (nome.size() > 31) {
        nome.pop_back();
        while (!nome.empty() && (static_cast<unsigned char>(nome.back()) & 0xC0) == 0x80) nome.pop_back();
        if (!nome.empty() && static_cast<unsigned char>(nome.back()) >= 0xC0) nome.pop_back();
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, nome.c_str());
    try {
        if (!ws) throw std::runtime_error("Erro ao criar a planilha " + arquivo.string());
        for (std::size_t r = 0; r < linhas.size(); ++r)
            for (std::size_t c = 0; c < linhas[r].size(); ++c) {
                const std::string& v = linhas[r][c];
                // An empty text leaves the cell blank instead of writing an empty string.
                if (v.empty()) continue;
                if (numero(v))
                    confere(worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c),
                                                   std::strtod(v.c_str(), nullptr), nullptr));
                else
                    confere(worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), v.c_str(), nullptr));
            }
    } catch (...) {
        // The workbook is still closed to release it, and the exception goes on without reaching
        // conclui.
        workbook_close(wb);
        throw;
    }
    confere(workbook_close(wb));
    parcial.conclui();
}

}  // namespace velt
