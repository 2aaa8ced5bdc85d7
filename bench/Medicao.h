#pragma once
// What the benchmarks measure the same way: wall-clock and processor time, the process's memory,
// the engine's plain insert rate, and the engine storing a record's rows alone.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/DataHora.h"
#include "data/Database.h"
#include "import/LeitorRemessa.h"
#include "support/TestDatabase.h"

namespace velt::bench {

using Relogio = std::chrono::steady_clock;

inline double segundos(Relogio::time_point t0) {
    return std::chrono::duration<double>(Relogio::now() - t0).count();
}

// Processor time of the whole process (every thread, user and system).
inline double segundosCpu() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
inline long memoriaKb(const char* campo) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char linha[256];
    long kb = -1;
    const std::size_t n = std::strlen(campo);
    while (std::fgets(linha, sizeof linha, f))
        if (std::strncmp(linha, campo, n) == 0 && linha[n] == ':') kb = std::atol(linha + n + 1);
    std::fclose(f);
    return kb;
}

// Starts the process's peak over from what it uses now, so that the peak read afterwards is the
// measured work's own and not the generation's.
inline void recomecaPico() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// The engine's own rate: n rows of 35 text columns, one transaction, one prepared statement.
inline double insercoesPuras(long n) {
    test::TempDir dir;
    auto db = Database::create(test::embedded(dir / "PURO.FDB"));
    std::string ddl = "create table largura (";
    std::string ins = "insert into largura values (";
    for (int c = 0; c < 35; ++c) {
        ddl += (c ? ", c" : "c") + std::to_string(c) + " varchar(20)";
        ins += (c ? ", :c" : ":c") + std::to_string(c);
    }
    db->execute(ddl + ")");
    auto st = db->prepare(ins + ")");
    const std::string valor = "VALOR DE TEXTO";
    auto t0 = Relogio::now();
    Transaction tx(*db);
    for (long i = 0; i < n; ++i) {
        for (int c = 0; c < 35; ++c) st.bind("c" + std::to_string(c), valor);
        st.execute(tx);
    }
    tx.commit();
    return double(n) / segundos(t0);
}

// The rows of a record stored alone, with the statements the import uses: one TB_PACIENTE and one
// TB_INTERNACAO insert for an individual record, both numbered `seq`.
class RegistroSozinho {
public:
    explicit RegistroSozinho(Database& db)
        : paciente_(db.prepare(
              "insert into tb_paciente values (:cnes,:pront,:CNS,:nomep,:DtNasc,:sexo,:Logrp,:nump,:complp,"
              ":CEPp,:mun,:uf,:seq)")),
          internacao_(db.prepare(
              "insert into tb_internacao values (:rem,:ger,:cnes,:pront,:int,:sai,:alta,:proc,:pri,:sec,"
              ":dscproc,:remu,:sx,:nasc,:qtn,:n1,:n2,:n3,:n4,:n5,:obt,:uti,:oper,:cnpj,:ben,:mun,:qtd,:mod,"
              ":sqint,:sqpac,:cmpt,:tiss)")) {}

    void grava(Transaction& tx, const RegistroRemessa& r, const std::string& cnes, const std::string& remessa,
               const DataHora& geracao, const std::string& cmpt, std::int64_t seq) {
        using C = CampoRemessa;
        paciente_.bind("cnes", cnes)
            .bind("pront", r[C::Prontuario])
            .bind("CNS", r[C::CNS])
            .bind("nomep", r[C::NomePaciente])
            .bind("DtNasc", r[C::DataNascimento])
            .bind("sexo", r[C::Sexo])
            .bind("Logrp", r[C::Logradouro])
            .bind("nump", r[C::NumeroLogradouro])
            .bind("complp", r[C::Complemento])
            .bind("CEPp", r[C::CEP])
            .bind("mun", r[C::Municipio])
            .bind("uf", r[C::UF])
            .bind("seq", seq)
            .execute(tx);
        internacao_.bind("rem", remessa)
            .bind("ger", geracao)
            .bind("cnes", cnes)
            .bind("pront", r[C::Prontuario])
            .bind("int", r[C::DataInternacao])
            .bind("sai", r[C::DataSaida])
            .bind("alta", r[C::TipoAlta])
            .bind("proc", r[C::Procedimento])
            .bind("pri", r[C::DiagPrincipal])
            .bind("sec", r[C::DiagSecundario])
            .bind("dscproc", r[C::DescricaoProcedimento])
            .bind("remu", r[C::FonteRemuneracao])
            .bind("sx", r[C::Sexo])
            .bind("nasc", r[C::DataNascimento])
            .bind("qtn", r[C::QtNascidos])
            .bind("n1", r[C::Nasc1])
            .bind("n2", r[C::Nasc2])
            .bind("n3", r[C::Nasc3])
            .bind("n4", r[C::Nasc4])
            .bind("n5", r[C::Nasc5])
            .bind("obt", r[C::Obito])
            .bind("uti", r[C::DiasUti])
            .bind("oper", r[C::Operadora])
            .bind("cnpj", r[C::CnpjOperadora])
            .bind("ben", r[C::Beneficiario])
            .bind("mun", r[C::Municipio])
            .bind("qtd", r[C::Quantidade])
            .bind("mod", r[C::Modalidade])
            .bind("sqint", seq)
            .bind("sqpac", seq)
            .bind("cmpt", cmpt)
            .bind("tiss", r[C::Tiss])
            .execute(tx);
    }

private:
    Statement paciente_;
    Statement internacao_;
};

}  // namespace velt::bench
