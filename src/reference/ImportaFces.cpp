/*
 * Rebuilds TB_ESTABELECIMENTO from three fixed-width registry files by loading them into staging
 * tables and selecting from those. executa first checks that all three files are present.
 * preparaTabelasTrabalho then drops and recreates the staging tables on db_ and adds ST_LEITO if
 * it is missing. Inside one Transaction the run empties TB_ESTABELECIMENTO, loads lfces002,
 * lfces004 and lfces006 in that order through carrega, and inserts one row per selected unit.
 * While lfces002 loads, a map keyed by unit id collects each unit's bed verdict, and the final
 * loop reads that map instead of querying LFCES002. Every failure returns before the commit, and a
 * GuardaReducao built before the delete can still refuse the result.
 */
#include "reference/ImportaFces.h"

#include <optional>
#include <unordered_map>

#include "common/Validacao.h"
#include "data/Blocos.h"
#include "data/Database.h"
#include "data/HistoricoOperacoes.h"
#include "reference/LeituraReferencia.h"

namespace velt {
namespace fs = std::filesystem;

namespace {

// Caption of every error box this file raises.
constexpr const char* kErro = "ERRO";

// Widths match the fields cortaLfces004 cuts; unidade_id is the 31-character key that the cutters
// pad on the left with zeros.
constexpr const char* kCriaLfces004 =
    "CREATE TABLE LFCES004 (unidade_id char(31) not null, cnes char(7), r_social char(60), "
    "nome_fanta char(60), cnpj char(14), tp_unidade char(2), sigestgest char(2), codmungest char(6), "
    "TP_PF_PJ char(1), CO_NATUREZA char(4), PRIMARY KEY (unidade_id))";
constexpr const char* kCriaLfces002 =
    "CREATE TABLE LFCES002 (unidade_id char(31) not null, co_leito char(2) not null, co_tpleito char(2), "
    "qtd_exist char(4), qtd_cont char(4), qtd_sus char(4), PRIMARY KEY (unidade_id, co_leito))";
// The key is the whole triple, so a repeated unit, attendance kind and agreement in lfces006 makes
// its insert fail, which ends that load.
constexpr const char* kCriaLfces006 =
    "CREATE TABLE LFCES006 (unidade_id char(31) not null, codatprest char(2) not null, "
    "cod_conven char(2) not null, PRIMARY KEY (unidade_id, codatprest, cod_conven))";

// The selection of "Todos os estabelecimentos": units that offer attendance kind 01 or 02 under an
// agreement other than 01 (the public system).
constexpr const char* kSelecaoTodos =
    "select distinct a.unidade_id unidade_id,cnes,r_social,\n"
    "nome_fanta,cnpj,sigestgest,codmungest from LFCES004 a,\n"
    "LFCES006 b where a.unidade_id = b.unidade_id \n"
    "and b.cod_conven <> :sus and (b.codatprest = :ca1 or b.codatprest = :ca2)";

// "Estabelecimentos com apresentação obrigatória": not of person kind 1, and either the same
// attendance rule or a legal nature of group 3 (non-profit entities).
constexpr const char* kSelecaoObrigatorios =
    "select distinct a.unidade_id unidade_id,cnes,r_social,\n"
    "nome_fanta,cnpj,sigestgest,codmungest \n"
    "from LFCES004 a, LFCES006 b \n"
    "where a.unidade_id = b.unidade_id and a.tp_pf_pj <> :pessoa \n"
    "and ( ( (b.cod_conven <> :sus and b.codatprest = :ca1 )   or \n"
    "        (b.cod_conven <> :sus and b.codatprest = :ca2 ) ) or \n"
    "        (a.CO_NATUREZA LIKE :n3) )";

// A bed code read as a whole number the way the registry's codes are converted: leading blanks,
// an optional sign, then digits to the end.
bool codigoInteiro(std::string_view s, long& valor) {
    // valor is left untouched when the text is not a number; the caller starts it at 0.
    const auto v = ComoInteiro(s);
    if (v) valor = static_cast<long>(*v);
    return v.has_value();
}

// 84 falls between the two ranges and is not counted: 80 gives true, 84 and 87 give false.
bool leitoDeUti(long codigo) {
    return (codigo >= 74 && codigo <= 83) || (codigo >= 85 && codigo <= 86);
}

// What the establishment row needs from a unit's beds: the same answer the look-up of its beds in
// LFCES002 gives, kept while the beds are loaded.
struct LeitosDaUnidade {
    bool uti = false;
    // Checked before uti in the final loop, so a unit with one non-numeric bed code stops the run
    // even when another of its beds is intensive care.
    bool codigoInvalido = false;
};

// Cuts one line into the insert's parameters.
using CortaLinha = void (*)(std::string_view linha, Statement& ins);

// Fields are taken as (start, length) counting from 1: the unit id is columns 1–31, the bed code
// 32–33 and the bed type 34–35, while column 36 is never read.
void cortaLfces002(std::string_view l, Statement& ins) {
    ins.bind("uni", CompletaEsquerda(corta(l, 1, 31), 31, '0'));
    ins.bind("leito", corta(l, 32, 2));
    ins.bind("tpleito", corta(l, 34, 2));
    ins.bind("exist", corta(l, 37, 4));
    ins.bind("contr", corta(l, 41, 4));
    ins.bind("sus", corta(l, 45, 4));
}

std::string limpo(std::string_view s) {
    return TrocaAspas(s);
}
// Pads to the width first and then replaces quotes, so the zero padding is based on the raw field.
std::string preenchidoLimpo(std::string_view s, int tamanho) {
    return TrocaAspas(CompletaEsquerda(s, tamanho, '0'));
}

// Columns 39–52 and 174–184 are not read. The one-character field at column 53 reaches TP_PF_PJ
// only through its place in the insert's values list, and the municipality code is trimmed before
// cleaning.
void cortaLfces004(std::string_view l, Statement& ins) {
    ins.bind("uni", preenchidoLimpo(corta(l, 1, 31), 31));
    ins.bind("cnes", preenchidoLimpo(corta(l, 32, 7), 7));
    ins.bind("id", corta(l, 53, 1));
    ins.bind("razao", limpo(corta(l, 54, 60)));
    ins.bind("nome", limpo(corta(l, 114, 60)));
    ins.bind("cnpj", preenchidoLimpo(corta(l, 185, 14), 14));
    ins.bind("tipo", limpo(corta(l, 199, 2)));
    ins.bind("est", limpo(corta(l, 201, 2)));
    ins.bind("mun", limpo(apara(corta(l, 203, 7))));
    ins.bind("nat", corta(l, 210, 4));
}

void cortaLfces006(std::string_view l, Statement& ins) {
    ins.bind("uni", preenchidoLimpo(corta(l, 1, 31), 31));
    ins.bind("atend", limpo(corta(l, 32, 2)));
    ins.bind("conv", limpo(corta(l, 34, 2)));
}

}  // namespace

ImportaFces::ImportaFces(Database& db, Driver& driver) : db_(db), driver_(driver), memo_(driver) {}

// Runs directly on db_, not on executa's transaction. A staging table that RDB$RELATIONS lists is
// dropped and then created, so every load starts from empty tables with the layouts above.
void ImportaFces::preparaTabelasTrabalho() {
    auto existe = db_.prepare("SELECT 1 result FROM RDB$RELATIONS WHERE RDB$RELATION_NAME= :tab");
    const std::pair<const char*, const char*> tabelas[] = {
        {"LFCES004", kCriaLfces004}, {"LFCES002", kCriaLfces002}, {"LFCES006", kCriaLfces006}};
    for (const auto& [tabela, cria] : tabelas) {
        bool presente = false;
        {
            // The cursor lives only in this block, so it is closed before the DROP and CREATE run
            // on the same connection.
            existe.bind("tab", tabela);
            auto c = existe.open();
            presente = c.next() && c.integer("result") != 0;
        }
        if (presente) db_.execute(std::string("DROP TABLE ") + tabela);
        db_.execute(cria);
    }
    auto coluna = db_.prepare(
        "SELECT * FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_name = :campo\n and RDB$RELATION_NAME= :tab");
    coluna.bind("tab", "TB_ESTABELECIMENTO").bind("campo", "ST_LEITO");
    bool temColuna = false;
    {
        auto c = coluna.open();
        temColuna = c.next();
    }
    // Added only when RDB$RELATION_FIELDS has no row for it, so later runs don't repeat the ALTER.
    if (!temColuna) db_.execute("ALTER TABLE TB_ESTABELECIMENTO ADD ST_LEITO varchar(1)");
}

ResultadoImportaFces ImportaFces::executa(const fs::path& pasta, FiltroFces filtro) {
    ResultadoImportaFces r;
    driver_.processaEventos();

    const fs::path arqLeitos = referencia::localizaArquivo(pasta, "lfces002.txt");
    const fs::path arqUnidades = referencia::localizaArquivo(pasta, "lfces004.txt");
    const fs::path arqAtendimentos = referencia::localizaArquivo(pasta, "lfces006.txt");
    // If even one file is missing, the run returns before anything in the database is touched.
    if (arqLeitos.empty() || arqUnidades.empty() || arqAtendimentos.empty()) {
        driver_.avisa("ARQUIVOS(lfces002.txt, lfces004.txt e lfces006.txt) NÃO ENCONTRADOS!", "ATENÇÃO");
        r.situacao = ResultadoImportaFces::Situacao::ArquivosAusentes;
        return r;
    }

    // A failure here returns r with its default situacao, Interrompida.
    try {
        preparaTabelasTrabalho();
    } catch (const DatabaseError&) {
        driver_.erro("ERRO AO CRIAR TABELA DE ESTABELECIMENTO - REFAZER O PROCESSO", kErro);
        return r;
    }

    Transaction tx(db_);
    // Kept in an optional so it can be built inside the try and still be used after it. It is
    // built before the delete, while TB_ESTABELECIMENTO still holds its old rows.
    std::optional<referencia::GuardaReducao> guarda;
    try {
        guarda.emplace(db_, tx, "TB_ESTABELECIMENTO");
        tx.execute("delete from tb_estabelecimento");
    } catch (const DatabaseError&) {
        driver_.erro("ERRO NA LIMPEZA DA TABELA DE ESTABELECIMENTO - REFAZER O PROCESSO", kErro);
        return r;
    }

    // Keyed by the zero-padded, right-trimmed unit id, the same form the final loop gets from
    // aparaDireita on unidade_id, so both sides match.
    std::unordered_map<std::string, LeitosDaUnidade> leitos;

    // Loads one file into its staging table; the first rejected line ends the load.
    auto carrega = [&](const fs::path& arquivo, const std::string& tabela, std::size_t linhaMemo,
                       const char* insert, CortaLinha cortaLinha, std::int64_t& contador, bool guardaLeitos) {
        const std::string status = "Carregando " + tabela;
        driver_.processaEventos();
        const std::int64_t total = ContaLinhas(arquivo.string());
        std::int64_t posicao = 0;
        driver_.progresso(0, total);
        memo_.substitui(linhaMemo, status + "...");
        memo_.adiciona("");
        bool ok = true;
        try {
            LeitorLinhas linhas(arquivo);
            auto ins = db_.prepare(insert);
            // Through a server the lines go in blocks; the count stops before the line that
            // failed, wherever its block found it.
            LoteDeLinhas lote(ins);
            // Each refused insert calls the handler given to adiciona. That handler restores the
            // count and rethrows, so the catch below ends the load.
            lote.entregaTodaFalha();
            std::string linha;
            linhas.proxima(linha);  // header
            while (linhas.proxima(linha)) {
                ++posicao;
                // Progress and events are updated only when posicao is a multiple of 512 (512,
                // 1024, …).
                if ((posicao & 511) == 0) {
                    driver_.progresso(posicao, total);
                    driver_.processaEventos();
                }
                cortaLinha(linha, ins);
                // antes is the count taken before this line is counted, so a refusal that is found
                // later in a block resets contador to the lines before the refused one.
                lote.adiciona(tx, [&contador, antes = contador](const DatabaseError&) {
                    contador = antes;
                    throw;
                });
                ++contador;
                // Only the lfces002 load fills leitos. Bed codes are read from columns 32–33: " 8"
                // or "80" parse, "80" sets uti, and "7A" sets codigoInvalido.
                if (guardaLeitos) {
                    std::string uni(aparaDireita(CompletaEsquerda(corta(linha, 1, 31), 31, '0')));
                    long codigo = 0;
                    // operator[] creates the entry, so every unit with at least one bed line is in
                    // the map, even when no bed is intensive care.
                    auto& u = leitos[uni];
                    if (!codigoInteiro(corta(linha, 32, 2), codigo))
                        u.codigoInvalido = true;
                    else if (leitoDeUti(codigo))
                        u.uti = true;
                }
            }
            // Sends the last partial block; a refusal here also goes through the handler above.
            lote.envia(tx);
        } catch (const std::exception&) {  // a line the database refuses, or an unreadable file
            ok = false;
        }
        driver_.progresso(posicao, total);
        if (!ok) {
            driver_.erro("ERRO AO IMPORTAR O ARQUIVO " + tabela + "!", kErro);
            // Logged through db_ rather than tx, with posicao, the data lines read from this file,
            // as the count.
            RegistraOperacaoAParte(db_, {operacao::kCargaFces,
                                         Desfecho::Falhou,
                                         {},
                                         "",
                                         std::nullopt,
                                         0,
                                         posicao,
                                         pasta.string(),
                                         "ERRO AO IMPORTAR O ARQUIVO " + tabela + "!"});
            memo_.substitui(linhaMemo, status + "......ERRO!");
            return false;
        }
        memo_.substitui(linhaMemo, status + "......OK!");
        return true;
    };

    if (!carrega(arqLeitos, "LFCES002", 0,
                 "insert into LFCES002 values (:uni,:leito,:tpleito,:exist,:contr,:sus)", cortaLfces002,
                 r.leitos, true))
        return r;
    if (!carrega(arqUnidades, "LFCES004", 1,
                 "insert into LFCES004 values (:uni,:cnes,:razao,:nome,:cnpj,:tipo,:est,:mun,:id,:nat)",
                 cortaLfces004, r.unidades, false))
        return r;
    if (!carrega(arqAtendimentos, "LFCES006", 2, "insert into LFCES006 values (:uni,:atend,:conv)",
                 cortaLfces006, r.atendimentos, false))
        return r;

    bool gravou = true;
    try {
        auto selecao = db_.prepare(filtro == FiltroFces::Todos ? kSelecaoTodos : kSelecaoObrigatorios);
        // sus excludes agreement 01, and ca1 and ca2 accept attendance kinds 01 and 02.
        selecao.bind("sus", "01").bind("ca1", "01").bind("ca2", "02");
        // Only the mandatory-presentation query has these parameters; "3%" matches natures that
        // begin with 3.
        if (filtro == FiltroFces::ApresentacaoObrigatoria) selecao.bind("pessoa", "1").bind("n3", "3%");
        auto ins =
            db_.prepare("insert into tb_estabelecimento values (:cnes,:cnpj,:raz,:nome,:est,:mun,:uti)");
        LoteDeLinhas lote(ins);
        auto c = selecao.open(tx);
        while (c.next()) {
            auto l = leitos.find(std::string(aparaDireita(c.text("unidade_id"))));
            // A unit with no bed lines keeps "0".
            std::string uti = "0";
            if (l != leitos.end()) {
                // A bed code that is not a number cannot be classed: the run stops like a failed insert.
                if (l->second.codigoInvalido) {
                    // Clearing gravou skips the send and the commit, and the error branch below
                    // reports it.
                    gravou = false;
                    break;
                }
                if (l->second.uti) uti = "1";
            }
            ins.bind("cnes", aparaDireita(c.text("cnes")))
                .bind("cnpj", aparaDireita(c.text("cnpj")))
                .bind("raz", aparaDireita(c.text("r_social")))
                .bind("nome", aparaDireita(c.text("nome_fanta")))
                .bind("est", aparaDireita(c.text("sigestgest")))
                .bind("mun", aparaDireita(c.text("codmungest")))
                .bind("uti", uti);
            lote.adiciona(tx);
            ++r.estabelecimentos;
        }
        c.close();
        if (gravou) {
            lote.envia(tx);
            // When the new contents are refused, the rollback drops the delete and all three
            // loads. The refusal is logged with the staging row total as its count, and the
            // reported count goes back to 0.
            if (!guarda->aceita(driver_)) {
                tx.rollback();
                RegistraOperacaoAParte(
                    db_, guarda->recusa(operacao::kCargaFces, r.leitos + r.unidades + r.atendimentos,
                                        pasta.string()));
                r.estabelecimentos = 0;
                r.situacao = ResultadoImportaFces::Situacao::ReducaoRecusada;
                return r;
            }
            // Recorded on tx, so the log row commits together with the new rows.
            RegistraOperacao(tx, {operacao::kCargaFces,
                                  Desfecho::Concluida,
                                  {},
                                  "",
                                  std::nullopt,
                                  r.estabelecimentos,
                                  r.leitos + r.unidades + r.atendimentos,
                                  pasta.string(),
                                  "FIM DA IMPORTAÇÃO!"});
            tx.commit();
        }
    } catch (const DatabaseError&) {
        gravou = false;
    }
    // Reached by a database error in the selection or the inserts, or by an invalid bed code.
    // Nothing was committed, and situacao stays Interrompida.
    if (!gravou) {
        driver_.erro("ERRO AO INSERIR NA TABELA DE ESTABELECIMENTO", kErro);
        RegistraOperacaoAParte(db_, {operacao::kCargaFces,
                                     Desfecho::Falhou,
                                     {},
                                     "",
                                     std::nullopt,
                                     0,
                                     r.leitos + r.unidades + r.atendimentos,
                                     pasta.string(),
                                     "ERRO AO INSERIR NA TABELA DE ESTABELECIMENTO"});
        r.estabelecimentos = 0;
        return r;
    }

    // The memo's last lines are a blank line followed by the closing message.
    memo_.adiciona("");
    memo_.adiciona("FIM DA IMPORTAÇÃO!");
    driver_.processaEventos();
    r.situacao = ResultadoImportaFces::Situacao::Concluida;
    return r;
}

}  // namespace velt
