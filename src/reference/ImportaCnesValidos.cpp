/*
 * Reloads TB_CNES for one competência with the CNES codes of the manager's state whose flag is
 * "1". After the competência and the file are checked, one transaction deletes the table. The file
 * is scanned to the first line of that competência, and only that run of lines is read. Matching
 * codes go through a LoteDeLinhas batch whose failure callback takes back the count. If no line
 * matched, or GuardaReducao refuses, the transaction is rolled back and the outcome is recorded
 * apart. Otherwise the operation is recorded in the transaction and committed. Any exception gives
 * Interrompida with zero rows.
 */
#include "reference/ImportaCnesValidos.h"

#include "common/Competencia.h"
#include "common/Validacao.h"
#include "data/Blocos.h"
#include "data/Database.h"
#include "data/HistoricoOperacoes.h"
#include "gestor/Gestor.h"
#include "reference/LeituraReferencia.h"

namespace velt {
ImportaCnesValidos::ImportaCnesValidos(Database& db, Driver& driver) : db_(db), driver_(driver) {}

ResultadoCnesValidos ImportaCnesValidos::executa(const std::filesystem::path& pasta,
                                                 const Competencia& competencia) {
    using Situacao = ResultadoCnesValidos::Situacao;
    ResultadoCnesValidos r;
    // An invalid competência stops the run before the database or the file is touched.
    if (!competencia.valida()) {
        driver_.avisa("INFORME UMA COMPETÊNCIA VÁLIDA!", "ERRO");
        r.situacao = Situacao::CompetenciaInvalida;
        return r;
    }
    try {
        auto gestor = LeGestor(db_);
        const std::filesystem::path arquivo = referencia::localizaArquivo(pasta, "CNESVAL.txt");
        if (arquivo.empty()) {
            driver_.avisa("ARQUIVO CNESVAL.TXT NÃO ENCONTRADO!", "ERRO");
            r.situacao = Situacao::ArquivoAusente;
            return r;
        }
        std::string uf;
        // The state code comes from the manager's uf, or else from the first two characters of
        // codmunic, so "355030" gives "35". Without a manager, uf stays empty.
        if (gestor)
            uf = !gestor->uf.empty()
                     ? gestor->uf
                     : gestor->codmunic.substr(0, std::min<std::size_t>(2, gestor->codmunic.size()));

        Transaction tx(db_);
        referencia::GuardaReducao guarda(db_, tx, "TB_CNES");
        tx.execute("Delete from Tb_Cnes");
        auto ins = db_.prepare("insert into Tb_Cnes values (:Co_CNES)");
        // A code the database does not store is left out; the rest of the list goes in.
        LoteDeLinhas lote(ins);
        lote.entregaTodaFalha();

        std::int64_t total = ContaLinhas(arquivo);
        driver_.progresso(0, total);
        LeitorLinhas linhas(arquivo);
        std::string linha;
        linhas.proxima(linha);  // header

        const std::string& chave = competencia.aaaamm();
        bool achou = false;
        while (!achou && linhas.proxima(linha)) achou = corta(linha, 16, 6) == chave;

        // The file keeps each competência's lines together: only that first run of lines is read.
        bool tentou = false;
        // The line that ended the search is processed first. The run ends at the first line of
        // another competência or at end of file.
        while (achou && corta(linha, 16, 6) == chave) {
            driver_.progresso(++r.lidas, total);
            if ((r.lidas & 255) == 0) driver_.processaEventos();
            const std::string municipio(corta(linha, 9, 6));
            // A code is taken only when position 28 holds "1" and its municipality starts with the
            // state code.
            if (corta(linha, 28, 1) == "1" && municipio.substr(0, 2) == uf) {
                tentou = true;
                ins.bind("Co_CNES", corta(linha, 1, 7));
                // The count is raised when the line is added and lowered by the callback if the
                // database refuses it, so it ends as the rows actually stored.
                ++r.inseridos;
                lote.adiciona(tx, [&r](const DatabaseError&) { --r.inseridos; });
            }
            if (!linhas.proxima(linha)) break;
        }
        lote.envia(tx);

        // tentou is set even if every attempted insert was refused. Only a competência with no
        // qualifying line ends here.
        if (!tentou) {
            tx.rollback();
            // A zero maximum empties the progress bar.
            driver_.progresso(r.lidas, 0);
            driver_.erro("ARQUIVO NÃO IMPORTADO! VERIFIQUE A COMPETÊNCIA/PASTA INFORMADA", "ERRO");
            RegistraOperacaoAParte(db_, {operacao::kCargaCnesValidos, Desfecho::Recusada, competencia, "",
                                         std::nullopt, 0, r.lidas, arquivo.string(),
                                         "ARQUIVO NÃO IMPORTADO! VERIFIQUE A COMPETÊNCIA/PASTA INFORMADA"});
            r.situacao = Situacao::NaoImportado;
            return r;
        }
        if (!guarda.aceita(driver_)) {
            tx.rollback();
            RegistraOperacaoAParte(
                db_, guarda.recusa(operacao::kCargaCnesValidos, r.lidas, arquivo.string(), competencia));
            r.inseridos = 0;
            r.situacao = Situacao::ReducaoRecusada;
            return r;
        }
        RegistraOperacao(tx, {operacao::kCargaCnesValidos, Desfecho::Concluida, competencia, "", std::nullopt,
                              r.inseridos, r.lidas, arquivo.string(), "CONCLUÍDO COM SUCESSO!"});
        tx.commit();
        // Setting the maximum to the lines read fills the bar.
        driver_.progresso(r.lidas, r.lidas);
        driver_.informa("CONCLUÍDO COM SUCESSO!", "SUCESSO");
        r.situacao = Situacao::Concluida;
    } catch (const std::exception& e) {  // the database failed, or the file could not be read
        driver_.erro(e.what());
        // The failure record carries no competência or file path, only the lines read so far.
        RegistraOperacaoAParte(
            db_,
            {operacao::kCargaCnesValidos, Desfecho::Falhou, {}, "", std::nullopt, 0, r.lidas, "", e.what()});
        r.situacao = Situacao::Interrompida;
        r.inseridos = 0;
    }
    return r;
}

}  // namespace velt
