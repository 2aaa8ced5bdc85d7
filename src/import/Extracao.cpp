#include "import/Extracao.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <system_error>

#include "common/ArquivoAtomico.h"
#include "common/Catalogo.h"
#include "common/Driver.h"

namespace velt {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMsgSenha = "Erro na descompactação - password";
constexpr const char* kMsgInvalido = "Arquivo de zip invalido";
const std::string kMsgErro = MensagemPorCodigo("74");

// A batch begins with its header's record type, CNES and version: 15 characters of plain text.
constexpr std::size_t kInicioTexto = 15;

struct FechaZip {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct FechaEntrada {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

enum class Falha { Nenhuma, Senha, Invalido, Danificado, Grande, Gravacao, Outra };

struct Desfecho {
    Falha falha = Falha::Nenhuma;
    int erro = 0;              // errno of a write failure
    std::uint64_t limite = 0;  // the bound an entry passed
};

bool textoSimples(const std::string& s) {
    return s.size() >= kInicioTexto && std::all_of(s.begin(), s.end(), [](char c) {
               unsigned char u = static_cast<unsigned char>(c);
               return (u >= 0x20 && u < 0x7f) || u == '\r' || u == '\n';
           });
}

std::uint64_t limiteDaEntrada(const zip_stat_t& st, std::uint64_t tamanhoArquivo, const LimitesExtracao& l) {
    std::uint64_t comprimido = tamanhoArquivo;
    if ((st.valid & ZIP_STAT_COMP_SIZE) && st.comp_size < comprimido) comprimido = st.comp_size;
    std::uint64_t limite =
        comprimido > l.maximo / std::max<std::uint64_t>(l.fator, 1) ? l.maximo : comprimido * l.fator;
    return std::min(std::max(limite, l.minimo), l.maximo);
}

// One entry into a new file beside its final name, renamed only when whole: an interrupted
// extraction never leaves a truncated batch under the batch's name, and a path planted in the
// folder is never written through.
Desfecho extraiEntrada(zip_t* za, zip_uint64_t i, const zip_stat_t& st, const fs::path& alvo,
                       const std::string& senha, std::uint64_t limite) {
    if ((st.valid & ZIP_STAT_SIZE) && st.size > limite) return {Falha::Grande, 0, limite};
    std::unique_ptr<zip_file_t, FechaEntrada> ent(zip_fopen_index_encrypted(za, i, 0, senha.c_str()));
    if (!ent) {
        int codigo = zip_error_code_zip(zip_get_error(za));
        zip_error_clear(za);
        if (codigo == ZIP_ER_WRONGPASSWD || codigo == ZIP_ER_NOPASSWD) return {Falha::Senha};
        return {Falha::Outra};
    }
    std::unique_ptr<ArquivoAtomico> out;
    try {
        out = std::make_unique<ArquivoAtomico>(alvo, std::size_t(1) << 20);
        std::string inicio;
        char buf[65536];
        for (;;) {
            // The first characters one at a time, so that what came out before a refusal is known.
            const std::size_t pedido = inicio.size() < kInicioTexto ? 1 : sizeof buf;
            zip_int64_t n = zip_fread(ent.get(), buf, pedido);
            if (n < 0) {
                int codigo = zip_error_code_zip(zip_file_get_error(ent.get()));
                out.reset();
                // Traditional encryption lets one wrong password in 256 past its check byte; the
                // contents then come out as garbage from the first byte, which the decompressor
                // refuses or which fails its CRC. A damaged archive with the right password gives
                // the batch's plain header first.
                bool cifrada = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
                bool dados = codigo == ZIP_ER_CRC || codigo == ZIP_ER_ZLIB ||
                             codigo == ZIP_ER_COMPRESSED_DATA || codigo == ZIP_ER_EOF ||
                             codigo == ZIP_ER_INCONS;
                if (dados && cifrada && !textoSimples(inicio)) return {Falha::Senha};
                return {dados ? Falha::Danificado : Falha::Outra};
            }
            if (n == 0) break;
            if (inicio.size() < kInicioTexto) inicio.append(buf, std::size_t(n));
            if (out->tamanho() + std::uint64_t(n) > limite) return {Falha::Grande, 0, limite};
            out->escreve(buf, std::size_t(n));
        }
        if (st.valid & ZIP_STAT_MTIME) out->defineDataModificacao(st.mtime);
        out->conclui();
    } catch (const ErroArquivo& e) {
        return {Falha::Gravacao, e.codigo()};
    }
    return {};
}

}  // namespace

std::string NomeEntradaZip(const std::string& nomeArmazenado) {
    auto pos = nomeArmazenado.find_last_of("/\\");
    std::string nome = pos == std::string::npos ? nomeArmazenado : nomeArmazenado.substr(pos + 1);
    if (nome == "." || nome == "..") return {};
    return nome;
}

bool NomeDeRemessa(const std::string& nome) {
    if (nome.size() < 4) return false;
    std::string fim = nome.substr(nome.size() - 4);
    for (auto& c : fim) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return fim == ".VLT";
}

ResultadoExtracao ExtraiArquivoZip(const fs::path& zip, const fs::path& destino, Driver& driver,
                                   const std::string& senha, const LimitesExtracao& limites) {
    ResultadoExtracao r;
    bool mostrado = false;
    // The archive is named right after the text, so that a run of many archives says which failed.
    const std::string arquivo = " - arquivo " + zip.filename().string();
    auto relata = [&](const std::string& texto, const std::string& detalhe = {}) {
        r.falhou = true;
        if (mostrado) return;
        mostrado = true;
        driver.erro(texto + arquivo + detalhe);
    };

    int erro = 0;
    std::unique_ptr<zip_t, FechaZip> za(zip_open(zip.c_str(), ZIP_RDONLY, &erro));
    if (!za) {
        relata(erro == ZIP_ER_NOZIP || erro == ZIP_ER_INCONS ? kMsgInvalido : kMsgErro);
        return r;
    }
    std::error_code ec;
    const std::uint64_t tamanhoArquivo = fs::file_size(zip, ec);
    zip_int64_t n = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            relata(kMsgErro);
            continue;
        }
        std::string nome = NomeEntradaZip(st.name);
        if (nome.empty()) continue;  // a folder entry
        if (!NomeDeRemessa(nome)) {
            r.ignorados.push_back(nome);
            continue;
        }
        fs::path alvo = destino / nome;
        Desfecho d = extraiEntrada(za.get(), zip_uint64_t(i), st, alvo, senha,
                                   limiteDaEntrada(st, ec ? UINT64_MAX : tamanhoArquivo, limites));
        switch (d.falha) {
            case Falha::Nenhuma:
                r.extraidos.push_back(alvo);
                break;
            case Falha::Senha:
                relata(kMsgSenha);
                break;
            case Falha::Invalido:
                relata(kMsgInvalido);
                break;
            case Falha::Danificado:
                relata(kMsgErro, " - o arquivo compactado está danificado: o conteúdo de " + nome +
                                     " não confere com o que foi gravado nele");
                break;
            case Falha::Grande:
                relata(kMsgErro, " - " + nome + " passou de " + std::to_string(d.limite) +
                                     " bytes, mais do que uma remessa pode ter, e foi recusado");
                break;
            case Falha::Gravacao:
                relata(kMsgErro, " - " + nome + ": " + DescreveErroSistema(d.erro));
                break;
            case Falha::Outra:
                relata(kMsgErro);
                break;
        }
    }
    return r;
}

}  // namespace velt
