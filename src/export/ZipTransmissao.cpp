#include "export/ZipTransmissao.h"

#include <zip.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <vector>

#include "common/ArquivoAtomico.h"
#include "common/Driver.h"

namespace velt {

namespace fs = std::filesystem;

namespace {

// The zip library's failure in Portuguese: a system call's cause as the rest of the program says
// it, the library's own few cases otherwise.
std::string DescreveErroZip(const zip_error_t* erro) {
    if (zip_error_system_type(erro) == ZIP_ET_SYS && zip_error_code_system(erro) != 0)
        return DescreveErroSistema(zip_error_code_system(erro));
    switch (zip_error_code_zip(erro)) {
        case ZIP_ER_MEMORY:
            return "memória insuficiente";
        case ZIP_ER_NOENT:
            return "o arquivo não existe";
        case ZIP_ER_ZLIB:
        case ZIP_ER_COMPRESSED_DATA:
            return "falha na compressão dos dados";
        case ZIP_ER_ENCRNOTSUPP:
            return "criptografia não suportada";
        default:
            return "falha do compactador (código " + std::to_string(zip_error_code_zip(erro)) + ")";
    }
}

}  // namespace

std::string CompactaArquivoTransmissao(const fs::path& zip, const fs::path& arquivo,
                                       const std::string& entrada, const std::string& senha) {
    std::optional<CaminhoTemporario> temp;
    try {
        temp.emplace(zip);
    } catch (const ErroArquivo& e) {
        return DescreveErroSistema(e.codigo());
    }
    int erro = 0;
    zip_t* za = zip_open(temp->caminho().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, erro);
        std::string t = DescreveErroZip(&ze);
        zip_error_fini(&ze);
        return t;
    }
    // zip_discard also removes the scratch file the library writes beside the archive.
    auto falha = [&]() {
        std::string t = DescreveErroZip(zip_get_error(za));
        zip_discard(za);
        return t;
    };
    zip_source_t* fonte = zip_source_file(za, arquivo.c_str(), 0, -1);
    if (!fonte) return falha();
    zip_int64_t i = zip_file_add(za, entrada.c_str(), fonte, ZIP_FL_OVERWRITE);
    if (i < 0) {
        zip_source_free(fonte);
        return falha();
    }
    if (zip_set_file_compression(za, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 9) < 0 ||
        zip_file_set_encryption(za, static_cast<zip_uint64_t>(i), ZIP_EM_TRAD_PKWARE, senha.c_str()) < 0)
        return falha();
    if (zip_close(za) < 0) return falha();
    try {
        temp->conclui();
    } catch (const ErroArquivo& e) {
        return DescreveErroSistema(e.codigo());
    }
    return {};
}

void DeslocaBytesZip(const fs::path& zip, Driver& driver) {
    std::ifstream in(zip, std::ios::binary);
    if (!in)
        throw fs::filesystem_error("Não foi possível abrir o arquivo", zip,
                                   std::make_error_code(std::errc::no_such_file_or_directory));
    try {
        ArquivoAtomico out(zip, std::size_t(1) << 20);
        std::vector<char> buf(1 << 20);
        while (in) {
            in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
            auto n = in.gcount();
            for (std::streamsize k = 0; k < n; ++k)
                buf[k] = static_cast<char>(static_cast<unsigned char>(buf[k]) + 32);
            out.escreve(buf.data(), static_cast<std::size_t>(n));
        }
        if (in.bad()) throw ErroArquivo(zip, EIO);
        out.conclui();
    } catch (const ErroArquivo&) {
        driver.erro("Falha na compactação do arquivo - reexecutar a operação");
        std::error_code ec;
        fs::remove(zip, ec);
    }
}

}  // namespace velt
