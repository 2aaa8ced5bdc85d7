/*
 * Copies seven tables from a database of the previous version into the current one, replacing what
 * those tables held. Migracao supplies one Etapa per table, each with a delete, a select and a
 * row-insert callback, and MigraBanco runs them in the order of kEtapasMigracao and
 * kTabelasMigracao, so the three lists must stay aligned. Every row is bound and handed to a
 * per-table LoteDeLinhas, and a rejected row comes back as RecusaDaLinha carrying its row number.
 * All writes share one transaction on the current database, which is committed only after every
 * stage succeeds, together with a log entry of the run.
 */
#include "maintenance/MigraBanco.h"

#include <ibase.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/Cp1252.h"
#include "common/Texto.h"
#include "data/Blocos.h"
#include "data/HistoricoOperacoes.h"

namespace velt {

namespace {

// A row the current database did not store, found when its block was sent.
struct RecusaDaLinha {
    // 1-based row of the old table, taken from Migracao::linha_ when the row was bound.
    std::size_t linha;
    std::string texto;
};

// A failure of one table's copy, with the row of the old table it stopped at (0: before any row).
struct FalhaTabela {
    // Index into etapas; etapas.size() marks a failure outside any table.
    std::size_t etapa;
    std::size_t linha;
    std::string texto;
};

// The old timestamp as the current table takes it; the old version's empty (or zero) date is none.
std::optional<DataHora> momento(const Cursor& c, std::string_view coluna) {
    // A NULL timestamp stays NULL in the new table instead of being read as a date.
    if (c.isNull(coluna)) return std::nullopt;
    DataHora t = c.timestamp(coluna);
    // Any value on or before 1899-12-30 counts as the old empty date and is stored as NULL.
    if (t <= DataHora{1899, 12, 30}) return std::nullopt;
    return t;
}

// Binds NULL when momento found no usable date, so empty dates never reach the insert as a real
// value.
void bindMomento(Statement& st, std::string_view nome, const std::optional<DataHora>& t) {
    if (t)
        st.bind(nome, *t);
    else
        st.bindNull(nome);
}

// Text columns read as text (NULL as empty text) into parameters of the same order.
void bindTextos(Statement& st, const Cursor& c,
                std::initializer_list<std::pair<const char*, const char*>> pares) {
    // Each pair is (parameter, column); the parameter gets the column's text whatever the column's
    // type in the old table.
    for (const auto& [parametro, coluna] : pares) st.bind(parametro, c.text(coluna));
}

// One table's copy: how its rows are read and how each one is stored.
struct Etapa {
    // Run on the current database inside the copy's transaction before any row is read, so the
    // table ends with the old rows only.
    const char* apaga;
    // Run on the old database; only the Tb_Movimento select has a parameter, which MigraBanco
    // binds.
    const char* le;
    // Binds one old row and hands it to grava, which may defer the write to a block.
    std::function<void(Database& atual, Transaction& tx, const Cursor& c)> insere;
};

// Holds the prepared inserts and their blocks for one run, plus the row being copied, so
// rejections sent later can still name their row.
class Migracao {
public:
    // The row of the old table about to be stored (counted from 1).
    void naLinha(std::size_t linha) { linha_ = linha; }
    // Sends the rows gathered in blocks.
    void envia(Transaction& tx) {
        // Sends the pending rows of every block created so far; blocks of finished tables have
        // nothing pending, so only the current table's rows go out.
        for (auto& l : lotes_)
            if (l) l->envia(tx);
    }

    // The order here must match kEtapasMigracao and kTabelasMigracao, since MigraBanco indexes
    // both with the stage number.
    std::vector<Etapa> etapas() {
        std::vector<Etapa> e;
        e.push_back({"Delete From Tb_Movimento", "Select * From Tb_Movimento where nu_status_mov <> :st",
                     [this](Database& db, Transaction& tx, const Cursor& c) { movimento(db, tx, c); }});
        e.push_back(
            {"Delete From Tb_Estagio_Remessa", "Select * From Tb_Estagio_Remessa",
             [this](Database& db, Transaction& tx, const Cursor& c) {
                 // Slot 1: Tb_Estagio_Remessa rows keep their batch number, competence and status
                 // as text; both timestamps go through momento.
                 auto& st = prepara(db, 1,
                                    "Insert into Tb_Estagio_Remessa "
                                    "(Nu_Remessa,Dt_Geracao_Remessa,Dt_Chegada_Remessa,Dt_Competencia,"
                                    "Nu_Status) Values(:rem,:ger,:che,:cmpt,:st)");
                 bindTextos(st, c, {{"rem", "Nu_Remessa"}, {"cmpt", "Dt_Competencia"}, {"st", "Nu_Status"}});
                 bindMomento(st, "ger", momento(c, "Dt_Geracao_Remessa"));
                 bindMomento(st, "che", momento(c, "Dt_Chegada_Remessa"));
                 grava(1, tx);
             }});
        e.push_back(
            {"Delete From Tb_Estagio_Remessa_Hosp", "Select * From Tb_Estagio_Remessa_Hosp",
             [this](Database& db, Transaction& tx, const Cursor& c) {
                 auto& st = prepara(db, 2,
                                    "Insert into Tb_Estagio_Remessa_Hosp "
                                    "(Co_Cnes,Dt_Competencia,Nu_Remessa,Dt_Geracao_Remessa,Nu_Status) "
                                    "Values(:cnes,:cmpt,:rem,:ger,:st)");
                 bindTextos(st, c, {{"cnes", "Co_Cnes"}, {"cmpt", "Dt_Competencia"}, {"st", "Nu_Status"}});
                 // A row without a generation time was never stamped by a compaction: it is
                 // copied without batch number and time.
                 auto ger = momento(c, "Dt_Geracao_Remessa");
                 // Batch number and generation time are bound together or both NULL, so a copied
                 // row never has one without the other.
                 if (ger)
                     st.bind("rem", c.text("Nu_Remessa")).bind("ger", *ger);
                 else
                     st.bindNull("rem").bindNull("ger");
                 grava(2, tx);
             }});
        e.push_back({"Delete From Tb_DSCPROC", "Select * From Tb_DSCPROC",
                     [this](Database& db, Transaction& tx, const Cursor& c) {
                         auto& st = prepara(db, 4,
                                            "Insert into Tb_DSCPROC (Co_Seq_Proced,Ds_Procedimento) "
                                            "Values(:seq,:ds)");
                         bindTextos(st, c, {{"seq", "Co_Seq_Proced"}, {"ds", "Ds_Procedimento"}});
                         grava(4, tx);
                     }});
        e.push_back({"Delete From Tb_Estabelecimento", "Select * From Tb_Estabelecimento",
                     [this](Database& db, Transaction& tx, const Cursor& c) {
                         auto& st = prepara(db, 5,
                                            "Insert into Tb_Estabelecimento "
                                            "(Co_Cnes,Nu_Cnpj,No_Razao_Social,No_Fantasia,Co_Estado_Gestor,"
                                            "Co_Munic_Gestor)"
                                            "Values(:cnes,:cnpj,:raz,:nome,:ges,:mun)");
                         bindTextos(st, c,
                                    {{"cnes", "Co_Cnes"},
                                     {"cnpj", "Nu_Cnpj"},
                                     {"raz", "No_Razao_Social"},
                                     {"nome", "No_Fantasia"},
                                     {"ges", "Co_Estado_Gestor"},
                                     {"mun", "Co_Munic_Gestor"}});
                         grava(5, tx);
                     }});
        e.push_back({"Delete From Tb_Gestor", "Select * From Tb_Gestor",
                     [this](Database& db, Transaction& tx, const Cursor& c) {
                         auto& st =
                             prepara(db, 6,
                                     "Insert into Tb_Gestor (Identificacao,Estadual,UF,CodMunic,DirTrab) "
                                     "Values(:id,:est,:uf,:mun,:dir)");
                         bindTextos(st, c,
                                    {{"id", "Identificacao"},
                                     {"est", "Estadual"},
                                     {"uf", "UF"},
                                     {"mun", "CodMunic"},
                                     {"dir", "DirTrab"}});
                         grava(6, tx);
                     }});
        e.push_back({"Delete From Tb_Cnes", "Select * From Tb_Cnes",
                     [this](Database& db, Transaction& tx, const Cursor& c) {
                         auto& st = prepara(db, 7, "Insert into Tb_CNES (co_Cnes) Values(:cnes)");
                         bindTextos(st, c, {{"cnes", "Co_Cnes"}});
                         grava(7, tx);
                     }});
        return e;
    }

private:
    // Each insert is prepared once per run.
    Statement& prepara(Database& db, std::size_t n, const char* sql) {
        // A slot stays empty until its table's first row, so an empty old table never prepares its
        // insert.
        if (!insercoes_[n]) {
            insercoes_[n].emplace(db.prepare(sql));
            // The block keeps a reference to the Statement inside insercoes_; std::array never
            // moves its elements, so that reference stays valid for the run.
            lotes_[n] = std::make_unique<LoteDeLinhas>(*insercoes_[n]);
            // Any failure stops the copy at the row it came from, as one statement per row would.
            lotes_[n]->entregaTodaFalha();
        }
        return *insercoes_[n];
    }

    // Slot 0: Tb_Movimento, reading only rows whose status differs from the bound value.
    void movimento(Database& db, Transaction& tx, const Cursor& c) {
        auto& st = prepara(db, 0,
                           "insert into tb_movimento (co_cnes,nu_prontuario,dt_internacao,"
                           "dt_saida,co_tipo_alta,co_proced_realizado,co_diag_prin,co_diag_sec,"
                           "ds_proced,co_fonte_remunera,no_paciente,dt_nasc_paciente,nu_cns,"
                           "co_sexo,ds_logradouro,nu_logradouro,ds_complemento,co_cep,co_municipio,"
                           "co_uf,co_operadora,nu_operadora,co_beneficiario,qt_nasc,qt_diasuti,"
                           "nu_obito,nu_nasc1,nu_nasc2,nu_nasc3,nu_nasc4,nu_nasc5,"
                           "dt_competencia,nu_status_mov,nu_remessa,dt_geracao_remessa)"
                           " values(:cnes,:pront,:int,:sai,"
                           ":alta,:proc,:dpri,:dsec,:dsproc,:remu,:nome,:nasc,:cns,"
                           ":sx,:logr,:num,:cmpl,:cep,:mun,:uf,:rans,:cnpj,:ben,"
                           ":nnasc,:uti,:obt,:n1,:n2,:n3,:n4,:n5,:cmpt,:st,:remessa,:ger)");
        bindTextos(st, c,
                   {{"cnes", "Co_Cnes"},
                    {"pront", "Nu_Prontuario"},
                    {"int", "Dt_Internacao"},
                    {"sai", "Dt_Saida"},
                    {"alta", "co_Tipo_Alta"},
                    {"proc", "co_Proced_Realizado"},
                    {"dpri", "co_Diag_Prin"},
                    {"dsec", "co_Diag_Sec"},
                    {"dsproc", "Ds_Proced"},
                    {"nome", "No_Paciente"},
                    {"nasc", "Dt_Nasc_paciente"},
                    {"cns", "nu_CNS"},
                    {"sx", "co_Sexo"},
                    {"logr", "ds_Logradouro"},
                    {"num", "Nu_logradouro"},
                    {"cmpl", "ds_Complemento"},
                    {"cep", "co_CEP"},
                    {"mun", "Co_Municipio"},
                    {"uf", "co_UF"},
                    {"rans", "co_operadora"},
                    {"cnpj", "nu_operadora"},
                    {"ben", "Co_Beneficiario"},
                    {"nnasc", "qt_nasc"},
                    {"uti", "qt_DiasUTI"},
                    {"obt", "nu_Obito"},
                    {"n1", "nu_nasc1"},
                    {"n2", "nu_nasc2"},
                    {"n3", "nu_nasc3"},
                    {"n4", "nu_nasc4"},
                    {"n5", "nu_nasc5"},
                    {"cmpt", "dt_competencia"},
                    {"st", "nu_status_mov"},
                    {"remessa", "nu_remessa"}});
        // co_Fonte_Remunera alone is bound through apara, not bindTextos, and its result is copied
        // into a std::string before binding.
        st.bind("remu", std::string(apara(c.text("co_Fonte_Remunera"))));
        bindMomento(st, "ger", momento(c, "Dt_Geracao_Remessa"));
        grava(0, tx);
    }

    // The row as bound, stored now or in a block (through a server). A failure, whenever the
    // block is sent, names the row it belongs to.
    void grava(std::size_t n, Transaction& tx) {
        // Copied by value because the block may be sent after linha_ has moved on; a row rejected
        // at send time still reports its own number, e.g. row 57 though 1000 were read.
        const std::size_t linha = linha_;
        lotes_[n]->adiciona(tx, [linha](const DatabaseError& e) { throw RecusaDaLinha{linha, e.what()}; });
    }

    // Eight slots indexed by the numbers the stages pass to prepara and grava; each table has its
    // own slot.
    std::array<std::optional<Statement>, 8> insercoes_;
    std::array<std::unique_ptr<LoteDeLinhas>, 8> lotes_;
    std::size_t linha_ = 0;
};

bool arquivoDeOutraVersao(const DatabaseError& e) {
    const auto& c = e.codigos();
    // True when the attach failed with the engine's wrong on-disk-structure code, which picks the
    // conversion message in MigraBanco.
    return std::find(c.begin(), c.end(), long(isc_wrong_ods)) != c.end();
}

}  // namespace

// One '/' is added only when missing: "dados" and "dados/" both give "dados/VELT.GDB"; an empty
// folder gives "VELT.GDB".
std::string CaminhoBancoAntigo(std::string_view pasta) {
    std::string p(pasta);
    if (!p.empty() && p.back() != '/') p += '/';
    return p + "VELT.GDB";
}

ResultadoMigracao MigraBanco(Database& atual, ConnectionParams antigo, Driver& driver) {
    ResultadoMigracao r;
    // The old database is always read in SQL dialect 1; antigo is a copy, so the caller's
    // parameters are untouched.
    antigo.dialeto = 1;
    std::unique_ptr<Database> velho;
    try {
        velho = Database::attach(antigo);
    } catch (const DatabaseError& e) {
        // A file of an older on-disk format gets instructions for converting it through backup and
        // restore; any other attach error is shown as the engine gave it.
        if (arquivoDeOutraVersao(e))
            driver.erro("O banco de dados antigo (" + antigo.local +
                        ") foi gravado por uma versão do servidor de banco de dados que esta não abre.\n"
                        "Para convertê-lo: faça o backup dele com a ferramenta de backup da versão "
                        "antiga, restaure esse backup com a tela \"Restauração do Banco\" deste programa "
                        "(em um arquivo novo) e então migre a partir do arquivo restaurado.\n\n" +
                        std::string(e.what()));
        else
            driver.erro(e.what());
        return r;
    }

    Migracao m;
    std::vector<Etapa> etapas = m.etapas();
    std::optional<FalhaTabela> falha;
    try {
        // Reads on the old database use their own read-only transaction; all writes go through tx
        // on the current one.
        Transaction leitura(*velho, Transaction::Modo::SomenteLeitura);
        Transaction tx(atual);
        // Stops at the first failed stage, so later tables are neither deleted nor copied.
        for (std::size_t n = 0; n < etapas.size() && !falha; ++n) {
            driver.status(kEtapasMigracao[n]);
            driver.progresso(std::int64_t(n), std::int64_t(etapas.size()));
            driver.processaEventos();
            std::size_t linha = 0;
            try {
                tx.execute(etapas[n].apaga);
                auto le = velho->prepare(etapas[n].le);
                // Rows of Tb_Movimento whose status is "9" are left out of the copy.
                if (le.hasParameter("st")) le.bind("st", "9");
                Cursor c = le.open(leitura);
                while (c.next()) {
                    m.naLinha(++linha);
                    etapas[n].insere(atual, tx, c);
                    // Every 1000 rows the interface gets a turn, so the window keeps responding
                    // during a long table.
                    if (linha % 1000 == 0) driver.processaEventos();
                }
                // Pending block rows are sent before the count is recorded, so a rejection among
                // them fails this stage instead of the next.
                m.envia(tx);
                r.copiadas[n] = linha;
            } catch (const RecusaDaLinha& recusa) {
                // A rejected row reports the row it belongs to, not the last row read.
                falha = FalhaTabela{n, recusa.linha, recusa.texto};
            } catch (const std::exception& e) {
                // `linha` is the row being stored when the failure came (the last one read).
                falha = FalhaTabela{n, linha, e.what()};
            }
        }
        // The log entry is written in tx, so it is committed with the copied data or not at all;
        // its two counts are the sum over all tables, e.g. 1200+3+5+40+1+1+2 = 1252.
        if (!falha) {
            std::int64_t copiadas = 0;
            for (std::size_t n : r.copiadas) copiadas += std::int64_t(n);
            RegistraOperacao(tx, {operacao::kMigracao,
                                  Desfecho::Concluida,
                                  {},
                                  "",
                                  std::nullopt,
                                  copiadas,
                                  copiadas,
                                  antigo.local,
                                  "Fim Importação"});
            tx.commit();
            driver.progresso(std::int64_t(etapas.size()), std::int64_t(etapas.size()));
        }
    } catch (const std::exception& e) {
        // Failures outside a stage's own try (starting a transaction, the log entry, the commit)
        // get stage etapas.size(), so no table is named in the message.
        falha = FalhaTabela{etapas.size(), 0, e.what()};
    }
    // Reached on success and on any caught failure, so the old database is detached in both cases.
    velho->detach();
    if (falha) {
        std::string texto = "A migração foi desfeita; o banco de dados atual ficou como estava.\n";
        if (falha->etapa < kTabelasMigracao.size()) {
            r.tabelaFalha = kTabelasMigracao[falha->etapa];
            r.linhaFalha = falha->linha;
            texto += "Falha ao copiar a tabela " + r.tabelaFalha;
            // Row 0 means the stage failed before its first row, e.g. in the delete or the select;
            // otherwise the text reads like "Falha ao copiar a tabela TB_ESTAGIO_REMESSA_HOSP,
            // linha 57:".
            if (falha->linha) texto += ", linha " + std::to_string(falha->linha);
            texto += ":\n";
        }
        driver.erro(texto + falha->texto);
        // Takes the database, not tx, which was never committed, so the failure entry is written
        // outside the abandoned transaction.
        RegistraOperacaoAParte(atual, {operacao::kMigracao,
                                       Desfecho::Falhou,
                                       {},
                                       "",
                                       std::nullopt,
                                       0,
                                       std::nullopt,
                                       antigo.local,
                                       texto + falha->texto});
        // Counts are cleared so a failed run reports no copied rows.
        r.copiadas = {};
        return r;
    }
    r.concluida = true;
    driver.informa("Fim Importação");
    return r;
}

}  // namespace velt
