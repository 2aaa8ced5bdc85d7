/*
 * Loads the reference tables into hash maps and sets whose keys have trailing blanks removed, all
 * in one read transaction. Every look-up trims its argument the same way and answers without a
 * query. Each procedure code gathers data from several tables into one Procedimento entry.
 * Two-digit record kinds and modalities become bits of a 128-bit mask, and any other codes go into
 * sets keyed by procedure and code joined with '\x1f'. When a table repeats a key, try_emplace or
 * the cadastrado flag keeps the first row read.
 */
#include "import/CacheReferencia.h"

#include "common/Texto.h"
#include "common/Validacao.h"
#include "data/Database.h"

namespace velt {

namespace {

// Only trailing blanks are removed, so leading blanks stay significant, as they do in the server's
// comparison.
std::string chave(std::string_view s) {
    return std::string(aparaDireita(s));
}

std::string par(std::string_view a, std::string_view b) {
    std::string k(aparaDireita(a));
    // The separator keeps ("AB","C") and ("A","BC") as different keys.
    k += '\x1f';
    k += aparaDireita(b);
    return k;
}

// ST_AGRAVO as a whole number; 0 for any other text and for one beyond a billion.
int inteiro(std::string_view s) {
    // "42" gives 42; "abc" and "2000000000" both give 0.
    const auto v = ComoInteiro(s);
    return v && *v >= -1000000000 && *v <= 1000000000 ? static_cast<int>(*v) : 0;
}

// The number of a two-digit code ("00" to "99"), -1 for any other text.
int doisDigitos(std::string_view s) {
    // "07" gives 7. "7", " 7" and "7a" give -1.
    if (s.size() != 2 || s[0] < '0' || s[0] > '9' || s[1] < '0' || s[1] > '9') return -1;
    return (s[0] - '0') * 10 + (s[1] - '0');
}

void marca(std::uint64_t (&bits)[2], int n) {
    // Bit n of the 128-bit mask: n = 70 sets bit 6 of bits[1]. n must be 0 to 99, as doisDigitos
    // returns.
    bits[n / 64] |= std::uint64_t{1} << (n % 64);
}
bool marcado(const std::uint64_t (&bits)[2], int n) {
    return (bits[n / 64] >> (n % 64)) & 1;
}

template <class F>
void lePorLinha(Database& db, Transaction& tx, const char* sql, F&& f) {
    // The statement and its cursor live only for this table's loop.
    auto st = db.prepare(sql);
    auto c = st.open(tx);
    while (c.next()) f(c);
}

template <class M>
bool contem(const M& m, std::string_view k) {
    // The transparent Hash and std::equal_to<> let find take the trimmed view without building a
    // std::string.
    return m.find(aparaDireita(k)) != m.end();
}

template <class M>
auto acha(const M& m, std::string_view k) -> const typename M::mapped_type* {
    auto it = m.find(aparaDireita(k));
    // A pointer into the map, or null when the key is absent; it stays valid while the cache
    // lives.
    return it == m.end() ? nullptr : &it->second;
}

}  // namespace

CacheReferencia::CacheReferencia(Database& db) {
    Transaction tx(db);
    lePorLinha(db, tx, "select co_cnes, no_razao_social, st_leito from tb_estabelecimento", [&](Cursor& c) {
        if (c.isNull("CO_CNES")) return;
        // The first row of a CNES gives the corporate name, while leitoUti becomes true when any
        // of its rows has ST_LEITO "1".
        auto [it, novo] = estabelecimentos_.try_emplace(chave(c.text("CO_CNES")));
        if (novo) it->second.razaoSocial = chave(c.text("NO_RAZAO_SOCIAL"));
        if (!c.isNull("ST_LEITO") && aparaDireita(c.text("ST_LEITO")) == "1") it->second.leitoUti = true;
    });
    lePorLinha(db, tx, "select co_cnes from tb_cnes",
               [&](Cursor& c) { cnes_.insert(chave(c.text("CO_CNES"))); });
    lePorLinha(db, tx, "select co_municipio from tb_municipio",
               [&](Cursor& c) { municipios_.insert(chave(c.text("CO_MUNICIPIO"))); });
    lePorLinha(db, tx, "select co_sigla from tb_estado", [&](Cursor& c) {
        if (!c.isNull("CO_SIGLA")) estados_.insert(chave(c.text("CO_SIGLA")));
    });
    lePorLinha(db, tx, "select co_procedimento, co_sexo from tb_procedimento", [&](Cursor& c) {
        // operator[] creates the entry. On a repeated code, cadastrado keeps the sex from the
        // first row.
        auto& p = procedimentos_[chave(c.text("CO_PROCEDIMENTO"))];
        if (p.cadastrado) return;
        p.cadastrado = true;
        p.sexo = chave(c.text("CO_SEXO"));
    });
    lePorLinha(db, tx, "select co_procedimento, co_registro from tb_registro", [&](Cursor& c) {
        if (c.isNull("CO_PROCEDIMENTO") || c.isNull("CO_REGISTRO")) return;
        const std::string codigo = chave(c.text("CO_REGISTRO"));
        // procedimentos_[...] can create an entry whose cadastrado is false. procedimento() hides
        // such entries, while dadosProcedimento() still returns them.
        if (const int n = doisDigitos(codigo); n >= 0)
            marca(procedimentos_[chave(c.text("CO_PROCEDIMENTO"))].registros, n);
        else
            registros_.insert(par(c.text("CO_PROCEDIMENTO"), codigo));
    });
    lePorLinha(db, tx, "select co_procedimento, co_modalidade from tb_modalidade", [&](Cursor& c) {
        if (c.isNull("CO_PROCEDIMENTO") || c.isNull("CO_MODALIDADE")) return;
        const std::string codigo = chave(c.text("CO_MODALIDADE"));
        if (const int n = doisDigitos(codigo); n >= 0)
            marca(procedimentos_[chave(c.text("CO_PROCEDIMENTO"))].modalidades, n);
        else
            modalidades_.insert(par(c.text("CO_PROCEDIMENTO"), codigo));
    });
    lePorLinha(db, tx, "select distinct co_procedimento from tb_rl_cid",
               [&](Cursor& c) { procedimentos_[chave(c.text("CO_PROCEDIMENTO"))].rlCid = true; });
    lePorLinha(db, tx, "select co_cid10, ds_cid, co_sexo, st_agravo from tb_cid", [&](Cursor& c) {
        Cid cid{c.text("CO_CID10"), c.text("DS_CID"), chave(c.text("CO_SEXO")), inteiro(c.text("ST_AGRAVO"))};
        // The key is the trimmed code, while codigo keeps the text exactly as stored; on a
        // repeated code the first row wins.
        cids_.try_emplace(chave(cid.codigo), std::move(cid));
    });
    lePorLinha(db, tx, "select co_tipo_alta, dt_cmpt_fim from tb_tipo_alta", [&](Cursor& c) {
        // The entry is created even when DT_CMPT_FIM is NULL, so such a code is known but tipoAlta
        // finds no end date for it.
        auto& fins = tiposAlta_[chave(c.text("CO_TIPO_ALTA"))];
        if (!c.isNull("DT_CMPT_FIM")) fins.push_back(c.text("DT_CMPT_FIM"));
    });
    lePorLinha(db, tx, "select co_fonte_remunera from tb_fonte_remuneracao",
               [&](Cursor& c) { fontes_.insert(chave(c.text("CO_FONTE_REMUNERA"))); });
    lePorLinha(db, tx, "select nu_cnes, co_regra from tb_proj_saude",
               [&](Cursor& c) { projetos_.insert(par(c.text("NU_CNES"), c.text("CO_REGRA"))); });
    lePorLinha(db, tx, "select co_operadora, nu_operadora from tb_operadora", [&](Cursor& c) {
        Operadora op{c.text("CO_OPERADORA"), c.text("NU_OPERADORA")};
        // A NULL column matches no parameter.
        if (!c.isNull("CO_OPERADORA")) porRegistro_.try_emplace(chave(op.registro), op);
        if (!c.isNull("NU_OPERADORA")) porCnpj_.try_emplace(chave(op.cnpj), op);
    });
    // Committed only after every table has been read; a throwing read leaves the transaction
    // uncommitted.
    tx.commit();
}

const CacheReferencia::Estabelecimento* CacheReferencia::estabelecimento(std::string_view cnes) const {
    return acha(estabelecimentos_, cnes);
}
bool CacheReferencia::cnesValido(std::string_view cnes) const {
    return contem(cnes_, cnes);
}
bool CacheReferencia::municipio(std::string_view codigo) const {
    return contem(municipios_, codigo);
}
bool CacheReferencia::estado(std::string_view sigla) const {
    return contem(estados_, sigla);
}
bool CacheReferencia::Procedimento::temRegistro(std::string_view codigo) const {
    const int n = doisDigitos(codigo);
    // Codes that are not two digits give false here; registro() and modalidade() look those up in
    // their sets instead.
    return n >= 0 && marcado(registros, n);
}
bool CacheReferencia::Procedimento::temModalidade(std::string_view codigo) const {
    const int n = doisDigitos(codigo);
    return n >= 0 && marcado(modalidades, n);
}
const CacheReferencia::Procedimento* CacheReferencia::procedimento(std::string_view codigo) const {
    const auto* p = acha(procedimentos_, codigo);
    // An entry made only by TB_REGISTRO, TB_MODALIDADE or TB_RL_CID rows is not returned.
    return p && p->cadastrado ? p : nullptr;
}
const CacheReferencia::Procedimento* CacheReferencia::dadosProcedimento(std::string_view codigo) const {
    return acha(procedimentos_, codigo);
}
std::size_t CacheReferencia::procedimentos() const {
    std::size_t n = 0;
    // Counts only codes that have a TB_PROCEDIMENTO row.
    for (const auto& [codigo, p] : procedimentos_) n += p.cadastrado;
    return n;
}
bool CacheReferencia::registro(std::string_view procedimento, std::string_view coRegistro) const {
    const auto codigo = aparaDireita(coRegistro);
    // "01" is answered from the procedure's bits, while "A1" is answered from registros_ under key
    // procedure + '\x1f' + "A1".
    if (doisDigitos(codigo) < 0) return registros_.count(par(procedimento, codigo)) > 0;
    const auto* p = acha(procedimentos_, procedimento);
    return p && p->temRegistro(codigo);
}
bool CacheReferencia::modalidade(std::string_view procedimento, std::string_view coModalidade) const {
    const auto codigo = aparaDireita(coModalidade);
    if (doisDigitos(codigo) < 0) return modalidades_.count(par(procedimento, codigo)) > 0;
    const auto* p = acha(procedimentos_, procedimento);
    return p && p->temModalidade(codigo);
}
bool CacheReferencia::temRlCid(std::string_view procedimento) const {
    const auto* p = acha(procedimentos_, procedimento);
    return p && p->rlCid;
}
const CacheReferencia::Cid* CacheReferencia::cid(std::string_view codigo) const {
    return acha(cids_, codigo);
}
bool CacheReferencia::tipoAlta(std::string_view alta, const Competencia& competencia) const {
    const auto* fins = acha(tiposAlta_, alta);
    if (!fins) return false;
    for (const auto& fim : *fins)
        if (comparaTexto(fim, competencia.aaaamm()) >= 0) return true;
    return false;
}
bool CacheReferencia::fonteRemuneracao(std::string_view fonte) const {
    return contem(fontes_, fonte);
}
bool CacheReferencia::projetoSaude(std::string_view cnes, std::string_view regra) const {
    // par trims both the CNES and the rule before the look-up, just as it did while loading.
    return projetos_.count(par(cnes, regra)) > 0;
}
const CacheReferencia::Operadora* CacheReferencia::operadoraPorRegistro(std::string_view registroAns) const {
    return acha(porRegistro_, registroAns);
}
const CacheReferencia::Operadora* CacheReferencia::operadoraPorCnpj(std::string_view cnpj) const {
    return acha(porCnpj_, cnpj);
}

}  // namespace velt
