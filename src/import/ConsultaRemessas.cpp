#include "import/ConsultaRemessas.h"

#include <stdexcept>

#include "common/Driver.h"
#include "common/Texto.h"
#include "data/DataModule.h"

namespace velt {

namespace {

std::optional<DataHora> dataHora(const Cursor& c, std::string_view coluna) {
    if (c.isNull(coluna)) return std::nullopt;
    return c.timestamp(coluna);
}

[[noreturn]] void campoDesconhecido(std::string_view campo) {
    throw std::invalid_argument("coluna desconhecida: " + std::string(campo));
}

// Opens a query of the control tables, with `valor` bound to the parameter it names.
template <class Linha>
std::unique_ptr<LinhasEmBlocos<Linha>> abre(Database& db, std::string_view sql,
                                            std::string_view parametro = {}, std::string_view valor = {}) {
    ValoresConsulta valores;
    if (!parametro.empty()) valores.emplace_back(parametro, valor);
    return std::make_unique<LinhasEmBlocos<Linha>>(db, std::string(sql), std::move(valores));
}

// The client data set of the statistics screen.
ConjuntoCliente remessaEstatistica(BuscaEstatistica por) {
    ConjuntoCliente c;
    c.nome = "CDS_REMESSA_ESTAT";
    c.sql =
        R"(select *
            from TB_REMESSA_ESTATISTICA
            where DT_COMPETENCIA LIKE :DT_COMPETENCIA OR NU_REMESSA =:NU_REMESSA)";
    c.parametros = {{"DT_COMPETENCIA", 6}, {"NU_REMESSA", 13}};
    c.indice = por == BuscaEstatistica::PorRemessa ? "NU_REMESSA" : "DT_COMPETENCIA";
    return c;
}

}  // namespace

std::string TextoDataHora(const std::optional<DataHora>& d) {
    return d ? d->ddmmyyyy() + " " + d->hhnnss() : std::string();
}

LinhaRemessa LinhaRemessa::le(const Cursor& c) {
    return {c.text("NU_REMESSA"), dataHora(c, "DT_GERACAO_REMESSA"), dataHora(c, "DT_CHEGADA_REMESSA"),
            c.text("DT_COMPETENCIA"), c.text("NU_STATUS")};
}

std::string LinhaRemessa::texto(std::string_view campo) const {
    if (campo == "NU_REMESSA") return remessa;
    if (campo == "DT_GERACAO_REMESSA") return TextoDataHora(geracao);
    if (campo == "DT_CHEGADA_REMESSA") return TextoDataHora(chegada);
    if (campo == "DT_COMPETENCIA") return competencia;
    if (campo == "NU_STATUS") return status;
    campoDesconhecido(campo);
}

LinhaEstabelecimento LinhaEstabelecimento::le(const Cursor& c) {
    return {c.text("CO_CNES"), c.text("DT_COMPETENCIA"), c.text("NU_REMESSA"),
            dataHora(c, "DT_GERACAO_REMESSA"), c.text("NU_STATUS")};
}

std::string LinhaEstabelecimento::texto(std::string_view campo) const {
    if (campo == "CO_CNES") return cnes;
    if (campo == "DT_COMPETENCIA") return competencia;
    if (campo == "NU_REMESSA") return remessa;
    if (campo == "DT_GERACAO_REMESSA") return TextoDataHora(geracao);
    if (campo == "NU_STATUS") return status;
    campoDesconhecido(campo);
}

LinhaEstatistica LinhaEstatistica::le(const Cursor& c) {
    return {c.text("NU_REMESSA"),      dataHora(c, "DT_CHEGADA_REMESSA"),
            c.text("DT_COMPETENCIA"),  c.text("QT_AT_AMB"),
            c.text("QT_AT_INT"),       c.text("QT_AT_CON"),
            c.text("QT_TOT_AT"),       c.text("QT_REG_LIDOS"),
            c.text("QT_REG_INSERIDOS")};
}

std::string LinhaEstatistica::texto(std::string_view campo) const {
    if (campo == "NU_REMESSA") return remessa;
    if (campo == "DT_CHEGADA_REMESSA") return TextoDataHora(chegada);
    if (campo == "DT_COMPETENCIA") return competencia;
    if (campo == "QT_AT_AMB") return atAmb;
    if (campo == "QT_AT_INT") return atInt;
    if (campo == "QT_AT_CON") return atCon;
    if (campo == "QT_TOT_AT") return totAt;
    if (campo == "QT_REG_LIDOS") return regLidos;
    if (campo == "QT_REG_INSERIDOS") return regInseridos;
    campoDesconhecido(campo);
}

CompetenciaConsulta ChecaCompetenciaConsulta(std::string_view texto, const DataAtual& hoje) {
    if (texto == "  /    ") return {};
    const std::string mm = std::string(corta(texto, 1, 2)) + std::string(corta(texto, 4, 4));
    const std::string m(apara(mm));
    const std::string ano(corta(m, 3, 4)), mes(corta(m, 1, 2));
    CompetenciaConsulta r;
    r.aaaamm = ano + mes;
    const bool aceita = !(r.aaaamm > hoje.AnoAtual + hoje.MesAtual) && ano != "0000" && mes != "00";
    r.situacao = aceita ? CompetenciaConsulta::Situacao::Aceita : CompetenciaConsulta::Situacao::Recusada;
    if (!aceita) r.aaaamm.clear();
    return r;
}

std::unique_ptr<LinhasEmBlocos<LinhaEstabelecimento>> BuscaRemessasImportadas(Database& db,
                                                                              std::string_view texto,
                                                                              const DataAtual& hoje,
                                                                              Driver& driver) {
    const CompetenciaConsulta c = ChecaCompetenciaConsulta(texto, hoje);
    std::unique_ptr<LinhasEmBlocos<LinhaEstabelecimento>> r;
    switch (c.situacao) {
        case CompetenciaConsulta::Situacao::Recusada:
            driver.avisa("COMPETÊNCIA INVÁLIDA!", "ATENÇÃO");
            return nullptr;
        case CompetenciaConsulta::Situacao::NadaDigitado:
            r = abre<LinhaEstabelecimento>(db,
                                           R"(select *
                                               from tb_estagio_remessa_hosp
                                               order by dt_competencia,co_cnes,dt_geracao_remessa)");
            break;
        case CompetenciaConsulta::Situacao::Aceita:
            r = abre<LinhaEstabelecimento>(db,
                                           R"(select *
                                               from tb_estagio_remessa_hosp
                                               where dt_competencia = :cmpt
                                               order by co_cnes)",
                                           "cmpt", c.aaaamm);
            break;
    }
    if (r->linhas() == 0) driver.avisa("NENHUMA REMESSA ENCONTRADA PARA ESTA COMPETÊNCIA!", "ATENÇÃO");
    return r;
}

std::unique_ptr<LinhasEmBlocos<LinhaRemessa>> BuscaRemessasRecebidas(Database& db, std::string_view texto,
                                                                     const DataAtual& hoje, Driver& driver) {
    const CompetenciaConsulta c = ChecaCompetenciaConsulta(texto, hoje);
    std::unique_ptr<LinhasEmBlocos<LinhaRemessa>> r;
    switch (c.situacao) {
        case CompetenciaConsulta::Situacao::Recusada:
            driver.mensagem({}, "Competência Inválida", Driver::Icone::Nenhum);
            return nullptr;
        case CompetenciaConsulta::Situacao::NadaDigitado:
            r = abre<LinhaRemessa>(db,
                                   R"(select *
                                       from tb_estagio_remessa
                                       order by dt_competencia,nu_remessa,dt_geracao_remessa)");
            if (r->linhas() == 0) driver.mensagem({}, "Nenhuma remessa encontrada ", Driver::Icone::Nenhum);
            break;
        case CompetenciaConsulta::Situacao::Aceita:
            r = abre<LinhaRemessa>(db,
                                   R"(select *
                                       from tb_estagio_remessa
                                       where dt_competencia = :cmpt
                                       order by nu_remessa,dt_geracao_remessa)",
                                   "cmpt", c.aaaamm);
            if (r->linhas() == 0)
                driver.mensagem({}, "Nenhuma remessa encontrada para esta competência",
                                Driver::Icone::Nenhum);
            break;
    }
    return r;
}

std::unique_ptr<LinhasEmBlocos<LinhaRemessa>> BuscaRemessasParaRemocao(Database& db, BuscaRemocao por,
                                                                       std::string_view texto,
                                                                       Driver& driver) {
    std::unique_ptr<LinhasEmBlocos<LinhaRemessa>> r;
    if (por == BuscaRemocao::PorRemessa) {
        const std::string_view remessa = apara(texto);
        if (!remessa.empty())
            r = abre<LinhaRemessa>(db,
                                   R"(select *
                                       from tb_estagio_remessa
                                       where nu_remessa = :rem
                                       order by nu_remessa,nu_status)",
                                   "rem", remessa);
        else
            r = abre<LinhaRemessa>(db, R"(select * from tb_estagio_remessa order by nu_remessa,nu_status)");
    } else {
        if (apara(RetiraPontuacao(texto)).empty()) return nullptr;
        const std::string cmpt = std::string(corta(texto, 4, 4)) + std::string(corta(texto, 1, 2));
        r = abre<LinhaRemessa>(db,
                               R"(select *
                                   from tb_estagio_remessa
                                   where dt_competencia = :rem
                                   order by nu_remessa,nu_status)",
                               "rem", cmpt);
    }
    if (r->linhas() == 0) driver.mensagem({}, "REMESSA NÃO ENCONTRADA!", Driver::Icone::Nenhum);
    return r;
}

std::optional<LinhaRemessa> LocalizaRemessa(Database& db, std::string_view remessa, const DataHora& geracao) {
    auto linhas = abre<LinhaRemessa>(db,
                                     R"(select *
                                         from tb_estagio_remessa
                                         where nu_remessa = :rem
                                         order by nu_remessa,nu_status)",
                                     "rem", remessa);
    linhas->buscaTodas();
    for (std::size_t i = 0; i < linhas->linhas(); ++i) {
        const LinhaRemessa& l = (*linhas)[i];
        if (!l.geracao) continue;
        DataHora aoSegundo = *l.geracao;
        aoSegundo.decimilesimos = 0;
        if (aoSegundo == geracao) return l;
    }
    return std::nullopt;
}

std::unique_ptr<LinhasEmBlocos<LinhaEstatistica>> BuscaEstatisticas(Database& db, BuscaEstatistica por,
                                                                    std::string_view texto, Driver& driver) {
    std::string valor;
    int indice;
    if (por == BuscaEstatistica::PorRemessa) {
        valor = std::string(texto);
        indice = 1;
    } else {
        valor = std::string(corta(texto, 4, 4)) + std::string(corta(texto, 1, 2));
        indice = 0;
    }
    auto cursor = PesquisaPorIndice(db, remessaEstatistica(por), valor, indice, driver);
    if (!cursor) return nullptr;
    try {  // reading its rows is part of opening the data set
        return std::make_unique<LinhasEmBlocos<LinhaEstatistica>>(std::move(*cursor));
    } catch (const DatabaseError&) {
        driver.erro("Parametro Incorreto");
        return nullptr;
    }
}

}  // namespace velt
