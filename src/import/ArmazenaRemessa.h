#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/Competencia.h"
#include "common/DataHora.h"
#include "data/Blocos.h"
#include "data/Database.h"
#include "import/DriverAdiado.h"
#include "import/IndiceTextos.h"

namespace velt {

class CopiaEstagio;
class Driver;

// The figures of a stored batch, for the statistics row and the protocol.
struct EstatisticaRemessa {
    long long inseridos = 0;      // rows of TB_INTERNACAO of the batch + consolidated rows of CNES and month
    long long ambulatoriais = 0;  // sum of the quantities of the individual ambulatory rows
    long long internacoes = 0;    // hospitalisation rows
    long long consolidados = 0;   // sum of the quantities of the consolidated rows
    long long total() const { return ambulatoriais + internacoes + consolidados; }
};

// Stores the staged rows of an accepted batch: patients, hospitalisations and ambulatory
// attendances, consolidated counts. Everything runs inside the caller's transaction. Patient
// matching, overlap checks and the equal-consolidated check answer from in-memory indexes of
// the stored rows the batch's records can meet (the establishment's patients of the batch's
// medical record numbers, their attendances that end on or after the batch's earliest date, the
// consolidated counts of the batch's establishment and competência), read through the tables'
// indexes in a few queries per batch and kept up to date as rows are stored, so rows stored
// earlier in the same file take part exactly as on the server, and a batch costs the same
// however many months the database holds.
// Through a server the rows go to the engine in blocks (few round trips), taken as stored when
// gathered. A block the engine refuses undoes the batch's rows back to where its storing began
// and stores them again one by one, so that each refusal is said, and the rows after it numbered,
// exactly as row by row; what the blocked pass said is held back until it is known to stay.
// The TB_CONTROLE numbers are read once per batch and written back once with their final value.
// Another import (another workstation on the same server) took TB_CONTROLE numbers while this
// batch was being stored: the batch's numbers are not its own and it must be stored again.
class NumeracaoTomada : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

class ArmazenaRemessa {
public:
    ArmazenaRemessa(Database& db, Driver& driver);
    ~ArmazenaRemessa();

    // Removes what an earlier import of the same batch stored (patients stay).
    void apagaAnteriores(Transaction& tx, const std::string& cnes, const std::string& remessa);
    // Stores every staged row of the batch, read from their copy in the order they were staged.
    // The rows are numbered after the greater of TB_CONTROLE and `numeracao` (the last numbers
    // this run gave, perhaps not yet committed), which is brought up to date; gravaNumeracao()
    // then writes the new numbers to TB_CONTROLE (a run that stores a batch while the one before
    // it still commits calls it once that one has committed), the counter rows then held until
    // the commit. A failing counter update, or numbers taken meanwhile by another import, is said
    // and thrown (DatabaseError): the batch's transaction must not commit.
    struct Numeracao {
        std::int64_t paciente = 0, internacao = 0;
    };
    void armazena(Transaction& tx, CopiaEstagio& estagiados, const std::string& cnes,
                  const std::string& remessa, const DataHora& geracao, Numeracao& numeracao);
    void gravaNumeracao(Transaction& tx);
    // Holds the TB_CONTROLE rows for `tx` before anything is numbered: a batch stored again after
    // another workstation took its numbers waits for no one halfway.
    void travaNumeracao(Transaction& tx);
    EstatisticaRemessa estatistica(Transaction& tx, const std::string& cnes, const Competencia& competencia,
                                   const std::string& remessa);

    // The storing of a regional file: an equal consolidated row already stored is skipped without
    // a word, a failing consolidated insert says only that it failed, and a failure of a step is
    // not caught around it (it stops the file's pass).
    void modoRegional(bool regional) { regional_ = regional; }

    // Rows stored by the last armazena (for tests and the benchmark).
    long long pacientesInseridos() const { return pacientesInseridos_; }
    long long internacoesInseridas() const { return internacoesInseridas_; }
    long long consolidadosInseridos() const { return consolidadosInseridos_; }

private:
    // A patient of the establishment. The patients of one key chain newest first.
    struct Paciente {
        std::int64_t seq;
        std::string_view cns;  // NU_CNS as the database returns it, kept in the index's texts
        bool cnsNulo;
        std::uint32_t proximo;
    };
    // A stored attendance. Those of one (record number, patient number) chain together.
    struct Internacao {
        enum Texto { Modalidade, Procedimento, Fonte, Entrada, Saida };
        std::int64_t seq;    // NU_SEQ_ID_PACIENTE
        const char* textos;  // the five texts one after the other, without trailing blanks; dates YYYYMMDD
        std::array<std::uint16_t, 5> tamanhos;
        bool semProcedimento, semFonte, semSaida;  // NULL on the server: never equal
        std::uint32_t proximo;
        std::string_view texto(Texto t) const;
    };
    struct Consolidado {
        std::optional<std::string> procedimento, fonte, operadora;  // without trailing blanks
    };
    struct Registro;
    // A patient as a record names it: its key (record number, birth date, name, sex) and CNS,
    // without trailing blanks (the CNS without leading ones either).
    struct PacienteDoLote {
        std::string pront, nasc, nome, sexo, cns;
        auto operator<=>(const PacienteDoLote&) const = default;
    };
    // What of the stored rows a batch's records can meet: their medical record numbers (distinct,
    // without trailing blanks), their patients (distinct) and the earliest of their admission and
    // discharge dates (YYYYMMDD).
    struct Alcance {
        std::vector<std::string> prontuarios;
        std::vector<PacienteDoLote> pacientes;
        std::string desde;
    };

    // Stores the rows that `proxima` gives one at a time (the staged columns in a fixed order).
    template <class Proxima>
    void armazenaLinhas(Transaction& tx, Proxima&& proxima, const Alcance& alcance, const std::string& cnes,
                        const std::string& remessa, const DataHora& geracao, Numeracao& numeracao);
    void carregaIndices(Transaction& tx, const std::string& cnes, const Alcance& alcance);
    static Statement& bindEndereco(Statement& st, const Registro& r);
    void passoPaciente(Transaction& tx, const Registro& r);
    void passoInternacao(Transaction& tx, const Registro& r, const std::string& remessa,
                         const DataHora& geracao);
    void passoConsolidado(Transaction& tx, const Registro& r, const std::string& remessa,
                          const DataHora& geracao);
    bool sobrepoe(const Registro& r, std::int64_t seqPaciente);
    std::uint32_t& pacientesDaChave(const Registro& r);
    void novoPaciente(std::uint32_t& primeiro, std::int64_t seq, std::optional<std::string_view> cns);
    void novaInternacao(std::int64_t seq, std::string_view pront, std::string_view modalidade,
                        std::optional<std::string_view> procedimento, std::optional<std::string_view> fonte,
                        std::string_view entrada, std::optional<std::string_view> saida);
    const std::string& chaveInternacoes(std::string_view pront, std::int64_t seqPaciente);
    void liberaIndices();
    // Runs `st` as bound: row by row false when the engine refuses its values (the caller says
    // so); in blocks the row is gathered and taken as stored.
    bool grava(Transaction& tx, Statement& st, LoteDeLinhas& lote);
    void descartaLotes();
    std::int64_t leControle(Transaction& tx, const char* campo);
    // `base`: the counter's value the batch's numbers follow.
    void gravaControle(Transaction& tx, const char* campo, std::int64_t base, std::int64_t valor);

    Driver& driver_;
    DriverAdiado retido_;  // what storing says; held back while a blocked pass is not yet accepted
    Statement insPaciente_, updPaciente_, insInternacao_, insConsolidado_, selConsolidado_, selControle_,
        travaControle_, updControle_, delInternacao_, delConsolidado_, selPacientes_, selInternacoes_;
    Statement totInternacoes_, somaIndividuais_, somaConsolidados_;
    LoteDeLinhas lotePacientes_, loteAtualizacoes_, loteInternacoes_, loteConsolidados_;
    ConsultaEmLote consultaPacientes_, consultaInternacoes_;
    bool emBlocos_ = false;

    // Patients of the establishment by (record number, birth date, name, sex), newest first, and
    // its stored attendances by (record number, patient number): chains of entries whose heads
    // the key index holds.
    IndiceTextos indice_;
    IndiceTextos indiceInternacoes_;
    std::vector<Paciente> pacientes_;
    std::vector<Internacao> internacoes_;
    std::string chave_;  // the key being looked up
    // Consolidated rows of the establishment, loaded per competência when first asked.
    std::map<std::string, std::vector<Consolidado>> consolidados_;
    std::int64_t seqPac_ = 0, seqInt_ = 0;
    std::int64_t pacLido_ = 0, intLido_ = 0;  // TB_CONTROLE as read by the last armazena
    std::int64_t pacBase_ = 0, intBase_ = 0;  // the numbers the last armazena's follow
    long long pacientesInseridos_ = 0, internacoesInseridas_ = 0, consolidadosInseridos_ = 0;
    bool regional_ = false;
};

}  // namespace velt
