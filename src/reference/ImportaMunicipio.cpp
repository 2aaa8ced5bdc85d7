/*
 * Reloads TB_MUNICIPIO from a ';'-separated file within one transaction. After the header,
 * cortaLinhaMunicipio cuts each line into code, name and state, and executa binds these into a
 * batched insert. A GuardaReducao built before the delete decides, after the last block is sent,
 * whether the new contents are kept. Only then is the operation logged on the same transaction and
 * committed.
 */
#include "reference/ImportaMunicipio.h"

#include "data/Blocos.h"
#include "data/Database.h"
#include "data/HistoricoOperacoes.h"
#include "reference/LeituraReferencia.h"

namespace velt {

// "123;ABC;XYZ" gives "123", "ABC" and "XY"; "123;ABC" leaves sigla empty, and a line without ';'
// fills only codigo.
LinhaMunicipio cortaLinhaMunicipio(std::string_view linha) {
    LinhaMunicipio m;
    auto p1 = linha.find(';');
    // With no ';', p1 is npos and the whole line, up to 10 characters, becomes the code.
    m.codigo = std::string(linha.substr(0, p1).substr(0, 10));
    if (p1 == std::string_view::npos) return m;
    auto resto = linha.substr(p1 + 1);
    auto p2 = resto.find(';');
    m.nome = std::string(resto.substr(0, p2).substr(0, 60));
    // Further ";" after the second belong to the state field.
    if (p2 != std::string_view::npos) m.sigla = std::string(resto.substr(p2 + 1, 2));
    return m;
}

ResultadoImportaMunicipio ImportaMunicipio::executa(const std::filesystem::path& arquivo) {
    ResultadoImportaMunicipio r;
    LeitorLinhas leitor(arquivo);
    std::string linha;
    leitor.proxima(linha);  // the header

    Transaction tx(db_);
    auto insercao = db_.prepare(
        "Insert into TB_MUNICIPIO (co_municipio,ds_municipio,co_sigla_estado) values (:cod,:nome,:uf)");
    // Built before the delete, while the table still holds its old rows.
    referencia::GuardaReducao guarda(db_, tx, "TB_MUNICIPIO");
    tx.execute("Delete from TB_MUNICIPIO");
    try {
        LoteDeLinhas lote(insercao);
        while (leitor.proxima(linha)) {
            auto m = cortaLinhaMunicipio(linha);
            insercao.bind("cod", m.codigo).bind("nome", m.nome).bind("uf", m.sigla);
            lote.adiciona(tx);
            ++r.inseridas;
            // Lets the screen process events once every 2048 lines.
            if (r.inseridas % 2048 == 0) driver_.processaEventos();
        }
        lote.envia(tx);
        if (!guarda.aceita(driver_)) {
            tx.rollback();
            RegistraOperacaoAParte(db_,
                                   guarda.recusa(operacao::kCargaMunicipio, r.inseridas, arquivo.string()));
            r.inseridas = 0;
            r.reducaoRecusada = true;
            return r;
        }
        RegistraOperacao(tx, {operacao::kCargaMunicipio,
                              Desfecho::Concluida,
                              {},
                              "",
                              std::nullopt,
                              r.inseridas,
                              r.inseridas,
                              arquivo.string(),
                              "Fim importação Municípios"});
        tx.commit();
    } catch (const DatabaseError&) {
        // Undoes the delete together with any rows already sent; concluida stays false.
        tx.rollback();
        driver_.informa("Erro na Importação da Tabela de Municípios - Refazer o processo");
        RegistraOperacaoAParte(db_, {operacao::kCargaMunicipio,
                                     Desfecho::Falhou,
                                     {},
                                     "",
                                     std::nullopt,
                                     0,
                                     std::nullopt,
                                     arquivo.string(),
                                     "Erro na Importação da Tabela de Municípios - Refazer o processo"});
        r.inseridas = 0;
        return r;
    }
    r.concluida = true;
    driver_.informa("Fim importação Municípios");
    return r;
}

}  // namespace velt
