/*
 * Shared helpers for the fuzz targets: a process-wide temporary folder, files written into it, one
 * database built there on first use, a splitter of input into a fixed number of parts, and an
 * abort for broken invariants.
 */
#include "ApoioFuzz.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/DataHora.h"
#include "data/DataModule.h"
#include "fixtures/ReferenciaMinima.h"

namespace velt::fuzz {

namespace fs = std::filesystem;

namespace {
test::TempDir& raiz() {
    // Created once and never destroyed; an atexit handler removes its tree and ignores errors.
    static test::TempDir* dir = [] {
        auto* d = new test::TempDir();
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(raiz().path(), ec);
        });
        return d;
    }();
    return *dir;
}
}  // namespace

const fs::path& pasta() {
    return raiz().path();
}

fs::path pastaVazia(const std::string& nome) {
    const fs::path p = pasta() / nome;
    std::error_code ec;
    // Any earlier content is removed first; a missing folder is not an error.
    fs::remove_all(p, ec);
    fs::create_directories(p);
    return p;
}

fs::path escreve(const std::string& nome, std::string_view bytes) {
    const fs::path p = pasta() / nome;
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (!f) falha("cannot write " + p.string());
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return p;
}

Database& banco() {
    // Built on the first call, with import data prepared and the clock fixed; later calls share
    // it.
    static std::unique_ptr<Database> db = [] {
        auto d = CriaBanco(test::embedded(pasta() / "VELT02.FDB"));
        test::PreparaBancoImportacao(*d, pasta());
        defineRelogio([] { return DataHora{2020, 12, 15, 10, 0, 0, 0}; });
        return d;
    }();
    return *db;
}

// Returns exactly partes pieces, or one when partes is 0: divide("a|b|c|d", "|", 3) gives "a",
// "b", "c|d", and divide("a", "|", 3) gives "a", "", "".
std::vector<std::string_view> divide(std::string_view texto, std::string_view separador, std::size_t partes) {
    std::vector<std::string_view> v;
    while (v.size() + 1 < partes) {
        auto p = texto.find(separador);
        if (p == std::string_view::npos) break;
        v.push_back(texto.substr(0, p));
        texto.remove_prefix(p + separador.size());
    }
    v.push_back(texto);
    while (v.size() < partes) v.emplace_back();
    return v;
}

void falha(const std::string& oque) {
    std::fprintf(stderr, "invariant broken: %s\n", oque.c_str());
    std::abort();
}

}  // namespace velt::fuzz
