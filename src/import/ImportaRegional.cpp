/*
 * Imports regional transmission files for one manager and competência. ZIP archives are restored
 * and extracted into a run folder. Each file whose name matches the manager's UF and month is then
 * read, checked and stored in one database transaction. ExecucaoRegional::executa extracts every
 * archive, lists the files in name order and calls arquivo for each one; arquivo locks the batch
 * number, asks ControleRemessa whether to refuse, replace or load, and hands over to le. le stages
 * the lines in a temporary CopiaRegional, leaves out whole establishments with faults, stores the
 * rest and writes the batch statistics that become the protocol. Every archive's and file's
 * outcome is gathered in ResultadoRegional for the summary.
 */
#include "import/ImportaRegional.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "common/Catalogo.h"
#include "common/Competencia.h"
#include "common/Cp1252.h"
#include "common/DataHora.h"
#include "common/Driver.h"
#include "common/Linhas.h"
#include "common/PastaDeExecucao.h"
#include "common/Texto.h"
#include "common/Validacao.h"
#include "data/Blocos.h"
#include "data/Database.h"
#include "data/HistoricoOperacoes.h"
#include "data/TravaRemessa.h"
#include "gestor/Gestor.h"
#include "import/ArmazenaRemessa.h"
#include "import/CacheReferencia.h"
#include "import/ControleRemessa.h"
#include "import/CopiaEstagio.h"
#include "import/CriticaRemessa.h"
#include "import/Extracao.h"
#include "import/ImportaRemessa.h"
#include "import/LeitorRemessa.h"
#include "import/Protocolo.h"
#include "transmissao/RegistroTransmissao.h"

namespace velt {

namespace fs = std::filesystem;

namespace {

using C = CampoRemessa;

// Where each field of a transmission line goes in the layout of an establishment's data line:
// the two layouts give every record field the same width, so a transmission line is read as the
// data line it was made from and goes through the same normalisation and checks.
constexpr std::pair<std::size_t, CampoRemessa> kCampos[] = {
    {campo::Tipo, C::TipoRegistro},
    {campo::Nome, C::NomePaciente},
    {campo::Logradouro, C::Logradouro},
    {campo::NumeroLogradouro, C::NumeroLogradouro},
    {campo::Complemento, C::Complemento},
    {campo::Municipio, C::Municipio},
    {campo::Uf, C::UF},
    {campo::Cep, C::CEP},
    {campo::DataNascimento, C::DataNascimento},
    {campo::Sexo, C::Sexo},
    {campo::Cns, C::CNS},
    {campo::Procedimento, C::Procedimento},
    {campo::DiagPrincipal, C::DiagPrincipal},
    {campo::DiagSecundario, C::DiagSecundario},
    {campo::DataInternacao, C::DataInternacao},
    {campo::DataSaida, C::DataSaida},
    {campo::TipoAlta, C::TipoAlta},
    {campo::FonteRemuneracao, C::FonteRemuneracao},
    {campo::DescProcedimento, C::DescricaoProcedimento},
    {campo::Operadora, C::Operadora},
    {campo::CnpjOperadora, C::CnpjOperadora},
    {campo::Beneficiario, C::Beneficiario},
    {campo::Obito, C::Obito},
    {campo::QtNascidos, C::QtNascidos},
    {campo::Nascido1, C::Nasc1},
    {campo::Nascido2, C::Nasc2},
    {campo::Nascido3, C::Nasc3},
    {campo::Nascido4, C::Nasc4},
    {campo::Nascido5, C::Nasc5},
    {campo::Uti, C::DiasUti},
    {campo::Prontuario, C::Prontuario},
    {campo::Competencia, C::Competencia},
    {campo::Quantidade, C::Quantidade},
    {campo::Modalidade, C::Modalidade},
    {campo::GuiaTiss, C::Tiss},
};

// The data line of an establishment's layout holding the fields of a transmission line; a
// 415-character line (the TISS guide one character short) gives a 389-character one.
}  // namespace

// Exposes the constant field table as a read-only view, so other code walks the same
// transmission-to-layout mapping that LinhaDoLayoutRemessa uses.
std::span<const std::pair<std::size_t, CampoRemessa>> CamposTransmissaoRemessa() {
    return kCampos;
}

namespace {

// The line is first reset to blanks at the length the layout expects, so every layout field
// missing from the table stays blank. Each mapped field is then written at its layout start, which
// is 1-based, hence the minus one.
void LinhaDoLayoutRemessa(const CamposLidos& f, std::size_t tamanho, std::string& linha) {
    linha.assign(tamanho == kTamanhoLinhaTransmissao ? kTamanhoRegistro : kTamanhoRegistro - 1, ' ');
    for (const auto& [n, c] : kCampos) {
        const PosicaoCampo& p = kLayoutRemessa[static_cast<std::size_t>(c)];
        const std::string& v = f[n];
        const std::size_t inicio = p.inicio - 1;
        // A field that starts past the end of the shorter layout line is dropped rather than
        // lengthening the line.
        if (inicio >= linha.size()) continue;
        // The copy is cut to the narrowest of layout width, read value and room left. For example,
        // a 2-character value in an 8-wide slot writes 2 characters and leaves 6 blanks, and
        // nothing ever spills past the line end.
        const std::size_t largura = std::min({p.largura, v.size(), linha.size() - inicio});
        linha.replace(inicio, largura, v, 0, largura);
    }
}

// A staged line: its establishment, its type, its competência, whether it is left out (status
// "9"), and where its staged fields lie in the file's staging copy.
struct Estagiada {
    // Index into estabelecimentos_ of the line's CNES, assigned in order of first appearance in
    // the file.
    std::uint32_t estabelecimento;
    char tipo;
    // Set by the line's own checks, then forced on for every line of an establishment that is left
    // out, so later loops skip those lines.
    bool erro;
    // Blank-filled, then overwritten by at most six characters of the competência field; a shorter
    // value keeps trailing blanks that competenciasDe trims.
    std::array<char, 6> competencia;
    // Byte offset returned by CopiaRegional::acrescenta; with tamanho it is all that is needed to
    // read the joined fields back.
    std::uint64_t posicao;
    std::uint32_t tamanho;
};

// Placed between fields when a line is staged, and after each trimmed value in the duplicate key;
// separa splits on it.
constexpr char kSeparador = '\x1f';

// Returns views into `campos`, so the string must stay alive and unmoved for as long as the views
// are used.
std::array<std::string_view, kCamposRemessa> separa(const std::string& campos) {
    std::array<std::string_view, kCamposRemessa> v{};
    std::size_t inicio = 0;
    for (std::size_t i = 0; i < kCamposRemessa; ++i) {
        std::size_t fim = campos.find(kSeparador, inicio);
        if (fim == std::string::npos) fim = campos.size();
        v[i] = std::string_view(campos).substr(inicio, fim - inicio);
        inicio = fim + 1;
    }
    return v;
}

// The staged fields of a file's lines, joined by a separator that no field holds, in a temporary
// file (readable by its owner only, gone when closed): memory holds a few figures per line, and
// the fields of one establishment at a time while it is checked for repetitions or stored.
class CopiaRegional {
public:
    // The temporary file is opened for update; a failure to create it stops the run with an
    // exception before any file is read.
    CopiaRegional() : f_(std::tmpfile()) {
        if (!f_) throw std::runtime_error("Não foi possível criar o arquivo temporário da importação");
    }
    ~CopiaRegional() { std::fclose(f_); }
    CopiaRegional(const CopiaRegional&) = delete;
    CopiaRegional& operator=(const CopiaRegional&) = delete;

    // Offsets restart at zero for each file, so bytes left from a previous, longer file are
    // overwritten or simply never addressed again.
    void recomeca() {
        std::rewind(f_);
        fim_ = 0;
        lendo_ = false;
    }
    // C streams need a positioning call between a read and a following write, hence the seek back
    // to the end of the staged data after any read.
    std::uint64_t acrescenta(const std::string& campos) {
        if (lendo_) {
            std::fseek(f_, long(fim_), SEEK_SET);
            lendo_ = false;
        }
        if (std::fwrite(campos.data(), 1, campos.size(), f_) != campos.size())
            throw std::runtime_error("Falha ao gravar o arquivo temporário da importação");
        // The offset is taken before fim_ advances: the first text of a file gets 0, and the next
        // one gets the size of the first.
        const std::uint64_t posicao = fim_;
        fim_ += campos.size();
        return posicao;
    }
    // A flush is needed between a write and a following read on the same stream. It is done only
    // on the switch, so consecutive reads do not flush again.
    void le(std::uint64_t posicao, std::uint32_t tamanho, std::string& campos) {
        if (!lendo_) std::fflush(f_);
        lendo_ = true;
        campos.resize(tamanho);
        if (std::fseek(f_, long(posicao), SEEK_SET) != 0 ||
            std::fread(campos.data(), 1, tamanho, f_) != tamanho)
            throw std::runtime_error("Falha ao ler o arquivo temporário da importação");
    }

private:
    std::FILE* f_;
    // End of the staged data for the current file, where the next text is written.
    std::uint64_t fim_ = 0;
    // Whether the last operation on f_ was a read; it decides which of flush or seek is due before
    // switching direction.
    bool lendo_ = false;
};

struct Estabelecimento {
    std::string cnes;
    // Indices into estagio_; the duplicate check, the error spread and the store all walk this
    // list.
    std::vector<std::uint32_t> linhas;  // staged lines, in file order
    bool erro = false;                  // some line faulty: the establishment is left out
};

// Forwards everything but the generic extraction failure, which the regional run names its own way.
class DriverExtracao : public Driver {
public:
    explicit DriverExtracao(Driver& d) : d_(d) {}
    // A message starting with the generic heading is resent with that heading replaced and the
    // rest kept, so "Erro na Descompactação: x" becomes "Erro na Extração II: x".
    void mensagem(std::string_view titulo, std::string_view texto, Icone icone) override {
        static constexpr std::string_view kGenerica = "Erro na Descompactação";
        if (texto.substr(0, kGenerica.size()) == kGenerica)
            d_.mensagem(titulo, "Erro na Extração II" + std::string(texto.substr(kGenerica.size())), icone);
        else
            d_.mensagem(titulo, texto, icone);
    }
    bool pergunta(std::string_view titulo, std::string_view texto) override {
        return d_.pergunta(titulo, texto);
    }

private:
    Driver& d_;
};

// What one regional file's pass came to.
struct PassoRegional {
    bool lido = false;     // read in this pass (not refused by the duplicate check)
    long long linhas = 0;  // lines processed
    // At least one establishment was left out, so the batch is recorded as refused and counted
    // among files with errors.
    bool parcial = false;
    // The statistics row was written: the protocol fields are filled and executa emits the
    // protocol.
    bool estatistica = false;
    bool interrompe = false;  // the statistics row failed: said, and the run ends after this file
    // Filled only when estatistica is set.
    DadosProtocolo protocolo;
};

class ExecucaoRegional {
public:
    // The run folder is VELT02/<aaaamm> under the working directory. Every statement is prepared
    // once here and rebound for each establishment or file.
    ExecucaoRegional(Database& db, Driver& driver, const OpcoesRegional& op, const Gestor& gestor,
                     fs::path dirtrab, Competencia competencia)
        : db_(db),
          driver_(driver),
          op_(op),
          gestor_(gestor),
          dirtrab_(std::move(dirtrab)),
          competencia_(std::move(competencia)),
          dir_(dirtrab_ / "VELT02" / competencia_.aaaamm()),
          cache_(db),
          armazena_(db, driver),
          controle_(db, driver),
          trava_(db),
          delHosp_(db.prepare(
              "delete from tb_estagio_remessa_hosp where co_cnes = :cnes and dt_competencia = :cmpt")),
          updSubstituida_(
              db.prepare("update tb_estagio_remessa set nu_status= :st1 where "
                         " nu_remessa = :remessa and dt_competencia = :cmpt and nu_status = :st2 ")),
          delInternacao_(db.prepare("delete from tb_internacao where co_cnes = :cnes and nu_remessa = :rem")),
          delConsolidado_(
              db.prepare("delete from tb_a_consolidado where co_cnes = :cnes and nu_remessa = :rem ")),
          // An establishment row is added only where none of its establishment and month is: the
          // check and the insert are one statement, so that many go in one block.
          insHosp_(db.prepare(
              "insert into tb_estagio_remessa_hosp(CO_CNES,DT_COMPETENCIA,NU_STATUS) select "
              "cast(:cnes as type of column tb_estagio_remessa_hosp.co_cnes), "
              "cast(:cmpt as type of column tb_estagio_remessa_hosp.dt_competencia), "
              "cast(:st as type of column tb_estagio_remessa_hosp.nu_status) from rdb$database where not "
              "exists "
              "(select * from tb_estagio_remessa_hosp where CO_CNES = :cnes and DT_COMPETENCIA = :cmpt)")),
          totInternacoes_(
              db.prepare("select count(*) as TOTREG from tb_internacao where nu_remessa = :remessa")),
          totConsolidados_(
              db.prepare("select count(*) as TOTREG from tb_a_consolidado where nu_remessa = :remessa")),
          somaAmbulatoriais_(
              db.prepare("select Sum(cast(NU_QUANTIDADE as Integer)) as TotalA from tb_internacao "
                         "where nu_remessa = :remessa and co_modalidade = :modalidade")),
          totHospitalares_(
              db.prepare("select count(*) as TOTINT from tb_internacao where nu_remessa = :remessa "
                         "and co_modalidade = :modalidade")),
          somaConsolidados_(db.prepare("select Sum(CAST(NU_QUANTIDADE AS INTEGER)) as TotalC from "
                                       "tb_a_consolidado where nu_remessa = :remessa")) {
        // Set before any file is stored, so every armazena call of this run goes through the
        // regional mode.
        armazena_.modoRegional(true);
        // Starts from the caller's option and is overwritten by each answer to the replace
        // question; the last value goes back in the result.
        substituicao_ = op.substituicao;
    }

    ResultadoRegional executa();

private:
    void extrai(const fs::path& zip);
    std::vector<fs::path> arquivosRegionais();
    // Decides and, if accepted, loads one file in its own transaction. A database failure is
    // rethrown to executa after the failure has been recorded.
    PassoRegional arquivo(const fs::path& caminho);
    // Reads, checks and stores one file in `tx`.
    void le(Transaction& tx, const fs::path& caminho, const std::string& remessa, const DataHora& geracao,
            PassoRegional& passo);
    // Stores one accepted establishment's data lines, sorted, in the file's transaction.
    void armazenaEstabelecimento(Transaction& tx, const Estabelecimento& e, const std::string& remessa,
                                 const DataHora& geracao);
    // Records what became of an archive or a file for the run's summary.
    DesfechoRemessa& desfecho(DesfechoRemessa::Situacao s, const fs::path& arquivo, std::string motivo);
    // The figure of the statistics query `st` for the batch (a sum over no row is NULL: 0).
    static long long figura(Transaction& tx, Statement& st, const std::string& remessa,
                            const char* modalidade = nullptr);

    Database& db_;
    Driver& driver_;
    const OpcoesRegional& op_;
    const Gestor& gestor_;
    fs::path dirtrab_;
    Competencia competencia_;
    // Run folder for this manager's competência; set at construction, before executa creates the
    // extraction folder from it.
    fs::path dir_;
    CacheReferencia cache_;
    ArmazenaRemessa armazena_;
    ControleRemessa controle_;
    TravaRemessa trava_;
    Statement delHosp_, updSubstituida_, delInternacao_, delConsolidado_, insHosp_;
    Statement totInternacoes_, totConsolidados_, somaAmbulatoriais_, totHospitalares_, somaConsolidados_;
    bool substituicao_ = false;
    // Kept across all establishments and files of the run and passed to every store.
    ArmazenaRemessa::Numeracao numeracao_;
    // Filled as the run goes: counters, outcomes and protocols; executa returns it on every exit
    // path.
    ResultadoRegional r_;
    // The staged lines of the file in hand and its establishments.
    CopiaRegional copia_;
    std::vector<Estagiada> estagio_;
    std::vector<Estabelecimento> estabelecimentos_;
    std::unique_ptr<PastaDeExecucao> pasta_;  // where this run extracts; removed when it ends
};

// Every archive is extracted before any file is read. Files are then processed in name order, and
// a database failure ends the run at that file with what was done so far.
ResultadoRegional ExecucaoRegional::executa() {
    r_.executada = true;
    r_.diretorio = dir_;
    driver_.progresso(0, 100);
    // Must exist before extrai and arquivosRegionais, which both work inside its path.
    pasta_ = PastaDaExecucao(dir_);
    for (const auto& zip : op_.arquivos) {
        extrai(zip);
        driver_.processaEventos();
    }
    AvisaRemanescentes(dir_, driver_, [&](const std::string& nome) {
        return ArquivoRegional(nome, gestor_.uf, competencia_);
    });
    const std::vector<fs::path> lista = arquivosRegionais();
    r_.contadores.selecionados = int(lista.size());
    for (std::size_t i = 0; i < lista.size(); ++i) {
        PassoRegional passo;
        try {
            // A listed file that has gone by the time its turn comes is skipped with an empty
            // pass.
            if (fs::exists(lista[i])) passo = arquivo(lista[i]);
        } catch (const DatabaseError& falha) {
            // arquivo rolled back before rethrowing, so none of this file's rows remain; earlier
            // files stay committed.
            if (falha.cancelada()) {
                driver_.avisa(
                    "A importação foi cancelada enquanto aguardava outra estação: nada da remessa " +
                    NomeSemExtensao(lista[i].string()) + " foi gravado.");
            } else {
                // No space, a lost connection: the file's pass is undone.
                if (falha.falhaDeDados()) throw;
                driver_.erro(MensagemFalhaDoBanco(NomeSemExtensao(lista[i].string()), falha.what()));
                r_.interrompida = true;
            }
            // Early return: concluida stays false.
            r_.substituicao = substituicao_;
            driver_.status("");
            return r_;
        }
        // Overall progress by files done. With 4 files, after the third it shows lround(300/4) =
        // 75.
        driver_.progresso(std::lround(double(i + 1) * 100.0 / double(lista.size())), 100);
        // A committed file gets its protocol before a signal may end the run.
        if (passo.estatistica && op_.protocolo) {
            r_.protocolos.push_back(EmiteProtocolo(passo.protocolo, dirtrab_, *op_.protocolo, driver_));
            // The new protocol is attached to this file's outcome entries that have none yet,
            // matched by file name.
            for (auto& d : r_.desfechos)
                if (d.arquivo == lista[i].filename().string() && d.protocolo.empty())
                    d.protocolo = r_.protocolos.back();
        }
        driver_.processaEventos();
        // The statistics row failed in le: the file's data is committed, but the run stops here.
        if (passo.interrompe) {
            // As the establishment import does: no further file, no summary.
            r_.substituicao = substituicao_;
            driver_.status("");
            return r_;
        }
    }
    r_.concluida = true;
    r_.substituicao = substituicao_;
    driver_.status("");
    return r_;
}

// Puts the regional file of one archive into the run folder under the archive's own name, or
// records why it could not.
void ExecucaoRegional::extrai(const fs::path& zip) {
    const std::string nome = NomeSemExtensao(zip.string());
    const fs::path pasta = pasta_->caminho();
    // An archive named otherwise would give a file no run takes: said, and left alone.
    if (!ArquivoRegional(nome + ".VLT", gestor_.uf, competencia_)) {
        driver_.erro("Arquivo " + zip.filename().string() +
                     " não foi importado: o nome de um arquivo de regional é o código da UF do gestor (" +
                     gestor_.uf + "), cinco caracteres e a competência " + competencia_.aaaamm() +
                     ", com extensão .ZIP");
        ++r_.contadores.naoDescompactados;
        desfecho(DesfechoRemessa::Situacao::NaoDescompactada, zip,
                 "o nome não é o de um arquivo de regional desta UF e competência");
        return;
    }
    // The archive's bytes shifted back, as "tmp.zip" first and then under the archive's name.
    if (!RestauraBytesZip(zip, pasta, driver_)) {
        ++r_.contadores.naoDescompactados;
        desfecho(DesfechoRemessa::Situacao::NaoDescompactada, zip, "o arquivo compactado não pôde ser lido");
        return;
    }
    // The copy RestauraBytesZip left in the run folder under the archive's name.
    const fs::path copia = pasta / (nome + ".ZIP");
    DriverExtracao d(driver_);
    // Extraction messages go through DriverExtracao, so the generic failure heading is renamed.
    const ResultadoExtracao x = ExtraiArquivoZip(copia, pasta, d);
    if (!x.falhou) {
        ++r_.zipsExtraidos;
    } else {
        ++r_.contadores.naoDescompactados;
        desfecho(DesfechoRemessa::Situacao::NaoDescompactada, zip,
                 "o arquivo compactado não pôde ser aberto");
    }
    // The copy is removed whether or not extraction worked, and a failure to remove it is ignored.
    std::error_code ec;
    fs::remove(copia, ec);
    // The sender's compaction names its file after its state: the file takes the archive's name.
    const fs::path extraido = pasta / (nome.substr(0, std::min<std::size_t>(2, nome.size())) + "0000" +
                                       competencia_.aaaamm() + ".VLT");
    const fs::path destino = pasta / (nome + ".VLT");
    for (const fs::path& f : x.extraidos) {
        if (f == extraido) continue;
        driver_.erro("Arquivo " + f.filename().string() + " de " + zip.filename().string() +
                     " não foi importado: o arquivo de transmissão de uma regional se chama " +
                     extraido.filename().string());
        fs::remove(f, ec);
    }
    // When the archive already bears the sender's name, source and target are the same and nothing
    // is renamed; a rename failure is ignored.
    if (extraido != destino && fs::exists(extraido)) fs::rename(extraido, destino, ec);
}

// Only regular files that pass the name test are listed. Sorting by file name makes the processing
// order independent of directory order, and a folder that cannot be read gives an empty list.
std::vector<fs::path> ExecucaoRegional::arquivosRegionais() {
    std::vector<fs::path> lista;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(pasta_->caminho(), ec))
        if (e.is_regular_file() && ArquivoRegional(e.path().filename().string(), gestor_.uf, competencia_))
            lista.push_back(e.path());
    std::sort(lista.begin(), lista.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    return lista;
}

PassoRegional ExecucaoRegional::arquivo(const fs::path& caminho) {
    PassoRegional passo;
    const std::string remessa = NomeSemExtensao(caminho.string());
    // The generation moment is the file's modification time, which ControleRemessa compares with
    // the last batch stored.
    const DataHora geracao = dataModificacao(caminho.string());
    std::error_code ec;
    // A refused generation date deletes the file and stores nothing; no transaction has started
    // yet.
    if (const std::string data = GeracaoRecusada(geracao); !data.empty()) {
        driver_.avisa(MensagemGeracaoRecusada(remessa, data));
        desfecho(DesfechoRemessa::Situacao::Recusada, caminho, "data de geração impossível: " + data);
        fs::remove(caminho, ec);
        return passo;
    }
    // Decided and stored under the batch number's lock: another workstation's import of the same
    // file waits, then decides on what this one committed.
    Transaction tx(db_, Transaction::Modo::Carga);
    trava_.trava(tx, remessa, driver_);
    // Asked only after the lock is held, so the answer reflects what another workstation has just
    // committed.
    const ControleRemessa::Situacao s = controle_.situacao(tx, remessa, geracao);
    // The refusal is recorded through db_, not through tx, since this path commits nothing; the
    // file is deleted so no later run lists it.
    if (s == ControleRemessa::Situacao::Recusada) {
        const std::string aviso =
            "Esta remessa já foi importada ou é anterior a última existente na base '" + remessa + "'";
        driver_.avisa(aviso);
        RegistraOperacaoAParte(db_, {operacao::kImportacaoRegional, Desfecho::Recusada, competencia_, remessa,
                                     geracao, 0, std::nullopt, caminho.string(), aviso});
        desfecho(DesfechoRemessa::Situacao::Recusada, caminho,
                 "já importada ou anterior à última existente na base");
        fs::remove(caminho, ec);
        return passo;
    }
    if (s == ControleRemessa::Situacao::Carregada) {
        const std::string nome = remessa + ".VLT";
        // A caller-supplied question takes precedence over the driver's dialog; the answer is kept
        // for the run's result.
        substituicao_ = op_.perguntaSubstituicao
                            ? op_.perguntaSubstituicao(nome)
                            : driver_.pergunta("VELT02",
                                               "Esta remessa já se encontra carregada na base de dados. "
                                               "Deseja substituí-la ? " +
                                                   nome);
        if (!substituicao_) {
            desfecho(DesfechoRemessa::Situacao::Recusada, caminho,
                     "já carregada na base; a substituição não foi confirmada");
            fs::remove(caminho, ec);
            return passo;
        }
    }

    passo.lido = true;
    try {
        le(tx, caminho, remessa, geracao, passo);
        // Recorded inside tx, so the record commits or rolls back with the data. The imported
        // total is given only when the statistics row was written.
        RegistraOperacao(
            tx,
            {operacao::kImportacaoRegional, Desfecho::Concluida, competencia_, remessa, geracao,
             passo.estatistica ? std::optional<std::int64_t>(passo.protocolo.totalImportado) : std::nullopt,
             passo.linhas, caminho.string(), passo.parcial ? "importação parcial da remessa" : ""});
        tx.commit();
    } catch (const DatabaseError& falha) {
        // The rollback comes first; the failure is then recorded through db_ so the record
        // survives, and the rethrow lets executa decide whether the run goes on.
        tx.rollback();
        RegistraOperacaoAParte(
            db_,
            {operacao::kImportacaoRegional, falha.cancelada() ? Desfecho::Interrompida : Desfecho::Falhou,
             competencia_, remessa, geracao, 0, std::nullopt, caminho.string(), falha.what()});
        throw;
    }
    // Deleted only now that its pass is committed.
    fs::remove(caminho, ec);
    return passo;
}

void ExecucaoRegional::le(Transaction& tx, const fs::path& caminho, const std::string& remessa,
                          const DataHora& geracao, PassoRegional& passo) {
    driver_.progresso(0, 100);
    driver_.status("Processando arquivo " + remessa);
    driver_.processaEventos();
    // The file's state is reset: the staging copy restarts at offset 0, so nothing from the
    // previous file is read back.
    estagio_.clear();
    estabelecimentos_.clear();
    copia_.recomeca();
    // Maps a CNES to its index in estabelecimentos_ and keeps the order of first appearance.
    std::map<std::string, std::uint32_t> porCnes;
    // Set by any line with an unknown CNES; the batch then gets no control row at all.
    bool cnesInvalido = false;

    const ParametrosCritica p{competencia_, dir_, remessa, geracao};
    CriticaRegional critica(cache_, caminho, p);
    LeitorLinhas leitor(caminho);
    std::string_view linha;
    // An empty file leaves linha empty, so its length matches no layout and no line is read.
    if (!leitor.proxima(linha)) linha = {};
    const std::size_t tamanho = linha.size();
    RegistroRemessa reg;
    std::string remontada, campos;
    // Only a first line of the transmission length, or one character shorter, is read. Every later
    // line must have the first line's length, and the first line that differs stops the loop and
    // stays in linha for the layout check.
    if (tamanho == kTamanhoLinhaTransmissao || tamanho == kTamanhoLinhaTransmissao - 1) {
        bool fim = false;
        while (!fim && linha.size() == tamanho) {
            ++passo.linhas;
            const CamposLidos f = CortaLinhaTransmissao(linha);
            LinhaDoLayoutRemessa(f, tamanho, remontada);
            // The rebuilt layout line is parsed, so transmission lines go through the same field
            // access and critique as an establishment's lines.
            reg.carrega(remontada);
            const std::string& cnes = f[campo::Cnes];
            bool erro = false;
            if (!VersaoRegionalAceita(f[campo::Versao])) {
                critica.mensagem(passo.linhas, cp1252::fromUtf8(" Versão incorreta ") + f[campo::Versao]);
                erro = true;
            }
            if (!cache_.cnesValido(cnes)) {
                critica.mensagem(passo.linhas,
                                 cp1252::fromUtf8(" CNES não é um CNES válido (cnesval.txt) ") + cnes);
                erro = true;
                cnesInvalido = true;
            }
            const char tipo = reg.tipo();
            // Only types 2, 4 and 5 get the full critique; other types are checked for version and
            // CNES only.
            if (tipo == '2' || tipo == '4' || tipo == '5')
                erro = critica.critica(reg, cnes, passo.linhas) || erro;

            // An existing CNES keeps its index; a new one gets the next index and an empty
            // establishment.
            auto [it, novo] = porCnes.emplace(cnes, std::uint32_t(estabelecimentos_.size()));
            if (novo) estabelecimentos_.push_back(Estabelecimento{cnes, {}, false});
            Estabelecimento& e = estabelecimentos_[it->second];
            Estagiada s{it->second, tipo, erro, {' ', ' ', ' ', ' ', ' ', ' '}, 0, 0};
            const auto cmpt = reg[C::Competencia];
            std::copy_n(cmpt.begin(), std::min<std::size_t>(cmpt.size(), 6), s.competencia.begin());
            campos.clear();
            // All layout fields are joined by the separator, so a line with N fields is staged
            // with N - 1 separators.
            for (std::size_t i = 0; i < kCamposRemessa; ++i) {
                if (i) campos += kSeparador;
                campos += reg[static_cast<C>(i)];
            }
            s.posicao = copia_.acrescenta(campos);
            s.tamanho = std::uint32_t(campos.size());
            e.linhas.push_back(std::uint32_t(estagio_.size()));
            estagio_.push_back(s);
            // Events are processed once every 1024 lines, when the low ten bits of the count are
            // zero.
            if ((passo.linhas & 1023) == 0) driver_.processaEventos();
            // At the end of the file linha is cleared, so the check after the loop sees no
            // out-of-layout line.
            fim = !leitor.proxima(linha);
            if (fim) linha = {};
        }
    }

    // An establishment whose consolidated lines repeat one another is left out.
    for (Estabelecimento& e : estabelecimentos_) {
        bool consolidadoCorreto = false;
        std::size_t total = 0;
        std::unordered_set<std::string> distintos;
        for (std::uint32_t i : e.linhas) {
            const Estagiada& s = estagio_[i];
            if (s.tipo != '5') continue;
            // Repetition matters only for an establishment with at least one faultless
            // consolidated line.
            if (!s.erro) consolidadoCorreto = true;
            ++total;
            // As "select distinct" tells rows apart: values without trailing blanks, and the status.
            std::string chave(1, s.erro ? '9' : '1');
            copia_.le(s.posicao, s.tamanho, campos);
            for (auto v : separa(campos)) {
                chave += aparaDireita(v);
                chave += kSeparador;
            }
            distintos.insert(std::move(chave));
        }
        // For example, three type-5 lines of which two are identical give 2 distinct keys against
        // a total of 3, so the establishment is left out. The status is part of the key, so a
        // faulty and a faultless copy count as different.
        if (!consolidadoCorreto || distintos.size() == total) continue;
        for (std::uint32_t i : e.linhas) estagio_[i].erro = true;
        critica.mensagemArquivo(
            cp1252::fromUtf8("           O arquivo contém registros de atendimento consolidado duplicados."));
        critica.mensagemArquivo(cp1252::fromUtf8("           A regional deve solicitar ao prestador ") +
                                e.cnes + cp1252::fromUtf8(" nova geração da remessa "));
        critica.mensagemArquivo(cp1252::fromUtf8("           na versão mais atual do VELT01"));
    }
    // An establishment with a faulty line is left out whole.
    for (Estabelecimento& e : estabelecimentos_) {
        // One faulty line marks the establishment, and all its lines are marked too, so
        // competenciasDe skips them all.
        for (std::uint32_t i : e.linhas) e.erro = e.erro || estagio_[i].erro;
        if (!e.erro) continue;
        for (std::uint32_t i : e.linhas) estagio_[i].erro = true;
        passo.parcial = true;
    }

    // Returns the trimmed, sorted, distinct competências of the establishment's kept lines that
    // the filter accepts. An establishment left out gives an empty set, so it gets no lock, no
    // delete and no establishment row.
    auto competenciasDe = [&](const Estabelecimento& e, auto&& aceita) {
        std::set<std::string> cmpts;
        for (std::uint32_t i : e.linhas)
            if (!estagio_[i].erro && aceita(estagio_[i]))
                cmpts.emplace(aparaDireita(std::string_view(estagio_[i].competencia.data(), 6)));
        return cmpts;
    };
    auto todas = [](const Estagiada&) { return true; };
    // The batch numbers of the establishments whose rows this file changes (CNES and month) are
    // held as an establishment's import holds its own; then the counters are held before anything
    // is numbered, so that another workstation's import waits for this file rather than take its
    // numbers halfway.
    {
        // Lock keys are the CNES followed by the month, one per establishment and competência
        // taken from this file.
        std::vector<std::string> numeros;
        for (const Estabelecimento& e : estabelecimentos_)
            for (const std::string& cmpt : competenciasDe(e, todas)) numeros.push_back(e.cnes + cmpt);
        trava_.trava(tx, std::move(numeros), driver_);
        armazena_.travaNumeracao(tx);
    }
    // Through a server the statements of many establishments go in blocks, each kind sent whole
    // before what depends on it.
    if (substituicao_) {
        // When the batch replaces one already loaded, the establishment rows of every taken CNES
        // and month are deleted first, so the inserts below can add them afresh.
        LoteDeLinhas lote(delHosp_);
        for (const Estabelecimento& e : estabelecimentos_)
            for (const std::string& cmpt : competenciasDe(e, todas)) {
                delHosp_.bind("cnes", e.cnes).bind("cmpt", cmpt);
                lote.adiciona(tx);
            }
        lote.envia(tx);
        // Only rows of this batch still marked imported are marked substituted; the month comes
        // from the batch number itself.
        updSubstituida_.bind("st1", ControleRemessa::kSubstituida)
            .bind("remessa", remessa)
            .bind("cmpt", ControleRemessa::competencia(remessa).aaaamm())
            .bind("st2", ControleRemessa::kImportada)
            .execute(tx);
    }
    // What earlier imports stored from this batch for the establishments taken now; those left
    // out keep theirs.
    {
        LoteDeLinhas internacoes(delInternacao_), consolidados(delConsolidado_);
        for (const Estabelecimento& e : estabelecimentos_) {
            // An establishment left out keeps what earlier imports stored for it under this batch.
            if (e.erro) continue;
            bool individual = false, consolidado = false;
            for (std::uint32_t i : e.linhas) {
                // Types 2 and 4 are stored as admissions and type 5 as consolidated, so only the
                // table the file feeds for this CNES is cleared.
                individual = individual || estagio_[i].tipo == '2' || estagio_[i].tipo == '4';
                consolidado = consolidado || estagio_[i].tipo == '5';
            }
            if (individual) {
                delInternacao_.bind("cnes", e.cnes).bind("rem", remessa);
                internacoes.adiciona(tx);
            }
            if (consolidado) {
                delConsolidado_.bind("cnes", e.cnes).bind("rem", remessa);
                consolidados.adiciona(tx);
            }
        }
        // Both deletes are sent before any store, so newly stored rows of this batch are never
        // caught by them.
        internacoes.envia(tx);
        consolidados.envia(tx);
    }
    for (const Estabelecimento& e : estabelecimentos_)
        if (!e.erro) armazenaEstabelecimento(tx, e, remessa, geracao);

    // The establishment rows: without movement first, then with movement, none replaced.
    LoteDeLinhas linhasHosp(insHosp_);
    auto linhaHosp = [&](const std::string& cnes, const std::string& cmpt, const char* status) {
        insHosp_.bind("cnes", cnes).bind("cmpt", cmpt).bind("st", status);
        linhasHosp.adiciona(tx);
    };
    // A type-3 line contributes only an establishment row; armazenaEstabelecimento does not store
    // it as data.
    for (const Estabelecimento& e : estabelecimentos_)
        for (const std::string& cmpt : competenciasDe(e, [](const Estagiada& s) { return s.tipo == '3'; }))
            linhaHosp(e.cnes, cmpt, ControleRemessa::kSemMovimento);
    // An existing row of the same CNES and month is never replaced, so the order of these two
    // loops decides which status a month with both kinds of line keeps.
    for (const Estabelecimento& e : estabelecimentos_)
        for (const std::string& cmpt : competenciasDe(e, [](const Estagiada& s) { return s.tipo != '3'; }))
            linhaHosp(e.cnes, cmpt, ControleRemessa::kComMovimento);
    linhasHosp.envia(tx);

    // A file whose first line has the wrong length stored nothing: it is never counted nor
    // recorded as imported, only rejected below.
    if (!cnesInvalido && passo.linhas > 0) {
        if (passo.parcial) {
            controle_.linhaRemessa(tx, remessa, geracao, ControleRemessa::kRecusada);
            ++r_.contadores.comErros;
        } else {
            controle_.linhaRemessa(tx, remessa, geracao, ControleRemessa::kImportada);
            ++r_.contadores.importados;
        }
    }
    // Anything left in linha stopped the loop with a different length. A last line holding only
    // the character \x1a is not counted as out of layout.
    const bool linhaForaDoLeiaute = linha.size() > 1 || (linha.size() == 1 && linha[0] != '\x1a');
    if (linhaForaDoLeiaute) {
        critica.mensagemArquivo(
            "         1 O tamanho do registro nao confere com o lay-out de saida do VELT02");
        if (!cnesInvalido) controle_.linhaRemessa(tx, remessa, geracao, ControleRemessa::kRecusada);
    }

    // Closing the critique reports whether an error file or an agravo file was written, for the
    // counters.
    const ResultadoCritica arquivos = critica.fecha();
    if (arquivos.gravouErros()) ++r_.contadores.arquivosErro;
    if (arquivos.gravouAgravo()) ++r_.contadores.arquivosAgravo;
    using S = DesfechoRemessa::Situacao;
    if (passo.linhas < 1)
        desfecho(S::Recusada, caminho, "a primeira linha não tem o tamanho do leiaute de transmissão");
    else if (passo.parcial || linhaForaDoLeiaute)
        desfecho(S::ImportadaEmParte, caminho,
                 linhaForaDoLeiaute ? "uma linha não tem o tamanho do leiaute de transmissão"
                                    : "estabelecimento(s) com erros deixado(s) de fora");
    else
        desfecho(S::Importada, caminho, "");
    // back() is the outcome pushed just above for this file.
    r_.desfechos.back().arquivoErros = arquivos.arquivoErros;

    // With no line read there is no statistics row and no protocol.
    if (passo.linhas < 1) return;
    EstatisticaRemessa e;
    // The figures count every row of the batch number, so rows that establishments left out kept
    // from earlier imports are counted too. Modality "01" sums quantities and "02" counts rows.
    e.inseridos = figura(tx, totInternacoes_, remessa) + figura(tx, totConsolidados_, remessa);
    e.ambulatoriais = figura(tx, somaAmbulatoriais_, remessa, "01");
    e.internacoes = figura(tx, totHospitalares_, remessa, "02");
    e.consolidados = figura(tx, somaConsolidados_, remessa);
    // A non-empty answer is the failure message. Le returns normally, so arquivo still commits
    // this file's data, and only the run stops after it.
    const std::string falha = controle_.linhaEstatistica(tx, remessa, competencia_, e, passo.linhas);
    if (!falha.empty()) {
        driver_.erro(falha);
        passo.interrompe = true;
        return;
    }
    passo.estatistica = true;
    DadosProtocolo& d = passo.protocolo;
    d.regional = true;
    // The protocol fields are filled only after the statistics row succeeded, so a protocol always
    // matches a written row.
    d.momento = agora();
    d.gestor = cp1252::toUtf8(gestor_.identificacao) + "  -  UF: " + cp1252::toUtf8(gestor_.uf) +
               "  -  Cod Município: " + cp1252::toUtf8(gestor_.codmunic);
    d.arquivo = remessa;
    d.competencia = op_.competencia;
    d.totalImportado = e.inseridos;
    d.registrosLidos = passo.linhas;
    d.ambulatoriais = e.ambulatoriais;
    d.internacoes = e.internacoes;
    d.consolidados = e.consolidados;
    d.atendimentos = e.total();
}

// Reads back the staged fields of the establishment's data lines, sorts them and passes them to
// armazena in one staging copy.
void ExecucaoRegional::armazenaEstabelecimento(Transaction& tx, const Estabelecimento& e,
                                               const std::string& remessa, const DataHora& geracao) {
    // Its stored lines in the order of medical record number and admission date (texts compared
    // as the server does, without trailing blanks), lines of one key in file order.
    struct Chave {
        std::string_view pront, internacao;
        std::uint32_t linha;
    };
    std::vector<Chave> ordem;
    std::vector<std::string> textos;
    std::vector<std::array<std::string_view, kCamposRemessa>> campos;
    // Both vectors are reserved to the line count: without that, growing textos could move short
    // strings' characters and leave the views in campos dangling.
    textos.reserve(e.linhas.size());
    campos.reserve(e.linhas.size());
    for (std::uint32_t i : e.linhas) {
        // Lines without movement are not stored as data; an establishment with only such lines
        // stores nothing here.
        if (estagio_[i].tipo == '3') continue;
        textos.emplace_back();
        copia_.le(estagio_[i].posicao, estagio_[i].tamanho, textos.back());
        campos.push_back(separa(textos.back()));
        const auto& v = campos.back();
        ordem.push_back({aparaDireita(v[static_cast<std::size_t>(C::Prontuario)]),
                         aparaDireita(v[static_cast<std::size_t>(C::DataInternacao)]),
                         std::uint32_t(campos.size() - 1)});
    }
    if (ordem.empty()) return;
    // Keys are compared byte by byte as string views of trimmed values.
    std::stable_sort(ordem.begin(), ordem.end(), [](const Chave& a, const Chave& b) {
        if (a.pront != b.pront) return a.pront < b.pront;
        return a.internacao < b.internacao;
    });
    CopiaEstagio copia;
    copia.recomeca(remessa);
    for (const Chave& k : ordem) copia.acrescenta(e.cnes, campos[k.linha]);
    armazena_.armazena(tx, copia, e.cnes, remessa, geracao, numeracao_);
    // The numbering is written after each establishment, so the next establishment continues from
    // it.
    armazena_.gravaNumeracao(tx);
}

// The returned reference holds only until the next outcome is pushed.
DesfechoRemessa& ExecucaoRegional::desfecho(DesfechoRemessa::Situacao s, const fs::path& arquivo,
                                            std::string motivo) {
    DesfechoRemessa d;
    d.situacao = s;
    d.arquivo = arquivo.filename().string();
    d.motivo = std::move(motivo);
    r_.desfechos.push_back(std::move(d));
    return r_.desfechos.back();
}

// The modality is bound only for the statements that take it. The first column is read as text and
// parsed, and a query with no row gives 0.
long long ExecucaoRegional::figura(Transaction& tx, Statement& st, const std::string& remessa,
                                   const char* modalidade) {
    st.bind("remessa", remessa);
    if (modalidade) st.bind("modalidade", modalidade);
    Cursor c = st.open(tx);
    if (!c.next()) return 0;
    const std::string t = c.text(std::size_t(0));
    return t.empty() ? 0LL : std::stoll(t);
}

}  // namespace

// The five counted lines in this order, with the count of archives not extracted passed
// separately.
std::vector<std::string> LinhasResumoRegional(const ContadoresRegional& c) {
    return LinhasResumo({{c.selecionados, "arquivo(s) selecionado(s)"},
                         {c.importados, "arquivo(s) importado(s) sem erros (importação total da remessa)"},
                         {c.arquivosErro, "arquivo(s) de erro(s) gerado(s)"},
                         {c.arquivosAgravo, "arquivo(s) de agravo gerado(s)"},
                         {c.comErros, "arquivo(s) importado(s) com erros (importação parcial da remessa)"}},
                        c.naoDescompactados, 5);
}

std::vector<std::string> LinhasResumoRegionalInterrompida(const ContadoresRegional& c) {
    std::vector<std::string> l = LinhasResumoRegional(c);
    // The first line returned is replaced by the interruption notice, and the counts stay as they
    // are.
    l.front() = "Importação interrompida...";
    return l;
}

// Accepts only a 17-character name: UF in positions 0-1, any five characters, the competência in
// positions 7-12, and ".VLT" compared after maiuscula. So "XX12345" followed by aaaamm and ".vlt"
// passes, while a UF or competência not exactly 2 or 6 characters long refuses every name.
bool ArquivoRegional(const std::string& nome, const std::string& uf, const Competencia& cmpt) {
    const std::string& competencia = cmpt.aaaamm();
    if (nome.size() != 17 || uf.size() != 2 || competencia.size() != 6) return false;
    if (nome.compare(0, 2, uf) != 0 || nome.compare(7, 6, competencia) != 0) return false;
    const char* ext = ".VLT";
    for (std::size_t i = 0; i < 4; ++i)
        if (maiuscula(nome[13 + i]) != ext[i]) return false;
    return true;
}

bool VersaoRegionalAceita(std::string_view versao) {
    if (versao.size() < 5) return false;
    // Characters 0, 2 and 4 are joined into a number: "1.0.4" gives 104 and is accepted, "1.0.3"
    // gives 103 and is refused. A version that is too short or not numeric is refused.
    const char digitos[3] = {versao[0], versao[2], versao[4]};
    const auto numero = ComoInteiro(std::string_view(digitos, 3));
    return numero && *numero >= 104;
}

ResultadoRegional ImportaRegionais(Database& db, Driver& driver, const OpcoesRegional& op) {
    InicioExecucao ini = IniciaExecucao(db, driver, op.competencia, std::nullopt, !op.arquivos.empty());
    // A refused start returns an empty result carrying the refusal and the caller's replace
    // option; nothing is extracted.
    if (ini.recusa != RecusaExecucao::Nenhuma) {
        ResultadoRegional vazio;
        vazio.substituicao = op.substituicao;
        vazio.recusa = ini.recusa;
        return vazio;
    }
    ExecucaoRegional e(db, driver, op, *ini.gestor, ini.dirtrab, ini.competencia);
    return e.executa();
}

}  // namespace velt
