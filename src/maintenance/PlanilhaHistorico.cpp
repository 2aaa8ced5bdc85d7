/*
 * Writes the operation log as an xlsx workbook through libxlsxwriter. The workbook is created at a
 * temporary path from CaminhoTemporario, filled with a bold header row, one row per LinhaHistorico
 * and a footer, and only after workbook_close succeeds is conclui called on that path. Every write
 * is checked by confere, which throws, and the Pasta guard closes a workbook left open by such a
 * throw.
 */
#include "maintenance/PlanilhaHistorico.h"

#include <xlsxwriter.h>

#include <stdexcept>
#include <string>

#include "common/ArquivoAtomico.h"

namespace velt {

namespace {

// Turns any libxlsxwriter error into std::runtime_error with the library's own description, ending
// the save.
void confere(lxw_error e) {
    if (e != LXW_NO_ERROR) throw std::runtime_error(std::string("Erro na planilha: ") + lxw_strerror(e));
}

std::string dataHora(const DataHora& d) {
    return d.ddmmyyyy() + " " + d.hhnnss();
}

// Closes the workbook if a failure left it open (its temporary file then goes too).
struct Pasta {
    // Set to nullptr once the workbook has been closed on the normal path, so the destructor never
    // closes it a second time.
    lxw_workbook* wb = nullptr;
    ~Pasta() {
        if (wb) workbook_close(wb);
    }
};

}  // namespace

void SalvaPlanilhaHistorico(const std::filesystem::path& arquivo, const std::vector<LinhaHistorico>& linhas,
                            const DataHora& gerado) {
    CaminhoTemporario parcial(arquivo);
    Pasta p;
    p.wb = workbook_new(parcial.caminho().c_str());
    if (!p.wb) throw std::runtime_error("Erro ao criar a planilha " + arquivo.string());
    lxw_worksheet* ws = workbook_add_worksheet(p.wb, "Histórico de operações");
    lxw_format* negrito = workbook_add_format(p.wb);
    format_set_bold(negrito);

    const char* titulos[] = {"Data e hora", "Estação", "Usuário", "Versão",    "Operação",
                             "Competência", "Remessa", "Geração", "Resultado", "Registros",
                             "Linhas",      "Arquivo", "Mensagem"};
    // Thirteen titles for thirteen cells per row: nine texts in columns 0 to 8, the two counts in
    // 9 and 10, Arquivo in 11 and Mensagem in 12.
    lxw_col_t c = 0;
    for (const char* t : titulos) confere(worksheet_write_string(ws, 0, c++, t, negrito));
    lxw_row_t r = 1;
    for (const LinhaHistorico& l : linhas) {
        const std::string textos[] = {dataHora(l.momento),
                                      l.estacao,
                                      l.usuario,
                                      l.versao,
                                      DescricaoOperacao(l.operacao),
                                      l.competencia.aaaamm(),
                                      l.remessa,
                                      l.geracao ? dataHora(*l.geracao) : std::string(),
                                      DescricaoDesfecho(l.desfecho)};
        c = 0;
        for (const std::string& t : textos) confere(worksheet_write_string(ws, r, c++, t.c_str(), nullptr));
        // An absent count leaves its cell empty but still advances the column, so Arquivo and
        // Mensagem stay under their titles.
        for (const auto& n : {l.registros, l.linhas}) {
            if (n) confere(worksheet_write_number(ws, r, c, double(*n), nullptr));
            ++c;
        }
        confere(worksheet_write_string(ws, r, c++, l.arquivo.c_str(), nullptr));
        confere(worksheet_write_string(ws, r, c++, l.mensagem.c_str(), nullptr));
        ++r;
    }
    const std::string g = "Gerado em - " + gerado.ddmmyyyy() + " - " + gerado.hhnnss();
    // r is already one past the last row, so r + 1 leaves a blank row: with 3 operations, data
    // fills rows 1 to 3 and the footer goes to row 5.
    confere(worksheet_write_string(ws, r + 1, 0, g.c_str(), negrito));
    // Closing writes the file, so its error is kept, the guard cleared, and only then checked; a
    // failed close throws before conclui.
    lxw_error e = workbook_close(p.wb);
    p.wb = nullptr;
    confere(e);
    parcial.conclui();
}

}  // namespace velt
