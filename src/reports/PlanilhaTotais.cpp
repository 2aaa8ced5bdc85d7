/*
 * Writes the totals and attendance workbooks through Planilha, a wrapper that owns a libxlsxwriter
 * workbook created at a temporary path. The constructor makes the sheet and its three formats.
 * Callers then write the header on row 0 and the result rows from row 1, and finally call fecha,
 * which writes the closing lines, closes the workbook and concludes the temporary path. If an
 * exception leaves before fecha, the destructor closes the workbook and conclui is never reached.
 */
#include "reports/PlanilhaTotais.h"

#include <xlsxwriter.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "common/ArquivoAtomico.h"

namespace velt {

namespace fs = std::filesystem;

namespace {

void confere(lxw_error e) {
    if (e != LXW_NO_ERROR) throw std::runtime_error(std::string("Erro na planilha: ") + lxw_strerror(e));
}

// A text holding a whole number goes in as a number, as the spreadsheet takes typed figures.
bool inteiro(const std::string& s, double& v) {
    // Unlike the row export's test, leading zeros and any length are accepted: a CNES "0012345"
    // becomes 12345, and the "0000000" format of its column shows it again as 0012345.
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return false;
    v = std::strtod(s.c_str(), nullptr);
    return true;
}

class Planilha {
public:
    explicit Planilha(const fs::path& destino) : parcial_(destino) {
        wb_ = workbook_new(parcial_.caminho().c_str());
        if (!wb_) throw std::runtime_error("Erro ao criar a planilha " + destino.string());
        ws_ = workbook_add_worksheet(wb_, "Relatórios dos Pacientes");
        cabecalho_ = workbook_add_format(wb_);
        format_set_font_name(cabecalho_, "Verdana");
        format_set_font_size(cabecalho_, 11);
        format_set_bold(cabecalho_);
        format_set_bg_color(cabecalho_, 0x9CCFFF);  // RGB(156,207,255)
        format_set_pattern(cabecalho_, LXW_PATTERN_SOLID);
        cnes_ = workbook_add_format(wb_);
        format_set_num_format(cnes_, "0000000");
        format_set_bold(cnes_);
        negrito_ = workbook_add_format(wb_);
        format_set_bold(negrito_);
    }
    ~Planilha() {
        // wb_ is still set only when fecha did not finish; the result of this close is not checked
        // and conclui is not called.
        if (wb_) workbook_close(wb_);
    }

    void cabecalho(std::initializer_list<const char*> titulos) {
        int c = 0;
        // One title per column from column 0, all on row 0 in the header format.
        for (const char* t : titulos) confere(worksheet_write_string(ws_, 0, lxw_col_t(c++), t, cabecalho_));
    }
    void valor(int linha, int coluna, const std::string& v, lxw_format* f = nullptr) {
        double n;
        if (inteiro(v, n))
            confere(worksheet_write_number(ws_, lxw_row_t(linha), lxw_col_t(coluna), n, f));
        else
            confere(worksheet_write_string(ws_, lxw_row_t(linha), lxw_col_t(coluna), v.c_str(), f));
    }
    void linha(int linha, const std::vector<std::string>& valores) {
        // The first value is the CNES and takes the cnes_ format; at() throws std::out_of_range
        // for an empty row.
        valor(linha, 0, valores.at(0), cnes_);
        for (std::size_t c = 1; c < valores.size(); ++c) valor(linha, int(c), valores[c]);
    }
    void fecha(int linhas, const DataHora& gerado) {
        // The data sit on rows 1 to linhas, so the closing lines start right below them. With 3
        // rows, the total goes on row 4 and the generation line on row 5; with none, the
        // generation line takes row 1.
        int r = linhas + 1;
        if (linhas > 0) {
            confere(worksheet_write_string(ws_, lxw_row_t(r), 0, "Total de Registros: ", negrito_));
            confere(worksheet_write_number(ws_, lxw_row_t(r), 1, linhas, negrito_));
            ++r;
        }
        const std::string g = "Gerado em - " + gerado.ddmmyyyy() + " - " + gerado.hhnnss();
        confere(worksheet_write_string(ws_, lxw_row_t(r), 0, g.c_str(), negrito_));
        lxw_error e = workbook_close(wb_);
        // wb_ is cleared before the error is checked so that, if confere throws, the destructor
        // does not close the workbook a second time.
        wb_ = nullptr;
        confere(e);
        parcial_.conclui();
    }

private:
    CaminhoTemporario parcial_;
    lxw_workbook* wb_ = nullptr;
    lxw_worksheet* ws_ = nullptr;
    lxw_format *cabecalho_ = nullptr, *cnes_ = nullptr, *negrito_ = nullptr;
};

}  // namespace

void SalvaPlanilhaTotais(const fs::path& arquivo, const std::vector<LinhaTotalCnes>& linhas,
                         const DataHora& gerado) {
    Planilha p(arquivo);
    p.cabecalho({"CNES", "COMPETÊNCIA", "MODALIDADE", "QUANTIDADE"});
    int r = 1;
    for (const auto& l : linhas)
        p.linha(r++, {l.cnes, l.competencia.aaaamm(), l.modalidade, std::to_string(l.quantidade)});
    p.fecha(int(linhas.size()), gerado);
}

void SalvaPlanilhaAtendimentos(const fs::path& arquivo, const std::vector<LinhaAtendimentoCnes>& linhas,
                               const DataHora& gerado) {
    Planilha p(arquivo);
    p.cabecalho({"CNES", "COMPETÊNCIA", "ATENDIMENTO AMBULATORIAL", "INTERNAÇÃO", "ATENDIMENTO CONSOLIDADO",
                 "TOTAL DE ATENDIMENTOS"});
    int r = 1;
    for (const auto& l : linhas)
        p.linha(r++, {l.cnes, l.competencia.aaaamm(), std::to_string(l.ambulatorial),
                      std::to_string(l.internacao), std::to_string(l.consolidado), std::to_string(l.total)});
    p.fecha(int(linhas.size()), gerado);
}

}  // namespace velt
