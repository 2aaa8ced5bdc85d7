/*
 * Implements the batch-control searches of the screens, the removal and the command line. Each row
 * struct reads its columns from a cursor (`le`) and gives one back as text by name (`texto`),
 * which is how `LinhasEmBlocos` fills a grid. The searches first check the typed competência
 * against today's month. They then choose a query with or without one bound parameter and open it
 * through `abre`, whose constructor reads the first block at once, and they warn through the
 * driver when nothing came. Statistics go instead through the data module's index search, and that
 * cursor is read whole.
 */
#include "import/ConsultaRemessas.h"

#include <stdexcept>

#include "common/Driver.h"
#include "common/Texto.h"
#include "data/DataModule.h"

namespace velt {

namespace {

// A NULL timestamp becomes an empty optional, which `TextoDataHora` later turns into "" rather
// than a date.
std::optional<DataHora> dataHora(const Cursor& c, std::string_view coluna) {
    if (c.isNull(coluna)) return std::nullopt;
    return c.timestamp(coluna);
}

// Marked noreturn so each `texto` can end on it without a return. A column name outside those `le`
// reads throws `invalid_argument` instead of yielding empty text.
[[noreturn]] void campoDesconhecido(std::string_view campo) {
    throw std::invalid_argument("coluna desconhecida: " + std::string(campo));
}

// Opens a query of the control tables, with `valor` bound to the parameter it names.
template <class Linha>
std::unique_ptr<LinhasEmBlocos<Linha>> abre(Database& db, std::string_view sql,
                                            std::string_view parametro = {}, std::string_view valor = {}) {
    // At most one parameter is bound. An empty name binds none, as in the unfiltered listings.
    ValoresConsulta valores;
    if (!parametro.empty()) valores.emplace_back(parametro, valor);
    // The constructor reads the first block immediately, so a `DatabaseError` from the query
    // itself reaches the caller of the search.
    return std::make_unique<LinhasEmBlocos<Linha>>(db, std::string(sql), std::move(valores));
}

enum class BuscaEstatistica { PorCompetencia, PorRemessa };

// The client data set of the statistics screen.
ConjuntoCliente remessaEstatistica(BuscaEstatistica por) {
    ConjuntoCliente c;
    c.nome = "CDS_REMESSA_ESTAT";
    c.sql =
        "select * from TB_REMESSA_ESTATISTICA\n"
        "where DT_COMPETENCIA LIKE :DT_COMPETENCIA OR  NU_REMESSA =:NU_REMESSA";
    // The order of the parameters matters: position 0 is the competência and position 1 the batch
    // number, the indices `buscaEstatisticas` passes.
    c.parametros = {{"DT_COMPETENCIA", 6}, {"NU_REMESSA", 13}};
    // The index follows the kind of search, so the rows come ordered by the column searched.
    c.indice = por == BuscaEstatistica::PorRemessa ? "NU_REMESSA" : "DT_COMPETENCIA";
    return c;
}

}  // namespace

std::string TextoDataHora(const std::optional<DataHora>& d) {
    // An empty optional gives ""; otherwise the date and the time are joined by one space.
    return d ? d->ddmmyyyy() + " " + d->hhnnss() : std::string();
}

LinhaRemessa LinhaRemessa::le(const Cursor& c) {
    // The braced list follows the member order of `LinhaRemessa` (remessa, geracao, chegada,
    // competencia, status). Reordering the struct's fields would put values in the wrong members.
    return {c.text("NU_REMESSA"), dataHora(c, "DT_GERACAO_REMESSA"), dataHora(c, "DT_CHEGADA_REMESSA"),
            Competencia::deAAAAMM(c.text("DT_COMPETENCIA")), c.text("NU_STATUS")};
}

std::string LinhaRemessa::texto(std::string_view campo) const {
    if (campo == "NU_REMESSA") return remessa;
    if (campo == "DT_GERACAO_REMESSA") return TextoDataHora(geracao);
    if (campo == "DT_CHEGADA_REMESSA") return TextoDataHora(chegada);
    if (campo == "DT_COMPETENCIA") return competencia.aaaamm();
    if (campo == "NU_STATUS") return status;
    campoDesconhecido(campo);
}

LinhaEstabelecimento LinhaEstabelecimento::le(const Cursor& c) {
    // The member order differs from `LinhaRemessa`: cnes, competencia, remessa, geracao, status.
    return {c.text("CO_CNES"), Competencia::deAAAAMM(c.text("DT_COMPETENCIA")), c.text("NU_REMESSA"),
            dataHora(c, "DT_GERACAO_REMESSA"), c.text("NU_STATUS")};
}

std::string LinhaEstabelecimento::texto(std::string_view campo) const {
    if (campo == "CO_CNES") return cnes;
    if (campo == "DT_COMPETENCIA") return competencia.aaaamm();
    if (campo == "NU_REMESSA") return remessa;
    if (campo == "DT_GERACAO_REMESSA") return TextoDataHora(geracao);
    if (campo == "NU_STATUS") return status;
    campoDesconhecido(campo);
}

LinhaEstatistica LinhaEstatistica::le(const Cursor& c) {
    // The quantities are kept as the text the cursor gives, so `texto` returns them unconverted.
    return {c.text("NU_REMESSA"),
            dataHora(c, "DT_CHEGADA_REMESSA"),
            Competencia::deAAAAMM(c.text("DT_COMPETENCIA")),
            c.text("QT_AT_AMB"),
            c.text("QT_AT_INT"),
            c.text("QT_AT_CON"),
            c.text("QT_TOT_AT"),
            c.text("QT_REG_LIDOS"),
            c.text("QT_REG_INSERIDOS")};
}

std::string LinhaEstatistica::texto(std::string_view campo) const {
    if (campo == "NU_REMESSA") return remessa;
    if (campo == "DT_CHEGADA_REMESSA") return TextoDataHora(chegada);
    if (campo == "DT_COMPETENCIA") return competencia.aaaamm();
    if (campo == "QT_AT_AMB") return atAmb;
    if (campo == "QT_AT_INT") return atInt;
    if (campo == "QT_AT_CON") return atCon;
    if (campo == "QT_TOT_AT") return totAt;
    if (campo == "QT_REG_LIDOS") return regLidos;
    if (campo == "QT_REG_INSERIDOS") return regInseridos;
    campoDesconhecido(campo);
}

namespace {
// The control screens' check: true when the search may go on (nothing typed, or acceptable).
bool aceitaNaConsulta(const Competencia& c, const DataAtual& hoje) {
    // The year and month texts are concatenated into the AAAAMM of today, which is the reference
    // `aceitavel` judges against. An empty competência passes without that check.
    return c.vazia() || c.aceitavel(Competencia::deAAAAMM(hoje.AnoAtual + hoje.MesAtual));
}
}  // namespace

std::unique_ptr<LinhasEmBlocos<LinhaEstabelecimento>> BuscaRemessasImportadas(Database& db,
                                                                              const Competencia& c,
                                                                              const DataAtual& hoje,
                                                                              Driver& driver) {
    // A refused competência returns null without querying, so callers must test for null before
    // using the result.
    if (!aceitaNaConsulta(c, hoje)) {
        driver.avisa("COMPETÊNCIA INVÁLIDA!", "ATENÇÃO");
        return nullptr;
    }
    std::unique_ptr<LinhasEmBlocos<LinhaEstabelecimento>> r;
    // With nothing typed, every row is listed, ordered by competência, CNES and generation date.
    if (c.vazia())
        r = abre<LinhaEstabelecimento>(db,
                                       "select * from tb_estagio_remessa_hosp "
                                       "order by dt_competencia,co_cnes,dt_geracao_remessa");
    else
        r = abre<LinhaEstabelecimento>(db,
                                       "select * from tb_estagio_remessa_hosp where "
                                       "dt_competencia = :cmpt order by co_cnes",
                                       "cmpt", c.aaaamm());
    // The first block was already read by the constructor, so zero rows here means the query found
    // none at all.
    if (r->linhas() == 0) driver.avisa("NENHUMA REMESSA ENCONTRADA PARA ESTA COMPETÊNCIA!", "ATENÇÃO");
    return r;
}

std::unique_ptr<LinhasEmBlocos<LinhaRemessa>> BuscaRemessasRecebidas(Database& db, const Competencia& c,
                                                                     const DataAtual& hoje, Driver& driver) {
    if (!aceitaNaConsulta(c, hoje)) {
        driver.mensagem({}, "Competência Inválida", Driver::Icone::Nenhum);
        return nullptr;
    }
    std::unique_ptr<LinhasEmBlocos<LinhaRemessa>> r;
    // The two branches differ only in the query and in the text of the empty-result message.
    if (c.vazia()) {
        r = abre<LinhaRemessa>(db,
                               "select * from tb_estagio_remessa "
                               "order by dt_competencia,nu_remessa,dt_geracao_remessa");
        if (r->linhas() == 0) driver.mensagem({}, "Nenhuma remessa encontrada ", Driver::Icone::Nenhum);
    } else {
        r = abre<LinhaRemessa>(db,
                               "select * from tb_estagio_remessa where "
                               "dt_competencia = :cmpt order by nu_remessa,dt_geracao_remessa",
                               "cmpt", c.aaaamm());
        if (r->linhas() == 0)
            driver.mensagem({}, "Nenhuma remessa encontrada para esta competência", Driver::Icone::Nenhum);
    }
    return r;
}

namespace {
std::unique_ptr<LinhasEmBlocos<LinhaRemessa>> avisaSeNenhuma(std::unique_ptr<LinhasEmBlocos<LinhaRemessa>> r,
                                                             Driver& driver) {
    // `r` is never null here: `abre` either returns an object or throws.
    if (r->linhas() == 0) driver.mensagem({}, "REMESSA NÃO ENCONTRADA!", Driver::Icone::Nenhum);
    return r;
}
}  // namespace

std::unique_ptr<LinhasEmBlocos<LinhaRemessa>> BuscaRemessasParaRemocao(Database& db, std::string_view texto,
                                                                       Driver& driver) {
    // The text is trimmed, so a number typed with blanks around it still matches, and blanks alone
    // list every row.
    const std::string_view remessa = apara(texto);
    if (remessa.empty())
        return avisaSeNenhuma(abre<LinhaRemessa>(db,
                                                 "select *  from tb_estagio_remessa "
                                                 "order by nu_remessa,nu_status"),
                              driver);
    return avisaSeNenhuma(abre<LinhaRemessa>(db,
                                             "select *  from tb_estagio_remessa where "
                                             "nu_remessa = :rem order by nu_remessa,nu_status",
                                             "rem", remessa),
                          driver);
}

std::unique_ptr<LinhasEmBlocos<LinhaRemessa>> BuscaRemessasParaRemocao(Database& db, const Competencia& c,
                                                                       Driver& driver) {
    // Punctuation and blanks are stripped only for this test; the query binds the unstripped
    // `aaaamm` text.
    if (apara(RetiraPontuacao(c.aaaamm())).empty()) return nullptr;
    return avisaSeNenhuma(abre<LinhaRemessa>(db,
                                             "select *  from tb_estagio_remessa where "
                                             "dt_competencia = :rem order by nu_remessa,nu_status",
                                             "rem", c.aaaamm()),
                          driver);
}

std::optional<LinhaRemessa> LocalizaRemessa(Database& db, std::string_view remessa, const DataHora& geracao) {
    auto linhas = abre<LinhaRemessa>(db,
                                     "select *  from tb_estagio_remessa where "
                                     "nu_remessa = :rem order by nu_remessa,nu_status",
                                     "rem", remessa);
    // Every block is read, since the matching row may lie past the first. Reading stops at a short
    // block or at a failure, keeping the rows already read.
    linhas->buscaTodas();
    for (std::size_t i = 0; i < linhas->linhas(); ++i) {
        const LinhaRemessa& l = (*linhas)[i];
        if (!l.geracao) continue;
        DataHora aoSegundo = *l.geracao;
        // Stored times may carry fractions of a second. Zeroing `decimilesimos` makes, for
        // example, a stored time of 10:00:05 and 1234 ten-thousandths equal a `geracao` of
        // 10:00:05 and 0.
        aoSegundo.decimilesimos = 0;
        // The first match in batch-number and status order is returned.
        if (aoSegundo == geracao) return l;
    }
    return std::nullopt;
}

namespace {
std::unique_ptr<LinhasEmBlocos<LinhaEstatistica>> buscaEstatisticas(Database& db, BuscaEstatistica por,
                                                                    const std::string& valor,
                                                                    Driver& driver) {
    // Index 1 is `NU_REMESSA` and 0 is `DT_COMPETENCIA`, their positions in `remessaEstatistica`'s
    // parameters.
    const int indice = por == BuscaEstatistica::PorRemessa ? 1 : 0;
    auto cursor = PesquisaPorIndice(db, remessaEstatistica(por), valor, indice, driver);
    // A null cursor from the index search gives null here with no further message.
    if (!cursor) return nullptr;
    try {  // reading its rows is part of opening the data set
        // This constructor reads every row of the cursor, so a `DatabaseError` raised while
        // reading is caught below.
        return std::make_unique<LinhasEmBlocos<LinhaEstatistica>>(std::move(*cursor));
    } catch (const DatabaseError&) {
        driver.erro("Parametro Incorreto");
        return nullptr;
    }
}

}  // namespace

std::unique_ptr<LinhasEmBlocos<LinhaEstatistica>> BuscaEstatisticas(Database& db, std::string_view remessa,
                                                                    Driver& driver) {
    // The batch number is passed as given, without trimming.
    return buscaEstatisticas(db, BuscaEstatistica::PorRemessa, std::string(remessa), driver);
}

std::unique_ptr<LinhasEmBlocos<LinhaEstatistica>> BuscaEstatisticas(Database& db,
                                                                    const Competencia& competencia,
                                                                    Driver& driver) {
    // The competência goes straight to the search, without the `aceitaNaConsulta` check the
    // control screens apply.
    return buscaEstatisticas(db, BuscaEstatistica::PorCompetencia, competencia.aaaamm(), driver);
}

}  // namespace velt
