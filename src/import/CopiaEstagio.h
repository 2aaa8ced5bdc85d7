#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "import/LeitorRemessa.h"

namespace velt {

// The staged rows of one batch file, in the order of the file, kept in a temporary file: the
// checks write them, the storage reads them back. Memory does not grow with the size of the batch.
// One copy serves a whole run, one batch at a time.
//
// A staged row is a row of TB_MOVIMENTO's layout, and every value must fit its column there as
// the engine would take it: a value too long is refused with the engine's own failure, so a batch
// that could not be moved through that table is refused the same way.
class CopiaEstagio {
public:
    // Throws std::runtime_error when no temporary file can be made.
    CopiaEstagio();
    ~CopiaEstagio();
    CopiaEstagio(const CopiaEstagio&) = delete;
    CopiaEstagio& operator=(const CopiaEstagio&) = delete;

    // Forgets the rows of the batch before; the rows that follow belong to batch `remessa`.
    void recomeca(std::string_view remessa = {});
    // One staged row: the establishment as staged (the header's CNES) and the fields as staged
    // (competência already YYYYMM). Throws DatabaseError when a value does not fit its column.
    void acrescenta(std::string_view cnes, const std::array<std::string_view, kCamposRemessa>& campos);

    // Reading, once every row is in: releitura() goes back to the first row, proxima() makes the
    // next one current. The texts of the current row last until the next proxima().
    void releitura();
    bool proxima();
    std::string_view operator[](CampoRemessa c) const { return campos_[static_cast<std::size_t>(c)]; }
    std::string_view cnes() const { return campos_[kCamposRemessa]; }
    std::size_t linhas() const { return linhas_; }

    // The width of a TB_MOVIMENTO text column (name in capitals); 0 for a column it does not have.
    static std::size_t larguraColuna(std::string_view coluna);

private:
    static constexpr std::size_t kColunas = kCamposRemessa + 1;  // the fields, then the CNES
    void falha(const char* acao) const;

    std::FILE* arquivo_ = nullptr;
    std::size_t linhas_ = 0;
    std::size_t lidas_ = 0;
    std::string remessa_;
    std::string linha_;  // the current row, written or read
    std::array<std::string_view, kColunas> campos_{};
};

}  // namespace velt
