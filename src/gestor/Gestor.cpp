/*
 * Reads, checks and saves the manager record kept in TB_GESTOR. LeGestor returns the first row
 * with its texts right-trimmed. ValidaGestor runs the field checks in a fixed order and stops at
 * the first failure, showing a message only when asked. VerificaGestor is the silent form used as
 * a guard: it reads the record, checks it without messages, then shows one generic message.
 * AtualizaGestor checks the record with messages, normalises it, then writes it and an
 * operation-log entry in one transaction. MaiusculasCp1252 upper-cases Windows-1252 text one byte
 * at a time.
 */
#include "gestor/Gestor.h"

#include "common/Cp1252.h"
#include "common/Driver.h"
#include "common/Texto.h"
#include "common/Validacao.h"
#include "data/Database.h"
#include "data/HistoricoOperacoes.h"

namespace velt {
namespace {
// Only the first row is fetched, so this answers whether at least one row matches, at the cost of
// a single step.
bool temLinha(Database& db, std::string_view sql, std::string_view param, std::string_view valor) {
    auto st = db.prepare(sql);
    st.bind(param, valor);
    auto c = st.open();
    return c.next();
}
}  // namespace

std::optional<Gestor> LeGestor(Database& db) {
    auto st = db.prepare("select IDENTIFICACAO, ESTADUAL, UF, CODMUNIC, DIRTRAB from TB_GESTOR");
    auto c = st.open();
    // An empty table yields no record, and only the first row counts if several exist.
    if (!c.next()) return std::nullopt;
    auto coluna = [&](const char* nome) { return std::string(aparaDireita(c.text(nome))); };
    return Gestor{coluna("IDENTIFICACAO"), coluna("ESTADUAL"), coluna("UF"), coluna("CODMUNIC"),
                  coluna("DIRTRAB")};
}

bool ValidaGestor(Database& db, const Gestor& dados, bool mostrar, Driver& driver) {
    auto falha = [&](std::string_view texto) {
        if (mostrar) driver.mensagem("", texto, Driver::Icone::Nenhum);
        return false;
    };
    // The checks return at the first failure, so the user sees one message per attempt, in this
    // order: identification, UF, municipality, directory.
    if (TipoConteudo(dados.identificacao) != tipo::Outro)
        return falha("Identificação do gestor não informada.");
    if (!temLinha(db, "select * from tb_estado where co_uf = :uf", "uf", dados.uf))
        return falha("UF inválida.");
    // Any value other than "1" counts as municipal. The code must be numeric, present in
    // TB_MUNICIPIO and begin with the UF code; for example, UF "35" with code "355030" passes the
    // prefix test.
    if (dados.estadual != "1") {
        if (TipoConteudo(dados.codmunic) != tipo::Numero ||
            !temLinha(db, "select CO_MUNICIPIO from TB_MUNICIPIO where CO_MUNICIPIO = :mun", "mun",
                      dados.codmunic))
            return falha("Código IBGE do município inválido.");
        if (dados.codmunic.substr(0, 2) != dados.uf)
            return falha("O código do município informado não pertence a UF");
    }
    if (TipoConteudo(dados.dirtrab) != tipo::Outro)
        return falha("O diretório de trabalho deve ser informado.");
    return true;
}

bool VerificaGestor(Database& db, Driver& driver) {
    auto gestor = LeGestor(db);
    // Validation runs with mostrar false, so a missing record and an invalid record both lead to
    // the same single message.
    if (!gestor || !ValidaGestor(db, *gestor, false, driver)) {
        driver.mensagem("", kMensagemGuardaGestor, Driver::Icone::Nenhum);
        return false;
    }
    return true;
}

std::optional<Gestor> AtualizaGestor(Database& db, const Gestor& dados, Driver& driver) {
    // The failing check has already shown its own message; nullopt tells the caller not to close.
    if (!ValidaGestor(db, dados, true, driver)) return std::nullopt;
    Gestor g = dados;
    // A state manager always stores "000000" whatever was typed. The returned copy carries this
    // value and the upper-cased name, so callers can show what was stored.
    if (g.estadual == "1") g.codmunic = "000000";
    g.identificacao = MaiusculasCp1252(g.identificacao);

    // The table holds at most one row: the first save appends it, later ones overwrite it.
    Transaction tx(db);
    auto atualiza = db.prepare(
        R"(update TB_GESTOR
            set IDENTIFICACAO = :identificacao, ESTADUAL = :estadual, UF = :uf, CODMUNIC = :codmunic,
            DIRTRAB = :dirtrab)");
    auto insere = db.prepare(
        R"(insert into TB_GESTOR (IDENTIFICACAO, ESTADUAL, UF, CODMUNIC, DIRTRAB)
            values (:identificacao, :estadual, :uf, :codmunic, :dirtrab))");
    // Both statements get the same five values, so the row ends up the same whichever one runs.
    for (Statement* st : {&atualiza, &insere})
        st->bind("identificacao", g.identificacao)
            .bind("estadual", g.estadual)
            .bind("uf", g.uf)
            .bind("codmunic", g.codmunic)
            .bind("dirtrab", g.dirtrab);
    // execute reports the affected rows. The update has no where clause, so 0 can only mean the
    // table was empty, and only then is the row inserted.
    if (atualiza.execute(tx) == 0) insere.execute(tx);
    // The log entry goes through the same transaction, so the record and its log entry are
    // committed together. Its texts are converted from CP1252 to UTF-8.
    RegistraOperacao(tx, {operacao::kGestor,
                          Desfecho::Concluida,
                          {},
                          "",
                          std::nullopt,
                          1,
                          std::nullopt,
                          cp1252::toUtf8(g.dirtrab),
                          cp1252::toUtf8(g.identificacao)});
    tx.commit();
    return g;
}

// Changes each byte on its own and never changes the length. For example 'ç' (0xE7) becomes 'Ç'
// (0xC7), and 0xF7 stays as it is. Digits, punctuation and letters that are already upper case are
// left unchanged.
std::string MaiusculasCp1252(std::string_view s) {
    std::string r(s);
    for (char& ch : r) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z')
            c -= 0x20;
        else if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            c -= 0x20;  // à..þ, not ÷
        else if (c == 0x9A || c == 0x9C || c == 0x9E)
            c -= 0x10;  // š œ ž
        else if (c == 0xFF)
            c = 0x9F;  // ÿ
        ch = static_cast<char>(c);
    }
    return r;
}

}  // namespace velt
