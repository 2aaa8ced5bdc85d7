/*
 * Turns a .VLT transmission file into a workbook beside it. Each line is parsed into fields and
 * written as an individualized row when its name field is filled, or as a consolidated row
 * otherwise. The driver is told how the run ended.
 */
#include "export/PlanilhaDoArquivo.h"

#include "common/Linhas.h"
#include "export/PlanilhaTransmissao.h"
#include "transmissao/RegistroTransmissao.h"

namespace velt {

namespace fs = std::filesystem;

ResultadoPlanilhaArquivo GeraPlanilhaDoArquivo(const std::string& arquivo, Driver& driver) {
    ResultadoPlanilhaArquivo r;
    if (arquivo.empty()) {
        driver.informa("Indique onde esta o seu Arquivo de .VLT");
        r.faltaArquivo = true;
        return r;
    }
    // Only the last three characters are checked, and case matters, so a name ending in ".vlt" is
    // refused.
    if (arquivo.size() < 3 || arquivo.compare(arquivo.size() - 3, 3, "VLT") != 0) {
        driver.informa("Arquivo não é padrão .VLT");
        r.faltaArquivo = true;
        return r;
    }
    try {
        LeitorLinhas in{fs::path(arquivo)};
        r.planilha = CaminhoPlanilha(arquivo);
        PlanilhaTransmissao p(r.planilha);
        p.BlocoIndividualizados();
        bool consolidados = false;
        std::string_view linha;
        bool fim = false;
        while (!fim && in.proxima(linha)) {
            // Text before the end marker is still a record, and nothing after the marker is read.
            if (auto z = linha.find(kFimArquivoTransmissao); z != std::string_view::npos) {
                linha = linha.substr(0, z);
                fim = true;
                if (linha.empty()) break;
            }
            CamposLidos f = LeLinhaTransmissao(linha);
            ++r.linhas;
            if (!f[campo::Nome].empty()) {
                p.LinhaIndividualizado(r.linhas, f);
            } else {
                // The consolidated title and header go in once, just before the first line without
                // a name.
                if (!consolidados) {
                    p.BlocoConsolidados();
                    consolidados = true;
                }
                p.LinhaConsolidado(r.linhas, f);
            }
            if (r.linhas % 2000 == 0) driver.processaEventos();
        }
        p.SalvaPlanilha();
    } catch (const std::exception& e) {
        driver.erro(e.what());
        return r;
    }
    r.gerada = true;
    driver.informa("Planilha gerada com sucesso no mesmo diretório do arquivo .VLT");
    return r;
}

}  // namespace velt
