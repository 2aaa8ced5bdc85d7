// Reading and checking an establishment batch against the national reference tables, beside the
// bare reading of the same file's lines. Goals: 200,000 records/s or more, and reading plus
// checking no more than 10 times the bare read.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "common/Driver.h"
#include "fixtures/GeradorRemessa.h"
#include "fixtures/ReferenciaReal.h"
#include "import/CacheReferencia.h"
#include "import/CriticaRemessa.h"
#include "import/LeitorRemessa.h"
#include "support/TestDatabase.h"

using namespace velt;
using namespace velt::test;
using C = CampoRemessa;

namespace {

// Driver that discards every message and answers no to every question, so the check runs without
// interaction.
class Silencioso : public Driver {
public:
    void mensagem(std::string_view, std::string_view, Icone) override {}
    bool pergunta(std::string_view, std::string_view) override { return false; }
};

double segundos(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

const std::string kCmpt = "202012";

// A mix like a hospital's month: hospitalisations, ambulatory attendances and consolidated counts,
// sources 2, 1 (with operator) and 6, some notifiable diagnoses and about one record in a hundred
// with a fault.
RegistroGerado registro(std::size_t i) {
    RegistroGerado r;
    // Of every 20 consecutive records, cases 0–7 give 8 hospitalisations, cases 8–16 give 9
    // ambulatory attendances, and 17–19 give 3 consolidated counts.
    switch (i % 20) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
            r = InternacaoValida(kCmpt);
            break;
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
            r = AmbulatorialValido(kCmpt);
            break;
        default:
            // The quantity is the last six digits of a seven-digit number: i = 17 gives "1000017",
            // then "000017". The early return keeps the patient, date and source changes below off
            // consolidated records.
            r = ConsolidadoValido(kCmpt).com(C::Quantidade, std::to_string(1000000 + i % 900000).substr(1));
            return r;
    }
    r.com(C::NomePaciente, "PACIENTE " + std::to_string(i)).com(C::Prontuario, "P" + std::to_string(i));
    // Dates spread over the month, births over decades.
    char data[16];
    const int dia = 1 + static_cast<int>(i % 25);
    // Birth date DD12YYYY with day 1–28 and year 1940–2019. For example, i = 100 gives day 1 + 100
    // % 28 = 17 and year 1940 + 100 % 80 = 1960, so "17121960".
    std::snprintf(data, sizeof data, "%02d12%04d", 1 + static_cast<int>(i % 28),
                  1940 + static_cast<int>(i % 80));
    r.com(C::DataNascimento, data);
    std::snprintf(data, sizeof data, "%02d122020", dia);
    r.com(C::DataInternacao, data);
    // Only type "2" records get an exit date 0–3 days after admission, at most 25 + 3 = 28. Others
    // reuse the buffer still holding the admission date, so they leave on the same day.
    if (r[C::TipoRegistro] == "2")
        std::snprintf(data, sizeof data, "%02d122020", dia + static_cast<int>(i % 4));
    r.com(C::DataSaida, data);
    if (i % 7 == 0)
        r.com(C::FonteRemuneracao, "1")
            .com(C::Operadora, kRegistroAns)
            .com(C::Beneficiario, "B" + std::to_string(i))
            .com(C::Tiss, "G" + std::to_string(i));
    // Applied after the source-1 change, so when i is a multiple of 77 the source ends as 6 while
    // operator, beneficiary and TISS stay set.
    if (i % 11 == 0) r.com(C::FonteRemuneracao, "6").com(C::CnpjOperadora, kCnpjOperadora);
    if (i % 13 == 0 && r[C::TipoRegistro] == "2") r.com(C::DiasUti, "001");
    if (i % 50 == 0 && r[C::TipoRegistro] == "2") r.com(C::DiagPrincipal, "A90");
    // Every 97th record that is not consolidated gets an invalid sex and an empty CEP. These are
    // the faulty records, about one in a hundred.
    if (i % 97 == 0) r.com(C::Sexo, "X").com(C::CEP, "");
    return r;
}

}  // namespace

// Arguments: records (200000), a file to keep the error file in, rounds (3; the best is shown).
int main(int argc, char** argv) {
    const std::size_t n = argc > 1 ? std::stoul(argv[1]) : 200000;
    prepareEmbeddedEngine();
    TestDatabase banco;
    auto t0 = std::chrono::steady_clock::now();
    const long linhasReferencia = CarregaReferenciaReal(banco.db());
    CarregaReferenciaRemessa(banco.db(), false);
    std::printf("reference tables: %ld rows loaded in %.2f s\n", linhasReferencia, segundos(t0));

    t0 = std::chrono::steady_clock::now();
    // The cache is built once, outside the timed rounds, and shared by every round's check.
    CacheReferencia cache(banco.db());
    std::printf("reference cache: loaded in %.3f s\n", segundos(t0));

    GeradorRemessa g(kCnesGerador, kCmpt);
    g.registros(n, registro);
    const auto arquivo = g.escreve(banco.dir().path());
    std::printf("batch: %zu records, %.1f MB\n", n, std::filesystem::file_size(arquivo) / 1e6);

    // Starting at 1e9 lets the first round's time win the minimum. Each figure printed is the best
    // round.
    double leitura = 1e9, leituraGetline = 1e9, critica = 1e9;
    std::size_t contadas = 0;
    ResultadoCritica r;
    Silencioso driver;
    CriticaRemessa criticaRemessa(banco.db(), cache, driver);
    const ParametrosCritica p{Competencia::deAAAAMM(kCmpt), banco.dir().path(), g.remessa(),
                              DataHora{2021, 1, 2, 8, 0, 0, 0}};
    // With 0 rounds the loop never runs, and every printed time stays 1e9.
    const int rodadas = argc > 3 ? std::stoi(argv[3]) : 3;
    for (int rodada = 0; rodada < rodadas; ++rodada) {
        t0 = std::chrono::steady_clock::now();
        {
            LeitorLinhas leitor(arquivo);
            std::string_view l;
            contadas = 0;
            while (leitor.proxima(l)) contadas += !l.empty();
        }
        leitura = std::min(leitura, segundos(t0));

        t0 = std::chrono::steady_clock::now();
        {
            std::ifstream in(arquivo, std::ios::binary);
            std::string l;
            std::size_t k = 0;
            while (std::getline(in, l)) k += !l.empty();
            // The two readers must agree on the count of non-empty lines. A mismatch is only
            // reported; the run goes on.
            if (k != contadas) std::printf("line counts differ\n");
        }
        leituraGetline = std::min(leituraGetline, segundos(t0));

        t0 = std::chrono::steady_clock::now();
        // r keeps the last round's result. That result supplies the record count and outcome
        // printed below.
        r = criticaRemessa.critica(arquivo, p);
        critica = std::min(critica, segundos(t0));
    }

    std::printf("bare read of the lines (buffered reader): %zu lines in %.3f s (%.0f lines/s)\n", contadas,
                leitura, contadas / leitura);
    std::printf("bare read of the lines (std::getline):    %.3f s\n", leituraGetline);
    // The rate is the checker's own record count over the best checking time.
    std::printf("read and check: %lld records in %.3f s = %.0f records/s (goal 200000)\n",
                static_cast<long long>(r.registros), critica, r.registros / critica);
    std::printf("read and check / bare read: %.1f x buffered reader, %.1f x std::getline (goal <= 10)\n",
                critica / leitura, critica / leituraGetline);
    std::printf("outcome: errors %s, %lld error lines, %lld notification lines\n", r.erro ? "yes" : "no",
                static_cast<long long>(r.linhasErros), static_cast<long long>(r.linhasAgravo));
    std::fflush(stdout);
    // The error file is copied only when a non-empty second argument is given and the check
    // actually wrote one. An existing file at that path is overwritten.
    if (argc > 2 && argv[2][0] && r.gravouErros())
        std::filesystem::copy_file(r.arquivoErros, argv[2],
                                   std::filesystem::copy_options::overwrite_existing);
    return 0;
}
