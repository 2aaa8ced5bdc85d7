#pragma once
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/Competencia.h"
#include "import/ImportaRemessa.h"
#include "import/LeitorRemessa.h"

namespace velt {

class Database;
class Driver;
class EmissorProtocolo;

// The counters of the regional summary.
struct ContadoresRegional {
    int selecionados = 0;       // regional files found in the run directory
    int importados = 0;         // files stored whole
    int comErros = 0;           // files stored in part (an establishment left out)
    int arquivosErro = 0;       // error files written
    int arquivosAgravo = 0;     // notification files written
    int naoDescompactados = 0;  // archives chosen that could not be read or were not taken
};

// The texts of the six labels of the summary, Label1 to Label6 in that order (UTF-8), each count
// right-aligned in 5 characters, then a line naming the archives not read, when there are any.
std::vector<std::string> LinhasResumoRegional(const ContadoresRegional& c);
// The same counts for a run the database stopped: "Importação interrompida..." heads them.
std::vector<std::string> LinhasResumoRegionalInterrompida(const ContadoresRegional& c);

struct OpcoesRegional {
    Competencia competencia;                      // the competência field as it stands
    std::vector<std::filesystem::path> arquivos;  // the regional archives chosen, in list order
    // The replacement answer in force when the run starts (true: "OK"); it lives as long as the
    // program, apart from the establishment import's.
    bool substituicao = false;
    // Asks whether the regional file named (batch number + ".VLT"), imported already, is replaced,
    // and returns the answer in force afterwards. Empty: the driver's yes/no question decides.
    std::function<bool(const std::string& arquivoVlt)> perguntaSubstituicao;
    EmissorProtocolo* protocolo = nullptr;  // where protocols are drawn; none when null
};

struct ResultadoRegional {
    // Why the run did not start: the screen puts the focus back where the user must act.
    using Recusa = RecusaExecucao;
    Recusa recusa = Recusa::Nenhuma;
    bool executada = false;  // got past the competência, list and directory checks
    bool concluida = false;  // reached the summary
    // The database could not write a file for a reason other than its data (said): the files
    // before it stay imported, the rest of the run was not done.
    bool interrompida = false;
    bool substituicao = false;  // the replacement answer in force at the end
    int zipsExtraidos = 0;      // archives unshifted and extracted without a problem reported
    ContadoresRegional contadores;
    std::filesystem::path diretorio;                // run directory
    std::vector<std::filesystem::path> protocolos;  // PDF files written
    std::vector<DesfechoRemessa> desfechos;         // every archive and file met, in the order met
};

// The regional import run: every archive chosen is unshifted into the run directory, extracted
// with the password and its transmission file renamed after the archive; then every regional file
// of the run competência, in name order, is read, checked per establishment and stored, each in
// one transaction of its own: the establishments without faults, the control rows and the
// statistics commit together at the end of the file's pass, or nothing of the file does, so a run
// stopped at any moment leaves each file wholly imported or untouched (its file kept for the next
// run). Throws on failures that stop the run (error file not writable, a database failure).
ResultadoRegional ImportaRegionais(Database& db, Driver& driver, const OpcoesRegional& opcoes);

// The regional files a run takes: state code + five characters + competência + ".VLT" (the
// extension in any case).
bool ArquivoRegional(const std::string& nome, const std::string& uf, const Competencia& competencia);

// The regional version rule: characters 1, 3 and 5 of the version read as a whole number must be
// 104 or more (every line of a transmission file has the same layout whatever that version).
bool VersaoRegionalAceita(std::string_view versao);

// Where each field of a transmission line (its field number) goes in the layout of an
// establishment's data line: the two layouts give every record field the same width.
std::span<const std::pair<std::size_t, CampoRemessa>> CamposTransmissaoRemessa();

}  // namespace velt
