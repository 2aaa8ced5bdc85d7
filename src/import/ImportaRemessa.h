#pragma once
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Competencia.h"
#include "gestor/Gestor.h"

namespace velt {

class Database;
class Driver;
class EmissorProtocolo;
class PastaDeExecucao;
struct DataHora;

// The counters of the summary dialog.
struct ContadoresImportacao {
    int selecionados = 0;  // batch files found in the run directory
    int criticados = 0;    // files that passed the duplicate check
    int corretos = 0;
    int comErros = 0;
    int importados = 0;
    int semMovimento = 0;
    int arquivosAgravo = 0;     // notification files written
    int arquivosErro = 0;       // error files written
    int naoDescompactados = 0;  // archives chosen that could not be read (wholly or in part)

    ContadoresImportacao& operator+=(const ContadoresImportacao& o) {
        selecionados += o.selecionados;
        criticados += o.criticados;
        corretos += o.corretos;
        comErros += o.comErros;
        importados += o.importados;
        semMovimento += o.semMovimento;
        arquivosAgravo += o.arquivosAgravo;
        arquivosErro += o.arquivosErro;
        naoDescompactados += o.naoDescompactados;
        return *this;
    }
};

// A count of a run's summary and what it counts.
struct ContagemResumo {
    int quantidade;
    const char* texto;
};
// The lines of an import run's summary: "Importação concluída...", then each count right-aligned
// in `largura` characters before its text, and a last line naming the archives that could not be
// read when there are any. UTF-8.
std::vector<std::string> LinhasResumo(std::initializer_list<ContagemResumo> contagens, int naoDescompactados,
                                      int largura);
// The nine lines of the run's summary, in the order they are shown (the notification files
// above the error files), each count right-aligned in 4 characters, and a tenth naming the
// archives that could not be read when there are any.
std::vector<std::string> LinhasResumo(const ContadoresImportacao& c);

struct OpcoesImportacao {
    Competencia competencia;                      // the competência field as it stands at "Executar"
    std::optional<Competencia> localizada;        // fixed by "Localizar": the run's folder and files
    std::vector<std::filesystem::path> arquivos;  // the archives chosen, in list order
    // Asks whether the batch file named (batch number + ".VLT"), imported already, is replaced by
    // the one in this run, and returns the answer. Empty: the driver's yes/no question decides.
    std::function<bool(const std::string& arquivoVlt)> perguntaSubstituicao;
    EmissorProtocolo* protocolo = nullptr;  // where protocols are drawn; none when null
};

// Why an import run did not start: the screen puts the focus back where the user must act.
enum class RecusaExecucao { Nenhuma, Competencia, SemArquivos, Gestor, Diretorio };

// What every import run checks before its first file, in this order, saying why it stops: the
// competência edit text, a list of files, the manager's work directory, and the run's folder
// DIRTRAB/VELT02/<YYYYMM>, made when missing.
struct InicioExecucao {
    RecusaExecucao recusa = RecusaExecucao::Nenhuma;
    std::optional<Gestor> gestor;
    std::filesystem::path dirtrab;
    Competencia competencia;  // the run's: `localizada` when fixed, the field's otherwise
};
InicioExecucao IniciaExecucao(Database& db, Driver& driver, const Competencia& digitada,
                              const std::optional<Competencia>& localizada, bool haArquivos);

// What became of one file of the run, for the run's summary (texts UTF-8).
struct DesfechoRemessa {
    // ImportadaEmParte: a regional file whose establishments with faults were left out.
    enum class Situacao { Importada, SemMovimento, ComErros, Recusada, NaoDescompactada, ImportadaEmParte };
    Situacao situacao = Situacao::Importada;
    std::string arquivo;                 // the batch file's name (the archive's, when not extracted)
    std::string motivo;                  // why it was refused; empty otherwise
    std::filesystem::path protocolo;     // the protocol saved for it, if any
    std::filesystem::path arquivoErros;  // its error file, if any
};

struct ResultadoImportacao {
    using Recusa = RecusaExecucao;
    Recusa recusa = Recusa::Nenhuma;
    bool executada = false;  // got past the competência, list and directory checks
    bool concluida = false;  // reached the summary (a failing statistics row ends the run before it)
    int zipsExtraidos = 0;   // archives extracted without a problem reported
    ContadoresImportacao contadores;
    std::filesystem::path diretorio;                // run directory
    std::vector<std::filesystem::path> protocolos;  // PDF files written
    std::vector<DesfechoRemessa> desfechos;         // every file met, in the order met
};

// The establishment batch import run: extraction, then every batch file of the run competência
// in name order, each in one transaction of its own: everything a file stores (control rows,
// stored rows, counters, statistics) commits together at the end of its pass or not at all, so
// a run stopped at any moment leaves each batch wholly imported or untouched. A file's check
// stages its rows into a temporary copy that its storage reads back; the next file is checked
// while one is stored, and a pass's commit runs while the next file is stored. The extracted file
// is deleted only after its pass has committed. Throws on failures that stop the run (error file
// not writable, a staged value that does not fit its column, a failing replacement step, protocol
// not writable, a failing commit).
ResultadoImportacao ImportaRemessas(Database& db, Driver& driver, const OpcoesImportacao& opcoes);

// What a run says when the database could not write a batch for a reason other than its data (no
// space, a lost connection): the batch, the engine's lines on one line, and that nothing of it was
// written.
std::string MensagemFalhaDoBanco(const std::string& remessa, const std::string& textoDoBanco);
// Each run extracts into a folder of its own inside the run directory (which several
// workstations may share): it imports only the batch files it extracted, and the folder goes with
// everything in it when the run ends. The folders of runs that died are removed first.
inline constexpr const char* kPrefixoPastaExecucao = ".execucao-";
std::unique_ptr<PastaDeExecucao> PastaDaExecucao(const std::filesystem::path& dir);
// Names, through the driver, every file of the run directory that `toma` would take: a batch file
// left there (by an older version of the program, or put there by hand) that no run imports.
void AvisaRemanescentes(const std::filesystem::path& dir, Driver& driver,
                        const std::function<bool(const std::string&)>& toma);

// A batch's generation date that cannot be right: later than tomorrow, or not a possible date.
// Returns it as "dd/mm/yyyy hh:nn:ss", or empty when it is acceptable.
std::string GeracaoRecusada(const DataHora& geracao);
std::string MensagemGeracaoRecusada(const std::string& remessa, const std::string& data);

// "*" + competência + ".VLT" (letters ignoring case), the files a run takes.
bool ArquivoDaCompetencia(const std::string& nome, const Competencia& competencia);

}  // namespace velt
