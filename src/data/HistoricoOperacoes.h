#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Competencia.h"
#include "common/DataHora.h"

namespace velt {

class Database;
class Transaction;

// The log of operations (TB_HISTORICO_OPERACAO): who imported, removed, restored or reloaded
// what, when and from which workstation. One row per operation, written in the transaction of
// what it records, so that the log and the data never disagree; the program only ever adds rows.

// The operations logged: the name the command line filters by, the text the screen shows.
struct TipoOperacao {
    const char* nome;
    const char* descricao;
};
const std::vector<TipoOperacao>& tiposDeOperacao();
// The screen's text of an operation's name (the name itself when unknown).
std::string DescricaoOperacao(std::string_view nome);

namespace operacao {
inline constexpr const char* kImportacaoRemessa = "importacao-remessa";
inline constexpr const char* kImportacaoRegional = "importacao-regional";
inline constexpr const char* kRemocaoRemessa = "remocao-remessa";
inline constexpr const char* kCompactacao = "compactacao";
inline constexpr const char* kDbf = "dbf";
inline constexpr const char* kPlanilha = "planilha";
inline constexpr const char* kBackup = "backup";
inline constexpr const char* kRestauracao = "restauracao";
inline constexpr const char* kMigracao = "migracao";
inline constexpr const char* kCargaMunicipio = "carga-municipio";
inline constexpr const char* kCargaCnesValidos = "carga-cnes-validos";
inline constexpr const char* kCargaCnesAdesao = "carga-cnes-adesao";
inline constexpr const char* kCargaFces = "carga-fces";
inline constexpr const char* kCargaProcedimento = "carga-procedimento";
inline constexpr const char* kCargaOperadora = "carga-operadora";
inline constexpr const char* kCargaCid = "carga-cid";
inline constexpr const char* kCargaAlta = "carga-alta";
inline constexpr const char* kGestor = "gestor";
inline constexpr const char* kCnesInclusao = "cnes-inclusao";
inline constexpr const char* kCnesAlteracao = "cnes-alteracao";
inline constexpr const char* kCnesExclusao = "cnes-exclusao";
}  // namespace operacao

// How an operation ended: done, refused for its data or its state, failed for a reason that is
// not about its data (no space, a lost connection), or broken off (the user gave up waiting).
enum class Desfecho { Concluida, Recusada, Falhou, Interrompida };
const char* NomeDesfecho(Desfecho d);                  // "concluida", "recusada", "falhou", "interrompida"
std::string DescricaoDesfecho(std::string_view nome);  // "concluída", ...

// One operation to log. Texts in UTF-8 except `remessa`, which is the batch number as stored
// elsewhere (Windows-1252 bytes).
struct Operacao {
    std::string nome;  // one of operacao::k...
    Desfecho desfecho = Desfecho::Concluida;
    Competencia competencia;  // empty where none applies
    std::string remessa;
    std::optional<DataHora> geracao;
    std::optional<std::int64_t> registros;  // records stored or removed, rows loaded or written
    std::optional<std::int64_t> linhas;     // lines (or rows) read
    std::string arquivo;                    // the file read or written
    std::string mensagem;                   // what was shown
};

// Adds the row inside `tx`: it commits with the work it records, or not at all. The moment is
// the program's clock, the workstation and user those of this process.
void RegistraOperacao(Transaction& tx, const Operacao& op);

// Adds the row in a transaction of its own, for what has no transaction to share (a refusal, a
// failure whose work was undone, a file written outside the database). A failure to log is not
// the operation's failure: it is swallowed and false returned.
bool RegistraOperacaoAParte(Database& db, const Operacao& op) noexcept;

// Creates the table when the database has none (a new database, an older one at its upgrade, a
// restored backup of an older version).
void CriaTabelaHistorico(Database& db);

struct FiltroHistorico {
    std::optional<Competencia> competencia;
    std::string operacao;                // an operation's name
    std::string estacao;                 // a workstation's host name
    std::optional<DataHora> desde, ate;  // the period, both ends included
};

// A logged row, texts in UTF-8.
struct LinhaHistorico {
    DataHora momento;
    std::string estacao, usuario, versao, operacao;
    Competencia competencia;
    std::string remessa;
    std::optional<DataHora> geracao;
    std::string desfecho;
    std::optional<std::int64_t> registros, linhas;
    std::string arquivo, mensagem;
};

// The rows the filter admits, newest first.
std::vector<LinhaHistorico> ConsultaHistorico(Database& db, const FiltroHistorico& filtro);
// Every workstation named in the log, in order (the screen's choices).
std::vector<std::string> EstacoesDoHistorico(Database& db);

}  // namespace velt
