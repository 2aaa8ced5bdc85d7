#include "export/Compactacao.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>
#include <vector>

#include "common/ArquivoAtomico.h"
#include "common/Catalogo.h"
#include "common/Competencia.h"
#include "common/Cp1252.h"
#include "common/DataHora.h"
#include "common/SenhaZip.h"
#include "common/Validacao.h"
#include "data/Database.h"
#include "data/HistoricoOperacoes.h"
#include "export/PlanilhaTransmissao.h"
#include "export/ZipTransmissao.h"
#include "gestor/Gestor.h"
#include "transmissao/RegistroTransmissao.h"

namespace velt {

namespace fs = std::filesystem;

namespace {

using Fim = ResultadoCompactacao::Fim;

bool PerguntaSimNao(Driver& driver, const std::string& texto) {
    return driver.pergunta("Atenção", texto);
}

// The run state of one press of "Executar".
class Execucao {
public:
    Execucao(Database& db, Driver& driver, ResultadoCompactacao& r, const Gestor& g, bool planilha)
        : db_(db), driver_(driver), r_(r), querPlanilha_(planilha) {
        dirtrab_ = fs::path(cp1252::toUtf8(g.dirtrab));
        d_ = dirtrab_ / "VELT02" / r.competencia.aaaamm() / "SUS";
        r_.nomeBase = NomeBaseTransmissao(g, r.competencia);
        nome12_ = PreencheAS(r_.nomeBase, 12);
    }

    // GeraArquivoTransmissao: false when the run must stop (folder or writing failure, reported).
    bool GeraArquivoTransmissao() {
        try {
            passos();
            return !erroDiretorio_;
        } catch (const std::exception& e) {
            // Reading the records or writing the file failed: the file is not sent on.
            abandonaArquivo(e.what());
            return false;
        }
    }

    std::unique_ptr<PlanilhaTransmissao>& planilha() { return planilha_; }
    // The archive compressed along the file; null when the file was kept or not begun.
    std::unique_ptr<ZipTransmissaoEmFluxo>& fluxo() { return fluxo_; }
    const fs::path& dirtrab() const { return dirtrab_; }
    bool erroDiretorio() const { return erroDiretorio_; }

private:
    void passos() {
        r_.arquivoIniciado = false;
        const Competencia& cmpt = r_.competencia;

        // Pass 1: individualized attendances.
        {
            auto movimento = db_.prepare(kSqlIndividualizados);
            movimento.bind("cmpt", cmpt.aaaamm());
            Cursor c = movimento.open();
            if (c.next()) {
                r_.arquivoIniciado = true;
                if (!PreparaArquivoTransmissao()) return;
                if (querPlanilha_) iniciaPlanilha().BlocoIndividualizados();
                do {
                    if (r_.arquivoMantido) break;
                    LimpaRegistroTransmissao(reg_);
                    PreencheIndividualizado(reg_, c, cmpt);
                    MontaLinhaTransmissao(reg_, r_.nomeBase);
                    if (planilha_) planilha_->LinhaIndividualizado(sequencia_ + 1, camposDaLinha());
                    escreve();
                    ++r_.individualizados;
                } while (c.next());
            }
        }
        // Pass 2: consolidated counts.
        {
            auto carga = db_.prepare(kSqlConsolidados);
            carga.bind("cmpt", cmpt.aaaamm());
            Cursor c = carga.open();
            if (c.next()) {
                if (!r_.arquivoIniciado) {
                    r_.arquivoIniciado = true;
                    if (!PreparaArquivoTransmissao()) return;
                }
                if (querPlanilha_) iniciaPlanilha().BlocoConsolidados();
                do {
                    if (r_.arquivoMantido) break;
                    LimpaRegistroTransmissao(reg_);
                    PreencheConsolidado(reg_, c, cmpt);
                    MontaLinhaTransmissao(reg_, r_.nomeBase);
                    if (planilha_) planilha_->LinhaConsolidado(sequencia_ + 1, camposDaLinha());
                    escreve();
                    ++r_.consolidados;
                } while (c.next());
            }
        }
        // Pass 3: establishments without movement.
        {
            auto remessa = db_.prepare(kSqlSemMovimento);
            remessa.bind("cmpt", cmpt.aaaamm()).bind("st", "2");
            Cursor c = remessa.open();
            if (c.next()) {
                // The folders first: a month of establishments without movement alone begins the
                // file and the workbook here.
                if (!r_.arquivoIniciado) {
                    r_.arquivoIniciado = true;
                    if (!PreparaArquivoTransmissao()) return;
                }
                if (querPlanilha_) iniciaPlanilha().BlocoSemMovimento();
                do {
                    if (r_.arquivoMantido) break;
                    LimpaRegistroTransmissao(reg_);
                    PreencheSemMovimento(reg_, c.text(std::size_t{0}), cmpt);
                    MontaLinhaTransmissao(reg_, r_.nomeBase);
                    if (planilha_) planilha_->LinhaSemMovimento(sequencia_ + 1, camposDaLinha());
                    escreve();
                    ++r_.semMovimento;
                } while (c.next());
            }
        }
        if (r_.arquivoMantido) return;
        if (r_.arquivoIniciado) {
            // Only a file with its byte 26 written and on disk takes the transmission file's name.
            arquivo_->conclui();
            driver_.informa("Integracao efetuada com sucesso");
        } else {
            driver_.informa("Competência não encontrada na tabela de movimento");
        }
    }

    // PreparaArquivoTransmissao: folders, paths, the question about an existing file, the file
    // opened empty. False when a folder could not be created (reported).
    bool PreparaArquivoTransmissao() {
        const fs::path niveis[] = {dirtrab_ / "VELT02", dirtrab_ / "VELT02" / r_.competencia.aaaamm(), d_};
        for (int n = 0; n < 3; ++n) {
            std::error_code ec;
            if (fs::is_directory(niveis[n], ec)) continue;
            // One level at a time: a work directory that is gone is not made again here.
            if (fs::is_directory(niveis[n].parent_path(), ec)) CriaPastas(niveis[n], ec);
            if (ec || !fs::is_directory(niveis[n])) {
                driver_.erro((n == 0 ? "Erro ao criar o diretorio de trabalho "
                                     : "Erro ao criar o subdiretorio de trabalho ") +
                             niveis[n].string());
                erroDiretorio_ = true;
                return false;
            }
        }
        if (querPlanilha_) r_.planilha = d_ / (r_.nomeBase + ".xlsx");
        r_.arquivoTransmissao = d_ / (r_.nomeBase + ".VLT");
        r_.arquivoZip = d_ / (r_.nomeBase + ".ZIP");
        if (fs::exists(r_.arquivoTransmissao)) {
            if (!PerguntaSimNao(driver_,
                                "Sobrepõe arquivo existente: " + r_.arquivoTransmissao.string() + "?")) {
                r_.arquivoMantido = true;
                return true;
            }
            // The older file stays until the new one replaces it whole.
        }
        // The archive is compressed while the file is written, on a thread of its own; the entry
        // and the file carry the same time. When its scratch file cannot even be made, the archive
        // is made from the file afterwards, which says why it fails.
        const std::time_t data = std::time(nullptr);
        try {
            fluxo_ = std::make_unique<ZipTransmissaoEmFluxo>(r_.arquivoZip, r_.nomeBase + ".VLT",
                                                             kSenhaRemessa, data);
        } catch (const std::exception&) {
            fluxo_.reset();
        }
        if (fluxo_)
            arquivo_ = std::make_unique<GravacaoTransmissao>(
                r_.arquivoTransmissao, [f = fluxo_.get()](std::string_view b) { f->escreve(b); }, data);
        else
            arquivo_ = std::make_unique<GravacaoTransmissao>(r_.arquivoTransmissao);
        return true;
    }

    PlanilhaTransmissao& iniciaPlanilha() {
        // IniciaPlanilha when the first block that has records is about to get its heading.
        if (!planilha_) planilha_ = std::make_unique<PlanilhaTransmissao>(d_ / (r_.nomeBase + ".xlsx"));
        return *planilha_;
    }

    // The fields as the line holds them, the file name included, for the workbook row.
    const CamposLidos& camposDaLinha() {
        reg_[campo::NomeArquivo] = nome12_;
        return reg_.campos;
    }

    void escreve() {
        arquivo_->linha(reg_.linha);
        if (++sequencia_ % 2000 == 0) driver_.processaEventos();
    }

    // A file whose writing failed never takes the transmission file's name, so that it can be
    // neither zipped nor kept later; an older complete file stays as it was.
    void abandonaArquivo(const std::string& motivo) {
        arquivo_.reset();
        // Named even when the failure came before the file was begun.
        const fs::path caminho =
            r_.arquivoTransmissao.empty() ? d_ / (r_.nomeBase + ".VLT") : r_.arquivoTransmissao;
        driver_.erro("Erro ao gerar o arquivo de integração (" + caminho.string() + "): " + motivo +
                     "\nO arquivo não foi compactado.");
    }

    Database& db_;
    Driver& driver_;
    ResultadoCompactacao& r_;
    bool querPlanilha_;
    fs::path dirtrab_, d_;
    std::string nome12_;
    std::unique_ptr<PlanilhaTransmissao> planilha_;
    std::unique_ptr<ZipTransmissaoEmFluxo> fluxo_;
    std::unique_ptr<GravacaoTransmissao> arquivo_;
    bool erroDiretorio_ = false;
    RegistroTransmissao reg_;
    long sequencia_ = 0;
};

std::string dois(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

}  // namespace

std::string NomeBaseTransmissao(const Gestor& g, const Competencia& competencia) {
    if (g.ehEstadual()) return g.uf + "0000" + competencia.aaaamm();
    return g.codmunic + competencia.aaaamm();
}

void AtualizaControleRemessa(Database& db, const std::string& nomeBase, const fs::path& arquivo,
                             const Competencia& competencia) {
    DataHora dt = dataModificacao(arquivo.string());
    auto st = db.prepare(
        R"(update tb_estagio_remessa_hosp
            set nu_remessa = :rem ,dt_geracao_remessa = :dt
            where dt_competencia = :cmpt)");
    st.bind("rem", nomeBase).bind("dt", dt).bind("cmpt", competencia.aaaamm()).execute();
}

fs::path ArquivoBackupCompactacao(const fs::path& dirtrab) {
    DataHora a = agora();
    std::string stamp = dois(a.mes) + dois(a.dia) + std::to_string(a.ano) + "_" + dois(a.hora) +
                        dois(a.minuto) + dois(a.segundo);
    return dirtrab / "Backups" / ("VELT02_" + stamp + ".gbk");
}

Compactacao::Compactacao(Database& db, Driver& driver) : db_(db), driver_(driver) {}

ResultadoCompactacao Compactacao::executa(const Competencia& c, bool querPlanilha,
                                          std::function<void(const ResultadoBackup&)> aoTerminarBackup) {
    ResultadoCompactacao r;
    auto gestor = LeGestor(db_);
    if (!gestor) {
        driver_.erro(kMensagemGuardaGestor);
        r.fim = Fim::SemGestor;
        return r;
    }
    fs::path dirtrab = fs::path(cp1252::toUtf8(gestor->dirtrab));
    std::unique_ptr<PlanilhaTransmissao> planilha;

    if (!c.valida() || c.posteriorAAtual()) {
        driver_.erro("Competência Inválida.\nInforme uma competência válida.");
        r.fim = Fim::CompetenciaInvalida;
    } else {
        r.competencia = c;
        Execucao e(db_, driver_, r, *gestor, querPlanilha);
        bool seguiu = e.GeraArquivoTransmissao();
        planilha = std::move(e.planilha());
        std::unique_ptr<ZipTransmissaoEmFluxo> fluxo = seguiu ? std::move(e.fluxo()) : nullptr;
        if (!seguiu) {
            r.fim = e.erroDiretorio() ? Fim::ErroDiretorio : Fim::ErroGravacao;
            RegistraOperacaoAParte(db_, {operacao::kCompactacao, Desfecho::Falhou, r.competencia, "",
                                         std::nullopt, 0, std::nullopt, r.arquivoTransmissao.string(), ""});
            return r;
        }
        if (r.arquivoIniciado && !fs::exists(r.arquivoTransmissao)) {
            driver_.erro("O arquivo de integração (" + r.arquivoTransmissao.string() +
                         ") para esta competência, não foi encontrado.");
            r.fim = Fim::ArquivoNaoEncontrado;
            return r;
        }
        if (r.arquivoIniciado && fs::exists(r.arquivoZip)) {
            if (!PerguntaSimNao(driver_, "Sobrepõe arquivo existente: " + r.arquivoZip.string() + "?")) {
                r.fim = Fim::ZipMantido;
                return r;
            }
            fs::remove(r.arquivoZip);
        }
        if (r.arquivoIniciado) {
            driver_.status("Compactando arquivo " + r.arquivoTransmissao.string() + " ...");
            driver_.processaEventos();
            // Already compressed and shifted along the file, it only ends; a file kept from an
            // earlier run is zipped now.
            std::string erro = fluxo ? fluxo->conclui()
                                     : CompactaArquivoTransmissao(r.arquivoZip, r.arquivoTransmissao,
                                                                  r.nomeBase + ".VLT", kSenhaRemessa);
            if (!erro.empty()) {
                // No archive was written: there is nothing to shift, stamp or send on.
                driver_.status("");
                driver_.erro("Erro na compactação do arquivo " + r.arquivoTransmissao.string() + " em " +
                             r.arquivoZip.string() + ": " + erro +
                             ". Nada foi compactado; refaça a compactação.");
                RegistraOperacaoAParte(db_, {operacao::kCompactacao, Desfecho::Falhou, r.competencia, "",
                                             std::nullopt, 0, std::nullopt, r.arquivoZip.string(), erro});
                r.fim = Fim::ErroCompactacao;
                return r;
            }
            try {
                if (!fluxo) DeslocaBytesZip(r.arquivoZip, driver_);
            } catch (const fs::filesystem_error& ex) {
                driver_.status("");
                driver_.erro(ex.what());
                RegistraOperacaoAParte(
                    db_, {operacao::kCompactacao, Desfecho::Falhou, r.competencia, "", std::nullopt, 0,
                          std::nullopt, r.arquivoZip.string(), ex.what()});
                r.fim = Fim::ErroDeslocamento;
                return r;
            }
            r.zipado = erro.empty() && fs::exists(r.arquivoZip);
            driver_.informa("Compactação concluída");
            AtualizaControleRemessa(db_, r.nomeBase, r.arquivoTransmissao, r.competencia);
            r.carimbado = true;
            RegistraOperacaoAParte(
                db_, {operacao::kCompactacao, r.zipado ? Desfecho::Concluida : Desfecho::Falhou,
                      r.competencia, "", std::nullopt,
                      std::int64_t(r.individualizados + r.consolidados + r.semMovimento), std::nullopt,
                      r.arquivoZip.string(), r.zipado ? "Compactação concluída" : MensagemPorCodigo("64")});
        }
        driver_.status("");
    }
    if (planilha) {
        try {
            planilha->SalvaPlanilha();
            r.planilhaSalva = true;
            RegistraOperacaoAParte(
                db_,
                {operacao::kPlanilha, Desfecho::Concluida, r.competencia, "", std::nullopt,
                 std::int64_t(r.individualizados + r.consolidados + r.semMovimento), std::nullopt,
                 r.planilha.string(), "Planilha Excel gerada com sucesso no mesmo diretório da compactação"});
            driver_.informa("Planilha Excel gerada com sucesso no mesmo diretório da compactação");
        } catch (const std::exception& ex) {
            driver_.erro(ex.what());
            RegistraOperacaoAParte(db_, {operacao::kPlanilha, Desfecho::Falhou, r.competencia, "",
                                         std::nullopt, 0, std::nullopt, r.planilha.string(), ex.what()});
        }
        planilha.reset();
    }

    std::error_code ec;
    CriaPastas(dirtrab / "Backups", ec);
    db_.detach();
    r.arquivoBackup = ArquivoBackupCompactacao(dirtrab);
    r.backup = std::make_unique<BackupEmSegundoPlano>(db_.params(), r.arquivoBackup.string(),
                                                      std::move(aoTerminarBackup));
    // The backup's notice waits for its end (InformaFimDoBackup): said now, it would claim a file
    // that a full disk may never let exist.
    return r;
}

std::string TextoFimDoBackup(const ResultadoBackup& b) {
    if (b.sucesso) return "Foi gerado um Backup da base no local e nome abaixo \n" + b.arquivo;
    return "Falha no Backup da base (" + b.arquivo + "): " + b.erro;
}

void InformaFimDoBackup(Driver& driver, const ResultadoBackup& b) {
    if (b.sucesso)
        driver.informa(TextoFimDoBackup(b));
    else
        driver.erro(TextoFimDoBackup(b));
}

}  // namespace velt
