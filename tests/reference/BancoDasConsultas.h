/*
 * Runs each reload in turn against the given database, each one reading files from its own TempDir
 * that is removed when its block ends. The reloads share one ScriptedDriver, and exige turns any
 * result other than a completed one into a runtime_error naming the step, so a caller stops at the
 * first load that fails. The generated CNES codes and adherence rows are returned from
 * function-local statics, so tests can compare against exactly what was written to the files.
 */
#pragma once
// A database filled through the reference reloads themselves: the real procedure table, CID-10 and
// municipalities of referencia-202012, and generated operators, valid CNES, adherence list and
// establishment registry (no public copy of those exists). Shared by the look-up tests and the
// search window's benchmark.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/Database.h"
#include "fixtures/GeradorCadastro.h"
#include "fixtures/GeradorReferencia.h"
#include "reference/ImportaArquivoUnico.h"
#include "reference/ImportaCnesAdesao.h"
#include "reference/ImportaCnesValidos.h"
#include "reference/ImportaFces.h"
#include "reference/ImportaMunicipio.h"
#include "reference/ImportaProcedimento.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"

namespace velt::test {

// The valid CNES codes and adherence rows the generated files hold.
inline const std::vector<std::string>& cnesValidosGerados() {
    // 3500003 and 3500010 get no adherence row below, and 3512345 gets no establishment entry.
    static const std::vector<std::string> v{"3500001", "3500002", "3500003", "3500010", "3512345"};
    return v;
}
inline const std::vector<fixtures::LinhaAdesao>& adesoesGeradas() {
    // 3500001 has two adherence rows with different codes and periods; 3500002 and 3512345 have
    // one each.
    static const std::vector<fixtures::LinhaAdesao> v{{"3500002", "0915", "202001", "202112"},
                                                      {"3500001", "0914", "201901", "202012"},
                                                      {"3500001", "0915", "202001", "202112"},
                                                      {"3512345", "0914", "202101", "202212"}};
    return v;
}

// The message names the step that failed, e.g. "a carga de referência falhou: CID".
inline void exige(bool ok, const char* oQue) {
    if (!ok) throw std::runtime_error(std::string("a carga de referência falhou: ") + oQue);
}

// Only the CID-10 table, through its reload.
inline void carregaCid(Database& db) {
    TempDir pasta;
    ScriptedDriver d;
    // The real CID-10 file is copied in, since the reload reads from a folder.
    std::filesystem::copy_file(dadoReferencia("tb_cid.txt"), pasta / "tb_cid.txt");
    exige(ImportaArquivoUnico(db, d, membroCid()).executa(pasta.path()).situacao ==
              ResultadoArquivoUnico::Situacao::Concluida,
          "CID");
}

inline void carregaReferenciasDasConsultas(Database& db) {
    // The gestor row is inserted before any of the loads.
    db.execute("insert into tb_gestor values ('SECRETARIA DE SAUDE', '1', '35', '000000', '/tmp')");
    ScriptedDriver d;
    {
        TempDir pasta;
        // preparaPastaProcedimentos fills the folder with the files the procedure reload reads.
        preparaPastaProcedimentos(pasta.path());
        exige(ImportaProcedimento(db, d).executa(pasta.path()).situacao ==
                  ResultadoImportaProcedimento::Situacao::Concluida,
              "procedimentos");
    }
    carregaCid(db);
    {
        TempDir pasta;
        std::vector<std::string> linhas;
        // Forty generated operators, written as CRLF lines.
        for (const auto& o : geraOperadoras(40)) linhas.push_back(linhaOperadora(o));
        escreveArquivo(pasta / "operadoras.txt", linhasCrLf(linhas));
        exige(ImportaArquivoUnico(db, d, membroOperadora()).executa(pasta.path()).situacao ==
                  ResultadoArquivoUnico::Situacao::Concluida,
              "operadoras");
    }
    {
        TempDir pasta;
        std::filesystem::copy_file(dadoReferencia("municipios.csv"), pasta / "municipios.csv");
        exige(ImportaMunicipio(db, d).executa(pasta / "municipios.csv").concluida, "municípios");
    }
    {
        TempDir pasta;
        std::vector<fixtures::LinhaCnesVal> linhas;
        // Each valid code is written for municipality 355030 and competence 202012, the same
        // competence passed as 12/2020 to executa.
        for (const auto& c : cnesValidosGerados()) linhas.push_back({c, "355030", "202012"});
        fixtures::escreveCnesVal(pasta / "CNESVAL.txt", linhas);
        exige(
            ImportaCnesValidos(db, d).executa(pasta.path(), Competencia::deMMBarraAAAA("12/2020")).situacao ==
                ResultadoCnesValidos::Situacao::Concluida,
            "CNES válidos");
    }
    {
        TempDir pasta;
        fixtures::escreveAdesao(pasta / "TERMOSADESAOCNES.txt", adesoesGeradas());
        exige(ImportaCnesAdesao(db, d).executa(pasta / "TERMOSADESAOCNES.txt").concluida, "adesão");
    }
    {
        TempDir pasta;
        std::vector<fixtures::UnidadeFces> unidades;
        // Only three of the five valid codes get an establishment; unidadeId is "31" followed by
        // the code, e.g. "313500001".
        for (const char* cnes : {"3500001", "3500002", "3500003"}) {
            fixtures::UnidadeFces u;
            u.unidadeId = std::string("31") + cnes;
            u.cnes = cnes;
            u.razaoSocial = std::string("RAZAO ") + cnes;
            u.nomeFantasia = std::string("FANTASIA ") + cnes;
            u.atendimentos = {{"01", "02"}};
            unidades.push_back(u);
        }
        fixtures::escreveLfces(pasta.path(), unidades);
        exige(ImportaFces(db, d).executa(pasta.path(), FiltroFces::Todos).situacao ==
                  ResultadoImportaFces::Situacao::Concluida,
              "estabelecimentos");
    }
}

}  // namespace velt::test
