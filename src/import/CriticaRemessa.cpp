/*
 * Checks the batch files sent by establishments and writes what is wrong into an error file, one
 * heading per failing record followed by its messages. CriticaRemessa::Impl::executa reads the
 * header line, refuses the file on the first header failure, then passes each fixed-length data
 * line through a Passo. Passo dispatches each record to lettered groups of checks, some of which
 * complete or clear fields in place. When a CopiaEstagio is given, each checked row is appended to
 * it, competência converted to YYYYMM. CriticaRegional keeps one Passo for a whole regional file,
 * whose records are fed to it one at a time from outside and whose texts come from the regional
 * table.
 */
#include "import/CriticaRemessa.h"

#include <optional>
#include <unordered_set>

#include "common/Catalogo.h"
#include "common/Competencia.h"
#include "common/Cp1252.h"
#include "common/DataHora.h"
#include "common/Texto.h"
#include "common/Validacao.h"
#include "data/Database.h"
#include "import/ArquivoErros.h"
#include "import/CopiaEstagio.h"
#include "import/LeitorRemessa.h"

namespace velt {

namespace {

using C = CampoRemessa;

// Every text the checks write, as the establishments know them.
enum Msg {
    // The values index kTextos and Mensagens::msg, so a new message must be added here and at the
    // same position in kTextos.
    ArquivoIncorreto,
    CnesForaGestao,
    VersaoIncorreta,
    NaoGeradoVelt01,
    TipoInvalido,
    ConsolidadoDuplicado,
    TamanhoRegistro,
    A1,
    A2,
    A3,
    A4,
    A5,
    A6,
    A7,
    A8,
    A9,
    A10,
    B1,
    B2,
    B3,
    B4,
    B5,
    C1,
    C2,
    C4,
    C5,
    D1,
    D2,
    D3,
    D4,
    D5,
    D6,
    D7,
    D8,
    D9,
    E1,
    E2,
    E3,
    E4,
    E5,
    F1,
    F2,
    F3,
    G1,
    H1,
    H2,
    H3,
    H4,
    H5,
    I2,
    I4,
    I5,
    I6,
    J1,
    J2,
    J3,
    J4,
    K2,
    K3,
    L1,
    L2,
    L3,
    L4,
    L5,
    M1,
    M2,
    M3,
    // Not a message: the count, used by the static_assert below and by the conversion loop in
    // Mensagens.
    TotalMsg
};

// The text of each message, UTF-8, in the order of Msg: `texto`, followed by the catalogue's text
// of code `catalogo` for the messages the catalogue holds.
struct TextoMensagem {
    // Repeated in each entry so that naOrdem can prove at compile time that entry m describes
    // message m.
    Msg msg;
    std::string_view texto;
    // Empty for most messages; when set, textoUtf8 looks the code up with MensagemPorCodigo at run
    // time, so E1 becomes " " followed by the catalogue text of code "13".
    std::string_view catalogo = {};
};
// The blanks around each text are written as they stand. F2 and F3 have an empty texto, so their
// message is the catalogue text alone.
constexpr TextoMensagem kTextos[] = {
    {ArquivoIncorreto, "          Arquivo incorreto "},
    {CnesForaGestao, " CNES nao pertence a esta gestao (CNES LOCAL) ou não é um CNES válido (cnesval.txt) "},
    {VersaoIncorreta, " Versão incorreta  "},
    {NaoGeradoVelt01, " Arquivo não foi gerado pelo VELT01 "},
    {TipoInvalido, " Tipo do registro informado diferente de 1,2,3,4 ou 5)"},
    {ConsolidadoDuplicado, "           O arquivo contém registros de atendimento consolidado duplicados."},
    {TamanhoRegistro, " O tamanho do registro nao confere com o lay-out da VELT"},
    {A1, " Nome do paciente nao informado"},
    {A2, " Logradouro do Paciente nao informado"},
    {A3, " Complemento incorreto"},
    {A4, " Código do municipio(IBGE) do Paciente nao informado ou invalido"},
    {A5, " UF do Paciente nao informada ou invalida"},
    {A6, " CEP do Paciente nao informado"},
    {A7, " Data de nascimento do paciente nao informada ou invalida"},
    {A8, " Sexo do paciente nao informado ou invalido"},
    {A9, " CNS do Paciente invalido - "},
    {A10, " Prontuario invalido"},
    {B1, " Codigo do procedimento realizado nao informado ou invalido"},
    {B2, " Descricao do Procedimento invalida"},
    {B3, " Procedimento realizado incompativel com o sexo"},
    {B4, " Numero de Nascidos nao informado ou invalido"},
    {B5, " DocDN nao informado ou invalido"},
    {C1, " Codigo do diagnostico principal nao informado ou invalido"},
    {C2, " Diagnostico principal incompativel com o sexo"},
    {C4, " Codigo do diagnostico secundario invalido"},
    {C5, " Diagnostico secundario incompativel com o sexo"},
    {D1, " Data de atendimento/internacao do paciente nao informada ou invalida"},
    {D2, " Competencia do atendimento/internacao maior que a competencia atual"},
    {D3, " Competencia de nascimento maior que a competencia atual"},
    {D4, " Nascimento do paciente maior que a data de internacao"},
    {D5, " Data de alta do paciente nao informada ou invalida"},
    {D6, " Data da alta superior a data do sistema"},
    {D7, " Alta do paciente diferente da data da competencia da remessa"},
    {D8, " Internacao do paciente maior que a data de alta"},
    {D9, " Data do atendimento incompativel com a modalidade informada"},
    {E1, " ", "13"},
    {E2, " Documento de Obito nao informado ou inválido"},
    {E3, " Obito nao compativel com motivo da alta"},
    {E4, " ", "76"},
    {E5, " ", "75"},
    {F1, " Fonte de remuneracao nao informada ou invalida"},
    {F2, "", "36"},
    {F3, "", "37"},
    {G1, " Numero da Guia TISS inválido"},
    {H1, " CNPJ nao informado ou invalido para fonte 6 ou 9"},
    {H2, " CNPJ nao informado ou invalido para fonte 1"},
    {H3, " CNPJ da operadora nao informado ou invalido para fonte 1"},
    {H4, " Registro da operadora nao informado ou invalido para fonte 1"},
    {H5, " Identificacao do Beneficiario nao informada ou invalida"},
    {I2, " Numero de Dias de UTI invalido"},
    {I4, " Hospital não possui leito de UTI cadastrado "},
    {I5, " Data da internacao maior que data da alta"},
    {I6, " Numero de Dias de UTI maior que o período de internacao"},
    {J1, " Competencia nao informada ou invalida"},
    {J2, " Competencia da internacao incorreta "},
    {J3, " Competencia maior do que a data atual"},
    {J4, " Competencia da alta maior que a competencia atual"},
    {K2, " Quantidade de procedimentos realizados menor que 1"},
    {K3, " Quantidade informada para este procedimento deve ser igual a 1"},
    {L1, " Modalidade Invalida "},
    {L2, " Modalidade Incompativel com o tipo de registro ambulatorial "},
    {L3, " Modalidade Incompativel com o tipo de registro internacao"},
    {L4, " Procedimento incompativel com a modalidade ambulatorial "},
    {L5, " Procedimento incompativel com a modalidade internacao "},
    {M1, " Procedimento nao é de atendimento consolidado"},
    {M2, " Este procedimento nao pode figurar como principal na internacao"},
    {M3, " Este procedimento nao pode figurar como principal no atendimento ambulatorial"},
};

// Evaluated inside the static_assert, so it runs only at compile time.
constexpr bool naOrdem() {
    for (int m = 0; m < TotalMsg; ++m)
        if (kTextos[m].msg != m) return false;
    return true;
}
// Compilation fails if an entry is missing, extra or out of order, so kTextos[m] can be indexed
// directly by a Msg.
static_assert(std::size(kTextos) == TotalMsg && naOrdem(), "one text per message, in the order of Msg");

// The texts of the same checks as they are written for the records of a regional file, each
// followed by the value concerned; a message not listed keeps the establishments' text.
constexpr TextoMensagem kTextosRegionais[] = {
    {A1, " Nome do paciente nao informado "},
    {A2, " Logradouro do Paciente nao informado "},
    {A3, " Complemento incorreto"},
    {A4, " Código do municipio(IBGE) do Paciente nao informado ou invalido "},
    {A5, " UF do Paciente nao informada ou invalida "},
    {A6, " CEP do Paciente nao informado "},
    {A7, " Data de nascimento do paciente nao informada ou invalida - "},
    {A8, " Sexo do paciente nao informado ou invalido "},
    {A9, " CNS do Paciente invalido - "},
    {A10, " Prontuario invalido "},
    {B1, " Codigo do procedimento realizado nao informado ou invalido "},
    {B2, " Descricao do Procedimento invalida "},
    {B3, " Procedimento realizado incompativel com o sexo "},
    {B4, " Numero de Nascidos nao informado ou invalido "},
    {B5, " DocDN nao informado ou invalido "},
    {C1, " Codigo do diagnostico principal nao informado ou invalido "},
    {C2, " Diagnostico principal incompativel com o sexo "},
    {C4, " Codigo do diagnostico secundario invalido "},
    {C5, " Diagnostico secundario incompativel com o sexo "},
    {D1, " Data do atendimento/internacao do paciente nao informada ou invalida "},
    {D2, " Competencia do atendimento/internacao maior que a competencia atual "},
    {D3, " Competencia de nascimento maior que a competencia atual "},
    {D4, " Nascimento do paciente maior que a data de internacao "},
    {D5, " Data de alta do paciente nao informada ou invalida "},
    {D6, " Data da alta superior a data do sistema "},
    {D7, " Alta do paciente diferente da data da competencia da remessa "},
    {D8, " Internacao do paciente maior que a data de alta "},
    {D9, " Data do atendimento incompativel com a modalidade ambulatorial "},
    {E1, " Motivo da alta nao informado ou invalido para a competencia "},
    {E2, " Documento de Obito nao informado ou inválido "},
    {E3, " Obito nao compativel com motivo da alta "},
    {E4, " Alta nao compativel com o procedimento realizado "},
    {E5, " Alta nao compativel com o procedimento de parto realizado "},
    {F1, " Fonte de remuneracao nao informada ou invalida "},
    {G1, " Número da Guia TISS inválido"},
    {H1, " CNPJ nao informado ou invalido para fonte 6 ou 9 "},
    {H2, " CNPJ da operadora nao informado ou invalido para fonte 1 "},
    {H3, " CNPJ da operadora nao informado ou invalido para fonte 1 "},
    {H4, " Registro da operadora nao informado ou invalido para fonte 1 "},
    {H5, " Identificacao do Beneficiario nao informada ou invalida "},
    {I2, " Numero de Dias de UTI invalido "},
    {I4, " Estabelecimento não possui leito de UTI cadastrado "},
    {I5, " Data da internacao maior que data da alta "},
    {I6, " Numero de Dias de UTI maior que o período de internacao "},
    {J1, " Competencia nao informada ou invalida "},
    {J2, " Competencia da internacao incorreta "},
    {J3, " Competencia maior do que a data atual "},
    {J4, " Competencia da alta maior que a competencia atual "},
    {L1, " Modalidade Invalida "},
    {L5, " Procedimento incompativel com a modalidade hospitalar "},
    {M1, " Procedimento nao é de atendimento consolidado "},
    {M2, " Procedimento nao é de atendimento individualizado internacao "},
    {M3, " Procedimento nao é de atendimento individualizado ambulatorial "},
};

// For a regional file the regional list is searched entry by entry, and a hit returns its text
// with no catalogue lookup. Messages the list lacks, such as ArquivoIncorreto, F2, F3, K2, K3 and
// L2 to L4, fall through to kTextos.
std::string textoUtf8(int m, bool regional = false) {
    if (regional)
        for (const auto& t : kTextosRegionais)
            if (t.msg == m) return std::string(t.texto);
    std::string t(kTextos[m].texto);
    // Only entries with a catalogue code append it, so E4 is " " plus the catalogue text of code
    // "76".
    if (!kTextos[m].catalogo.empty()) t += MensagemPorCodigo(kTextos[m].catalogo);
    return t;
}

// A record counts as parto_ in criticaRegistro only when its procedure equals one of these codes
// and the cache has it as cadastrado; that flag drives B4, B5 and E5.
constexpr const char* kPartos[] = {"0310010039", "0310010047", "0411010026",
                                   "0411010034", "0411010042", "0310010055"};

// The two numeric kinds TipoConteudo reports; a value of zeros is a separate kind and does not
// count.
bool numero(int t) {
    return t == tipo::NumeroComBrancos || t == tipo::Numero;
}
bool naoInformado(int t) {
    return t == tipo::Vazio || t == tipo::Brancos;
}
bool naoInformadoOuZero(int t) {
    return naoInformado(t) || t == tipo::Zero;
}

// Reading past the end yields a blank, so a Data8 built from a short or empty field still holds 8
// characters and never reads out of range.
char em(std::string_view s, std::size_t i) {
    return i < s.size() ? s[i] : ' ';
}

// DDMMYYYY as YYYYMMDD, and its month YYYYMM, for comparisons of texts.
struct Data8 {
    // Not null-terminated; read only through the two views below.
    char t[8];
    explicit Data8(std::string_view ddmmaaaa) {
        // Source positions for each target character: "25122023" becomes "20231225", so aaaamm()
        // is "202312" and plain text comparison orders dates.
        static constexpr int ordem[8] = {4, 5, 6, 7, 2, 3, 0, 1};
        for (int i = 0; i < 8; ++i) t[i] = em(ddmmaaaa, ordem[i]);
    }
    std::string_view aaaammdd() const { return {t, 8}; }
    std::string_view aaaamm() const { return {t, 6}; }
};

// A record's MMYYYY as YYYYMM.
std::string competenciaAAAAMM(std::string_view mmaaaa) {
    // Used for establishment files and for the staged copy. A regional record already carries
    // YYYYMM; see competenciaDoRegistro.
    return Competencia::deMMAAAA(mmaaaa).aaaamm();
}

// Day number of a valid DDMMYYYY date (each part read as ValidaData reads it); days beyond the
// month's end run into the next month.
long diaCorrido(std::string_view ddmmaaaa) {
    // A part that is not a whole number becomes 0. The callers pass only dates that passed
    // dataValida, so that case does not arise there.
    const long d = ComoInteiro(ddmmaaaa.substr(0, 2)).value_or(0);
    const long m = ComoInteiro(ddmmaaaa.substr(2, 2)).value_or(0);
    const long y = ComoInteiro(ddmmaaaa.substr(4, 4)).value_or(0);
    return NumeroDoDia(y, m, d);
}

// Any table value other than "M" or "F", and patient sex "I", never conflict.
bool sexoIncompativel(std::string_view sexoTabela, std::string_view sexoPaciente) {
    return (sexoTabela == "M" && sexoPaciente == "F") || (sexoTabela == "F" && sexoPaciente == "M");
}

// Positions 6 to 8 of the code: "0301010000" qualifies. Such a procedure skips the sex, parto and
// M checks and, in establishment files, L4 and L5. Instead it needs a description (B2).
bool procedimentoZeros(std::string_view proc) {
    return proc.size() >= 9 && proc.substr(6, 3) == "000";
}

// The texts in Windows-1252, converted once per run.
struct Mensagens {
    // Indexed by Msg, already in Windows-1252 as written to the error file.
    std::vector<std::string> msg;
    // Besides choosing the text table, this flag switches Passo's behaviour: values appended to
    // messages, the CNES in headings, the competência format and the L checks.
    const bool regional;
    explicit Mensagens(bool deRegional = false) : regional(deRegional) {
        // Converted once per Mensagens object, that is once per CriticaRemessa and once per
        // CriticaRegional, not once per file or message.
        for (int m = 0; m < TotalMsg; ++m) msg.push_back(cp1252::fromUtf8(textoUtf8(m, regional)));
    }
    const std::string& operator[](int m) const { return msg[m]; }
};

}  // namespace

// Lives as long as its CriticaRemessa, so every file it checks reuses the same converted texts.
struct CriticaRemessa::Impl {
    Database& db;
    const CacheReferencia& cache;
    Driver& driver;
    // Built with the establishments' texts.
    Mensagens msg;

    Impl(Database& d, const CacheReferencia& c, Driver& dr) : db(d), cache(c), driver(dr) {}

    ResultadoCritica executa(const std::filesystem::path& arquivo, const ParametrosCritica& p,
                             CopiaEstagio* copia);
};

namespace {

// The state of the reading of one batch file.
class Passo {
public:
    // Built fresh for each establishment file, but kept for a whole regional file. The error
    // output and the notification output are both named from the directory and batch name in p.
    Passo(const Mensagens& msg, const CacheReferencia& cache, const std::filesystem::path& arquivo,
          const ParametrosCritica& p, ResultadoCritica& r)
        : msg_(msg),
          cache_(cache),
          p_(p),
          r_(r),
          nomeArquivo_(arquivo.filename().string()),
          erros_(p.diretorio, p.remessa),
          agravo_(NomeArquivoAgravo(p.diretorio, p.remessa)) {
        // Today is read once per Passo, so every record of a run is compared with the same day
        // even if the run crosses midnight.
        const DataHora hoje = agora();
        char buf[16];
        // hoje_ becomes YYYYMMDD, e.g. "20240305", so it compares as text with Data8::aaaammdd().
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", hoje.ano, hoje.mes, hoje.dia);
        hoje_.assign(buf, 8);
        // mesAtual_ is YYYYMM, compared as text by D2, D3 and J3.
        mesAtual_ = Competencia::atual().aaaamm();
    }

    ArquivoErros& erros() { return erros_; }
    ArquivoSaida& agravo() { return agravo_; }

    // Every message marks the whole result as failed. The record's heading is written first, at
    // most once per record, through preparaCabecalho.
    void erro(std::int64_t linha, int m, std::string_view valor = {}) {
        r_.erro = true;
        preparaCabecalho();
        // Without a value the converted text is passed as it stands. With one, it is copied into
        // texto_ and the value appended, e.g. A9 followed by the CNS as received.
        if (valor.empty()) {
            erros_.mensagem(linha, msg_[m]);
        } else {
            texto_.assign(msg_[m]);
            texto_ += valor;
            erros_.mensagem(linha, texto_);
        }
    }

    // Checks one data line (already split and normalised); completes reg's fields in place.
    void criticaRegistro(RegistroRemessa& reg, std::int64_t linha) {
        // Kept for m, v and preparaCabecalho, which are only called during this call; reg_ must
        // not be read after it returns.
        linha_ = linha;
        reg_ = &reg;
        const char t = reg.tipo();
        const auto proc = reg[C::Procedimento];
        // Looked up once per record and shared by groups B, C, K, L and M. It is null for a code
        // the cache does not know, and every group tests for that.
        proc_ = cache_.dadosProcedimento(proc);
        cadastrado_ = proc_ && proc_->cadastrado;
        parto_ = false;
        if (cadastrado_)
            for (const char* p : kPartos)
                if (proc == p) parto_ = true;
        // Types 2 and 4 get the full individual checks and type 5 the consolidated subset. Any
        // other type gets TipoInvalido with no heading, since the flag is cleared first.
        if (t == '2' || t == '4') {
            cabecalhoPendente_ = true;
            individual(reg, t);
        } else if (t == '5') {
            cabecalhoPendente_ = true;
            consolidado(reg);
        } else {
            cabecalhoPendente_ = false;
            erro(linha, TipoInvalido);
        }
        // Cleared afterwards so that a later message outside a record cannot pick up this record's
        // stale heading.
        cabecalhoPendente_ = false;
    }

    // File messages after the records stand under no heading.
    void fimDosRegistros() { cabecalhoPendente_ = false; }

private:
    // The heading is built only for a record that gets a message: for types "2" and "4" the line
    // number, the patient's name and the admission date, for type "5" the procedure.
    void preparaCabecalho() {
        // Only the first message of a record builds the heading; the later ones find the flag
        // cleared.
        if (!cabecalhoPendente_) return;
        cabecalhoPendente_ = false;
        const auto& reg = *reg_;
        cabecalho_ = NumeroLinha(linha_);
        cabecalho_ += ' ';
        if (msg_.regional) {
            // A regional file holds many establishments: the heading names the record's.
            cabecalho_ += r_.cnes;
            cabecalho_ += ' ';
        }
        if (reg.tipo() == '5') {
            cabecalho_ += reg[C::Procedimento];
        } else {
            cabecalho_ += reg[C::NomePaciente];
            cabecalho_ += ' ';
            cabecalho_ += reg[C::DataInternacao];
        }
        // Handed to erros_ before the first message of the record.
        erros_.preparaCabecalho(cabecalho_);
    }

    // Carries its value in both kinds of file; v carries it only in a regional one.
    void m(int mensagem, std::string_view valor = {}) { erro(linha_, mensagem, valor); }
    // A message that carries its value only in a regional file.
    void v(int mensagem, std::string_view valor) { erro(linha_, mensagem, msg_.regional ? valor : ""); }
    // The same with two values, joined by " - ".
    void v(int mensagem, std::string_view a, std::string_view b) {
        // Establishment files get the bare text.
        if (!msg_.regional) return erro(linha_, mensagem);
        valor_.assign(a);
        valor_ += " - ";
        valor_ += b;
        erro(linha_, mensagem, valor_);
    }
    // The record's competência as YYYYMM: a regional file carries it so already.
    std::string competenciaDoRegistro(std::string_view cmpt) const {
        // An establishment's "032024" becomes "202403"; a regional "202403" passes through
        // unchanged.
        return msg_.regional ? std::string(cmpt) : competenciaAAAAMM(cmpt);
    }

    // Every group runs even after earlier failures, so one record can receive many messages. The
    // order matters: grupoD sets internacaoValida_ and saidaValida_, which grupoI reads, and
    // grupoH and grupoK rewrite fields before the row is staged.
    void individual(RegistroRemessa& reg, char t) {
        grupoA(reg);
        grupoB(reg);
        grupoC(reg);
        grupoD(reg, t);
        grupoE(reg);
        grupoF(reg);
        grupoG(reg);
        grupoHIndividual(reg);
        grupoI(reg);
        grupoJ(reg, t);
        grupoK(reg, t);
        grupoL(reg, t);
        grupoM(reg, t);
    }

    // Only procedure, record type, quantity and competência are checked for type 5; the patient
    // and date groups do not apply.
    void consolidado(RegistroRemessa& reg) {
        grupoB(reg);
        grupoM(reg, '5');
        grupoK(reg, '5');
        grupoJ(reg, '5');
        // F and H run from competência 201207 on, or earlier when the source field is not blank.
        if (p_.competencia.aaaamm() >= "201207" || !apara(reg[C::FonteRemuneracao]).empty()) {
            grupoF(reg);
            grupoHConsolidado(reg);
        }
    }

    void grupoA(const RegistroRemessa& reg) {
        if (naoInformado(TipoConteudo(reg[C::NomePaciente]))) m(A1);
        if (naoInformado(TipoConteudo(apara(reg[C::Logradouro])))) m(A2);
        const int compl_ = TipoConteudo(reg[C::Complemento]);
        // Only an empty, blank or Outro value is accepted, so a complement that is a number or
        // zeros fails.
        if (!(naoInformado(compl_) || compl_ == tipo::Outro)) m(A3);
        // Both conditions are needed: a code the cache knows but that is not numeric still fails.
        if (!(cache_.municipio(reg[C::Municipio]) && numero(TipoConteudo(reg[C::Municipio]))))
            v(A4, reg[C::Municipio]);
        // The UF must be known to the cache and classed as Outro by TipoConteudo.
        if (!(cache_.estado(reg[C::UF]) && TipoConteudo(reg[C::UF]) == tipo::Outro)) v(A5, reg[C::UF]);
        if (!numero(TipoConteudo(reg[C::CEP]))) v(A6, reg[C::CEP]);
        if (!(numero(TipoConteudo(reg[C::DataNascimento])) && ValidaData(reg[C::DataNascimento])))
            v(A7, reg[C::DataNascimento]);
        const auto sexo = reg[C::Sexo];
        if (!(sexo == "M" || sexo == "F" || sexo == "I")) v(A8, sexo);
        const auto cns = reg[C::CNS];
        const int tcns = TipoConteudo(cns);
        // Empty, blanks or zeros pass. A plain number passes before 201207 and is checked with
        // ValidaCNS from then on. Any other kind, such as digits mixed with blanks, fails.
        bool cnsOk = naoInformadoOuZero(tcns);
        if (tcns == tipo::Numero) cnsOk = p_.competencia.aaaamm() < "201207" || ValidaCNS(apara(cns));
        if (!cnsOk) m(A9, cns);
        // The prontuário must be present and not all zeros.
        if (naoInformadoOuZero(TipoConteudo(apara(reg[C::Prontuario])))) v(A10, reg[C::Prontuario]);
    }

    void grupoB(const RegistroRemessa& reg) {
        const auto proc = reg[C::Procedimento];
        // No cache entry is used unless the procedure is cadastrado and numeric; otherwise B1 ends
        // the group.
        const CacheReferencia::Procedimento* p = cadastrado_ && numero(TipoConteudo(proc)) ? proc_ : nullptr;
        if (!p) return v(B1, proc);
        // A zero-ending procedure only needs a description of kind Outro, and nothing else in the
        // group applies.
        if (procedimentoZeros(proc)) {
            if (TipoConteudo(reg[C::DescricaoProcedimento]) != tipo::Outro) m(B2);
            return;
        }
        // A sex conflict ends the group, so the parto checks are skipped for that record.
        if (sexoIncompativel(p->sexo, reg[C::Sexo])) return v(B3, proc, reg[C::Sexo]);
        if (!parto_) return;
        const auto qt = reg[C::QtNascidos];
        if (!numero(TipoConteudo(qt))) return v(B4, qt);
        const auto alta = reg[C::TipoAlta];
        // Reasons "63" and "64" need no birth documents.
        if (alta == "63" || alta == "64") return;
        const auto n = ComoInteiro(qt).value_or(0);
        // A count outside 1 to 5 ends the group silently. With "02", only Nasc1 and Nasc2 are
        // looked at, and one numeric document among them is enough to avoid B5.
        if (n < 1 || n > 5) return;
        static constexpr C docs[5] = {C::Nasc1, C::Nasc2, C::Nasc3, C::Nasc4, C::Nasc5};
        for (int i = 0; i < n; ++i)
            if (TipoConteudo(reg[docs[i]]) == tipo::Numero) return;
        m(B5);
    }

    void grupoC(const RegistroRemessa& reg) {
        const auto proc = reg[C::Procedimento];
        const auto sexo = reg[C::Sexo];
        const auto diag = reg[C::DiagPrincipal];
        // A principal diagnosis is required unless the procedure starts with "02" or "0301" or the
        // procedure lacks rlCid. A diagnosis that is given is always checked.
        const bool exigido =
            proc.substr(0, 2) != "02" && proc.substr(0, 4) != "0301" && proc_ && proc_->rlCid;
        if (exigido || !apara(diag).empty()) {
            const auto* cid = cache_.cid(diag);
            if (!cid)
                v(C1, diag);
            else if (sexoIncompativel(cid->sexo, sexo))
                v(C2, diag, sexo);
            else if (cid->agravo > 0)
                notifica(reg, *cid);
        }
        const auto sec = reg[C::DiagSecundario];
        // The secondary diagnosis is optional and checked only when given.
        if (!naoInformado(TipoConteudo(sec))) {
            const auto* cid = cache_.cid(sec);
            if (!cid)
                v(C4, sec);
            else if (sexoIncompativel(cid->sexo, sexo))
                v(C5, sec, sexo);
        }
    }

    // Writes one line per notified record to the notification output, whatever the error file
    // holds: file name, CNES, prontuário, name, admission date, then code "-" description, joined
    // by blanks.
    void notifica(const RegistroRemessa& reg, const CacheReferencia::Cid& cid) {
        texto_ = nomeArquivo_;
        texto_ += ' ';
        texto_ += r_.cnes;
        texto_ += ' ';
        texto_ += reg[C::Prontuario];
        texto_ += ' ';
        texto_ += reg[C::NomePaciente];
        texto_ += ' ';
        texto_ += reg[C::DataInternacao];
        texto_ += ' ';
        texto_ += cid.codigo;
        texto_ += '-';
        texto_ += cid.descricao;
        agravo_.escreve(texto_);
    }

    static bool dataValida(std::string_view d) { return numero(TipoConteudo(d)) && ValidaData(d); }

    void grupoD(const RegistroRemessa& reg, char t) {
        const auto internacao = reg[C::DataInternacao];
        const auto saida = reg[C::DataSaida];
        // Built even from invalid dates. The comparisons that use them run only after the matching
        // validity check.
        const Data8 in(internacao), nasc(reg[C::DataNascimento]), sai(saida);
        internacaoValida_ = dataValida(internacao);
        if (!internacaoValida_) {
            v(D1, internacao);
        } else {
            // D2 and D3 carry the YYYYMM compared, not the date as given.
            if (in.aaaamm() > mesAtual_) v(D2, in.aaaamm());
            if (nasc.aaaamm() > mesAtual_) v(D3, nasc.aaaamm());
            if (nasc.aaaammdd() > in.aaaammdd()) v(D4, reg[C::DataNascimento]);
        }
        saidaValida_ = dataValida(saida);
        // An invalid exit date ends the group, so D6 to D9 are never tested against it.
        if (!saidaValida_) return v(D5, saida);
        if (sai.aaaammdd() > hoje_) v(D6, saida);
        // The exit month must equal the batch's competência, e.g. exit "15032024" needs
        // competência 202403.
        if (sai.aaaamm() != p_.competencia.aaaamm()) m(D7);
        if (in.aaaammdd() > sai.aaaammdd()) v(D8, internacao, saida);
        // For type 4, admission and exit must fall on the same day. Day numbers are compared
        // instead of the texts.
        if (t == '4' && internacaoValida_ && diaCorrido(saida) != diaCorrido(internacao)) m(D9);
    }

    void grupoE(const RegistroRemessa& reg) {
        const auto alta = reg[C::TipoAlta];
        const auto proc = reg[C::Procedimento];
        // Whether a reason is accepted depends on the batch's competência.
        if (!cache_.tipoAlta(alta, p_.competencia)) v(E1, alta);
        const auto obito = reg[C::Obito];
        // Reason "41" requires an obito document that is a plain number.
        if (alta == "41" && TipoConteudo(apara(obito)) != tipo::Numero) v(E2, obito);
        // For any reason outside this list, the obito field must be empty, blank or zeros.
        if (!(alta == "41" || alta == "42" || alta == "43" || alta == "65" || alta == "66" || alta == "67") &&
            !naoInformadoOuZero(TipoConteudo(obito)))
            v(E3, obito, alta);
        // A reason that is not a whole number is not one of 61 to 67; E1 has already reported it.
        const auto valor = ComoInteiro(alta);
        const bool alta61a67 = valor && *valor >= 61 && *valor <= 67;
        const bool ehParto = parto_;
        // From 201010 on, reasons 61 to 67 must go with a parto procedure and parto procedures
        // with those reasons: "62" with a non-parto procedure gets E5. Before 201010, reasons 19,
        // 32 and 61 to 67 are reported as E1, which can repeat E1 from above.
        if (p_.competencia.aaaamm() >= "201010") {
            if (alta == "19" && proc != "0303170093") v(E4, alta, proc);
            if (alta61a67 != ehParto) v(E5, alta, proc);
        } else {
            if ((alta == "13" || alta == "17") && !ehParto) v(E5, alta, proc);
            if (alta == "19" || alta == "32" || alta61a67) v(E1, alta);
        }
    }

    void grupoF(const RegistroRemessa& reg) {
        const auto fonte = reg[C::FonteRemuneracao];
        // The source must be known to the cache and numeric.
        if (!(cache_.fonteRemuneracao(fonte) && numero(TipoConteudo(fonte)))) v(F1, fonte);
        // Sources "10" and "11" require the matching project for this record's establishment in
        // the cache.
        if (fonte == "10" && !cache_.projetoSaude(r_.cnes, "0914")) m(F2);
        if (fonte == "11" && !cache_.projetoSaude(r_.cnes, "0915")) m(F3);
    }

    void grupoG(const RegistroRemessa& reg) {
        if (reg[C::FonteRemuneracao] != "1") return;
        // A competência that is not a whole number has its own message (J1).
        const auto cmpt = ComoInteiro(competenciaDoRegistro(reg[C::Competencia]));
        if (cmpt && *cmpt > 201212 && apara(reg[C::Tiss]).empty()) m(G1);
    }

    static bool cnpjValido(std::string_view cnpj) {
        // Shorter CNPJs are left-padded with zeros to 14 digits before validation, so
        // "1234567000195" is checked as "01234567000195".
        return !naoInformadoOuZero(TipoConteudo(apara(cnpj))) && ValidaCNPJ(CompletaEsquerda(cnpj, 14, '0'));
    }

    // Fields are changed in place, so the staged row holds the cleared or completed values.
    void grupoHIndividual(RegistroRemessa& reg) {
        const auto fonte = reg[C::FonteRemuneracao];
        // Sources "6" and "9" keep only the operator's CNPJ, which must be valid.
        if (fonte == "6" || fonte == "9") {
            reg.define(C::Operadora, {});
            reg.define(C::Beneficiario, {});
            if (!cnpjValido(reg[C::CnpjOperadora])) v(H1, reg[C::CnpjOperadora]);
            return;
        }
        // Any source other than "1", "6" or "9" clears all three fields without a message.
        if (fonte != "1") {
            reg.define(C::Operadora, {});
            reg.define(C::CnpjOperadora, {});
            reg.define(C::Beneficiario, {});
            return;
        }
        const auto registro = reg[C::Operadora];
        const auto cnpj = reg[C::CnpjOperadora];
        // With no registration, a valid CNPJ known to the cache fills the registration in.
        if (naoInformadoOuZero(TipoConteudo(registro))) {
            if (!cnpjValido(cnpj)) {
                v(H2, cnpj);
            } else if (const auto* op = cache_.operadoraPorCnpj(cnpj)) {
                reg.define(C::Operadora, op->registro);
            } else {
                v(H3, cnpj);
            }
        } else if (const auto* op = cache_.operadoraPorRegistro(registro)) {
            reg.define(C::CnpjOperadora, op->cnpj);
        } else {
            // An unknown registration can still be recovered through a valid, known CNPJ; only
            // then is H4 avoided.
            const auto* porCnpj = cnpjValido(cnpj) ? cache_.operadoraPorCnpj(cnpj) : nullptr;
            if (porCnpj)
                reg.define(C::Operadora, porCnpj->registro);
            else
                v(H4, registro);
        }
        // The beneficiary is checked for every source "1" record, even after an H message.
        const int ben = TipoConteudo(apara(reg[C::Beneficiario]));
        if (!(ben == tipo::Numero || ben == tipo::Outro)) v(H5, reg[C::Beneficiario]);
    }

    // Only the registration is accepted here; the CNPJ is always taken from the cache.
    void grupoHConsolidado(RegistroRemessa& reg) {
        if (reg[C::FonteRemuneracao] != "1") return;
        const auto registro = reg[C::Operadora];
        const auto* op =
            naoInformadoOuZero(TipoConteudo(registro)) ? nullptr : cache_.operadoraPorRegistro(registro);
        if (!op) return v(H4, registro);
        reg.define(C::CnpjOperadora, op->cnpj);
    }

    void grupoI(const RegistroRemessa& reg) {
        const auto uti = reg[C::DiasUti];
        // Blank UTI days need no check, and neither do zero days.
        if (apara(uti).empty()) return;
        const int tuti = TipoConteudo(uti);
        if (!(tuti == tipo::Zero || numero(tuti))) return v(I2, uti);
        const auto dias = ComoInteiro(uti).value_or(0);
        if (dias == 0) return;
        const auto* estab = cache_.estabelecimento(r_.cnes);
        // I4 carries the CNES in both kinds of file.
        if (!estab || !estab->leitoUti) return m(I4, r_.cnes);
        // The stay is measured only between two valid dates (D1 and D5 report the others).
        if (!internacaoValida_ || !saidaValida_) return;
        // Admission "01032024" and exit "05032024" give a stay of 4, so up to 5 UTI days are
        // accepted.
        const long estadia = diaCorrido(reg[C::DataSaida]) - diaCorrido(reg[C::DataInternacao]);
        // A negative stay ends the group; D8 has already reported the order of the dates.
        if (estadia < 0) return v(I5, reg[C::DataInternacao], reg[C::DataSaida]);
        if (dias > estadia + 1) v(I6, uti);
    }

    void grupoJ(const RegistroRemessa& reg, char t) {
        const auto cmpt = reg[C::Competencia];
        // Day 11 of the record's month: MMYYYY as an establishment writes it, YYYYMM in a regional file.
        const std::string dia11 = msg_.regional
                                      ? "11" + std::string(corta(cmpt, 5, 2)) + std::string(corta(cmpt, 1, 4))
                                      : "11" + std::string(cmpt);
        // J1 ends the group, so an invalid competência gets no further J messages.
        if (!(numero(TipoConteudo(cmpt)) && ValidaData(dia11))) return v(J1, cmpt);
        const std::string aaaamm = competenciaDoRegistro(cmpt);
        // The record's competência must equal the batch's, and J2 ends the group.
        if (aaaamm != p_.competencia.aaaamm()) return v(J2, cmpt);
        // J4 applies only to individual records, whose exit month must not be later than the
        // competência.
        if (aaaamm > mesAtual_)
            v(J3, cmpt);
        else if (t != '5' && Data8(reg[C::DataSaida]).aaaamm() > aaaamm)
            v(J4, Data8(reg[C::DataSaida]).aaaamm());
    }

    void grupoK(RegistroRemessa& reg, char t) {
        // An all-blank quantity becomes "000000", which then fails K2 and is staged as zeros.
        if (soBrancos(reg[C::Quantidade])) reg.define(C::Quantidade, "000000");
        // A quantity that is not a whole number fails K2 and is not compared with 1.
        const auto qt = ComoInteiro(reg[C::Quantidade]);
        if (!qt || *qt < 1) m(K2);
        // Only individual records with modality "02" and a procedure holding registro "03" need a
        // quantity of exactly 1. A non-numeric quantity has already had K2.
        if (t != '5' && reg[C::Modalidade] == "02" && proc_ && proc_->temRegistro("03") && qt && *qt != 1)
            m(K3);
    }

    void grupoL(const RegistroRemessa& reg, char t) {
        const auto mod = reg[C::Modalidade];
        const auto proc = reg[C::Procedimento];
        if (mod != "01" && mod != "02") m(L1);
        // A regional file's record type was set by the sender's compaction from the modality, and
        // its procedures are checked against the modality whatever their last digits.
        if (!msg_.regional) {
            // In an establishment file, modality "01" must come with type 4 and "02" with type 2.
            if (mod == "01" && t != '4') m(L2);
            if (mod == "02" && t != '2') m(L3);
            // Zero-ending procedures skip L4 and L5 only in establishment files.
            if (procedimentoZeros(proc)) return;
        }
        // With no cache entry every test fails, so an unknown procedure gets L4 or L5 for a valid
        // modality.
        auto tem = [&](const char* codigo) { return proc_ && proc_->temModalidade(codigo); };
        if (mod == "01" && !(tem("01") || tem("05") || tem("06"))) m(L4);
        if (mod == "02" && !(tem("02") || tem("03") || tem("04") || tem("06"))) m(L5);
    }

    void grupoM(const RegistroRemessa& reg, char t) {
        const auto proc = reg[C::Procedimento];
        // Zero-ending procedures skip every M check.
        if (procedimentoZeros(proc)) return;
        auto tem = [&](const char* codigo) { return proc_ && proc_->temRegistro(codigo); };
        // Type 5 needs registro "01", type 2 needs "03", and type 4 needs "02" or "06".
        if (t == '5' && !tem("01")) m(M1);
        if (t == '2' && !tem("03")) m(M2);
        if (t == '4' && !(tem("02") || tem("06"))) m(M3);
    }

    const Mensagens& msg_;
    const CacheReferencia& cache_;
    const ParametrosCritica& p_;
    ResultadoCritica& r_;
    std::string nomeArquivo_;
    ArquivoErros erros_;
    ArquivoSaida agravo_;
    // Fixed when the Passo is built; see the constructor.
    std::string hoje_, mesAtual_;
    std::int64_t linha_ = 0;
    // Set by grupoD and read by grupoI of the same record.
    bool internacaoValida_ = false, saidaValida_ = false;
    const RegistroRemessa* reg_ = nullptr;
    const CacheReferencia::Procedimento* proc_ = nullptr;
    // cadastrado_ and parto_ are set per record; cabecalhoPendente_ is true only while a record is
    // being checked and before its first message.
    bool cadastrado_ = false, parto_ = false, cabecalhoPendente_ = false;
    // Buffers reused for every message, so building texts does not allocate for each one.
    std::string cabecalho_, texto_, valor_;
};

// The key of a staged consolidated line for the repetition warning: every staged value without its
// trailing blanks, as "select distinct" tells rows apart.
void chaveConsolidado(const RegistroRemessa& reg, std::string& chave) {
    // Trailing blanks are dropped, and the '\x1f' separator keeps "AB","C" apart from "A","BC".
    chave.clear();
    for (std::size_t i = 0; i < kCamposRemessa; ++i) {
        chave += aparaDireita(reg[static_cast<C>(i)]);
        chave += '\x1f';
    }
}

}  // namespace

// Reads the header, checks it, then loops over the data lines. Every exit, early or late, goes
// through termina so both outputs are closed and reported.
ResultadoCritica CriticaRemessa::Impl::executa(const std::filesystem::path& arquivo,
                                               const ParametrosCritica& p, CopiaEstagio* copia) {
    ResultadoCritica r;
    // Reset before the header is read, so a refused header leaves the copy empty for this batch.
    if (copia) copia->recomeca(p.remessa);
    Passo passo(msg, cache, arquivo, p, r);
    // Paths are filled in only when fecha reports true; the line counts are always copied.
    auto termina = [&] {
        if (passo.erros().saida().fecha()) {
            r.arquivoErros = passo.erros().saida().caminho();
        }
        r.linhasErros = passo.erros().saida().linhas();
        if (passo.agravo().fecha()) r.arquivoAgravo = passo.agravo().caminho();
        r.linhasAgravo = passo.agravo().linhas();
        return r;
    };

    LeitorLinhas leitor(arquivo);
    std::string_view linha;
    // An empty file is checked as an empty header line.
    if (!leitor.proxima(linha)) linha = {};
    // Counts the lines consumed so far; it also serves as the line number passed with each record.
    r.linhasLidas = 1;
    const auto cab = CabecalhoRemessa::corta(linha);
    // Copied before the layout check, so even a refused file reports the CNES it named.
    r.cnes.assign(cab.cnes);
    // A layout failure is a file message with no record heading or line number.
    if (!CabecalhoNoLayout(linha)) {
        r.erro = r.cabecalhoRecusado = true;
        passo.erros().mensagemArquivo(msg[ArquivoIncorreto]);
        return termina();
    }
    const auto* estab = cache.estabelecimento(cab.cnes);
    if (estab) r.razaoSocial = estab->razaoSocial;
    // The CNES must be known to the cache and accepted by cnesValido; the razão social is kept
    // whenever the CNES is known.
    if (!estab || !cache.cnesValido(cab.cnes)) {
        r.cnesRecusado = r.cabecalhoRecusado = true;
        passo.erro(1, CnesForaGestao, cab.cnes);
        return termina();
    }
    if (!VersaoAceita(cab.versao)) {
        r.cabecalhoRecusado = true;
        passo.erro(1, VersaoIncorreta, cab.versao);
        return termina();
    }
    // Whether the marker is accepted depends on the batch's competência.
    if (!MarcadorOrigemValido(cab.marcador, p.competencia)) {
        r.cabecalhoRecusado = true;
        passo.erro(1, NaoGeradoVelt01, {});
        return termina();
    }

    const bool temLinha2 = leitor.proxima(linha);
    if (!temLinha2) linha = {};
    r.linhasLidas = 2;
    // A second line starting with '3' marks a batch without movement: no records are read and the
    // copy stays empty.
    if (!linha.empty() && linha[0] == '3') {
        r.semMovimento = true;
        return termina();
    }

    RegistroRemessa reg;
    std::array<std::string_view, kCamposRemessa> estagiado;  // the values staged
    std::string cmptEstagiada;
    std::unordered_set<std::string> consolidados;
    std::string chave;
    bool repetido = false;
    bool fimLinhas = !temLinha2;
    // Only lines of kTamanhoRegistro or one less are records. The first line of any other length
    // stops the loop, and no later line is read.
    while (!fimLinhas && (linha.size() == kTamanhoRegistro || linha.size() == kTamanhoRegistro - 1)) {
        reg.carrega(linha);
        // May change reg (groups H and K) before staging, so the copy holds the completed values.
        passo.criticaRegistro(reg, r.linhasLidas);
        ++r.registros;
        if (copia) {
            estagiado = reg.campos();
            // The staged competência is YYYYMM; cmptEstagiada holds the text the view points to
            // while acrescenta runs.
            cmptEstagiada = competenciaAAAAMM(reg[C::Competencia]);
            estagiado[static_cast<std::size_t>(C::Competencia)] = cmptEstagiada;
            copia->acrescenta(r.cnes, estagiado);
        }
        // Only type 5 records are compared, across the whole file; the warning is written once,
        // after the loop.
        if (reg.tipo() == '5') {
            chaveConsolidado(reg, chave);
            if (!consolidados.insert(chave).second) repetido = true;
        }
        // The driver gets to process events after every 1024 records, at 1024, 2048 and so on.
        if ((r.registros & 1023) == 0) driver.processaEventos();
        fimLinhas = !leitor.proxima(linha);
        ++r.linhasLidas;
        if (fimLinhas) linha = {};
    }

    // File messages stand under no record's heading.
    passo.fimDosRegistros();
    // Written once, however many consolidated records repeat.
    if (repetido) {
        r.consolidadoDuplicado = true;
        passo.erros().mensagemArquivo(msg[ConsolidadoDuplicado]);
    }
    // The line that stopped the loop gets TamanhoRegistro at its own number. An empty final line,
    // or one holding only '\x1a', ends the file without a message.
    if (linha.size() > 1 || (linha.size() == 1 && linha[0] != '\x1a'))
        passo.erro(r.linhasLidas, TamanhoRegistro);
    return termina();
}

CriticaRemessa::CriticaRemessa(Database& db, const CacheReferencia& cache, Driver& driver)
    : impl_(std::make_unique<Impl>(db, cache, driver)) {}

CriticaRemessa::~CriticaRemessa() = default;

// Checks and stages every record in copia.
ResultadoCritica CriticaRemessa::critica(const std::filesystem::path& arquivo,
                                         const ParametrosCritica& parametros, CopiaEstagio& copia) {
    return impl_->executa(arquivo, parametros, &copia);
}

// Checks only; nothing is staged.
ResultadoCritica CriticaRemessa::critica(const std::filesystem::path& arquivo,
                                         const ParametrosCritica& parametros) {
    return impl_->executa(arquivo, parametros, nullptr);
}

// msg, parametros and r are declared before passo, which keeps references to them, so they are
// built first and destroyed last.
struct CriticaRegional::Impl {
    Mensagens msg{true};
    ParametrosCritica parametros;
    ResultadoCritica r;
    Passo passo;

    // The parameters are copied, so passo's reference stays valid after the caller's argument is
    // gone.
    Impl(const CacheReferencia& cache, const std::filesystem::path& arquivo, const ParametrosCritica& p)
        : parametros(p), passo(msg, cache, arquivo, parametros, r) {}
};

CriticaRegional::CriticaRegional(const CacheReferencia& cache, const std::filesystem::path& arquivo,
                                 const ParametrosCritica& parametros)
    : impl_(std::make_unique<Impl>(cache, arquivo, parametros)) {}

CriticaRegional::~CriticaRegional() = default;

// The CNES is set per record for the heading, I4, F2, F3 and the notifications. erro is reset so
// the return value tells whether this record got a message.
bool CriticaRegional::critica(RegistroRemessa& reg, std::string_view cnes, std::int64_t linha) {
    impl_->r.cnes.assign(cnes);
    impl_->r.erro = false;
    impl_->passo.criticaRegistro(reg, linha);
    return impl_->r.erro;
}

// Written under an empty heading, so it is not tied to the last record's heading.
void CriticaRegional::mensagem(std::int64_t linha, std::string_view texto) {
    impl_->passo.erros().preparaCabecalho({});
    impl_->passo.erros().mensagem(linha, texto);
}

void CriticaRegional::mensagemArquivo(std::string_view texto) {
    impl_->passo.erros().mensagemArquivo(texto);
}

// Closes both outputs as termina does and returns the result gathered over every record passed to
// critica.
ResultadoCritica CriticaRegional::fecha() {
    ResultadoCritica& r = impl_->r;
    auto& erros = impl_->passo.erros().saida();
    if (erros.fecha()) r.arquivoErros = erros.caminho();
    r.linhasErros = erros.linhas();
    if (impl_->passo.agravo().fecha()) r.arquivoAgravo = impl_->passo.agravo().caminho();
    r.linhasAgravo = impl_->passo.agravo().linhas();
    return r;
}

}  // namespace velt
