/*
 * Reloads TB_RL_CID, tb_modalidade, tb_registro and tb_procedimento from five files inside one
 * transaction. executa empties the four tables and then runs five steps through Execucao::etapa in
 * a fixed order: CID, modalidade, registro, non-SUS procedures, then procedures. Each step's
 * lambda sorts every line as skipped, existing or inserted, and in-memory key sets stand in for
 * look-up queries. The procedures step needs comRegistro, filled by the registro step, and
 * procedimentos, filled by the non-SUS step, so the order cannot change. A GuardaReducao on
 * TB_PROCEDIMENTO decides at the end whether the transaction commits.
 */
#include "reference/ImportaProcedimento.h"

#include <unordered_set>

#include "data/Blocos.h"
#include "data/Database.h"
#include "data/HistoricoOperacoes.h"
#include "reference/LeituraReferencia.h"

namespace velt {

namespace fs = std::filesystem;
using namespace referencia;

// Only the code's first characters count: "03…" passes on its group, "0101…" and "0701…" pass on
// their first four, and "0102…" or "06…" are rejected. Shorter input just yields shorter prefixes.
bool grupoProcedimentoAceito(std::string_view codigo) {
    auto grupo = codigo.substr(0, 2);
    if (grupo == "02" || grupo == "03" || grupo == "04" || grupo == "05") return true;
    auto sub = codigo.substr(0, 4);
    return sub == "0101" || sub == "0701";
}

namespace {

constexpr const char* kErroImportacao = "ERRO NA IMPORTAÇÃO - REFAZER O PROCESSO";

// What a step did with one line.
enum class Tratamento { Pulada, Existente, Inserida };

// The engine refused the step's line of this index (counted from 0).
struct FalhaNaLinha {
    // The index of the line within its step, as counted by the step's lidas.
    std::int64_t linha;
};

// Joins both right-trimmed fields with '\n' into one set key, so ("0301 ", "01") becomes
// "0301\n01".
std::string par(std::string_view a, std::string_view b) {
    std::string k(aparaDireita(a));
    k += '\n';
    k += aparaDireita(b);
    return k;
}

class Execucao {
public:
    Execucao(Database& db, Driver& driver, MemoImportacao& memo, Transaction& tx)
        : db_(db), driver_(driver), memo_(memo), tx_(tx) {}

    // The frame every step shares: status line, progress, the loop that ends at the end of the
    // file or at the first line whose code is empty, and the step's own failure.
    ResultadoImportaProcedimento::Etapa etapa(const fs::path& arquivo, const std::string& s,
                                              bool avancaPuladas, LoteDeLinhas& lote,
                                              const std::function<Tratamento(const std::string&)>& trata) {
        ResultadoImportaProcedimento::Etapa r;
        r.status = s;
        // Resets the per-step records, so line indices and guarded keys refer only to this step.
        linhaAtual_ = 0;
        inseridasAntes_.clear();
        guardadas_.clear();
        lote.entregaTodaFalha();  // any failure of an insert ends the step
        driver_.processaEventos();
        const std::int64_t maximo = ContaLinhas(arquivo);
        std::int64_t posicao = 0;
        driver_.progresso(0, maximo);
        LeitorLinhas leitor(arquivo);
        std::string linha;
        bool ha = leitor.proxima(linha);
        const auto indice = memo_.adiciona(s + "...");
        try {
            // The step ends at the first line whose columns 1–10 are empty; lines after it are
            // never read.
            while (ha && !campo(linha, 1, 10).empty()) {
                // With avancaPuladas false, the bar moves only for lines in an accepted group.
                if (avancaPuladas || grupoProcedimentoAceito(linha)) driver_.progresso(++posicao, maximo);
                linhaAtual_ = r.lidas;
                inseridasAntes_.push_back(r.inseridas);
                if (trata(linha) == Tratamento::Inserida) ++r.inseridas;
                ++r.lidas;
                if (r.lidas % 2048 == 0) driver_.processaEventos();
                ha = leitor.proxima(linha);
            }
            // Sends the last block; a refusal here also arrives as FalhaNaLinha through the
            // handler of insere.
            lote.envia(tx_);
        } catch (const FalhaNaLinha& f) {
            // Sent in blocks, lines after the refused one were read already: the step ends as
            // it would have stopped at that line, what those lines noted forgotten.
            r.lidas = f.linha;
            r.inseridas = inseridasAntes_[static_cast<std::size_t>(f.linha)];
            // Only keys from the refused line onward are removed, so later steps don't count rows
            // that were never stored.
            for (const auto& g : guardadas_)
                if (g.linha >= f.linha) g.conjunto->erase(g.chave);
            return falhou(r, s, indice);
        } catch (const DatabaseError&) {
            return falhou(r, s, indice);
        }
        return concluiu(r, s, indice);
    }

    // The line's values as bound now go to the table; a refusal ends the step at this line.
    void insere(LoteDeLinhas& lote) {
        // The index is captured when the line is queued, not when its block is sent, so it names
        // the refused line itself.
        lote.adiciona(tx_, [k = linhaAtual_](const DatabaseError&) { throw FalhaNaLinha{k}; });
    }

    // A key the step's look-ups will find from now on (forgotten if the line is refused).
    void guarda(std::unordered_set<std::string>& conjunto, std::string chave) {
        auto [it, nova] = conjunto.insert(std::move(chave));
        // Only keys that are new to the set are recorded, so undoing a refused line never removes
        // a key an earlier line added.
        if (nova) guardadas_.push_back({&conjunto, *it, linhaAtual_});
    }

    Statement prepara(const char* sql) { return db_.prepare(sql); }
    Transaction& tx() { return tx_; }

private:
    ResultadoImportaProcedimento::Etapa falhou(ResultadoImportaProcedimento::Etapa& r, const std::string& s,
                                               std::size_t indice) {
        r.ok = false;
        driver_.erro(kErroImportacao, "ERRO");
        memo_.substitui(indice, s + "......ERRO!");
        memo_.adiciona("");
        // Setting the maximum to 0 resets the progress bar.
        driver_.progresso(0, 0);
        driver_.processaEventos();
        return r;
    }

    ResultadoImportaProcedimento::Etapa concluiu(ResultadoImportaProcedimento::Etapa& r, const std::string& s,
                                                 std::size_t indice) {
        memo_.substitui(indice, s + "......OK!");
        memo_.adiciona("");
        driver_.processaEventos();
        return r;
    }

    struct Guardada {
        std::unordered_set<std::string>* conjunto;
        std::string chave;
        std::int64_t linha;
    };
    std::int64_t linhaAtual_ = 0;
    std::vector<std::int64_t> inseridasAntes_;
    std::vector<Guardada> guardadas_;

private:
    Database& db_;
    Driver& driver_;
    MemoImportacao& memo_;
    Transaction& tx_;
};

}  // namespace

ResultadoImportaProcedimento ImportaProcedimento::executa(const fs::path& pasta) {
    ResultadoImportaProcedimento r;
    MemoImportacao memo(driver_);
    memo.aoMudar = aoMudarMemo;

    fs::path arquivos[5];
    for (int i = 0; i < 5; ++i) {
        arquivos[i] = localizaArquivo(pasta, kArquivosProcedimento[i]);
        // The search stops at the first missing file, before the transaction is opened.
        if (arquivos[i].empty()) {
            driver_.avisa("ARQUIVOS NECESSÁRIO PARA A IMPORTAÇÃO NÃO ENCONTRADOS!", "ATENÇÃO");
            r.situacao = ResultadoImportaProcedimento::Situacao::ArquivosNaoEncontrados;
            return r;
        }
    }
    const fs::path& arqProcedimento = arquivos[0];
    const fs::path& arqModalidade = arquivos[1];
    const fs::path& arqRegistro = arquivos[2];
    const fs::path& arqCid = arquivos[3];
    const fs::path& arqNaoSus = arquivos[4];

    Transaction tx(db_);
    // The procedures decide every check of a record: their table stands for the four.
    referencia::GuardaReducao guarda(db_, tx, "TB_PROCEDIMENTO");
    try {
        for (const char* sql : {"delete from tb_procedimento", "delete from tb_registro",
                                "delete from tb_modalidade", "delete from TB_RL_CID"})
            tx.execute(sql);
    } catch (const DatabaseError&) {
        // Undoes any deletes already made; situacao becomes FalhaNaLimpeza and the memo so far is
        // returned.
        tx.rollback();
        driver_.erro("ERRO NA LIMPEZA DA TABELA DE PROCEDIMENTOS - REFAZER O PROCESSO", "ERRO");
        r.situacao = ResultadoImportaProcedimento::Situacao::FalhaNaLimpeza;
        r.memo = memo.linhas();
        return r;
    }

    // The tables are empty inside this transaction, so these sets hold exactly the rows the
    // steps' look-up queries would find: the ones inserted so far.
    std::unordered_set<std::string> comCid, modalidades, registros, comRegistro, procedimentos;
    Execucao ex(db_, driver_, memo, tx);

    // Through a server each step's lines travel several at a time.
    auto insRlCid = ex.prepara("insert into TB_RL_CID values (:proc,:cod)");
    LoteDeLinhas loteRlCid(insRlCid);
    // Keyed by procedure alone and not filtered by group, so a procedure keeps only its first CID
    // in the file.
    r.etapas.push_back(ex.etapa(arqCid, "Importando Cid", true, loteRlCid, [&](const std::string& l) {
        auto proc = campo(l, 1, 10);
        if (comCid.count(std::string(aparaDireita(proc)))) return Tratamento::Existente;
        insRlCid.bind("proc", proc).bind("cod", campo(l, 11, 14));
        ex.insere(loteRlCid);
        ex.guarda(comCid, std::string(aparaDireita(proc)));
        return Tratamento::Inserida;
    }));

    auto insModalidade = ex.prepara("insert into tb_modalidade values (:proc,:cod)");
    LoteDeLinhas loteModalidade(insModalidade);
    r.etapas.push_back(
        ex.etapa(arqModalidade, "Importando Modalidade", true, loteModalidade, [&](const std::string& l) {
            auto proc = campo(l, 1, 10);
            if (!grupoProcedimentoAceito(proc)) return Tratamento::Pulada;
            auto cod = campo(l, 11, 12);
            auto chave = par(proc, cod);
            // Keyed by procedure and code, so a repeated pair is stored once.
            if (modalidades.count(chave)) return Tratamento::Existente;
            insModalidade.bind("proc", proc).bind("cod", cod);
            ex.insere(loteModalidade);
            ex.guarda(modalidades, std::move(chave));
            return Tratamento::Inserida;
        }));

    auto insRegistro = ex.prepara("insert into tb_registro values (:proc,:cod)");
    LoteDeLinhas loteRegistro(insRegistro);
    r.etapas.push_back(
        ex.etapa(arqRegistro, "Importando Registro", true, loteRegistro, [&](const std::string& l) {
            auto proc = campo(l, 1, 10);
            if (!grupoProcedimentoAceito(proc)) return Tratamento::Pulada;
            auto cod = campo(l, 11, 12);
            // Only register codes 01, 02, 03 and 06 are stored.
            if (cod != "01" && cod != "02" && cod != "03" && cod != "06") return Tratamento::Pulada;
            auto chave = par(proc, cod);
            if (registros.count(chave)) return Tratamento::Existente;
            insRegistro.bind("proc", proc).bind("cod", cod);
            ex.insere(loteRegistro);
            ex.guarda(registros, std::move(chave));
            // Marks the procedure as having an accepted register, which the procedures step
            // requires.
            ex.guarda(comRegistro, std::string(aparaDireita(proc)));
            return Tratamento::Inserida;
        }));

    auto insProcedimento = ex.prepara("insert into tb_procedimento values (:proc,:dscr,:sx,:idmin,:idmax)");
    LoteDeLinhas loteProcedimento(insProcedimento);
    // A skipped line does not move the progress bar in this step only.
    r.etapas.push_back(ex.etapa(arqNaoSus, "Importando Procedimento Não SUS", false, loteProcedimento,
                                [&](const std::string& l) {
                                    auto proc = campo(l, 1, 10);
                                    if (!grupoProcedimentoAceito(proc)) return Tratamento::Pulada;
                                    // No look-up: a code repeated in this file is stored once per line.
                                    insProcedimento.bind("proc", proc)
                                        .bind("dscr", maiusculas(apara(campo(l, 11, 84))))
                                        .bind("sx", "I")
                                        .bind("idmin", "0000")
                                        .bind("idmax", "1331");
                                    ex.insere(loteProcedimento);
                                    ex.guarda(procedimentos, std::string(aparaDireita(proc)));
                                    return Tratamento::Inserida;
                                }));

    r.etapas.push_back(ex.etapa(arqProcedimento, "Importando Procedimento", true, loteProcedimento,
                                [&](const std::string& l) {
                                    auto proc = campo(l, 1, 10);
                                    if (!grupoProcedimentoAceito(proc)) return Tratamento::Pulada;
                                    const std::string chave(aparaDireita(proc));
                                    // A procedure with no accepted register is skipped even in an
                                    // accepted group. One already stored by the non-SUS step or by
                                    // an earlier line counts as existing.
                                    if (!comRegistro.count(chave)) return Tratamento::Pulada;
                                    if (procedimentos.count(chave)) return Tratamento::Existente;
                                    insProcedimento.bind("proc", proc)
                                        .bind("dscr", maiusculas(campo(l, 11, 260)))
                                        .bind("sx", maiusculas(campo(l, 262, 262)))
                                        .bind("idmin", campo(l, 275, 278))
                                        .bind("idmax", campo(l, 279, 282));
                                    ex.insere(loteProcedimento);
                                    ex.guarda(procedimentos, chave);
                                    return Tratamento::Inserida;
                                }));

    std::int64_t lidas = 0, inseridas = 0;
    // Totals over all five steps feed both the refusal log and the operation log.
    for (const auto& e : r.etapas) lidas += e.lidas, inseridas += e.inseridas;
    // Checked once after all steps, so a refusal drops every table's reload together.
    if (!guarda.aceita(driver_)) {
        tx.rollback();
        RegistraOperacaoAParte(db_, guarda.recusa(operacao::kCargaProcedimento, lidas, pasta.string()));
        r.situacao = ResultadoImportaProcedimento::Situacao::ReducaoRecusada;
        r.memo = memo.linhas();
        return r;
    }
    RegistraOperacao(tx, {operacao::kCargaProcedimento,
                          Desfecho::Concluida,
                          {},
                          "",
                          std::nullopt,
                          inseridas,
                          lidas,
                          pasta.string(),
                          "FIM DA IMPORTAÇÃO!"});
    tx.commit();
    // Written only after the commit.
    memo.adiciona("FIM DA IMPORTAÇÃO!");
    driver_.progresso(0, 0);
    r.memo = memo.linhas();
    return r;
}

}  // namespace velt
