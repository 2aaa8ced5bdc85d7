/*
 * Names, fills and writes the PDF protocol of an imported batch. ProtocoloDaRemessa reads, in one
 * read-only transaction, the batch's status, its statistics row and its establishment into
 * DadosProtocolo; EmiteProtocolo has an EmissorProtocolo draw that data under a scratch name and
 * puts it in the work directory's Protocolos folder. ReemiteProtocolo chains the two for a batch
 * already imported, turning a refusal into a message. LinhasProtocolo gives the captions and
 * values a protocol shows.
 */
#include "import/Protocolo.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <vector>

#include "common/ArquivoAtomico.h"
#include "common/Cp1252.h"
#include "common/Driver.h"
#include "common/Texto.h"
#include "data/Database.h"
#include "gestor/Gestor.h"

namespace velt {

namespace fs = std::filesystem;

fs::path NomeArquivoProtocolo(const fs::path& dirtrab, const std::string& remessa, const DataHora& m) {
    char carimbo[32];
    // An establishment's name puts the month first and a regional one the day first: day 5 of
    // month 3 gives "0305" here and "0503" below; the rest of the name is the same.
    std::snprintf(carimbo, sizeof carimbo, "%02d%02d%04d_%02d%02d%02d", m.mes, m.dia, m.ano, m.hora, m.minuto,
                  m.segundo);
    return dirtrab / "Protocolos" / ("PT" + remessa + "_" + carimbo + ".pdf");
}

fs::path NomeArquivoProtocoloRegional(const fs::path& dirtrab, const std::string& remessa,
                                      const DataHora& m) {
    char carimbo[32];
    std::snprintf(carimbo, sizeof carimbo, "%02d%02d%04d_%02d%02d%02d", m.dia, m.mes, m.ano, m.hora, m.minuto,
                  m.segundo);
    return dirtrab / "Protocolos" / ("PT" + remessa + "_" + carimbo + ".pdf");
}

std::vector<LinhaProtocolo> LinhasProtocolo(const DadosProtocolo& d) {
    auto n = [](long long v) { return std::to_string(v); };
    // The competência is shown as MM/YYYY when complete, otherwise in its YYYYMM form.
    return {
        {"Data:", d.momento.ddmmyyyy()},
        {"CNES:", d.cnes},
        {"Prestador:", d.prestador},
        {"Gestor:", d.gestor},
        {"Arquivo:", d.arquivo},
        {"Competência:", d.competencia.completa() ? d.competencia.mmBarraAaaa() : d.competencia.aaaamm()},
        {"Total Importado:", n(d.totalImportado)},
        {"Data/Hora:", d.momento.ddmmyyyy() + " " + d.momento.hhnnss()},
        {"Total de Registros Lidos no Arquivo :", n(d.registrosLidos)},
        {"Total de Atendimentos Ambulatoriais Individualizados Importados :", n(d.ambulatoriais)},
        {"Total de Internações Importadas :", n(d.internacoes)},
        {"Total de Atendimentos Ambulatoriais Consolidados Importados :", n(d.consolidados)},
        {"Total de Atendimentos Inseridos:", n(d.atendimentos)},
    };
}

fs::path EmiteProtocolo(const DadosProtocolo& dados, const fs::path& dirtrab, EmissorProtocolo& emissor,
                        Driver& driver) {
    std::error_code ec;
    CriaPastas(dirtrab / "Protocolos", ec);  // a failure shows up when the file is written
    fs::path arquivo = dados.regional ? NomeArquivoProtocoloRegional(dirtrab, dados.arquivo, dados.momento)
                                      : NomeArquivoProtocolo(dirtrab, dados.arquivo, dados.momento);
    {
        // Drawn into a new file of its own beside the protocol's name and put in place whole.
        CaminhoTemporario pdf(arquivo);
        try {
            emissor.salvaPdf(dados, pdf.caminho());
        } catch (const std::runtime_error& e) {
            // The failure names the protocol, not the scratch name it was drawn under.
            std::string texto = e.what();
            const std::string temporario = pdf.caminho().string();
            // Each search resumes past the name just put in, so a final name containing the
            // scratch name is not replaced again; exceptions other than std::runtime_error leave
            // with their own text.
            for (auto p = texto.find(temporario); p != std::string::npos;
                 p = texto.find(temporario, p + arquivo.string().size()))
                texto.replace(p, temporario.size(), arquivo.string());
            throw std::runtime_error(texto);
        }
        pdf.conclui();
    }
    // The path is returned whether or not the emitter shows the protocol.
    if (emissor.avisaCadaProtocolo()) {
        driver.informa("O relatório foi salvo na pasta " + arquivo.string());
        emissor.visualiza(dados);
    }
    return arquivo;
}

namespace {

long long numero(const Cursor& c, std::string_view coluna) {
    // Right-trimmed first: blank gives 0, text stoll cannot read gives 0, and leading digits are
    // taken, so "12ab" gives 12.
    const std::string t(aparaDireita(c.text(coluna)));
    try {
        return t.empty() ? 0 : std::stoll(t);
    } catch (const std::exception&) {
        return 0;
    }
}

std::string descreve(const DataHora& g) {
    return g.ddmmyyyy() + " " + g.hhnnss();
}

}  // namespace

DadosProtocolo ProtocoloDaRemessa(Database& db, const std::string& remessa,
                                  const std::optional<DataHora>& geracao) {
    const std::string nome = cp1252::toUtf8(remessa);  // as the messages say it
    Transaction tx(db, Transaction::Modo::SomenteLeitura);
    // The generation asked for must be the one whose figures the statistics row holds: the batch's
    // row of status "1" (imported); a replaced generation's figures are gone.
    {
        // With a generation, its rows come in status order and only the first is judged; without
        // one, only status "1" rows are selected, so any row found passes the check below.
        auto st = db.prepare(
            geracao
                ? R"(select nu_status
                    from tb_estagio_remessa
                    where nu_remessa = :remessa and dt_geracao_remessa = :geracao
                    order by nu_status)"
                : "select nu_status from tb_estagio_remessa where nu_remessa = :remessa and nu_status = '1'");
        st.bind("remessa", remessa);
        if (geracao) st.bind("geracao", *geracao);
        Cursor c = st.open(tx);
        if (!c.next()) {
            if (geracao)
                throw ProtocoloIndisponivel("A remessa " + nome + " gerada em " + descreve(*geracao) +
                                            " não foi recebida.");
            throw ProtocoloIndisponivel("A remessa " + nome + " não está importada na base de dados.");
        }
        // A status other than "1" is met only when a generation was given, which is why *geracao
        // is read here.
        if (aparaDireita(c.text("NU_STATUS")) != "1")
            throw ProtocoloIndisponivel("A remessa " + nome + " gerada em " + descreve(*geracao) +
                                        " não está importada: foi recusada ou substituída.");
    }
    DadosProtocolo d;
    {
        auto st = db.prepare(
            R"(select dt_chegada_remessa, dt_competencia, qt_at_amb, qt_at_int, qt_at_con, qt_tot_at,
                qt_reg_lidos, qt_reg_inseridos
                from tb_remessa_estatistica
                where nu_remessa = :remessa)");
        st.bind("remessa", remessa);
        Cursor c = st.open(tx);
        if (!c.next())
            throw ProtocoloIndisponivel("A remessa " + nome +
                                        " não tem estatística na base de dados: não há protocolo a emitir.");
        // The moment of the import: the protocol says when the batch was received and takes the
        // name the import gave it.
        d.momento = c.timestamp("DT_CHEGADA_REMESSA");
        const std::string cmpt(aparaDireita(c.text("DT_COMPETENCIA")));
        d.competencia = Competencia::deAAAAMM(cmpt);
        // Each count goes through numero, so a blank or unreadable column shows as 0 instead of
        // stopping the protocol.
        d.ambulatoriais = numero(c, "QT_AT_AMB");
        d.internacoes = numero(c, "QT_AT_INT");
        d.consolidados = numero(c, "QT_AT_CON");
        d.atendimentos = numero(c, "QT_TOT_AT");
        d.registrosLidos = numero(c, "QT_REG_LIDOS");
        d.totalImportado = numero(c, "QT_REG_INSERIDOS");
    }
    d.arquivo = remessa;
    // An establishment's batch begins with its CNES; a regional file's name does not name one.
    const std::string cnes = remessa.substr(0, std::min<std::size_t>(7, remessa.size()));
    auto st = db.prepare("select first 1 no_razao_social from tb_estabelecimento where co_cnes = :cnes");
    st.bind("cnes", cnes);
    Cursor c = st.open(tx);
    if (c.next()) {
        d.cnes = cp1252::toUtf8(cnes);
        d.prestador = cp1252::toUtf8(aparaDireita(c.text("NO_RAZAO_SOCIAL")));
    } else {
        // With no establishment for those characters, CNES and provider stay empty and the file
        // name puts the day first.
        d.regional = true;
    }
    c.close();
    // Without a manager the Gestor line stays empty.
    if (auto g = LeGestor(db))
        d.gestor = cp1252::toUtf8(g->identificacao) + "  -  UF: " + cp1252::toUtf8(g->uf) +
                   "  -  Cod Município: " + cp1252::toUtf8(g->codmunic);
    return d;
}

fs::path ReemiteProtocolo(Database& db, const std::string& remessa, const std::optional<DataHora>& geracao,
                          EmissorProtocolo& emissor, Driver& driver) {
    const auto gestor = LeGestor(db);
    // The manager is read first because its work directory receives the protocol; without it
    // nothing is read or written, and the empty path tells the caller so.
    if (!gestor) {
        driver.erro("O gestor não está cadastrado: não há pasta de trabalho para o protocolo.");
        return {};
    }
    DadosProtocolo dados;
    try {
        dados = ProtocoloDaRemessa(db, remessa, geracao);
    } catch (const ProtocoloIndisponivel& e) {
        driver.erro(e.what());
        return {};
    }
    return EmiteProtocolo(dados, fs::path(cp1252::toUtf8(gestor->dirtrab)), emissor, driver);
}

}  // namespace velt
