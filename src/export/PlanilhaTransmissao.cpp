/*
 * Writes a transmission file's records to an .xlsx workbook with libxlsxwriter, one row after
 * another in a single worksheet. The constructor opens the workbook on a temporary path. The Bloco
 * methods add a title row and a header row. The Linha methods add one text row per record,
 * converting each field from Windows-1252 to UTF-8. SalvaPlanilha closes the workbook and puts it
 * at the destination. linha_ is the one row cursor that every writer shares, and it only grows.
 */
#include "export/PlanilhaTransmissao.h"

#include <xlsxwriter.h>

#include <stdexcept>

#include "common/ArquivoAtomico.h"
#include "common/Cp1252.h"

namespace velt {

namespace fs = std::filesystem;

namespace {

// Header texts go to the workbook as they stand in the source, without the Windows-1252 conversion
// that data cells get. The counts passed to cabecalho (39, 9 and 5) are the lengths of these
// arrays.
const char* const kCabecalhoIndividualizados[] = {"SEQUÊNCIA",
                                                  "VERSÃO",
                                                  "TIPO",
                                                  "CNES",
                                                  "PRONTUARIO",
                                                  "DATA INTERNAÇÃO",
                                                  "DATA SAÍDA",
                                                  "NOME",
                                                  "DATA NASCIMENTO",
                                                  "SEXO",
                                                  "LOGRADOURO",
                                                  "NÚMERO",
                                                  "COMPLEMENTO",
                                                  "CEP",
                                                  "MUNICÍPIO",
                                                  "UF",
                                                  "CNS",
                                                  "PROCEDIMENTO",
                                                  "DIAGNOSTICO PRI",
                                                  "DIAGNOSTICO SEC",
                                                  "ALTA",
                                                  "FONTE REMUNERAÇÃO",
                                                  "DESC PROCEDIMENTO",
                                                  "OPERADORA",
                                                  "CNPJ",
                                                  "BENEFICIÁRIA",
                                                  "ÓBITO",
                                                  "NÚMERO DE NASCIDOS",
                                                  "DOCDN1",
                                                  "DOCDN2",
                                                  "DOCDN3",
                                                  "DOCDN4",
                                                  "DOCDN5",
                                                  "UTI",
                                                  "COMPETÊNCIA",
                                                  "NOME ARQUIVO",
                                                  "QUANTIDADE",
                                                  "MODALIDADE",
                                                  "GUIATISS"};
const char* const kCabecalhoConsolidados[] = {"SEQUÊNCIA",         "VERSÃO",    "CNES",        "PROCEDIMENTO",
                                              "FONTE REMUNERAÇÃO", "OPERADORA", "COMPETÊNCIA", "NOME ARQUIVO",
                                              "QUANTIDADE"};
const char* const kCabecalhoSemMovimento[] = {"SEQUÊNCIA", "VERSÃO", "CNES", "COMPETÊNCIA", "NOME ARQUIVO"};

// Every libxlsxwriter call that reports an error passes through here, so any failure surfaces as
// std::runtime_error carrying the library's own text.
void confere(lxw_error e) {
    if (e != LXW_NO_ERROR) throw std::runtime_error(std::string("Erro na planilha: ") + lxw_strerror(e));
}

}  // namespace

// The last three characters are dropped whatever they are: "REM.VLT" gives "REM." + "xlsx", and a
// name shorter than three characters gives just "xlsx".
fs::path CaminhoPlanilha(const fs::path& arquivoVlt) {
    std::string s = arquivoVlt.string();
    s.resize(s.size() >= 3 ? s.size() - 3 : 0);
    return fs::path(s + "xlsx");
}

PlanilhaTransmissao::PlanilhaTransmissao(fs::path destino) : destino_(std::move(destino)) {
    // Written under a new name of its own and renamed when saved, so a run that stops leaves nothing.
    try {
        parcial_ = std::make_unique<CaminhoTemporario>(destino_);
    } catch (const ErroArquivo& e) {
        throw std::runtime_error("Erro ao criar a planilha " + std::string(e.what()));
    }
    // In constant-memory mode libxlsxwriter flushes a row once a later one is started, so rows
    // must be written in ascending order. linha_ only ever increases, which keeps that rule.
    lxw_workbook_options op{};
    op.constant_memory = LXW_TRUE;
    wb_ = workbook_new_opt(parcial_->caminho().c_str(), &op);
    if (!wb_) throw std::runtime_error("Erro ao criar a planilha " + destino_.string());
    lxw_doc_properties props{};
    // The library's property field is a plain char pointer, hence the cast of the literal.
    props.title = const_cast<char*>("Arquivos de Exportação VELT02");
    workbook_set_properties(wb_, &props);
    ws_ = workbook_add_worksheet(wb_, "Arquivo de Transmissão VELT02");
    if (!ws_) throw std::runtime_error("Erro ao criar a planilha " + destino_.string());
}

PlanilhaTransmissao::~PlanilhaTransmissao() {
    if (wb_) workbook_close(wb_);  // parcial_ then removes what it wrote
}

// Writes one cell at the current row without moving on. The Linha methods advance linha_ once
// every cell of the record is written.
void PlanilhaTransmissao::texto(int coluna, std::string_view cp1252) {
    std::string utf8 = cp1252::toUtf8(cp1252);
    confere(worksheet_write_string(ws_, static_cast<lxw_row_t>(linha_), static_cast<lxw_col_t>(coluna),
                                   utf8.c_str(), nullptr));
}

void PlanilhaTransmissao::titulo(const char* t) {
    confere(worksheet_write_string(ws_, static_cast<lxw_row_t>(linha_), 0, t, nullptr));
    ++linha_;
}

// quantos must not exceed the length of titulos. Cells go to columns 0 to quantos - 1 of one row.
void PlanilhaTransmissao::cabecalho(const char* const* titulos, int quantos) {
    for (int c = 0; c < quantos; ++c)
        confere(worksheet_write_string(ws_, static_cast<lxw_row_t>(linha_), static_cast<lxw_col_t>(c),
                                       titulos[c], nullptr));
    ++linha_;
}

void PlanilhaTransmissao::BlocoIndividualizados() {
    titulo("REGISTROS INDIVIDUALIZADOS");
    cabecalho(kCabecalhoIndividualizados, 39);
}

void PlanilhaTransmissao::BlocoConsolidados() {
    titulo("REGISTROS CONSOLIDADOS");
    cabecalho(kCabecalhoConsolidados, 9);
}

void PlanilhaTransmissao::BlocoSemMovimento() {
    titulo("REGISTROS SEM MOVIMENTAÇÃO");
    cabecalho(kCabecalhoSemMovimento, 5);
}

void PlanilhaTransmissao::LinhaIndividualizado(long sequencia, const CamposLidos& f) {
    // Column 0 is the sequence number, written as text like every other cell.
    texto(0, std::to_string(sequencia));
    texto(1, f[campo::Versao]);
    texto(2, f[campo::Tipo]);
    texto(3, f[campo::Cnes]);
    // From the medical record number on, column n holds field n.
    for (std::size_t n = campo::Prontuario; n <= kCamposTransmissao; ++n) texto(static_cast<int>(n), f[n]);
    ++linha_;
}

void PlanilhaTransmissao::LinhaConsolidado(long sequencia, const CamposLidos& f) {
    texto(0, std::to_string(sequencia));
    int c = 1;
    // The eight fields land in columns 1 to 8, in the order of kCabecalhoConsolidados after
    // SEQUÊNCIA.
    for (std::size_t n : {campo::Versao, campo::Cnes, campo::Procedimento, campo::FonteRemuneracao,
                          campo::Operadora, campo::Competencia, campo::NomeArquivo, campo::Quantidade})
        texto(c++, f[n]);
    ++linha_;
}

void PlanilhaTransmissao::LinhaSemMovimento(long sequencia, const CamposLidos& f) {
    texto(0, std::to_string(sequencia));
    int c = 1;
    // Columns 1 to 4 follow kCabecalhoSemMovimento after SEQUÊNCIA.
    for (std::size_t n : {campo::Versao, campo::Cnes, campo::Competencia, campo::NomeArquivo})
        texto(c++, f[n]);
    ++linha_;
}

void PlanilhaTransmissao::SalvaPlanilha() {
    // wb_ is cleared before closing, so the destructor never closes the same workbook a second
    // time, even when this close fails.
    lxw_workbook* wb = wb_;
    wb_ = nullptr;
    lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR) {
        // Releasing the temporary path before throwing removes the half-written file at once.
        // confere then throws, so conclui is never reached with parcial_ empty.
        parcial_.reset();
        confere(e);
    }
    try {
        // Only now does the finished file take the destination's place.
        parcial_->conclui();
    } catch (const ErroArquivo& x) {
        throw std::runtime_error("Erro ao gravar a planilha " + std::string(x.what()));
    }
}

}  // namespace velt
