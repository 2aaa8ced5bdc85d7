#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "common/Competencia.h"
#include "common/DataHora.h"
#include "common/Driver.h"
#include "import/CacheReferencia.h"

namespace velt {

class CopiaEstagio;
class Database;

// What the import run gives the reading of one batch file.
struct ParametrosCritica {
    Competencia competencia;          // the run's
    std::filesystem::path diretorio;  // run directory: the error and notification files go here
    std::string remessa;              // batch number: CNES followed by YYYYMM (13 characters)
    DataHora geracao;                 // batch generation date (last change of the extracted file)
};

// Outcome of reading, checking and staging one batch file.
struct ResultadoCritica {
    bool erro = false;                  // some message rejects the file: nothing of it may be stored
    bool semMovimento = false;          // line 2 declares no movement (the run adds it to Corretos)
    bool cnesRecusado = false;          // header CNES not of this manager or not valid: no batch row
    bool cabecalhoRecusado = false;     // the header failed: the data lines were not read nor staged
    bool consolidadoDuplicado = false;  // the warning about repeated consolidated lines was written
    std::int64_t linhasLidas = 0;       // lines read, the header and the line that ended the file included
    std::int64_t registros = 0;         // data lines read (and staged when staging)
    std::string cnes;                   // header CNES, Windows-1252 as read
    std::string razaoSocial;            // NO_RAZAO_SOCIAL of the establishment, trailing blanks removed
    // Files written in this pass; empty when the pass wrote no line to them (an older file of the
    // same name is then left as it was).
    std::filesystem::path arquivoErros;
    std::filesystem::path arquivoAgravo;
    std::int64_t linhasErros = 0;   // lines written to the error file, headings included
    std::int64_t linhasAgravo = 0;  // lines written to the notification file

    bool gravouErros() const { return !arquivoErros.empty(); }    // counts in ArquivosErro
    bool gravouAgravo() const { return !arquivoAgravo.empty(); }  // counts in ArquivosAgravo
};

// Reads an establishment's batch file, checks the header and every record against the reference
// tables, writes the error and notification files and stages every data line into a copy that
// the storage reads back. One instance serves a whole run.
class CriticaRemessa {
public:
    CriticaRemessa(Database& db, const CacheReferencia& cache, Driver& driver);
    ~CriticaRemessa();
    CriticaRemessa(const CriticaRemessa&) = delete;
    CriticaRemessa& operator=(const CriticaRemessa&) = delete;

    // Reads, checks and stages one batch file into `copia`, which is emptied first. Throws
    // std::runtime_error when the error or notification file (or the copy) cannot be written and
    // DatabaseError when a staged value does not fit its TB_MOVIMENTO column.
    ResultadoCritica critica(const std::filesystem::path& arquivo, const ParametrosCritica& parametros,
                             CopiaEstagio& copia);
    // The same reading and checking without staging.
    ResultadoCritica critica(const std::filesystem::path& arquivo, const ParametrosCritica& parametros);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class RegistroRemessa;

// The record checks of a regional file (the transmission file of another manager): the same groups
// as for an establishment's batch, with the regional texts (each followed by the value concerned),
// the record competência read as YYYYMM, the heading naming the record's establishment, and no
// modality-against-type rule. Writes the file's error and notification files (named by the
// regional batch number in the run directory). One instance per regional file.
class CriticaRegional {
public:
    // `arquivo`: the regional file, named in the notification lines.
    CriticaRegional(const CacheReferencia& cache, const std::filesystem::path& arquivo,
                    const ParametrosCritica& parametros);
    ~CriticaRegional();
    CriticaRegional(const CriticaRegional&) = delete;
    CriticaRegional& operator=(const CriticaRegional&) = delete;

    // Checks a record of type "2", "4" or "5" of establishment `cnes` (Windows-1252 as read) at
    // line `linha`, completing its fields as the checks do; true when a message was written for it.
    bool critica(RegistroRemessa& reg, std::string_view cnes, std::int64_t linha);
    // A message about line `linha` (Windows-1252), under no record's heading.
    void mensagem(std::int64_t linha, std::string_view texto);
    // A message written as it stands (Windows-1252).
    void mensagemArquivo(std::string_view texto);
    // Closes the files; the result tells which were written and how many lines they got.
    ResultadoCritica fecha();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velt
