#pragma once
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/SenhaZip.h"
#include "common/Versao.h"
#include "export/Compactacao.h"
#include "export/ZipTransmissao.h"
#include "fixtures/GeradorRemessa.h"
#include "fixtures/ReferenciaMinima.h"
#include "import/ImportaRegional.h"
#include "import/Protocolo.h"
#include "support/ScriptedDriver.h"
#include "support/TestDatabase.h"
#include "transmissao/RegistroTransmissao.h"

namespace velt::test {

// Regional files as a regional office sends them: lines made by the transmission writer, written
// whole with the byte 26 after the last, zipped with the password under the state-level name
// and every byte of the archive shifted, the archive then renamed state code + five characters
// + competência.
class GeradorRegional {
public:
    static constexpr const char* kUf = "35";

    // A record of the establishments' generator as the sender's compaction writes it: the same
    // fields at the transmission layout's positions, the competência YYYYMM.
    static std::string linha(const RegistroGerado& r, const std::string& cnes, const std::string& competencia,
                             const std::string& versao = kVersao) {
        using C = CampoRemessa;
        RegistroTransmissao t;
        LimpaRegistroTransmissao(t);
        for (const auto& [n, c] : CamposTransmissaoRemessa())
            t[n] = PreencheAS(r[c], kLayoutTransmissao[n - 1].largura);
        t[campo::Tipo] = r[C::TipoRegistro];
        t[campo::Versao] = PreencheAS(versao, 7);
        t[campo::Cnes] = PreencheAS(cnes, 7);
        t[campo::Competencia] = PreencheAS(competencia, 6);
        return MontaLinhaTransmissao(t, std::string(kUf) + "0000" + competencia);
    }

    // n lines of establishment `cnes` that pass every check: hospitalisations and ambulatory
    // attendances of distinct patients, one consolidated count in twenty records, each of its own
    // quantity so that no line repeats another (storage keeps the first count of a procedure and
    // source of an establishment and skips the others as equal).
    static std::vector<std::string> sinteticas(const std::string& cnes, const std::string& competencia,
                                               std::size_t n) {
        std::vector<std::string> linhas;
        linhas.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            char pront[16], qtd[8];
            std::snprintf(pront, sizeof pront, "P%09zu", i);
            std::snprintf(qtd, sizeof qtd, "%06zu", i + 1);
            RegistroGerado r = i % 20 == 19
                                   ? ConsolidadoValido(competencia).com(CampoRemessa::Quantidade, qtd)
                               : i % 2 ? AmbulatorialValido(competencia)
                                       : InternacaoValida(competencia);
            if (i % 20 != 19)
                r.com(CampoRemessa::Prontuario, pront)
                    .com(CampoRemessa::CNS, "")
                    .com(CampoRemessa::NomePaciente, std::string("PACIENTE ") + pront);
            linhas.push_back(linha(r, cnes, competencia));
        }
        return linhas;
    }

    static std::string semMovimento(const std::string& cnes, const std::string& competencia) {
        RegistroTransmissao t;
        LimpaRegistroTransmissao(t);
        PreencheSemMovimento(t, cnes, Competencia::deAAAAMM(competencia));
        return MontaLinhaTransmissao(t, std::string(kUf) + "0000" + competencia);
    }

    // Writes the archive `nome` (e.g. "35ABCDE201203.ZIP") into `pasta` holding the lines given,
    // its entry dated `geracao`. `senha` and `desloca` make the faulty archives.
    static std::filesystem::path arquivo(const std::filesystem::path& pasta, const std::string& nome,
                                         const std::string& competencia,
                                         const std::vector<std::string>& linhas, std::time_t geracao,
                                         const std::string& senha = kSenhaRemessa, bool desloca = true) {
        namespace fs = std::filesystem;
        const fs::path trabalho = pasta / ("gerando-" + nome);
        fs::create_directories(trabalho);
        const std::string entrada = std::string(kUf) + "0000" + competencia + ".VLT";
        const fs::path vlt = trabalho / entrada;
        {
            GravacaoTransmissao g(vlt);
            for (const auto& l : linhas) g.linha(l);
            g.conclui();
        }
        const auto agora = std::chrono::system_clock::now();
        const auto alvo = std::chrono::system_clock::from_time_t(geracao);
        fs::last_write_time(vlt, fs::file_time_type::clock::now() + (alvo - agora));
        const fs::path zip = pasta / nome;
        const std::string falha = CompactaArquivoTransmissao(zip, vlt, entrada, senha);
        if (!falha.empty()) throw std::runtime_error(falha);
        if (desloca) {
            ScriptedDriver d;
            DeslocaBytesZip(zip, d);
        }
        fs::remove_all(trabalho);
        return zip;
    }
};

}  // namespace velt::test
