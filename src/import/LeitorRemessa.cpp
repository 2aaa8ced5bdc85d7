/*
 * Cuts fixed-width batch lines by a table of positions and checks the header's fields. carrega
 * copies a data line into the record's own buffer, capitalises the flagged fields there, points
 * each field's view into that buffer and then applies the completions; the header functions only
 * cut and compare views of the line they are given.
 */
#include "import/LeitorRemessa.h"

#include <cstdint>
#include <cstring>

#include "common/Catalogo.h"
#include "common/Competencia.h"
#include "common/Texto.h"

namespace velt {

using C = CampoRemessa;

// Each field starts where the one before ends, from 1 to the TISS guide's last character at 390;
// carrega indexes by each entry's campo, so the order is for reading only.
const std::array<PosicaoCampo, kCamposRemessa> kLayoutRemessa = {{
    {C::TipoRegistro, 1, 1, false, "TP_REGISTRO"},
    {C::NomePaciente, 2, 60, true, "NO_PACIENTE"},
    {C::Logradouro, 62, 25, true, "DS_LOGRADOURO"},
    {C::NumeroLogradouro, 87, 5, false, "NU_LOGRADOURO"},
    {C::Complemento, 92, 15, true, "DS_COMPLEMENTO"},
    {C::Municipio, 107, 6, false, "CO_MUNICIPIO"},
    {C::UF, 113, 2, true, "CO_UF"},
    {C::CEP, 115, 8, false, "CO_CEP"},
    {C::DataNascimento, 123, 8, false, "DT_NASC_PACIENTE"},
    {C::Sexo, 131, 1, true, "CO_SEXO"},
    {C::CNS, 132, 15, false, "NU_CNS"},
    {C::Procedimento, 147, 10, false, "CO_PROCED_REALIZADO"},
    {C::DiagPrincipal, 157, 4, false, "CO_DIAG_PRIN"},
    {C::DiagSecundario, 161, 4, false, "CO_DIAG_SEC"},
    {C::DataInternacao, 165, 8, false, "DT_INTERNACAO"},
    {C::DataSaida, 173, 8, false, "DT_SAIDA"},
    {C::TipoAlta, 181, 2, false, "CO_TIPO_ALTA"},
    {C::FonteRemuneracao, 183, 2, false, "CO_FONTE_REMUNERA"},
    {C::DescricaoProcedimento, 185, 40, true, "DS_PROCED"},
    {C::Operadora, 225, 6, false, "CO_OPERADORA"},
    {C::CnpjOperadora, 231, 14, false, "NU_OPERADORA"},
    {C::Beneficiario, 245, 30, false, "CO_BENEFICIARIO"},
    {C::Obito, 275, 11, false, "NU_OBITO"},
    {C::QtNascidos, 286, 1, false, "QT_NASC"},
    {C::Nasc1, 287, 11, false, "NU_NASC1"},
    {C::Nasc2, 298, 11, false, "NU_NASC2"},
    {C::Nasc3, 309, 11, false, "NU_NASC3"},
    {C::Nasc4, 320, 11, false, "NU_NASC4"},
    {C::Nasc5, 331, 11, false, "NU_NASC5"},
    {C::DiasUti, 342, 3, false, "QT_DIASUTI"},
    {C::Prontuario, 345, 12, false, "NU_PRONTUARIO"},
    {C::Competencia, 357, 6, false, "DT_COMPETENCIA"},
    {C::Quantidade, 363, 6, false, "NU_QUANTIDADE"},
    {C::Modalidade, 369, 2, false, "CO_MODALIDADE"},
    {C::Tiss, 371, 20, false, "NU_TISS"},
}};

namespace {

// Capitals for a to z only, eight bytes at a time: a byte is changed when its high bit is clear
// and it lies between 'a' and 'z'; accented letters and every other byte stay as they are.
void maiusculas(char* p, std::size_t n) {
    constexpr std::uint64_t kUm = 0x0101010101010101ULL;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x;
        std::memcpy(&x, p + i, 8);
        // Clearing each high bit keeps the additions below from carrying into the next byte: the
        // largest sum is 0x7f + 0x1f.
        const std::uint64_t sete = x & (0x7f * kUm);
        const std::uint64_t aPartir = sete + (0x80 - 'a') * kUm;     // high bit: at least 'a'
        const std::uint64_t depois = sete + (0x80 - 'z' - 1) * kUm;  // high bit: beyond 'z'
        // For 'q' the first sum sets the high bit and the second does not, so it is marked; '{',
        // one past 'z', sets both and is left; bytes whose own high bit is set are dropped through
        // ~x.
        const std::uint64_t minuscula = aPartir & ~depois & ~x & (0x80 * kUm);
        // Shifted down two places the marker is the 0x20 bit, and clearing it turns a small letter
        // into its capital.
        x ^= minuscula >> 2;
        std::memcpy(p + i, &x, 8);
    }
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c >= 'a' && c <= 'z') p[i] = static_cast<char>(c - 32);
    }
}

}  // namespace

void RegistroRemessa::carrega(std::string_view linha) {
    tamanho_ = std::min(linha.size(), kTamanhoRegistro);
    std::memcpy(linha_.data(), linha.data(), tamanho_);
    const std::string_view texto(linha_.data(), tamanho_);
    for (const auto& p : kLayoutRemessa) {
        if (p.maiusculas && p.inicio <= tamanho_)
            maiusculas(linha_.data() + p.inicio - 1, std::min(p.largura, tamanho_ - (p.inicio - 1)));
        campos_[static_cast<std::size_t>(p.campo)] = corta(texto, p.inicio, p.largura);
    }
    define(C::FonteRemuneracao, apara((*this)[C::FonteRemuneracao]));
    // Completions point at a literal or another field of the same buffer, as define() requires.
    if (tipo() == '4' && (*this)[C::Modalidade] == "01") {
        if (soBrancos((*this)[C::DataSaida])) define(C::DataSaida, (*this)[C::DataInternacao]);
        if (soBrancos((*this)[C::TipoAlta])) define(C::TipoAlta, "18");
    }
}

CabecalhoRemessa CabecalhoRemessa::corta(std::string_view linha) {
    using velt::corta;
    return {corta(linha, 1, 1), corta(linha, 2, 7), corta(linha, 9, 7), corta(linha, 16, 60)};
}

bool CabecalhoNoLayout(std::string_view linha) {
    return CabecalhoRemessa::corta(linha).tipo == "1" && linha.size() <= kTamanhoCabecalho;
}

bool VersaoAceita(std::string_view versao) {
    if (versao.size() < 5) return false;
    const char digitos[3] = {versao[0], versao[2], versao[4]};
    const auto numero = ComoInteiro(std::string_view(digitos, 3));
    // "1.0.4" reads as 104 and passes; "1.0.3" reads as 103 and stops here; "1.0.5" reads as 105
    // but fails the exact comparison below.
    if (!numero || *numero < 104) return false;
    return versao.substr(0, 5) == "1.0.4";
}

bool MarcadorOrigemValido(std::string_view marcador, const Competencia& run) {
    const std::string decodificado = DeslocaCaracteres(marcador);
    if (!run.completa()) return false;
    const auto competencia = ComoInteiro(run.mmaaaa());
    if (!competencia) return false;
    // For competência 12/2024 (122024) the product is 366072 when the decoded marker starts with
    // "S" and 854168 otherwise, compared trimmed with decoded characters 8 to 14.
    const int multiplicador = !decodificado.empty() && decodificado[0] == 'S' ? 3 : 7;
    const std::string produto = std::to_string(*competencia * multiplicador);
    return apara(produto) == apara(corta(decodificado, 8, 7));
}

}  // namespace velt
