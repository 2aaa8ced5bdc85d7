#include "import/CopiaEstagio.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "data/Database.h"

namespace velt {

namespace {

// Each row: the length of every column (two bytes each), then their texts one after the other.
constexpr std::size_t kCabecalho = (kCamposRemessa + 1) * sizeof(std::uint16_t);

struct Coluna {
    const char* nome;
    std::size_t largura;
};

// The text columns of TB_MOVIMENTO and their widths (characters; Windows-1252 has one byte each).
constexpr Coluna kColunasMovimento[] = {
    {"TP_REGISTRO", 1},
    {"CO_CNES", 7},
    {"NU_PRONTUARIO", 12},
    {"DT_INTERNACAO", 8},
    {"DT_SAIDA", 8},
    {"CO_TIPO_ALTA", 2},
    {"CO_PROCED_REALIZADO", 10},
    {"CO_DIAG_PRIN", 4},
    {"CO_DIAG_SEC", 4},
    {"DS_PROCED", 40},
    {"CO_FONTE_REMUNERA", 2},
    {"NO_PACIENTE", 60},
    {"DT_NASC_PACIENTE", 8},
    {"NU_CNS", 15},
    {"CO_SEXO", 1},
    {"DS_LOGRADOURO", 25},
    {"NU_LOGRADOURO", 5},
    {"DS_COMPLEMENTO", 15},
    {"CO_CEP", 8},
    {"CO_MUNICIPIO", 6},
    {"CO_UF", 2},
    {"CO_OPERADORA", 6},
    {"NU_OPERADORA", 14},
    {"CO_BENEFICIARIO", 30},
    {"QT_NASC", 1},
    {"QT_DIASUTI", 3},
    {"NU_OBITO", 11},
    {"NU_NASC1", 11},
    {"NU_NASC2", 11},
    {"NU_NASC3", 11},
    {"NU_NASC4", 11},
    {"NU_NASC5", 11},
    {"DT_COMPETENCIA", 6},
    {"NU_STATUS_MOV", 1},
    {"NU_REMESSA", 13},
    {"NU_QUANTIDADE", 6},
    {"CO_MODALIDADE", 2},
    {"NU_TISS", 20},
};

// The widths of the staged values in the order of a row: the fields, then the CNES.
const std::array<std::size_t, kCamposRemessa + 1>& largurasEstagio() {
    static const auto larguras = [] {
        std::array<std::size_t, kCamposRemessa + 1> r{};
        for (const auto& p : kLayoutRemessa)
            r[static_cast<std::size_t>(p.campo)] = CopiaEstagio::larguraColuna(p.coluna);
        r[kCamposRemessa] = CopiaEstagio::larguraColuna("CO_CNES");
        return r;
    }();
    return larguras;
}

// What the engine answers when a text parameter does not fit its column. The data layer sends a
// text column's parameter in a buffer of four times the width, at least 256; a longer value is
// refused by the data layer before it is sent.
[[noreturn]] void naoCabe(std::size_t largura, std::size_t tamanho) {
    const std::size_t buffer = std::max<std::size_t>(largura * 4, 256);
    if (tamanho > buffer)
        throw DatabaseError(
            "arithmetic exception, numeric overflow, or string truncation\n-string right truncation");
    throw DatabaseError(
        "Dynamic SQL Error\n-SQL error code = -303\n-arithmetic exception, numeric overflow, or string "
        "truncation\n-string right truncation\n-expected length " +
        std::to_string(largura) + ", actual " + std::to_string(buffer));
}

}  // namespace

std::size_t CopiaEstagio::larguraColuna(std::string_view coluna) {
    for (const auto& c : kColunasMovimento)
        if (coluna == c.nome) return c.largura;
    return 0;
}

CopiaEstagio::CopiaEstagio() : arquivo_(std::tmpfile()) {
    if (!arquivo_) falha("criar");
    linha_.reserve(kCabecalho + kTamanhoRegistro + 16);
}

CopiaEstagio::~CopiaEstagio() {
    if (arquivo_) std::fclose(arquivo_);  // a temporary file: gone once closed
}

void CopiaEstagio::falha(const char* acao) const {
    throw std::runtime_error(std::string("Não foi possível ") + acao +
                             " a cópia temporária dos registros da remessa: " + std::strerror(errno));
}

void CopiaEstagio::recomeca(std::string_view remessa) {
    linhas_ = lidas_ = 0;
    remessa_.assign(remessa);
    if (std::fseek(arquivo_, 0, SEEK_SET) != 0) falha("regravar");
}

void CopiaEstagio::acrescenta(std::string_view cnes,
                              const std::array<std::string_view, kCamposRemessa>& campos) {
    // The values in the order the staging row binds them: the batch number is bound first.
    const auto& larguras = largurasEstagio();
    if (remessa_.size() > larguraColuna("NU_REMESSA")) naoCabe(larguraColuna("NU_REMESSA"), remessa_.size());
    if (cnes.size() > larguras[kCamposRemessa]) naoCabe(larguras[kCamposRemessa], cnes.size());
    for (std::size_t i = 0; i < kCamposRemessa; ++i)
        if (campos[i].size() > larguras[i]) naoCabe(larguras[i], campos[i].size());

    linha_.assign(kCabecalho, '\0');
    auto coluna = [&](std::size_t i, std::string_view v) {
        const auto n = static_cast<std::uint16_t>(v.size());  // at most the 60 of the widest column
        std::memcpy(linha_.data() + i * sizeof n, &n, sizeof n);
        linha_.append(v.data(), n);
    };
    for (std::size_t i = 0; i < kCamposRemessa; ++i) coluna(i, campos[i]);
    coluna(kCamposRemessa, cnes);
    if (std::fwrite(linha_.data(), 1, linha_.size(), arquivo_) != linha_.size()) falha("gravar");
    ++linhas_;
}

void CopiaEstagio::releitura() {
    lidas_ = 0;
    if (std::fflush(arquivo_) != 0 || std::fseek(arquivo_, 0, SEEK_SET) != 0) falha("ler");
}

bool CopiaEstagio::proxima() {
    if (lidas_ == linhas_) return false;
    std::array<std::uint16_t, kColunas> tamanhos;
    if (std::fread(tamanhos.data(), 1, kCabecalho, arquivo_) != kCabecalho) falha("ler");
    std::size_t total = 0;
    for (auto n : tamanhos) total += n;
    linha_.resize(total);
    if (total && std::fread(linha_.data(), 1, total, arquivo_) != total) falha("ler");
    std::size_t inicio = 0;
    for (std::size_t i = 0; i < kColunas; ++i) {
        campos_[i] = std::string_view(linha_).substr(inicio, tamanhos[i]);
        inicio += tamanhos[i];
    }
    ++lidas_;
    return true;
}

}  // namespace velt
