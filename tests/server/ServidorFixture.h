#pragma once
// What the tests through the Firebird server share: the tests' own server (started by
// inicia-servidor.sh as a ctest fixture, which names it in VELT_SERVIDOR_TESTE), databases made
// by the command line and reached through it, and runs of velt02-cli.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "data/Database.h"
#include "support/Processo.h"
#include "support/TestDatabase.h"

namespace velt::test {

namespace fs = std::filesystem;

namespace servidor_teste {

inline constexpr const char* kCmpt = "201203";
inline constexpr const char* kTexto = "03/2012";

struct Servidor {
    int porta = 0;
    std::string motivo;
};

inline const Servidor& servidor() {
    static const Servidor s = [] {
        Servidor r;
        const char* env = std::getenv("VELT_SERVIDOR_TESTE");
        if (!env) {
            r.motivo = "VELT_SERVIDOR_TESTE não definido (rode pelo ctest, que inicia o servidor de testes)";
            return r;
        }
        std::ifstream in(env);
        if (!in) {
            r.motivo = std::string("arquivo do servidor de testes ausente: ") + env;
            return r;
        }
        std::string linha;
        while (std::getline(in, linha)) {
            if (linha.rfind("PORTA=", 0) == 0) r.porta = std::stoi(linha.substr(6));
            if (linha.rfind("MOTIVO=", 0) == 0) r.motivo = linha.substr(7);
        }
        if (!r.porta && r.motivo.empty()) r.motivo = "servidor de testes sem porta";
        return r;
    }();
    return s;
}

inline std::string remoto(const fs::path& arquivo) {
    return "localhost/" + std::to_string(servidor().porta) + ":" + arquivo.string();
}

inline ConnectionParams pelaRede(const fs::path& arquivo) {
    return ConnectionParams{"SYSDBA", "masterkey", remoto(arquivo)};
}

inline void escreveIni(const fs::path& pasta, const std::string& local) {
    escreveArquivo(pasta / "velt.ini", "SYSDBA\r\nmasterkey\r\n" + local + "\r\n");
}

// Compares two tables' rows, saying how many differ and showing the first difference.
inline void comparaTabela(Database& a, Database& b, const std::string& tabela,
                          const std::set<std::string>& semColunas = {}) {
    const auto la = LinhasDaTabela(a, tabela, semColunas), lb = LinhasDaTabela(b, tabela, semColunas);
    EXPECT_EQ(la.size(), lb.size()) << tabela;
    auto [ia, ib] = std::mismatch(la.begin(), la.end(), lb.begin(), lb.end());
    if (ia != la.end() || ib != lb.end())
        ADD_FAILURE() << tabela << ": first difference\n  " << (ia != la.end() ? *ia : "(none)") << "\n  "
                      << (ib != lb.end() ? *ib : "(none)");
}

inline std::string valor(Database& db, const std::string& sql) {
    auto st = db.prepare(sql);
    auto c = st.open();
    return c.next() ? c.text(std::size_t{0}) : std::string();
}

// A run of velt02-cli started without waiting (posix_spawn: the test holds attachments).
inline pid_t iniciaCli(const std::vector<std::string>& args, const fs::path& pasta) {
    std::vector<std::string> argv{VELT_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return lanca(argv, pasta);
}

inline int espera(pid_t pid) {
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace servidor_teste
using namespace servidor_teste;

class ServidorTeste : public ::testing::Test {
protected:
    void SetUp() override {
        if (!servidor().porta) {
            if (std::getenv("CI")) FAIL() << "sem servidor Firebird em CI: " << servidor().motivo;
            GTEST_SKIP() << "sem servidor Firebird: " << servidor().motivo;
        }
    }

    // A database in its final shape made by `velt02-cli criar-banco` on this machine (the server's),
    // then named in velt.ini of `pasta` through the server, or as a local path when !pelaRede.
    fs::path criaBanco(const std::string& nome, bool pelaRede) {
        const fs::path pasta = dir_ / nome;
        fs::create_directories(pasta);
        const fs::path arquivo = pasta / "dados" / "VELT02.FDB";
        escreveIni(pasta, arquivo.string());
        auto r = executaCli({"criar-banco"}, pasta);
        EXPECT_EQ(r.status, 0) << r.err;
        if (pelaRede) escreveIni(pasta, remoto(arquivo));
        return arquivo;
    }

    SaidaProcesso cli(const std::string& nome, const std::vector<std::string>& args) {
        return executaCli(args, dir_ / nome);
    }

    TempDir dir_;
};

}  // namespace velt::test
