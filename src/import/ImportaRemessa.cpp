#include "import/ImportaRemessa.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "common/ArquivoAtomico.h"
#include "common/Competencia.h"
#include "common/Cp1252.h"
#include "common/DataHora.h"
#include "common/Driver.h"
#include "common/PastaDeExecucao.h"
#include "common/Texto.h"
#include "common/Validacao.h"
#include "data/Database.h"
#include "data/HistoricoOperacoes.h"
#include "data/TravaRemessa.h"
#include "gestor/Gestor.h"
#include "import/ArmazenaRemessa.h"
#include "import/CacheReferencia.h"
#include "import/ControleRemessa.h"
#include "import/CopiaEstagio.h"
#include "import/CriticaRemessa.h"
#include "import/DriverAdiado.h"
#include "import/Esteira.h"
#include "import/Extracao.h"
#include "import/Protocolo.h"

namespace velt {

namespace fs = std::filesystem;

namespace {

// A batch file is named by its batch number: the CNES and the competência, 13 characters.
bool NumeroDeRemessa(const std::string& nome) {
    return nome.size() == 13;
}

// The run ends after a batch whose statistics row failed, or whose storing failed for a reason
// other than its data: the batch after it, stored while that one was finishing, is dropped as
// if never started.
struct ExecucaoInterrompida {};

// What a check running away from the screen may tell: nothing. It only writes files, and
// events are processed by the run itself.
class DriverCalado : public Driver {
public:
    void mensagem(std::string_view, std::string_view, Icone) override {}
    bool pergunta(std::string_view, std::string_view) override { return false; }
};

// A storing attachment and what writes through it. The run has two, taken in turn: a batch is
// stored through one while the commit of the batch before runs on the other.
struct Gravacao {
    Gravacao(Database& banco, Driver& destino)
        : db(banco), driver(destino), armazena(banco, driver), controle(banco, driver), trava(banco) {}

    Database& db;
    DriverAdiado driver;
    ArmazenaRemessa armazena;
    ControleRemessa controle;
    TravaRemessa trava;
};

// Where a batch file's check puts its staged rows. The run has two, taken in turn: a file is
// checked into one while the rows of the file before are stored from the other.
struct Estagio {
    Estagio(Database& db, const CacheReferencia& cache, Driver& driver) : critica(db, cache, driver) {}

    CriticaRemessa critica;
    CopiaEstagio copia;
};

// One batch file on its way through the run: what its check (reading, checking, staging) found.
struct Arquivo {
    std::size_t indice = 0;
    fs::path caminho;
    std::string remessa;
    DataHora geracao;
    Estagio* estagio = nullptr;
    bool substitui = false;  // it replaces the stored batch of its number
    ResultadoCritica resultado;
};

// A batch file whose pass is written and whose commit may still be running.
struct Pendente {
    std::size_t indice = 0;
    fs::path arquivo;
    std::string remessa;
    std::string cnes;  // of its header
    // Filled on the commit's thread.
    bool estatistica = false;      // the statistics row was written: the protocol is due
    std::string falhaEstatistica;  // the statistics row failed: this is said and the run ends
    DadosProtocolo protocolo;
};

// The import run: extraction, the list of the competência's files, the staging table emptied,
// then each file in turn through its duplicate check, its check (ahead, while the file before is
// stored), its storage and its commit (behind, while the file after is stored), its deletion and
// protocol.
class Execucao {
public:
    Execucao(Database& db, Driver& driver, const OpcoesImportacao& op, const Gestor& gestor, fs::path dirtrab,
             Competencia competencia)
        : db_(db),
          driver_(driver),
          op_(op),
          gestor_(gestor),
          dirtrab_(std::move(dirtrab)),
          competencia_(std::move(competencia)),
          dir_(dirtrab_ / "VELT02" / competencia_.aaaamm()),
          cache_(db),
          estagios_{std::make_unique<Estagio>(db, cache_, calado_),
                    std::make_unique<Estagio>(db, cache_, calado_)},
          segundo_(Database::attach(db.params())),
          gravacoes_{std::make_unique<Gravacao>(db, driver), std::make_unique<Gravacao>(*segundo_, driver)},
          selEstagio_(db.prepare("select first 1 tp_registro from tb_movimento")) {}

    ResultadoImportacao executa();

private:
    using Situacao = ControleRemessa::Situacao;

    std::vector<fs::path> arquivosDaCompetencia();
    void esvaziaEstagio();
    void percorre(const std::vector<fs::path>& lista);
    void percorreArquivos(const std::vector<fs::path>& lista);
    // The way in of a file: its duplicate check, with its messages and question, then its check
    // started. False when the file goes no further.
    bool entrada(std::size_t indice, const fs::path& caminho);
    // The same for the file after the one about to be stored, started ahead only when nothing of
    // it has to be said or asked (a batch not seen before).
    void antecipa(std::size_t indice, const fs::path& caminho, const std::string& atual);
    std::unique_ptr<Arquivo> novoArquivo(std::size_t indice, const fs::path& caminho);
    void checa(std::unique_ptr<Arquivo> a);
    // Where the next batch is stored: the attachment whose commit is not running.
    Gravacao& proximaGravacao() { return *gravacoes_[armazenados_ % 2]; }
    Situacao situacao(const std::string& remessa, const DataHora& geracao);
    // Says what the duplicate check found; true when the file is skipped.
    bool recusa(Situacao s, const std::string& remessa);
    // Takes the batch number's lock for `tx` and decides again on what is committed now (another
    // workstation may have stored the same batch since the first look). False when the file is
    // dropped: `tx` is then rolled back and the file done with, its reason said.
    bool decideSobTrava(Gravacao& g, std::unique_ptr<Transaction>& tx, Arquivo& a);
    // The pass of a checked file: storage and control rows, then its statistics and commit
    // started behind.
    void armazena(Arquivo& a);
    // The statistics and the protocol's figures of a stored batch, on the commit's thread.
    void fechaPasso(Gravacao& g, Transaction& tx, const std::string& razaoSocial, long long lidos,
                    Pendente& p);
    // Waits for the pending commit, then finishes its file: progress, deletion, protocol. Throws
    // ExecucaoInterrompida after a batch whose statistics row failed, or whose commit failed for
    // a reason other than its data (then said, and its file kept).
    void concluiPendente();
    // A statement of `remessa` failed for a reason other than its data (no space, a lost
    // connection, a lock timeout): its pass is already rolled back; its archive, selected again,
    // imports it. Says so and ends the run.
    [[noreturn]] void interrompe(const std::string& remessa, const DatabaseError& falha);
    // The user gave up waiting for another workstation: the batch is dropped like a failed one.
    [[noreturn]] void cancela(const std::string& remessa);
    void conclui(std::size_t indice, const fs::path& arquivo, const Pendente* passo);
    // Records what became of a file for the run's summary.
    DesfechoRemessa& desfecho(DesfechoRemessa::Situacao s, const fs::path& arquivo,
                              const std::string& motivo);

    Database& db_;
    Driver& driver_;
    DriverCalado calado_;
    const OpcoesImportacao& op_;
    const Gestor& gestor_;
    fs::path dirtrab_;
    Competencia competencia_;
    fs::path dir_;
    CacheReferencia cache_;
    std::unique_ptr<Estagio> estagios_[2];
    std::unique_ptr<Database> segundo_;
    std::unique_ptr<Gravacao> gravacoes_[2];  // on the caller's attachment and on segundo_
    Statement selEstagio_;
    ResultadoImportacao r_;
    std::unique_ptr<PastaDeExecucao> pasta_;  // where this run extracts; removed when it ends
    std::size_t total_ = 0;
    std::size_t armazenados_ = 0;  // batches stored so far: picks the storing attachment
    ArmazenaRemessa::Numeracao numeracao_;
    Esteira<Arquivo, Pendente> esteira_;  // last: its threads use everything above
};

ResultadoImportacao Execucao::executa() {
    r_.executada = true;
    r_.diretorio = dir_;
    driver_.progresso(0, 100);

    pasta_ = PastaDaExecucao(dir_);
    for (const auto& zip : op_.arquivos) {
        const ResultadoExtracao x = ExtraiArquivoZip(zip, pasta_->caminho(), driver_);
        if (!x.falhou) {
            ++r_.zipsExtraidos;
        } else {
            ++r_.contadores.naoDescompactados;
            desfecho(DesfechoRemessa::Situacao::NaoDescompactada, zip,
                     "o arquivo compactado não pôde ser aberto");
        }
        // A batch of another month is not this run's: said, and gone with the run's folder.
        for (const fs::path& f : x.extraidos)
            if (!ArquivoDaCompetencia(f.filename().string(), competencia_))
                driver_.avisa("Arquivo " + f.filename().string() + " de " + zip.filename().string() +
                              " não foi importado: não é da competência " + competencia_.aaaamm());
        driver_.processaEventos();
    }
    AvisaRemanescentes(dir_, driver_,
                       [&](const std::string& nome) { return ArquivoDaCompetencia(nome, competencia_); });
    const std::vector<fs::path> lista = arquivosDaCompetencia();
    r_.contadores.selecionados = int(lista.size());
    total_ = lista.size();
    esvaziaEstagio();
    try {
        percorre(lista);
    } catch (...) {
        // A batch already written still gets its commit, its deletion and its protocol.
        try {
            concluiPendente();
        } catch (...) {
        }
        for (auto& g : gravacoes_) g->driver.libera();
        throw;
    }
    return r_;
}

std::vector<fs::path> Execucao::arquivosDaCompetencia() {
    std::vector<fs::path> lista;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(pasta_->caminho(), ec))
        if (e.is_regular_file() && ArquivoDaCompetencia(e.path().filename().string(), competencia_))
            lista.push_back(e.path());
    std::sort(lista.begin(), lista.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    return lista;
}

// Empties the staging table before the run. The run itself stages nothing there, so only rows
// put there otherwise (movement copied from an older database) are found; they are deleted in a
// transaction of their own.
void Execucao::esvaziaEstagio() {
    bool vazio = true;
    {
        Transaction t(db_, Transaction::Modo::SomenteLeitura);
        Cursor c = selEstagio_.open(t);
        vazio = !c.next();
    }
    if (!vazio) db_.execute("delete from tb_movimento");
}

void Execucao::percorre(const std::vector<fs::path>& lista) {
    try {
        percorreArquivos(lista);
    } catch (const ExecucaoInterrompida&) {
        driver_.status("");  // a file checked ahead is dropped unstored
    }
}

void Execucao::percorreArquivos(const std::vector<fs::path>& lista) {
    for (std::size_t i = 0; i < lista.size(); ++i) {
        if (!esteira_.checando() && !entrada(i, lista[i])) continue;
        const std::unique_ptr<Arquivo> atual = esteira_.checado();
        if (i + 1 < lista.size()) antecipa(i + 1, lista[i + 1], atual->remessa);
        armazena(*atual);
    }
    concluiPendente();
    r_.concluida = true;
}

std::unique_ptr<Arquivo> Execucao::novoArquivo(std::size_t indice, const fs::path& caminho) {
    auto a = std::make_unique<Arquivo>();
    a->indice = indice;
    a->caminho = caminho;
    a->remessa = NomeSemExtensao(caminho.string());
    a->geracao = dataModificacao(caminho.string());
    a->estagio = estagios_[indice % 2].get();
    return a;
}

void Execucao::checa(std::unique_ptr<Arquivo> a) {
    const ParametrosCritica p{competencia_, dir_, a->remessa, a->geracao};
    esteira_.antecipa(std::move(a), [p](Arquivo& x) {
        x.resultado = x.estagio->critica.critica(x.caminho, p, x.estagio->copia);
    });
}

bool Execucao::entrada(std::size_t indice, const fs::path& caminho) {
    if (!fs::exists(caminho)) {
        concluiPendente();
        driver_.erro("Arquivo: " + caminho.filename().string() + " não encontrado");
        desfecho(DesfechoRemessa::Situacao::Recusada, caminho, "arquivo não encontrado");
        conclui(indice, caminho, nullptr);
        return false;
    }
    auto a = novoArquivo(indice, caminho);
    if (!NumeroDeRemessa(a->remessa)) {
        // Said after the earlier file is wholly done; removed so that no later run meets it again.
        concluiPendente();
        const std::string motivo = "o nome não é um número de remessa de 13 caracteres (CNES e competência)";
        const std::string aviso = "Arquivo: " + caminho.filename().string() + " recusado: " + motivo;
        driver_.erro(aviso);
        desfecho(DesfechoRemessa::Situacao::Recusada, caminho, motivo);
        RegistraOperacaoAParte(db_, {operacao::kImportacaoRemessa, Desfecho::Recusada, competencia_,
                                     a->remessa, a->geracao, 0, std::nullopt, caminho.string(), aviso});
        conclui(indice, caminho, nullptr);
        return false;
    }
    if (const std::string data = GeracaoRecusada(a->geracao); !data.empty()) {
        concluiPendente();
        driver_.avisa(MensagemGeracaoRecusada(a->remessa, data));
        desfecho(DesfechoRemessa::Situacao::Recusada, caminho, "data de geração impossível: " + data);
        conclui(indice, caminho, nullptr);
        return false;
    }
    driver_.status("Processando arquivo " + a->remessa);
    driver_.processaEventos();
    // The same batch under another spelling of its name must see the pending pass committed.
    if (esteira_.confirmando() && esteira_.confirmando()->remessa == a->remessa) concluiPendente();
    const Situacao s = situacao(a->remessa, a->geracao);
    if (s != Situacao::Nova) {
        // Whatever is said about this file comes after the earlier file is wholly done.
        concluiPendente();
        if (recusa(s, a->remessa)) {
            desfecho(DesfechoRemessa::Situacao::Recusada, caminho,
                     s == Situacao::Recusada ? "já importada ou anterior à última existente na base"
                                             : "já carregada na base; a substituição não foi confirmada");
            conclui(indice, caminho, nullptr);
            return false;
        }
    }
    a->substitui = s == Situacao::Carregada;
    checa(std::move(a));
    return true;
}

void Execucao::antecipa(std::size_t indice, const fs::path& caminho, const std::string& atual) {
    if (!fs::exists(caminho)) return;
    auto a = novoArquivo(indice, caminho);
    if (!NumeroDeRemessa(a->remessa)) return;
    const Pendente* pendente = esteira_.confirmando();
    if (a->remessa == atual || (pendente && pendente->remessa == a->remessa)) return;
    if (!GeracaoRecusada(a->geracao).empty()) return;
    if (situacao(a->remessa, a->geracao) != Situacao::Nova) return;
    checa(std::move(a));
}

Execucao::Situacao Execucao::situacao(const std::string& remessa, const DataHora& geracao) {
    Gravacao& g = proximaGravacao();
    Transaction tx(g.db, Transaction::Modo::SomenteLeitura);
    return g.controle.situacao(tx, remessa, geracao);
}

bool Execucao::recusa(Situacao s, const std::string& remessa) {
    if (s == Situacao::Recusada) {
        const std::string aviso =
            "Esta remessa já foi importada ou é anterior a última existente na base '" + remessa + "'";
        driver_.avisa(aviso);
        RegistraOperacaoAParte(
            db_, {operacao::kImportacaoRemessa, Desfecho::Recusada, ControleRemessa::competencia(remessa),
                  remessa, std::nullopt, 0, std::nullopt, "", aviso});
        return true;
    }
    const std::string nome = remessa + ".VLT";
    const bool substitui =
        op_.perguntaSubstituicao
            ? op_.perguntaSubstituicao(nome)
            : driver_.pergunta(
                  "VELT02",
                  "Esta remessa já se encontra carregada na base de dados. Deseja substituí-la ? " + nome);
    return !substitui;
}

bool Execucao::decideSobTrava(Gravacao& g, std::unique_ptr<Transaction>& tx, Arquivo& a) {
    try {
        g.trava.trava(*tx, a.remessa, driver_);
    } catch (const DatabaseError& falha) {
        tx.reset();
        try {
            concluiPendente();
        } catch (const ExecucaoInterrompida&) {
        }
        if (falha.cancelada()) cancela(a.remessa);
        interrompe(a.remessa, falha);
    }
    const Situacao s = g.controle.situacao(*tx, a.remessa, a.geracao);
    const bool mudou = (s == Situacao::Recusada) || (s == Situacao::Carregada && !a.substitui);
    if (s == Situacao::Nova) a.substitui = false;  // removed meanwhile: nothing to replace
    if (!mudou) return true;
    // Another workstation committed this batch number since the first look: what it stored is
    // what this file is judged against, after the batch before is wholly done.
    try {
        concluiPendente();
    } catch (...) {
        tx.reset();
        throw;
    }
    if (recusa(s, a.remessa)) {
        tx.reset();
        conclui(a.indice, a.caminho, nullptr);
        return false;
    }
    a.substitui = true;
    return true;
}

void Execucao::armazena(Arquivo& a) {
    // Counted once the batch before is done: a run that ends there never reached this one.
    ContadoresImportacao k;
    const std::string& remessa = a.remessa;
    const ResultadoCritica& c = a.resultado;
    Gravacao& g = proximaGravacao();
    ++armazenados_;
    driver_.status("Processando arquivo " + remessa);
    driver_.processaEventos();
    if (c.gravouErros()) ++k.arquivosErro;
    if (c.gravouAgravo()) ++k.arquivosAgravo;

    const bool armazenavel = !c.erro && !c.semMovimento;
    // While the batch before commits, this one is stored beside it: it touches none of its rows
    // unless the two share a batch number or an establishment, and then it waits.
    if (const Pendente* p = esteira_.confirmando();
        p && (p->remessa == remessa || p->cnes == c.cnes || p->remessa.substr(0, 7) == remessa.substr(0, 7)))
        concluiPendente();
    // The batch's rows and control rows, in the transaction given (a second time when another
    // workstation took its numbers meanwhile).
    const ContadoresImportacao arquivos = k;
    const ArmazenaRemessa::Numeracao numeracaoAntes = numeracao_;
    auto grava = [&](Transaction& t) {
        k = arquivos;
        numeracao_ = numeracaoAntes;
        if (!c.erro) {
            ++k.corretos;
            // Not caught: a failure here stops the run, and the pass is rolled back whole.
            if (a.substitui) g.controle.marcaSubstituida(t, remessa);
            g.armazena.apagaAnteriores(t, c.cnes, remessa);
            g.controle.linhaEstabelecimento(
                t, remessa, c.semMovimento ? ControleRemessa::kSemMovimento : ControleRemessa::kComMovimento);
            g.controle.linhaRemessa(t, remessa, a.geracao, ControleRemessa::kImportada);
            if (c.semMovimento) {
                ++k.semMovimento;
            } else {
                ++k.importados;
                g.armazena.armazena(t, a.estagio->copia, c.cnes, remessa, a.geracao, numeracao_);
            }
        } else {
            ++k.comErros;
            if (!c.cnesRecusado) g.controle.linhaRemessa(t, remessa, a.geracao, ControleRemessa::kRecusada);
        }
        const bool gravou = !c.erro && !c.semMovimento;
        RegistraOperacao(t,
                         {operacao::kImportacaoRemessa, c.erro ? Desfecho::Recusada : Desfecho::Concluida,
                          ControleRemessa::competencia(remessa), remessa, a.geracao,
                          gravou ? g.armazena.internacoesInseridas() + g.armazena.consolidadosInseridos() : 0,
                          c.linhasLidas, a.caminho.string(), ""});
    };
    auto tx = std::make_unique<Transaction>(g.db, Transaction::Modo::Carga);
    if (!decideSobTrava(g, tx, a)) return;
    g.driver.retem();
    try {
        grava(*tx);
    } catch (const DatabaseError& falha) {
        if (falha.falhaDeDados()) throw;
        tx.reset();
        // What storage said of this batch is dropped with it; the batch before still finishes first.
        g.driver.descarta();
        try {
            concluiPendente();
        } catch (const ExecucaoInterrompida&) {
        }
        interrompe(remessa, falha);
    }
    // The batch before is done (committed, deleted, its protocol shown) before this one's
    // numbers go to TB_CONTROLE and before anything of this one is said.
    try {
        concluiPendente();
    } catch (...) {
        g.driver.descarta();
        throw;
    }
    g.driver.libera();
    try {
        if (armazenavel) g.armazena.gravaNumeracao(*tx);
    } catch (const DatabaseError& falha) {
        const bool tomada = dynamic_cast<const NumeracaoTomada*>(&falha) != nullptr;
        if (!tomada && falha.falhaDeDados()) throw;
        tx.reset();
        if (falha.cancelada()) cancela(remessa);
        // Another workstation numbered its rows meanwhile (or held the counters until it had):
        // the batch is stored once more, the counters held from the start this time, so that its
        // numbers follow the other's. What it says was said by the first pass already.
        tx = std::make_unique<Transaction>(g.db, Transaction::Modo::Carga);
        if (!decideSobTrava(g, tx, a)) return;
        g.driver.retem();
        try {
            g.armazena.travaNumeracao(*tx);
            grava(*tx);
            g.armazena.gravaNumeracao(*tx);
        } catch (const DatabaseError& deNovo) {
            g.driver.descarta();
            if (deNovo.falhaDeDados() && !dynamic_cast<const NumeracaoTomada*>(&deNovo)) throw;
            tx.reset();
            if (deNovo.cancelada()) cancela(remessa);
            interrompe(remessa, deNovo);
        }
        g.driver.descarta();
    }
    ++k.criticados;
    r_.contadores += k;
    desfecho(c.erro ? DesfechoRemessa::Situacao::ComErros
                    : (c.semMovimento ? DesfechoRemessa::Situacao::SemMovimento
                                      : DesfechoRemessa::Situacao::Importada),
             a.caminho, "")
        .arquivoErros = c.arquivoErros;
    driver_.status("");

    auto pendente = std::make_unique<Pendente>();
    pendente->indice = a.indice;
    pendente->arquivo = a.caminho;
    pendente->remessa = remessa;
    pendente->cnes = c.cnes;
    std::function<void(Transaction&, Pendente&)> antes;
    if (!c.erro && c.linhasLidas >= 1)
        antes = [this, &g, razao = c.razaoSocial, lidos = c.linhasLidas - 2](Transaction& t, Pendente& p) {
            fechaPasso(g, t, razao, lidos, p);
        };
    esteira_.confirma(std::move(tx), std::move(pendente), std::move(antes));
}

void Execucao::fechaPasso(Gravacao& g, Transaction& tx, const std::string& razaoSocial, long long lidos,
                          Pendente& p) {
    const EstatisticaRemessa e =
        g.armazena.estatistica(tx, p.cnes, ControleRemessa::competencia(p.remessa), p.remessa);
    p.falhaEstatistica = g.controle.linhaEstatistica(tx, p.remessa, op_.competencia, e, lidos);
    if (!p.falhaEstatistica.empty()) return;
    p.estatistica = true;
    DadosProtocolo& d = p.protocolo;
    d.momento = agora();
    d.cnes = cp1252::toUtf8(p.cnes);
    d.prestador = cp1252::toUtf8(razaoSocial);
    d.gestor = cp1252::toUtf8(gestor_.identificacao) + "  -  UF: " + cp1252::toUtf8(gestor_.uf) +
               "  -  Cod Município: " + cp1252::toUtf8(gestor_.codmunic);
    d.arquivo = p.remessa;
    d.competencia = op_.competencia;
    d.totalImportado = e.inseridos;
    d.registrosLidos = lidos;
    d.ambulatoriais = e.ambulatoriais;
    d.internacoes = e.internacoes;
    d.consolidados = e.consolidados;
    d.atendimentos = e.total();
}

void Execucao::concluiPendente() {
    if (!esteira_.confirmando()) return;
    const std::string remessa = esteira_.confirmando()->remessa;
    std::unique_ptr<Pendente> p;
    try {
        p = esteira_.confirmado();
    } catch (const DatabaseError& falha) {
        if (falha.falhaDeDados()) throw;
        interrompe(remessa, falha);
    }
    if (!p->falhaEstatistica.empty()) driver_.erro(p->falhaEstatistica);
    conclui(p->indice, p->arquivo, p.get());
    if (!p->falhaEstatistica.empty()) throw ExecucaoInterrompida{};
}

void Execucao::interrompe(const std::string& remessa, const DatabaseError& falha) {
    const std::string aviso = MensagemFalhaDoBanco(remessa, falha.what());
    driver_.erro(aviso);
    RegistraOperacaoAParte(
        db_, {operacao::kImportacaoRemessa, Desfecho::Falhou, ControleRemessa::competencia(remessa), remessa,
              std::nullopt, 0, std::nullopt, "", aviso});
    throw ExecucaoInterrompida{};
}

void Execucao::cancela(const std::string& remessa) {
    const std::string aviso =
        "A importação foi cancelada enquanto aguardava outra estação: nada da remessa " + remessa +
        " foi gravado; selecione de novo o arquivo compactado para importá-la.";
    driver_.avisa(aviso);
    RegistraOperacaoAParte(
        db_, {operacao::kImportacaoRemessa, Desfecho::Interrompida, ControleRemessa::competencia(remessa),
              remessa, std::nullopt, 0, std::nullopt, "", aviso});
    throw ExecucaoInterrompida{};
}

void Execucao::conclui(std::size_t indice, const fs::path& arquivo, const Pendente* passo) {
    driver_.progresso(std::lround(double(indice + 1) * 100.0 / double(total_)), 100);
    // Deleted only now that its pass is committed.
    std::error_code ec;
    fs::remove(arquivo, ec);
    // A committed batch gets its protocol before a signal may end the run: the next run refuses
    // the batch as imported and would never write it.
    if (passo && passo->estatistica && op_.protocolo) {
        r_.protocolos.push_back(EmiteProtocolo(passo->protocolo, dirtrab_, *op_.protocolo, driver_));
        for (auto& d : r_.desfechos)
            if (d.arquivo == arquivo.filename().string() && d.protocolo.empty())
                d.protocolo = r_.protocolos.back();
    }
    driver_.processaEventos();
}

DesfechoRemessa& Execucao::desfecho(DesfechoRemessa::Situacao s, const fs::path& arquivo,
                                    const std::string& motivo) {
    DesfechoRemessa d;
    d.situacao = s;
    d.arquivo = arquivo.filename().string();
    d.motivo = motivo;
    r_.desfechos.push_back(std::move(d));
    return r_.desfechos.back();
}

}  // namespace

std::string MensagemFalhaDoBanco(const std::string& remessa, const std::string& textoDoBanco) {
    // The engine's lines, main error first, on one line.
    std::string motivo;
    for (const char* c = textoDoBanco.c_str(); *c; ++c) {
        if (*c != '\n') {
            motivo += *c;
        } else if (c[1] == '-') {
            motivo += "; ";
            ++c;
        } else {
            motivo += ' ';
        }
    }
    return "A importação foi interrompida: o banco de dados não pôde gravar a remessa " + remessa + " (" +
           motivo +
           "). Nada desta remessa foi gravado; selecione de novo o arquivo compactado para importá-la.";
}

std::vector<std::string> LinhasResumo(std::initializer_list<ContagemResumo> contagens, int naoDescompactados,
                                      int largura) {
    auto linha = [largura](int n, const char* texto) {
        char b[16];
        std::snprintf(b, sizeof b, "%*d", largura, n);
        return std::string(b) + " " + texto;
    };
    std::vector<std::string> linhas = {"Importação concluída..."};
    for (const ContagemResumo& c : contagens) linhas.push_back(linha(c.quantidade, c.texto));
    if (naoDescompactados > 0) linhas.push_back(linha(naoDescompactados, "arquivo(s) não descompactado(s)"));
    return linhas;
}

std::vector<std::string> LinhasResumo(const ContadoresImportacao& c) {
    return LinhasResumo({{c.selecionados, "arquivo(s) selecionado(s)"},
                         {c.criticados, "arquivo(s) criticado(s)"},
                         {c.corretos, "arquivo(s) correto(s)"},
                         {c.comErros, "arquivo(s) com erros"},
                         {c.importados, "arquivo(s) importado(s)"},
                         {c.semMovimento, "arquivo(s) sem movimento"},
                         {c.arquivosAgravo, "arquivo(s) de agravo (*.agr) gerado(s)"},
                         {c.arquivosErro, "arquivo(s) de erros (*.err) gerado(s)"}},
                        c.naoDescompactados, 4);
}

std::unique_ptr<PastaDeExecucao> PastaDaExecucao(const fs::path& dir) {
    PastaDeExecucao::removeAbandonadas(dir, kPrefixoPastaExecucao);
    return std::make_unique<PastaDeExecucao>(dir, kPrefixoPastaExecucao);
}

void AvisaRemanescentes(const fs::path& dir, Driver& driver,
                        const std::function<bool(const std::string&)>& toma) {
    std::vector<std::string> nomes;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file(ec) && toma(e.path().filename().string()))
            nomes.push_back(e.path().filename().string());
    std::sort(nomes.begin(), nomes.end());
    for (const auto& nome : nomes)
        driver.avisa("Arquivo " + nome + " encontrado em " + dir.string() +
                     " não foi importado: esta execução importa somente os arquivos que ela mesma extraiu. "
                     "Para importá-lo, selecione o arquivo compactado de onde ele veio.");
}

namespace {

long diasDesdeEpoca(int a, int m, int d) {
    a -= m <= 2;
    const long era = (a >= 0 ? a : a - 399) / 400;
    const long ano = a - era * 400;
    const long diaAno = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long diaEra = ano * 365 + ano / 4 - ano / 100 + diaAno;
    return era * 146097 + diaEra - 719468;
}

bool dataExiste(const DataHora& d) {
    static const int kDias[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.mes < 1 || d.mes > 12 || d.dia < 1 || d.dia > kDias[d.mes - 1]) return false;
    const bool bissexto = (d.ano % 4 == 0 && d.ano % 100 != 0) || d.ano % 400 == 0;
    return d.mes != 2 || d.dia <= 28 || bissexto;
}

}  // namespace

std::string GeracaoRecusada(const DataHora& g) {
    const DataHora hoje = agora();
    // Zip archives date their entries from 1980 on: an earlier date was never a real one.
    const bool possivel = dataExiste(g) && g.ano >= 1980 && g.hora < 24 && g.minuto < 60 && g.segundo < 62;
    if (possivel && diasDesdeEpoca(g.ano, g.mes, g.dia) <= diasDesdeEpoca(hoje.ano, hoje.mes, hoje.dia) + 1)
        return {};
    char b[64];
    std::snprintf(b, sizeof b, "%02d/%02d/%04d %02d:%02d:%02d", g.dia, g.mes, g.ano, g.hora, g.minuto,
                  g.segundo);
    return b;
}

std::string MensagemGeracaoRecusada(const std::string& remessa, const std::string& data) {
    return "A remessa '" + remessa + "' foi recusada: sua data de geração, " + data +
           ", é posterior a amanhã ou não é uma data possível. Peça ao estabelecimento uma nova geração "
           "da remessa com a data correta.";
}

bool ArquivoDaCompetencia(const std::string& nome, const Competencia& competencia) {
    const std::string fim = competencia.aaaamm() + ".VLT";
    if (nome.size() < fim.size()) return false;
    for (std::size_t i = 0; i < fim.size(); ++i)
        if (maiuscula(nome[nome.size() - fim.size() + i]) != fim[i]) return false;
    return true;
}

InicioExecucao IniciaExecucao(Database& db, Driver& driver, const Competencia& digitada,
                              const std::optional<Competencia>& localizada, bool haArquivos) {
    InicioExecucao r;
    auto recusa = [&](RecusaExecucao porque, const std::string& texto) {
        driver.erro(texto);
        r.recusa = porque;
        return r;
    };
    if (!digitada.valida())
        return recusa(RecusaExecucao::Competencia, "Competência Inválida.\nInforme uma competência válida.");
    if (!haArquivos) return recusa(RecusaExecucao::SemArquivos, "Nenhum arquivo foi selecionado");
    r.gestor = LeGestor(db);
    if (!r.gestor || r.gestor->dirtrab.empty())
        return recusa(RecusaExecucao::Gestor,
                      "Cadastrar ou corrigir dados do gestor (opção \"Gestor\" no Menu Principal).");
    r.competencia = localizada.value_or(digitada);
    r.dirtrab = fs::path(cp1252::toUtf8(r.gestor->dirtrab));
    std::error_code ec;
    const fs::path velt02 = r.dirtrab / "VELT02";
    if (!fs::is_directory(velt02) && (CriaPastas(velt02, ec), ec))
        return recusa(RecusaExecucao::Diretorio, "Erro ao criar o diretorio de trabalho " + velt02.string());
    const fs::path dir = velt02 / r.competencia.aaaamm();
    if (!fs::is_directory(dir) && (CriaPastas(dir, ec), ec))
        return recusa(RecusaExecucao::Diretorio, "Erro ao criar o subdiretorio de trabalho " + dir.string());
    return r;
}

ResultadoImportacao ImportaRemessas(Database& db, Driver& driver, const OpcoesImportacao& op) {
    InicioExecucao ini = IniciaExecucao(db, driver, op.competencia, op.localizada, !op.arquivos.empty());
    if (ini.recusa != RecusaExecucao::Nenhuma) {
        ResultadoImportacao vazio;
        vazio.recusa = ini.recusa;
        return vazio;
    }
    Execucao e(db, driver, op, *ini.gestor, ini.dirtrab, ini.competencia);
    return e.executa();
}

}  // namespace velt
