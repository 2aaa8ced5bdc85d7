/*
 * Implements the test database fixture and its helpers: temporary folders with unique names that
 * delete themselves, a database created in one of them, and file and query shortcuts for
 * assertions.
 */
#include "support/TestDatabase.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "data/DataModule.h"

namespace velt::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    static std::atomic<int> contador{0};
    std::random_device rd;
    // The process id, a per-process counter and a random number keep folder names apart, both
    // across parallel test processes and across folders made in the same process.
    path_ = fs::temp_directory_path() / ("velt02-test-" + std::to_string(getpid()) + "-" +
                                         std::to_string(contador++) + "-" + std::to_string(rd()));
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    fs::remove_all(path_, ec);
}

ConnectionParams embedded(const fs::path& arquivo) {
    return ConnectionParams{"SYSDBA", "masterkey", arquivo.string()};
}

TestDatabase::TestDatabase() {
    // dir_ is declared before db_, so the folder already exists here. The database is destroyed
    // before the folder is removed.
    db_ = CriaBanco(embedded(arquivo()));
}

void TestDatabase::escreveVeltIni(const fs::path& pasta) const {
    escreveArquivo(pasta / "velt.ini", "SYSDBA\r\nmasterkey\r\n" + arquivo().string() + "\r\n");
}

std::string TestDatabase::valor(const std::string& sql) {
    auto st = db_->prepare(sql);
    auto c = st.open();
    // Returns the first column of the first row, or an empty string when there is no row.
    return c.next() ? c.text(std::size_t{0}) : std::string();
}

long long TestDatabase::conta(const std::string& tabela, const std::string& where) {
    // count(*) always returns one row, so stoll never gets an empty string here. tabela and where
    // are pasted into the SQL as given.
    return std::stoll(valor("select count(*) from " + tabela + (where.empty() ? "" : " where " + where)));
}

fs::path dadoReferencia(const std::string& nome) {
    return fs::path(VELT_SHARED_DATA_DIR) / "referencia-202012" / nome;
}

void escreveArquivo(const fs::path& arquivo, const std::string& conteudo) {
    if (arquivo.has_parent_path()) fs::create_directories(arquivo.parent_path());
    std::ofstream out(arquivo, std::ios::binary | std::ios::trunc);
    out << conteudo;
}

std::string leArquivo(const fs::path& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> LinhasDaTabela(Database& db, const std::string& tabela,
                                        const std::set<std::string>& semColunas) {
    static const std::regex momento(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)");
    std::vector<std::string> v;
    auto st = db.prepare("select * from " + tabela);
    auto c = st.open();
    while (c.next()) {
        std::string l;
        for (std::size_t i = 0; i < c.columnCount(); ++i) {
            if (semColunas.count(c.columnName(i))) continue;
            std::string t = c.text(i);
            // Only a whole value of that shape is replaced. A date without a time, or one with
            // text around it, is kept.
            if (std::regex_match(t, momento)) t = "<momento>";
            l += c.columnName(i) + "=" + t + "|";
        }
        v.push_back(std::move(l));
    }
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace velt::test
