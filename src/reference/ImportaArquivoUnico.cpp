/*
 * Describes the three tables reloaded from one fixed-width file each (operators, CID-10, discharge
 * reasons) and runs a reload of any one of them. executa first adds the discharge column when the
 * member asks for it, then finds the file. Inside one transaction it deletes the table and binds
 * each line's values into a LoteDeLinhas batch. GuardaReducao then decides whether the new
 * contents are kept, and the operation is recorded before commit. A rejected line goes through the
 * recusada callback, which counts it, reports it and marks the memo. The member is recognised by
 * its address, so only the objects returned by the three functions below pick the right operation
 * code.
 */
#include "reference/ImportaArquivoUnico.h"

#include "data/Blocos.h"
#include "data/Database.h"
#include "data/HistoricoOperacoes.h"
#include "reference/LeituraReferencia.h"

namespace velt {

namespace fs = std::filesystem;
using namespace referencia;

// The static descriptor is built on the first call and returned by reference each time; executa
// compares its address. The cod span, positions 1 to 6, is the one the loop tests with
// tamanhoChave 6, so a line with a blank code ends the import.
const MembroArquivoUnico& membroOperadora() {
    static const MembroArquivoUnico m{
        "operadoras.txt",
        "Importando Arquivo de Operadoras",
        "delete from tb_operadora",
        "ERRO NA LIMPEZA DA TABELA DE OPERADORAS - REFAZER O PROCESSO",
        "TB_OPERADORA",
        "insert into tb_operadora values (:cod,:cnpj,:nome,:razao,:data)",
        6,
        false,
        true,
        [](const std::string& l) -> std::vector<std::pair<std::string, std::string>> {
            // Taken as read: TB_OPERADORA has no key, a repeated code is stored twice.
            return {{"cod", campo(l, 1, 6)},
                    {"cnpj", campo(l, 15, 28)},
                    {"nome", campo(l, 81, 140)},
                    {"razao", campo(l, 34, 80)},
                    {"data", campo(l, 149, 157)}};
        }};
    return m;
}

const MembroArquivoUnico& membroCid() {
    static const MembroArquivoUnico m{
        "tb_cid.txt",
        "Importando Arquivo de Cid",
        "delete from tb_cid",
        "ERRO NA LIMPEZA DA TABELA DE CID - REFAZER O PROCESSO",
        "TB_CID",
        "insert into tb_CID (CO_CID10,DS_CID,ST_AGRAVO,CO_SEXO) values (:cid,:dscr,:agr,:sx)",
        4,
        false,
        true,
        [](const std::string& l) -> std::vector<std::pair<std::string, std::string>> {
            // The description is uppercased and cut to its first 60 characters, the size declared
            // for DS_CID in the look-up.
            return {{"cid", maiusculas(campo(l, 1, 4))},
                    {"dscr", maiusculas(campo(l, 5, 104)).substr(0, 60)},
                    {"agr", campo(l, 105, 105)},
                    {"sx", maiusculas(campo(l, 106, 106))}};
        }};
    return m;
}

const MembroArquivoUnico& membroAlta() {
    static const MembroArquivoUnico m{
        "alta.txt",
        "Importando Arquivo de Alta",
        "delete from tb_tipo_alta",
        "ERRO NA LIMPEZA DA TABELA DE MOTIVO DE ALTA - REFAZER O PROCESSO",
        "TB_TIPO_ALTA",
        "insert into tb_tipo_alta values (:cod,:nome,:data)",
        2,
        true,
        false,
        [](const std::string& l) -> std::vector<std::pair<std::string, std::string>> {
            return {{"cod", campo(l, 1, 2)}, {"nome", campo(l, 3, 72)}, {"data", campo(l, 73, 78)}};
        }};
    return m;
}

namespace {

// Older databases lack the last competência of a discharge reason; the checks need it.
bool adicionaColunaAlta(Database& db) {
    // The column is looked up in Firebird's RDB$RELATION_FIELDS. Table and column names are bound
    // in uppercase, the way the catalogue stores unquoted names.
    auto st = db.prepare(
        "SELECT * FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_name = :campo\n"
        " and RDB$RELATION_NAME= :tab");
    st.bind("tab", "TB_TIPO_ALTA").bind("campo", "DT_CMPT_FIM");
    {
        auto c = st.open();
        // The cursor sits in its own block so it is closed before the ALTER runs. The function
        // returns false when the column already exists.
        if (c.next()) return false;
    }
    db.execute("ALTER TABLE TB_TIPO_ALTA ADD DT_CMPT_FIM varchar(6)");
    return true;
}

}  // namespace

ResultadoArquivoUnico ImportaArquivoUnico::executa(const fs::path& pasta) {
    ResultadoArquivoUnico r;
    MemoImportacao memo(driver_);
    memo.aoMudar = aoMudarMemo;
    // Events are processed so the memo shows before the work starts.
    driver_.processaEventos();

    if (membro_.adicionaColunaAlta) {
        try {
            // A catalogue or ALTER error ends the run before the file is looked for, so the table
            // is not touched.
            r.colunaAdicionada = adicionaColunaAlta(db_);
        } catch (const DatabaseError& e) {
            driver_.erro(e.what());
            r.situacao = ResultadoArquivoUnico::Situacao::FalhaColuna;
            return r;
        }
    }

    const fs::path arquivo = localizaArquivo(pasta, membro_.arquivo);
    if (arquivo.empty()) {
        driver_.avisa("ARQUIVO NÃO ENCONTRADO!", "ATENÇÃO");
        r.situacao = ResultadoArquivoUnico::Situacao::ArquivoNaoEncontrado;
        return r;
    }

    Transaction tx(db_);
    // The guard is built on the transaction before the delete, and it is asked only after every
    // line has been sent.
    GuardaReducao guarda(db_, tx, membro_.tabela);
    try {
        tx.execute(membro_.sqlLimpeza);
    } catch (const DatabaseError&) {
        // The delete is undone and nothing is inserted.
        tx.rollback();
        driver_.erro(membro_.erroLimpeza, "ERRO");
        r.situacao = ResultadoArquivoUnico::Situacao::FalhaNaLimpeza;
        return r;
    }

    auto insercao = db_.prepare(membro_.sqlInsercao);
    // Through a server the lines travel several at a time; a refused one is said when its block
    // is sent, with the same texts.
    LoteDeLinhas lote(insercao);
    lote.entregaTodaFalha();
    std::int64_t maximo = ContaLinhas(arquivo);
    std::int64_t posicao = 0;
    driver_.progresso(0, maximo);
    LeitorLinhas leitor(arquivo);
    std::string linha;
    bool ha = leitor.proxima(linha);
    const std::string& s = membro_.status;
    const auto indice = memo.adiciona(s + "...");
    // Once a line is rejected, maximo stays 0, so every later progress call in this run passes a
    // zero maximum.
    auto recusada = [&](const DatabaseError&) {
        // The failed insert is undone on its own; the transaction goes on with the next line.
        ++r.rejeitadas;
        driver_.erro("ERRO NA IMPORTAÇÃO - REFAZER O PROCESSO", "ERRO");
        memo.substitui(indice, s + "......ERRO!");
        memo.adiciona("");
        maximo = 0;  // the bar stays empty after a rejected line
        driver_.progresso(posicao, maximo);
        driver_.processaEventos();
    };
    // Reading stops at end of file or at the first line whose key span is blank; lines after that
    // are ignored.
    while (ha && !campo(linha, 1, membro_.tamanhoChave).empty()) {
        auto valores = membro_.valores(linha);
        driver_.progresso(++posicao, maximo);
        for (const auto& [nome, valor] : valores) insercao.bind(nome, valor);
        ++r.lidas;
        lote.adiciona(tx, recusada);
        // Events are handled every 2048 lines, to keep the screen responsive without slowing the
        // loop.
        if (r.lidas % 2048 == 0) driver_.processaEventos();
        ha = leitor.proxima(linha);
    }
    // The last partial block is sent. Any rejection in it reaches recusada here, before the counts
    // below are taken.
    lote.envia(tx);
    // For example, 1000 lines read with 3 rejected gives 997 inserted.
    r.inseridas = r.lidas - r.rejeitadas;
    // Any member that is neither the operator nor the CID descriptor is recorded as the discharge
    // load.
    const char* carga = &membro_ == &membroOperadora() ? operacao::kCargaOperadora
                        : &membro_ == &membroCid()     ? operacao::kCargaCid
                                                       : operacao::kCargaAlta;
    // A refusal undoes the delete together with the inserts. The refusal is recorded outside the
    // rolled-back transaction so the record stays.
    if (!guarda.aceita(driver_)) {
        tx.rollback();
        RegistraOperacaoAParte(db_, guarda.recusa(carga, r.lidas, arquivo.string()));
        r.inseridas = 0;
        memo.substitui(indice, s + "......CANCELADO!");
        r.memo = memo.linhas();
        r.situacao = ResultadoArquivoUnico::Situacao::ReducaoRecusada;
        return r;
    }
    // The record is written in the same transaction, so it commits or fails together with the new
    // rows.
    RegistraOperacao(tx, {carga,
                          Desfecho::Concluida,
                          {},
                          "",
                          std::nullopt,
                          r.inseridas,
                          r.lidas,
                          arquivo.string(),
                          "FIM DA IMPORTAÇÃO!"});
    tx.commit();
    memo.substitui(indice, s + "......OK!");
    memo.adiciona("");
    memo.adiciona("FIM DA IMPORTAÇÃO!");
    r.memo = memo.linhas();
    return r;
}

}  // namespace velt
