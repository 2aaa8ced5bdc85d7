/*
 * Reads, checks and pads the batch files' text fields. LeInteiro is the base reader: TipoConteudo
 * classifies a field by its outcome, and ComoInteiro supplies the values that the date,
 * competência and CNES checks test against ranges. CNPJ digits go through ConfereDigito and
 * DigitoModulo11, while CNS and CNES sum their own weights. The rest rewrites texts and deletes
 * files by a wildcard mask.
 */
#include "common/Validacao.h"

#include <charconv>
#include <limits>
#include <system_error>

#include "common/Texto.h"

namespace velt {

namespace fs = std::filesystem;

namespace {

bool ehDigito(char c) {
    return c >= '0' && c <= '9';
}

char minuscula(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Wildcards of a file mask as the system's file search reads them.
bool casaMascara(std::string_view nome, std::string_view mascara) {
    if (mascara == "*.*" || mascara == "*") return true;
    // estrela is the mask position of the last '*' seen, volta the name position up to which that
    // star currently stretches.
    std::size_t n = 0, m = 0, estrela = std::string_view::npos, volta = 0;
    while (n < nome.size()) {
        // Letters compare through minuscula, so only A to Z ignore case.
        if (m < mascara.size() && (mascara[m] == '?' || minuscula(mascara[m]) == minuscula(nome[n]))) {
            ++n;
            ++m;
        } else if (m < mascara.size() && mascara[m] == '*') {
            estrela = m++;
            volta = n;
        } else if (estrela != std::string_view::npos) {
            // On a mismatch after a star, the star takes one more name character and matching
            // resumes after it: "a*c" matches "abbc" once the star has grown over both b's.
            m = estrela + 1;
            n = ++volta;
        } else {
            return false;
        }
    }
    while (m < mascara.size() && mascara[m] == '*') ++m;
    return m == mascara.size();
}

std::size_t ultimoSeparador(std::string_view s) {
    return s.find_last_of("\\/");
}

}  // namespace

LeituraInteiro LeInteiro(std::string_view s) {
    LeituraInteiro r;
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negativo = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negativo = s[i++] == '-';
    // The negative limit is one higher so that INT64_MIN reads: "-9223372036854775808" succeeds,
    // "9223372036854775808" fails at its last digit.
    const std::uint64_t limite = negativo ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                                          : std::numeric_limits<std::int64_t>::max();
    std::uint64_t v = 0;
    bool algumDigito = false;
    for (; i < s.size(); ++i) {
        if (!ehDigito(s[i])) break;
        std::uint64_t d = std::uint64_t(s[i] - '0');
        if (v > (limite - d) / 10) break;  // overflow: fails at this digit
        v = v * 10 + d;
        algumDigito = true;
    }
    // The unsigned 0 - v, cast back, wraps to the negative value, INT64_MIN included.
    r.valor = negativo ? std::int64_t(0 - v) : std::int64_t(v);
    if (i == s.size() && algumDigito) {
        r.ok = true;
        return r;
    }
    // The 1-based position of the byte that stopped the reading, or size+1 when the text ran out
    // with no digit: "12a" gives valor 12, posicaoFalha 3.
    r.posicaoFalha = i + 1;
    return r;
}

std::optional<std::int64_t> ComoInteiro(std::string_view s) {
    // The same reading as LeInteiro, where only the value matters.
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    // from_chars takes a '-' but not a '+', so a plus is stepped over here.
    if (i < s.size() && s[i] == '+') {
        ++i;
        if (i < s.size() && s[i] == '-') return std::nullopt;  // from_chars would take it
    }
    std::int64_t valor = 0;
    const char* fim = s.data() + s.size();
    const auto [p, ec] = std::from_chars(s.data() + i, fim, valor);
    // Trailing blanks, a text of blanks only and out-of-range values all end here with no value.
    if (ec != std::errc() || p != fim) return std::nullopt;
    return valor;
}

int TipoConteudo(std::string_view s) {
    if (s.empty()) return tipo::Vazio;
    auto r = LeInteiro(s);
    bool brancoInicial = s.front() == ' ';
    // A failure with no digit read and the text used up means blanks and perhaps a sign: "  -" is
    // Brancos, "  x" is Outro.
    if (!r.ok) return (r.posicaoFalha == s.size() + 1 && r.valor == 0) ? tipo::Brancos : tipo::Outro;
    if (r.valor == 0) return brancoInicial ? tipo::ZeroComBrancos : tipo::Zero;
    return brancoInicial ? tipo::NumeroComBrancos : tipo::Numero;
}

bool ValidaData(std::string_view s) {
    auto dia = ComoInteiro(corta(s, 1, 2));
    auto mes = ComoInteiro(corta(s, 3, 2));
    auto ano = ComoInteiro(corta(s, 5, 4));
    if (!dia || !mes || !ano) return false;
    // Any month allows days 1 to 31, except February, which allows up to 29 in every year; the
    // year must be 1800 or later.
    if (*dia < 1 || *dia > 31 || *mes < 1 || *mes > 12 || *ano < 1800) return false;
    return !(*mes == 2 && *dia > 29);
}

bool ValidaCompetencia(std::string_view s) {
    // The month comes from positions 1-2 and the year from 4-7, skipping the separator: "03/2024"
    // becomes "032024", then checked as the date "11032024".
    std::string t(corta(s, 1, 2));
    t += corta(s, 4, 4);
    int k = TipoConteudo(t);
    if (k != tipo::NumeroComBrancos && k != tipo::Numero) return false;
    return ValidaData("11" + t);
}

bool SoDigitos(std::string_view s) {
    for (char c : s)
        if (!ehDigito(c)) return false;
    return true;
}

bool ValidaCNSProvisorio(std::string_view s) {
    if (s.size() < 15 || !SoDigitos(s.substr(0, 15))) return false;
    int soma = 0;
    // The weights run from 15 down to 1 over the 15 digits; the number is valid when the weighted
    // sum is a multiple of 11.
    for (int i = 1; i <= 15; ++i) soma += (s[i - 1] - '0') * (16 - i);
    return soma % 11 == 0;
}

bool ValidaCNSDefinitivo(std::string_view s) {
    if (s.size() < 11 || !SoDigitos(s.substr(0, 11))) return false;
    std::string p(s.substr(0, 11));
    int soma = 0;
    for (int i = 1; i <= 11; ++i) soma += (p[i - 1] - '0') * (16 - i);
    // The check digit comes from the first 11 digits with weights 15 down to 5; a result of 11
    // becomes 0.
    int dv = 11 - soma % 11;
    if (dv == 11) dv = 0;
    std::string esperado;
    // When it comes out 10, the suffix becomes "001" and the digit is computed again with 2 added
    // to the sum.
    if (dv == 10) {
        int dv2 = 11 - (soma + 2) % 11;
        esperado = p + "001" + std::to_string(dv2);
    } else {
        esperado = p + "000" + std::to_string(dv);
    }
    return s == esperado;
}

bool ValidaCNS(std::string_view s) {
    // Exactly 15 digits with no blanks anywhere: apara rejects other lengths, SoDigitos rejects
    // any blank left inside or around.
    if (apara(s).size() != 15 || !SoDigitos(s)) return false;
    if (s[0] == '7' || s[0] == '8' || s[0] == '9') return ValidaCNSProvisorio(s);
    return ValidaCNSDefinitivo(s);
}

std::string DigitoModulo11(std::string_view digitos, std::size_t quantidade, std::string_view pesos,
                           bool permiteX) {
    long soma = 0;
    for (std::size_t i = 0; i < quantidade; ++i) {
        int d = (i < digitos.size() && ehDigito(digitos[i])) ? digitos[i] - '0' : 0;
        int p = 0;
        if (i < pesos.size()) {
            char c = pesos[i];
            if (ehDigito(c))
                p = c - '0';
            else if (c == 'a')
                p = 10;
            else if (c == 'b')
                p = 11;
        }
        soma += long(p) * d;
    }
    int r = int(soma % 11);
    std::string resultado(digitos);
    // A remainder of 2 to 10 gives 11 - r; 1 gives X when allowed, otherwise 0, as 0 does. "12"
    // with weights "32": 1*3 + 2*2 = 7, remainder 7, so 4 is appended, "124".
    if (r >= 2)
        resultado += std::to_string(11 - r);
    else if (r == 1 && permiteX)
        resultado += 'X';
    else
        resultado += '0';
    return resultado;
}

bool ConfereDigito(std::string_view s, std::size_t posicao, std::string_view pesos, bool permiteX) {
    // A text shorter than the digit's position has no digit to confer.
    if (posicao < 1 || s.size() < posicao) return false;
    std::string calculado = DigitoModulo11(s.substr(0, posicao - 1), posicao - 1, pesos, permiteX);
    return calculado.size() >= posicao && calculado[posicao - 1] == s[posicao - 1];
}

bool ValidaCNPJ(std::string_view s) {
    // The first check digit is at position 13 over the 12 before it, then the second at 14 over
    // the 13 before it, the first digit included.
    return ConfereDigito(corta(s, 1, 13), 13, "543298765432", false) &&
           ConfereDigito(s, 14, "6543298765432", false);
}

bool ValidaCNES(std::string_view s) {
    auto n = ComoInteiro(s);
    if (!n || *n <= 0) return false;
    if (s.size() < 7 || !SoDigitos(s.substr(0, 6))) return false;
    int soma = 0;
    // The weights run from 7 down to 2 over the first six digits; the seventh character is the
    // check digit.
    for (int i = 0; i < 6; ++i) soma += (s[i] - '0') * (7 - i);
    int r = soma % 11;
    char v = s[6];
    if (r > 1) return v == char('0' + (11 - r));
    if (r == 1) return v == '0';
    return v == '0' || v == '1';
}

std::string CompletaEsquerda(std::string_view s, std::size_t tamanho, char preenche) {
    std::string_view t = apara(s);
    std::string r;
    if (t.size() < tamanho) r.assign(tamanho - t.size(), preenche);
    r += t;
    return r;
}

std::string CompletaDireita(std::string_view s, std::size_t tamanho, char preenche) {
    std::string r(apara(s));
    if (r.size() < tamanho) r.append(tamanho - r.size(), preenche);
    return r;
}

std::string CompletaData(std::string_view s) {
    std::string r;
    switch (s.size()) {
        case 8:
            // Length 8 is d/m/yyyy: a zero goes before the day and before the month, so "1/2/2024"
            // gives "01/02/2024".
            r = "0";
            r += corta(s, 1, 2);
            r += "0";
            r += corta(s, 3, 6);
            break;
        case 9:
            // Length 9 is d/mm/yyyy when the slash is second, otherwise dd/m/yyyy, which takes a
            // zero after its first three characters.
            if (s.find('/') == 1) {
                r = "0";
                r += s;
            } else {
                r = corta(s, 1, 3);
                r += "0";
                r += corta(s, 4, 6);
            }
            break;
        case 10:
            r = s;
            break;
        default:
            break;
    }
    return r;
}

std::string TrocaAspas(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c == '"' || c == '\'' || c == ':' || c == '`') c = ' ';
    return r;
}

std::string RetiraPontuacao(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    for (char c : s)
        if (std::string_view(" ',/.-").find(c) == std::string_view::npos) r += c;
    return r;
}

std::string NomeSemExtensao(std::string_view caminho) {
    std::size_t sep = ultimoSeparador(caminho);
    std::size_t inicio = sep == std::string_view::npos ? 0 : sep + 1;
    // The last four characters are taken as the extension: "a/L12.txt" gives "L12", and a name of
    // four characters or fewer gives empty.
    if (caminho.size() < 4 || caminho.size() - 4 <= inicio) return {};
    return std::string(caminho.substr(inicio, caminho.size() - 4 - inicio));
}

void ApagaArquivos(std::string_view mascara) {
    std::size_t sep = ultimoSeparador(mascara);
    fs::path pasta =
        sep == std::string_view::npos ? fs::path(".") : fs::path(std::string(mascara.substr(0, sep + 1)));
    std::string padrao(sep == std::string_view::npos ? mascara : mascara.substr(sep + 1));
    std::error_code ec;
    std::vector<fs::path> apagar;
    // A listing error ends the loop quietly; an entry whose type cannot be read is treated as a
    // file.
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        std::error_code ec2;
        if (it->is_directory(ec2)) continue;
        if (casaMascara(it->path().filename().string(), padrao)) apagar.push_back(it->path());
    }
    // Matches are gathered first and removed afterwards, so the listing is not changed while it is
    // walked; removal errors are ignored.
    for (const auto& p : apagar) fs::remove(p, ec);
}

DataAtual LeDataAtual() {
    DataAtual d;
    d.DataHoje = agora();
    d.TextoHoje = CompletaData(d.DataHoje.ddmmyyyy());
    d.AnoAtual = d.TextoHoje.substr(6, 4);
    d.MesAtual = d.TextoHoje.substr(3, 2);
    return d;
}

}  // namespace velt
