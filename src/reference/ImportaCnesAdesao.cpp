/*
 * Reloads TB_PROJ_SAUDE from the adherence file chosen by the user. After checking the path, it
 * deletes the table inside one transaction. A first pass over the file counts the data lines for
 * the progress bar; a second pass binds each line's four spans and adds them to a LoteDeLinhas
 * batch. Both passes skip the header and stop at the first line fimDosDados accepts. The reduction
 * guard decides whether the reload is kept, and the operation is recorded in the transaction
 * before commit. Any exception ends the run, is shown, and is recorded apart as failed with zero
 * rows.
 */
#include "reference/ImportaCnesAdesao.h"

#include "data/Blocos.h"
#include "data/Database.h"
#include "data/HistoricoOperacoes.h"
#include "reference/LeituraReferencia.h"

namespace velt {
namespace {

// The data end at the first line without a CNES.
bool fimDosDados(std::string_view linha) {
    // The CNES span tested here is the one bound as cnes below.
    return soBrancos(corta(linha, 1, 7));
}

}  // namespace

ImportaCnesAdesao::ImportaCnesAdesao(Database& db, Driver& driver) : db_(db), driver_(driver) {}

ResultadoCnesAdesao ImportaCnesAdesao::executa(const std::filesystem::path& arquivo) {
    ResultadoCnesAdesao r;
    // The file name is compared uppercased, so any letter case passes. A missing path, or a path
    // that is not a regular file, is refused before the database is touched.
    if (arquivo.empty() || referencia::maiusculas(arquivo.filename().string()) != "TERMOSADESAOCNES.TXT" ||
        !std::filesystem::is_regular_file(arquivo)) {
        driver_.mensagem("", "Arquivo não encontrado TERMOSADESAOCNES.txt", Driver::Icone::Nenhum);
        return r;
    }
    try {
        Transaction tx(db_);
        referencia::GuardaReducao guarda(db_, tx, "TB_PROJ_SAUDE");
        tx.execute("Delete from TB_PROJ_SAUDE");

        std::int64_t total = 0;
        {
            // Counting is a separate pass. The total feeds both the progress maximum and the
            // number of lines read in the records.
            LeitorLinhas contagem(arquivo);
            std::string linha;
            contagem.proxima(linha);  // header
            while (contagem.proxima(linha) && !fimDosDados(linha)) ++total;
        }
        driver_.progresso(0, total);

        // The values go in bound, exactly as cut from the line.
        auto ins = db_.prepare(
            "Insert Into TB_PROJ_SAUDE(nu_cnes,CO_REGRA,CMPT_INICIAL,CMPT_FINAL) values "
            "(:cnes,:regra,:inicial,:final)");
        LoteDeLinhas lote(ins);
        LeitorLinhas linhas(arquivo);
        std::string linha;
        linhas.proxima(linha);  // header
        while (linhas.proxima(linha) && !fimDosDados(linha)) {
            // Events are handled every 256 lines, starting with the first line, when the counter
            // is 0.
            if ((r.inseridos & 255) == 0) driver_.processaEventos();
            // Read as start and length, the spans are contiguous: 1–7, 8–11, 12–17 and 18–23.
            ins.bind("cnes", corta(linha, 1, 7))
                .bind("regra", corta(linha, 8, 4))
                .bind("inicial", corta(linha, 12, 6))
                .bind("final", corta(linha, 18, 6));
            lote.adiciona(tx);
            driver_.progresso(++r.inseridos, total);
        }
        lote.envia(tx);
        if (!guarda.aceita(driver_)) {
            tx.rollback();
            // The count given to the refusal record is the first pass's total, not the rows
            // inserted.
            RegistraOperacaoAParte(db_, guarda.recusa(operacao::kCargaCnesAdesao, total, arquivo.string()));
            r.inseridos = 0;
            r.reducaoRecusada = true;
            return r;
        }
        RegistraOperacao(tx, {operacao::kCargaCnesAdesao,
                              Desfecho::Concluida,
                              {},
                              "",
                              std::nullopt,
                              r.inseridos,
                              total,
                              arquivo.string(),
                              "Importação de CNES adesão concluído com sucesso!"});
        tx.commit();
    } catch (const std::exception& e) {  // a line the database refuses, or the file could not be read
        driver_.erro(e.what());
        RegistraOperacaoAParte(db_, {operacao::kCargaCnesAdesao,
                                     Desfecho::Falhou,
                                     {},
                                     "",
                                     std::nullopt,
                                     0,
                                     std::nullopt,
                                     arquivo.string(),
                                     e.what()});
        // The count is reset so the caller never sees rows that were not committed.
        r.inseridos = 0;
        return r;
    }
    // Success is announced only after the commit returned.
    driver_.mensagem("", "Importação de CNES adesão concluído com sucesso!", Driver::Icone::Nenhum);
    r.concluida = true;
    return r;
}

}  // namespace velt
