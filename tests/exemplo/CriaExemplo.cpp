// velt02-exemplo BANCO PASTA: builds a database to try the program on, with the generators the
// tests use. BANCO is created (it must not exist); PASTA receives the manager's work directory
// ("trabalho") and one month of establishments' batches ("remessas"), some of them with errors.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "common/SenhaZip.h"
#include "data/DataModule.h"
#include "data/Database.h"
#include "fixtures/GeradorRemessa.h"
#include "fixtures/ReferenciaMinima.h"
#include "fixtures/ReferenciaReal.h"

using namespace velt;
namespace fs = std::filesystem;

namespace {

// The month of the batches: the one the national reference files are of.
constexpr const char* kCompetencia = "202012";

void zipa(const fs::path& zip, const test::GeradorRemessa& g) {
    test::ZipaComLibzip(zip, {{g.nomeArquivo(), g.conteudo(), {}}}, kSenhaRemessa,
                        test::DataLocal(2021, 1, 5, 9, 30));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "uso: velt02-exemplo BANCO PASTA\n";
        return 2;
    }
    const fs::path banco = fs::absolute(argv[1]);
    const fs::path pasta = fs::absolute(argv[2]);
    try {
        if (fs::exists(banco)) throw std::runtime_error("o banco já existe: " + banco.string());
        fs::create_directories(banco.parent_path());
        fs::create_directories(pasta / "trabalho");
        fs::create_directories(pasta / "remessas");

        auto db = CriaBanco(ConnectionParams{"SYSDBA", "masterkey", banco.string()});
        test::GravaGestorTeste(*db, pasta / "trabalho");
        const long linhas = test::CarregaReferenciaReal(*db);
        test::CarregaReferenciaRemessa(*db, false);
        std::vector<std::string> cnes = {test::kCnesGerador};
        for (const std::string& c : test::CadastraEstabelecimentos(*db, 6)) cnes.push_back(c);

        const fs::path remessas = pasta / "remessas";
        std::size_t n = 0;
        for (const std::string& c : cnes) {
            // Archives arrive named in either case.
            const std::string ext = (n % 2) ? ".zip" : ".ZIP";
            zipa(remessas / (c + kCompetencia + ext), test::RemessaSintetica(c, kCompetencia, 30 + 10 * n));
            ++n;
        }
        // Two batches with errors: a procedure the table does not have, an unknown discharge reason.
        test::GeradorRemessa erro1(test::kCnesSemUti, kCompetencia);
        erro1.registro(test::AmbulatorialValido(kCompetencia))
            .registro(test::InternacaoValida(kCompetencia).com(CampoRemessa::Procedimento, "0399999999"));
        zipa(remessas / (erro1.remessa() + ".ZIP"), erro1);
        test::GeradorRemessa erro2(test::kCnesSoValido, kCompetencia);
        erro2.registro(test::InternacaoValida(kCompetencia).com(CampoRemessa::TipoAlta, "99"))
            .registro(test::ConsolidadoValido(kCompetencia));
        zipa(remessas / (erro2.remessa() + ".zip"), erro2);

        db->detach();
        std::cout << "Banco de exemplo: " << banco.string() << " (" << linhas << " linhas de referência)\n"
                  << "Remessas da competência 12/2020: " << remessas.string() << "\n";
    } catch (const std::exception& e) {
        std::cerr << "velt02-exemplo: " << e.what() << "\n";
        std::error_code ec;
        fs::remove(banco, ec);
        return 1;
    }
    return 0;
}
