#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "common/Competencia.h"

namespace velt {

class Database;
class Driver;

struct EstabelecimentoSemRemessa {
    std::string cnes;   // CO_CNES
    std::string razao;  // NO_RAZAO_SOCIAL (Windows-1252)
};

struct ResultadoNaoEnviaram {
    bool competenciaValida = false;                 // false: "Competência Inválida" was shown
    std::vector<EstabelecimentoSemRemessa> linhas;  // by CNES
    bool semEstabelecimentos = false;               // "Não existem estabelecimentos cadastrados" was shown
};

// "Executar" of the non-senders screen: the establishments of TB_ESTABELECIMENTO without a batch
// of the competência (the field read as Competencia::doCampo) in TB_ESTAGIO_REMESSA_HOSP. The
// competência must be complete and acceptable (Competencia::aceitavel). Messages through the driver:
// "Competência Inválida", "Não existem estabelecimentos cadastrados", "Todos os estabelecimentos estão em dia
// para esta competência".
ResultadoNaoEnviaram ConsultaNaoEnviaram(Database& db, Driver& driver, const Competencia& competencia);

}  // namespace velt
