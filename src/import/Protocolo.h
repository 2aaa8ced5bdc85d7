#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <optional>

#include "common/Competencia.h"
#include "common/DataHora.h"

namespace velt {

class Database;
class Driver;

// The figures of one accepted batch, as the import protocol prints them. Texts are UTF-8.
struct DadosProtocolo {
    DataHora momento;              // "Data:" and "Data/Hora:"
    std::string cnes;              // header CNES
    std::string prestador;         // NO_RAZAO_SOCIAL of the establishment
    std::string gestor;            // IDENTIFICACAO + "  -  UF: " + UF + "  -  Cod Município: " + CODMUNIC
    std::string arquivo;           // batch number
    Competencia competencia;       // printed MM/YYYY
    long long totalImportado = 0;  // rows inserted
    long long registrosLidos = 0;  // lines read minus 2
    long long ambulatoriais = 0;   // individual ambulatory total
    long long internacoes = 0;     // hospitalisations
    long long consolidados = 0;    // consolidated total
    long long atendimentos = 0;    // attendances total
    bool regional = false;         // of a regional file: its file name carries the day first
};

// Where the protocol is drawn: the screens save the PDF and open the preview, the command line
// only saves. The engine stays free of any drawing library.
class EmissorProtocolo {
public:
    virtual ~EmissorProtocolo() = default;
    // Writes the PDF document at `arquivo` (an empty file made for it); throws std::runtime_error
    // with the failure's text.
    virtual void salvaPdf(const DadosProtocolo& dados, const std::filesystem::path& arquivo) = 0;
    // Shows the protocol to the user once it is saved; nothing where there is no screen.
    virtual void visualiza(const DadosProtocolo& dados) {}
    // Whether each saved protocol is announced and shown as it is saved; a run that lists them
    // all in its summary instead goes on without stopping.
    virtual bool avisaCadaProtocolo() const { return true; }
};

// DIRTRAB + "/Protocolos" + "/PT" + batch number + "_" + mmddyyyy_hhmmss + ".pdf".
std::filesystem::path NomeArquivoProtocolo(const std::filesystem::path& dirtrab, const std::string& remessa,
                                           const DataHora& momento);
// The same for a regional file, the date day first: ddmmyyyy_hhmmss.
std::filesystem::path NomeArquivoProtocoloRegional(const std::filesystem::path& dirtrab,
                                                   const std::string& remessa, const DataHora& momento);

// The lines of the protocol in print order: caption and value (UTF-8). Shared by every
// renderer so no caption is written twice.
struct LinhaProtocolo {
    std::string legenda;
    std::string valor;
};
std::vector<LinhaProtocolo> LinhasProtocolo(const DadosProtocolo& dados);
inline constexpr const char* kTituloProtocolo = "Protocolo de Atendimentos Importados";
inline constexpr const char* kCabecalhoProtocolo = "VELT - Veltaria - ";
inline constexpr const char* kAssinaturaProtocolo = "Assinatura:_________________________________";
inline constexpr const char* kDataAssinaturaProtocolo = "Data: ___/___/______";

// Saves the protocol in the protocol folder (created when missing), shows "O relatório foi salvo
// na pasta " + file name, then hands it to the preview. Returns the file written. The drawing goes
// to a new file beside the protocol's name, readable by owner and group only, renamed when whole;
// a drawing that fails leaves nothing. Throws what the drawing throws, or ErroArquivo.
std::filesystem::path EmiteProtocolo(const DadosProtocolo& dados, const std::filesystem::path& dirtrab,
                                     EmissorProtocolo& emissor, Driver& driver);

// The protocol of a batch stored earlier, rebuilt from what the database holds: its statistics row
// (the figures, the moment of the import, the run's competência), its establishment's name and the
// manager's record. `geracao` picks one generation of the batch; by default the one imported now.
// A batch number that is not a registered establishment's is a regional file's. Throws
// ProtocoloIndisponivel, saying why in Portuguese, when the batch or that generation is not stored
// as imported.
class ProtocoloIndisponivel : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
DadosProtocolo ProtocoloDaRemessa(Database& db, const std::string& remessa,
                                  const std::optional<DataHora>& geracao = std::nullopt);

// The protocol of a stored batch (Windows-1252 number) written again in the manager's work
// directory, as the import writes it (EmiteProtocolo). A batch without one is said through the
// driver and gives an empty path. Throws what EmiteProtocolo throws.
std::filesystem::path ReemiteProtocolo(Database& db, const std::string& remessa,
                                       const std::optional<DataHora>& geracao, EmissorProtocolo& emissor,
                                       Driver& driver);

}  // namespace velt
