/*
 * Builds the look-up data sets for each TipoConsulta, describes the general search window each one
 * opens, runs a look-up's typed text through the matching data-module search, and drives that
 * window's keyed query. CriaConjuntoConsulta and BuscaConsulta agree case by case: the parameters
 * declared at creation are the ones PesquisaParcial, PesquisaPorIndice or PesquisaDupla later
 * fill, one pattern for most look-ups and two for CnesAdesao. ConsultaGeral checks its key names
 * once at construction, since sqlAtual splices them into statement text. It then keeps one
 * prepared data set per key and per kind (filtered or not), creates each on first use, and closes
 * the previously used one when it switches.
 */
#include "reference/Consultas.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "common/Texto.h"
#include "reference/LeituraReferencia.h"

namespace velt {

// Each case returns a new data set whose parameter list matches what BuscaConsulta binds for the
// same type. A value outside the enumerators falls past the switch to the logic_error.
std::unique_ptr<ConjuntoConsulta> CriaConjuntoConsulta(Database& db, TipoConsulta tipo) {
    // Declared sizes are those of the columns searched, so a pattern never outgrows its column.
    switch (tipo) {
        case TipoConsulta::Procedimentos:
            // The join keeps only procedures that have a TB_REGISTRO row, and a procedure with
            // several rows is listed once per row. Each row's co_registro is replaced by a label.
            return std::make_unique<ConjuntoConsulta>(
                db, "CDS_Tb_Procedimento",
                R"(select p.co_procedimento, p.ds_procedimento, p.co_sexo, p.nu_id_min, p.nu_id_max,
                    case r.co_registro when '01' then 'BPAC' when '02' then 'BPAI' when '03' then
                    'AIH PRINCIPAL' when '06' then 'APAC PRINCIPAL' else 'NAO UTILIZADO NA VEL' end as
                    co_registro
                    from TB_PROCEDIMENTO p
                    join TB_REGISTRO r on r.co_procedimento = p.co_procedimento
                    where p.DS_PROCEDIMENTO like :DS_PROCEDIMENTO
                    order by p.co_procedimento)",
                std::vector<ParametroConsulta>{{"DS_PROCEDIMENTO", 250}});
        case TipoConsulta::Cid:
            return std::make_unique<ConjuntoConsulta>(db, "CDS_Cons_CID",
                                                      R"(select *
                                                          from TB_CID
                                                          Where DS_CID like :DS_CID
                                                          Order by Co_CID10)",
                                                      std::vector<ParametroConsulta>{{"DS_CID", 60}});
        // The bound pattern is matched against NO_Fantasia, whatever the parameter is called.
        case TipoConsulta::Operadora:
            return std::make_unique<ConjuntoConsulta>(
                db, "CDS_Cons_Operadora",
                "select * from TB_OPERADORA\nWhere NO_Fantasia Like :NO_RAZAO_SOCIAL\nOrder by Co_Operadora",
                std::vector<ParametroConsulta>{{"NO_RAZAO_SOCIAL", 60}});
        case TipoConsulta::CnesValidos:
            return std::make_unique<ConjuntoConsulta>(db, "CDS_Cons_CNES",
                                                      R"(select *
                                                          from TB_CNES
                                                          where co_cnes like :cnes
                                                          order by co_cnes)",
                                                      std::vector<ParametroConsulta>{{"cnes", 7}});
        case TipoConsulta::CnesLocal:
            return std::make_unique<ConjuntoConsulta>(
                db, "CDS_Cons_CNES_Local",
                "select * from TB_ESTABELECIMENTO where co_cnes like :cnes\norder by co_cnes",
                std::vector<ParametroConsulta>{{"cnes", 7}});
        // There is no order clause here: for this type, BuscaConsulta calls defineOrdem before
        // every search.
        case TipoConsulta::Municipio:
            return std::make_unique<ConjuntoConsulta>(db, "CDS_MUN_DCIH400",
                                                      R"(select *
                                                          from TB_MUNICIPIO
                                                          where DS_MUNICIPIO like :DS_MUNICIPIO)",
                                                      std::vector<ParametroConsulta>{{"DS_MUNICIPIO", 60}});
        // BuscaConsulta always binds "%" to regra, so every rule of the matching CNES is listed.
        case TipoConsulta::CnesAdesao:
            return std::make_unique<ConjuntoConsulta>(
                db, "CDS_Cnes_Adesao",
                "select *  from TB_PROJ_SAUDE\nWhere NU_CNES Like :cnes and CO_REGRA like :regra",
                std::vector<ParametroConsulta>{{"cnes", 7}, {"regra", 4}});
    }
    throw std::logic_error("consulta desconhecida");
}

bool TemPesquisaGeral(TipoConsulta tipo) {
    return tipo != TipoConsulta::CnesLocal;
}

// The first key listed is the one the window opens with. For Municipio that is CO_MUNICIPIO, while
// the field copied back is DS_MUNICIPIO. The empty second key of CnesAdesao is dropped by
// ConsultaGeral, which leaves that window one key. CnesLocal throws, so callers ask
// TemPesquisaGeral first.
DefinicaoPesquisaGeral PesquisaGeralDe(TipoConsulta tipo) {
    switch (tipo) {
        case TipoConsulta::Procedimentos:
            return {"Consulta Tabela da TB_PROCEDIMENTO",
                    {"ds_Procedimento", "co_Procedimento"},
                    "select * from TB_PROCEDIMENTO",
                    "ds_Procedimento",
                    true};
        case TipoConsulta::Cid:
            return {
                "Consulta Tabela da TB_CID", {"ds_CID", "co_CID10"}, "select * from TB_CID", "ds_CID", true};
        case TipoConsulta::Operadora:
            return {"Consulta Tabela da TB_OPERADORA",
                    {"No_Fantasia", "Co_Operadora"},
                    "select * from TB_OPERADORA",
                    "NO_Fantasia",
                    false};
        case TipoConsulta::CnesValidos:
            return {"Consulta Tabela de CNES VÁLIDOS",
                    {"co_CNES", "co_CNES"},
                    "select * from TB_CNES",
                    "co_CNES",
                    true};
        case TipoConsulta::Municipio:
            return {"Consulta Tabela de MUNICIPIO ",
                    {"CO_MUNICIPIO", "DS_MUNICIPIO"},
                    "select * from TB_MUNICIPIO ",
                    "DS_MUNICIPIO",
                    false};
        case TipoConsulta::CnesAdesao:
            return {"Consulta CNES Adesão", {"NU_CNES", ""}, "select * from TB_PROJ_SAUDE", "NU_CNES", false};
        case TipoConsulta::CnesLocal:
            break;
    }
    throw std::logic_error("consulta sem pesquisa geral");
}

// An empty text returns true, which lets an empty adherence edit through as "all records". Only
// the ASCII characters '0' to '9' count.
bool SoDigitos(const std::string& texto) {
    return std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool BuscaConsulta(ConjuntoConsulta& conjunto, TipoConsulta tipo, const std::string& texto, bool doF2,
                   Driver& driver) {
    switch (tipo) {
        case TipoConsulta::Procedimentos:
        case TipoConsulta::Cid:
        case TipoConsulta::Operadora:
            return PesquisaParcial(conjunto, referencia::maiusculas(texto), driver);
        case TipoConsulta::CnesValidos:
        case TipoConsulta::CnesLocal: {
            if (!PesquisaParcial(conjunto, referencia::maiusculas(texto), driver)) return false;
            // The search ran but found nothing. The result is still true, because false is kept
            // for a search that did not run.
            if (conjunto.vazio()) driver.mensagem("", "Tabela vazia", Driver::Icone::Nenhum);
            return true;
        }
        case TipoConsulta::Municipio:
            // The order is set before the search: by name when the text came from the general
            // search window, by code otherwise.
            conjunto.defineOrdem(doF2 ? "DS_MUNICIPIO" : "CO_MUNICIPIO");
            return PesquisaPorIndice(conjunto, referencia::maiusculas(apara(texto)), 0, driver);
        case TipoConsulta::CnesAdesao: {
            conjunto.defineOrdem("NU_CNES");
            // For example, "1234567" passes and "" passes as "all", but "123" gets the message and
            // false without the data set being reopened.
            if (!texto.empty() && texto.size() != 7) {
                driver.mensagem("", "Valor inválido. Inserir o CNES correto ou vazio para todos.",
                                Driver::Icone::Nenhum);
                return false;
            }
            // An empty text becomes "%", which matches every CNES.
            if (!PesquisaDupla(conjunto, texto.empty() ? std::string("%") : texto, "%")) return false;
            if (conjunto.vazio()) driver.mensagem("", "Informação não localizada!", Driver::Icone::Nenhum);
            return true;
        }
    }
    // Reached only for a value outside the enumerators.
    return false;
}

// ------------------------------------------------------------------ general search window

ConsultaGeral::ConsultaGeral(Database& db, std::string sqlBase, std::vector<std::string> chaves)
    : db_(db), sqlBase_(std::move(sqlBase)) {
    // An empty second key is not offered.
    for (auto& c : chaves)
        if (!c.empty()) chaves_.push_back(std::move(c));
    // A definition with only empty keys has nothing to order by.
    if (chaves_.empty()) throw std::logic_error("pesquisa sem chave");
    // Each key may hold only letters, digits and '_' because sqlAtual pastes it into the
    // statement. For example, "ds_CID" passes while "ds CID" throws.
    for (const auto& c : chaves_)
        if (!std::all_of(c.begin(), c.end(),
                         [](char x) { return std::isalnum(static_cast<unsigned char>(x)) || x == '_'; }))
            throw std::logic_error("chave de pesquisa inválida: " + c);
    // There is one slot per key in each vector; executa fills a slot only when it is first used.
    semFiltro_.resize(chaves_.size());
    comFiltro_.resize(chaves_.size());
}

ConsultaGeral::~ConsultaGeral() = default;

void ConsultaGeral::defineChave(std::size_t i) {
    // On an out-of-range index, chave_ keeps its previous key.
    if (i >= chaves_.size()) throw std::out_of_range("chave de pesquisa");
    chave_ = i;
}

std::string ConsultaGeral::sqlAtual() const {
    std::string sql = sqlBase_;
    while (!sql.empty() && sql.back() == ' ') sql.pop_back();
    // A value that is blank after trimming adds no condition, the same test executa uses. For
    // example, with key ds_CID and value "ab", the result is "select * from TB_CID\nWhere ds_CID
    // Like cast(:VALOR as varchar(1024))\nOrder By ds_CID".
    if (!apara(valor_).empty()) sql += "\nWhere " + chaves_[chave_] + " Like cast(:VALOR as varchar(1024))";
    sql += "\nOrder By " + chaves_[chave_];
    return sql;
}

ConjuntoConsulta& ConsultaGeral::executa() {
    const bool filtra = !apara(valor_).empty();
    // The slot is chosen by filter kind and current key, so switching back to an earlier key
    // reuses its data set instead of preparing again.
    auto& lugar = (filtra ? comFiltro_ : semFiltro_)[chave_];
    if (!lugar) {
        std::vector<ParametroConsulta> params;
        if (filtra) params.push_back({"VALOR", 0});
        lugar = std::make_unique<ConjuntoConsulta>(db_, "TF_ConsultaQuery", sqlAtual(), std::move(params));
    }
    // Only the data set of the previous call is closed, so at most one of this window's data sets
    // is left open.
    if (atual_ && atual_ != lugar.get()) atual_->fecha();
    // The untrimmed value is wrapped on both sides, so "ab" is bound as "%ab%" and matches "ab"
    // anywhere in the key column. Trimming only decides whether to filter at all.
    if (filtra) lugar->defineParametro(0, "%" + valor_ + "%");
    atual_ = lugar.get();
    atual_->abre();
    return *atual_;
}

}  // namespace velt
