#include <gtest/gtest.h>

#include "reference/PrimeirosPassos.h"
#include "support/TestDatabase.h"

using namespace velt;

// The steps come in loading order, each counting its own table; only a database with a row in
// every one of them is ready for a batch.
TEST(PrimeirosPassos, ContaCadaTabelaNaOrdemDeCarga) {
    test::TestDatabase banco;
    auto passos = ContaPassosIniciais(banco.db());
    struct Esperado {
        const char* menu;
        const char* tabela;
        const char* linha;
    };
    const Esperado esperados[] = {
        {"mnuImpMunicipios", "TB_MUNICIPIO",
         "insert into tb_municipio values ('355030', 'SAO PAULO', 'SP', 1)"},
        {"mnuGestor", "TB_GESTOR", "insert into tb_gestor values ('SMS', '1', '35', '355030', '/tmp')"},
        {"mnuImpProcedimentos", "TB_PROCEDIMENTO",
         "insert into tb_procedimento values ('0301010072', 'CONSULTA', 'I', '0', '130')"},
        {"mnuImpCid", "TB_CID", "insert into tb_cid values ('A000', '', '', '', 'COLERA', 'I', 'N')"},
        {"mnuImpOperadoras", "TB_OPERADORA",
         "insert into tb_operadora values ('1', '2', 'OPERADORA', '', '')"},
        {"mnuImpAlta", "TB_TIPO_ALTA", "insert into tb_tipo_alta values ('11', 'ALTA CURADO', null)"},
        {"mnuImpCnesLocal", "TB_ESTABELECIMENTO",
         "insert into tb_estabelecimento values ('2000016', '', 'HOSPITAL', '', '35', '355030', '1')"},
        {"mnuImpCnesValidos", "TB_CNES", "insert into tb_cnes values ('2000016')"},
    };
    ASSERT_EQ(passos.size(), std::size(esperados));
    for (std::size_t i = 0; i < passos.size(); ++i) {
        EXPECT_EQ(passos[i].menu, esperados[i].menu) << i;
        EXPECT_FALSE(passos[i].titulo.empty()) << i;
        EXPECT_EQ(passos[i].linhas, banco.conta(esperados[i].tabela)) << esperados[i].tabela;
    }
    EXPECT_EQ(passos[0].linhas, 0);
    EXPECT_TRUE(FaltaPassoInicial(passos));

    // Filled one table at a time, the database is ready only once the last one has a row.
    for (std::size_t i = 0; i < std::size(esperados); ++i) {
        EXPECT_TRUE(FaltaPassoInicial(ContaPassosIniciais(banco.db()))) << "antes de " << esperados[i].tabela;
        if (banco.conta(esperados[i].tabela) == 0) banco.db().execute(esperados[i].linha);
        if (i == 0) banco.db().execute("insert into tb_municipio values ('530010', 'BRASILIA', 'DF', 2)");
    }
    passos = ContaPassosIniciais(banco.db());
    EXPECT_FALSE(FaltaPassoInicial(passos));
    EXPECT_EQ(passos[0].linhas, 2);
    EXPECT_EQ(passos[1].linhas, 1);
    EXPECT_EQ(passos[7].linhas, 1);
}
