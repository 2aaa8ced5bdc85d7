// The month reports and lists read one competência of the stored tables through an index, never
// the whole history: the engine's own plan of each statement, read after the months were stored.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "data/Database.h"
#include "reports/FonteRemuneracao.h"
#include "reports/PacienteDia.h"
#include "reports/TotaisCnes.h"
#include "support/TestDatabase.h"
#include "transmissao/RegistroTransmissao.h"

namespace velt::test {
namespace {

// The lines of a plan that walk one of the tables that grow every month, or a whole index of one,
// from end to end.
std::vector<std::string> leiturasInteiras(const std::string& plano) {
    std::vector<std::string> r;
    std::istringstream in(plano);
    for (std::string linha; std::getline(in, linha);)
        if ((linha.find("INTERNACAO") != std::string::npos ||
             linha.find("CONSOLIDADO") != std::string::npos) &&
            linha.find("Full Scan") != std::string::npos)
            r.push_back(linha);
    return r;
}

struct Consulta {
    const char* nome;
    std::string sql;
};

}  // namespace

TEST(PlanoDoMes, RelatoriosDoMesLeemACompetenciaPorIndice) {
    TestDatabase banco;
    // Months of two establishments, so that the plan is made for tables with history; the
    // statistics are those of the stored rows, as after an import.
    banco.db().execute(
        "execute block as declare i integer = 0; begin while (i < 3000) do begin "
        "insert into tb_internacao (NU_REMESSA, DT_GERACAO_REMESSA, CO_CNES, NU_PRONTUARIO, DT_INTERNACAO, "
        "DT_SAIDA, CO_PROCED_REALIZADO, CO_FONTE_REMUNERA, NU_QUANTIDADE, CO_MODALIDADE, "
        "NU_SEQ_ID_INTERNACAO, "
        "NU_SEQ_ID_PACIENTE, NU_CMPT) values ('R', '2012-03-10 10:00:00', '200001' || mod(:i, 2), 'P' || :i, "
        "'01012011', '03012011', '0303140151', '2', '1', '0' || (1 + mod(:i, 2)), :i, :i, "
        "'2011' || lpad(1 + mod(:i / 2, 12), 2, '0')); "
        "insert into tb_a_consolidado values ('R', '2012-03-10 10:00:00', '200001' || mod(:i, 2), "
        "'2011' || lpad(1 + mod(:i / 2, 12), 2, '0'), 'P' || :i, '000001', '2', ''); "
        "i = i + 1; end end");
    banco.db().execute(
        "execute block as declare n varchar(31); begin for select rdb$index_name from rdb$indices where "
        "rdb$relation_name in ('TB_INTERNACAO', 'TB_A_CONSOLIDADO') into :n do "
        "execute statement 'set statistics index ' || n; end");

    const std::vector<Consulta> consultas = {
        {"totais por competência", sql_totais_cnes::totais(false, true)},
        {"atendimentos por competência", sql_totais_cnes::atendimentos(TipoPesquisaCnes::Competencia)},
        {"paciente-dia: movimento do mês", sql_paciente_dia::movimento(false)},
        {"paciente-dia: movimento de um CNES", sql_paciente_dia::movimento(true)},
        {"paciente-dia: consolidados", sql_paciente_dia::consolidados(false)},
        {"paciente-dia: só consolidado", sql_paciente_dia::soConsolidado(false)},
        {"movimento por fonte", sql_fonte::kMovimento},
    };
    for (const Consulta& c : consultas) {
        SCOPED_TRACE(c.nome);
        const std::string plano = banco.db().prepare(c.sql).plano();
        ASSERT_NE(plano.find("Index"), std::string::npos) << plano;
        EXPECT_EQ(leiturasInteiras(plano), std::vector<std::string>{}) << plano;
    }

    // The compaction walks the month in the transmission file's order through the index: the
    // first rows reach the archive's compression at once, no sort of the whole month before them.
    const std::string plano = banco.db().prepare(kSqlIndividualizados).plano();
    EXPECT_NE(plano.find("Index \"IDX_TB_INTERNACAO_CMPT_ORDEM\""), std::string::npos) << plano;
    EXPECT_EQ(plano.find("Sort"), std::string::npos) << plano;
}

}  // namespace velt::test
