/*
 * Builds and reads the fixed-width lines of the transmission file, and writes them out. The layout
 * is worked out at compile time from one width per field, each field starting where the one before
 * ends. The fill functions copy stored columns into the record's fields by the TP or AS rule, and
 * MontaLinhaTransmissao joins the 38 fields, putting in the file name. CortaLinhaTransmissao goes
 * the other way, cutting a line at the same positions, and LeLinhaTransmissao tidies the pieces.
 * GravacaoTransmissao writes each line with CR LF, then the end byte, through an ArquivoAtomico,
 * and rethrows its file errors as std::runtime_error.
 */
#include "transmissao/RegistroTransmissao.h"

#include <stdexcept>

#include "common/ArquivoAtomico.h"
#include "common/Texto.h"
#include "common/Validacao.h"
#include "common/Versao.h"
#include "data/Database.h"
#include "gestor/Gestor.h"

namespace velt {

namespace {

// One width per field, in field order; the static_assert below holds their sum to
// kTamanhoLinhaTransmissao.
constexpr std::array<std::size_t, kCamposTransmissao> kLarguras = {
    1, 7, 7,  12, 8,  8,  60, 8, 1,  25, 5,  15, 8,  6, 2, 15, 10, 4, 4,
    2, 2, 40, 6,  14, 30, 11, 1, 11, 11, 11, 11, 11, 3, 6, 12, 6,  2, 20};

// Starts are 1-based and add up the widths: field 1 starts at 1 (width 1), field 2 at 2 (width 7),
// field 3 at 9 (width 7) and field 4 at 16.
constexpr std::array<CampoTransmissao, kCamposTransmissao> montaLayout() {
    std::array<CampoTransmissao, kCamposTransmissao> l{};
    std::size_t inicio = 1;
    for (std::size_t i = 0; i < kCamposTransmissao; ++i) {
        l[i] = {inicio, kLarguras[i]};
        inicio += kLarguras[i];
    }
    return l;
}

// Takes the 1-based field number, so n must be 1 to 38; largura(1) reads kLarguras[0].
constexpr std::size_t largura(std::size_t n) {
    return kLarguras[n - 1];
}

// The last field's end (its start plus its width, minus one) must fall on the line length, so a
// width changed without the others stops the build.
static_assert(montaLayout()[kCamposTransmissao - 1].inicio + kLarguras[kCamposTransmissao - 1] - 1 ==
              kTamanhoLinhaTransmissao);

// Columns of kSqlIndividualizados, in select order.
enum ColInd : std::size_t {
    iCnes,
    iProntuario,
    iDtInternacao,
    iDtSaida,
    iNome,
    iDtNasc,
    iSexo,
    iLogradouro,
    iNumLogradouro,
    iComplemento,
    iCep,
    iMunicipio,
    iUf,
    iCns,
    iProcedimento,
    iDiagPrin,
    iDiagSec,
    iTipoAlta,
    iFonte,
    iDescProc,
    iOperadora,
    iCnpjOperadora,
    iBeneficiario,
    iObito,
    iQtNasc,
    iNasc1,
    iNasc2,
    iNasc3,
    iNasc4,
    iNasc5,
    iUti,
    iQuantidade,
    iModalidade,
    iTiss
};

// Columns of kSqlConsolidados, in select order.
enum ColCons : std::size_t { cCnes, cProcedimento, cFonte, cOperadora, cQuantidade };

// Copies column col of the cursor's current row into field n, cut or padded to that field's width
// by the TP rule; `as` below does the same by the AS rule.
void tp(RegistroTransmissao& r, std::size_t n, const Cursor& c, std::size_t col) {
    r[n] = PreencheTP(c.text(col), largura(n));
}
void as(RegistroTransmissao& r, std::size_t n, const Cursor& c, std::size_t col) {
    r[n] = PreencheAS(c.text(col), largura(n));
}

}  // namespace

// Built once, at static initialisation, by the same function the static_assert checks.
const std::array<CampoTransmissao, kCamposTransmissao> kLayoutTransmissao = montaLayout();

// Columns present in both tables are taken from the attendance, the patient's own from the
// patient; the sort keys are qualified because both tables carry them. Within an establishment
// and modality the attendances come in the order they were numbered: without it their order is
// wherever the engine placed them, which storing one batch while another commits can change, and
// the same month would not always give the same file.
const char* const kSqlIndividualizados =
    R"(select i.co_cnes, i.nu_prontuario, i.dt_internacao, i.dt_saida, p.no_paciente, i.dt_nasc_paciente,
        i.co_sexo, p.ds_logradouro, p.nu_logradouro, p.ds_complemento, p.co_cep, i.co_municipio, p.co_uf,
        p.nu_cns, i.co_proced_realizado, i.co_diag_prin, i.co_diag_sec, i.co_tipo_alta, i.co_fonte_remunera,
        i.ds_proced, i.co_operadora, i.nu_operadora, i.co_beneficiario, i.nu_obito, i.qt_nasc, i.nu_nasc1,
        i.nu_nasc2, i.nu_nasc3, i.nu_nasc4, i.nu_nasc5, i.qt_uti, i.nu_quantidade, i.co_modalidade,
        i.nu_tiss
        from tb_internacao i,tb_paciente p
        where i.nu_seq_id_paciente = p.nu_seq_id_paciente and i.nu_cmpt = :cmpt
        order by i.co_cnes,i.co_modalidade,i.nu_seq_id_internacao )";

const char* const kSqlConsolidados =
    R"(select co_cnes, co_procedimento, co_fonte_remunera, co_operadora, nu_quantidade
        from tb_a_consolidado
        where dt_competencia = :cmpt)";

const char* const kSqlSemMovimento =
    R"(select co_cnes from tb_estagio_remessa_hosp where dt_competencia = :cmpt and nu_status = :st)";

std::string PreencheTP(std::string_view valor, std::size_t largura) {
    return ajusta(apara(valor), largura);
}

std::string PreencheAS(std::string_view valor, std::size_t largura) {
    return ajusta(valor, largura);
}

// Fields 1 to 3 are emptied because every fill sets them. The rest become blanks of their own
// width, so a field a fill leaves out still keeps its place in the line.
void LimpaRegistroTransmissao(RegistroTransmissao& r) {
    r.linha.clear();
    for (std::size_t n = 1; n <= kCamposTransmissao; ++n) {
        if (n <= campo::Cnes)
            r[n].clear();
        else
            r[n].assign(largura(n), ' ');
    }
}

// The kind is chosen from Modalidade, so that field is filled before the check at the end; the
// competência comes from the argument, not from the row.
void PreencheIndividualizado(RegistroTransmissao& r, const Cursor& c, const Competencia& competencia) {
    using namespace campo;
    r[Versao] = kVersao;
    as(r, Cnes, c, iCnes);
    tp(r, Prontuario, c, iProntuario);
    as(r, DataInternacao, c, iDtInternacao);
    tp(r, Nome, c, iNome);
    as(r, DataNascimento, c, iDtNasc);
    as(r, Sexo, c, iSexo);
    tp(r, Logradouro, c, iLogradouro);
    tp(r, NumeroLogradouro, c, iNumLogradouro);
    tp(r, Complemento, c, iComplemento);
    as(r, Cep, c, iCep);
    as(r, Municipio, c, iMunicipio);
    as(r, Uf, c, iUf);
    tp(r, Cns, c, iCns);
    tp(r, Procedimento, c, iProcedimento);
    tp(r, DiagPrincipal, c, iDiagPrin);
    tp(r, DiagSecundario, c, iDiagSec);
    tp(r, FonteRemuneracao, c, iFonte);
    tp(r, DescProcedimento, c, iDescProc);
    tp(r, Operadora, c, iOperadora);
    tp(r, CnpjOperadora, c, iCnpjOperadora);
    tp(r, Beneficiario, c, iBeneficiario);
    tp(r, Obito, c, iObito);
    tp(r, QtNascidos, c, iQtNasc);
    tp(r, Nascido1, c, iNasc1);
    tp(r, Nascido2, c, iNasc2);
    tp(r, Nascido3, c, iNasc3);
    tp(r, Nascido4, c, iNasc4);
    tp(r, Nascido5, c, iNasc5);
    tp(r, Uti, c, iUti);
    r[campo::Competencia] = PreencheAS(competencia.aaaamm(), largura(campo::Competencia));
    tp(r, Quantidade, c, iQuantidade);
    tp(r, Modalidade, c, iModalidade);
    tp(r, GuiaTiss, c, iTiss);
    // Ambulatory attendances (modality 01) carry no discharge.
    if (r[Modalidade] == "01") {
        r[Tipo] = "4";
    } else {
        r[Tipo] = "2";
        as(r, DataSaida, c, iDtSaida);
        as(r, TipoAlta, c, iTipoAlta);
    }
}

// The fields not set here keep what LimpaRegistroTransmissao gave them, so the record must be
// cleared before each row.
void PreencheConsolidado(RegistroTransmissao& r, const Cursor& c, const Competencia& competencia) {
    using namespace campo;
    r[Tipo] = "5";
    r[Versao] = kVersao;
    as(r, Cnes, c, cCnes);
    tp(r, Procedimento, c, cProcedimento);
    tp(r, FonteRemuneracao, c, cFonte);
    tp(r, Operadora, c, cOperadora);
    r[campo::Competencia] = PreencheAS(competencia.aaaamm(), largura(campo::Competencia));
    tp(r, Quantidade, c, cQuantidade);
}

// Only type, version, CNES and competência are set; the CNES comes as a value, not from a row.
void PreencheSemMovimento(RegistroTransmissao& r, std::string_view cnes, const Competencia& competencia) {
    using namespace campo;
    r[Tipo] = "3";
    r[Versao] = kVersao;
    r[Cnes] = PreencheAS(cnes, largura(Cnes));
    r[campo::Competencia] = PreencheAS(competencia.aaaamm(), largura(campo::Competencia));
}

// Field 35 always comes from nomeArquivo, whatever r[35] holds. The other fields go in as they
// are, so the line is 416 characters only when each was filled or cleared to its width.
const std::string& MontaLinhaTransmissao(RegistroTransmissao& r, std::string_view nomeArquivo) {
    r.linha.clear();
    r.linha.reserve(kTamanhoLinhaTransmissao + 2);
    for (std::size_t n = 1; n <= kCamposTransmissao; ++n) {
        if (n == campo::NomeArquivo)
            r.linha += PreencheAS(nomeArquivo, largura(n));
        else
            r.linha += r[n];
    }
    return r.linha;
}

// A field that starts past the end of the line stays empty; one that starts inside it but runs
// past the end is cut short by substr.
CamposLidos CortaLinhaTransmissao(std::string_view linha) {
    CamposLidos f;
    for (std::size_t n = 1; n <= kCamposTransmissao; ++n) {
        // Layout starts are 1-based, string offsets 0-based.
        std::size_t ini = kLayoutTransmissao[n - 1].inicio - 1;
        if (ini < linha.size()) f[n] = std::string(linha.substr(ini, largura(n)));
    }
    return f;
}

CamposLidos LeLinhaTransmissao(std::string_view linha) {
    using namespace campo;
    CamposLidos f = CortaLinhaTransmissao(linha);
    // Three blanks become one, left to right without overlap, before the trim.
    std::string nome;
    const std::string& bruto = f[Nome];
    // Six blanks become two ("A      B" gives "A  B"), and four blanks also become two: three
    // collapse, and the fourth is kept.
    for (std::size_t i = 0; i < bruto.size();) {
        if (bruto.compare(i, 3, "   ") == 0) {
            nome += ' ';
            i += 3;
        } else {
            nome += bruto[i++];
        }
    }
    f[Nome] = std::move(nome);
    // The trim comes after the collapse, so the padding at the end of the name is shortened first
    // and then removed.
    for (std::size_t n = 1; n <= kCamposTransmissao; ++n) f[n] = std::string(apara(f[n]));
    // Only these six fields go to capitals.
    for (std::size_t n : {std::size_t(Nome), std::size_t(Sexo), std::size_t(Logradouro),
                          std::size_t(Complemento), std::size_t(Uf), std::size_t(DescProcedimento)})
        f[n] = MaiusculasCp1252(f[n]);
    return f;
}

namespace {

// Runs f and rethrows an ErroArquivo as std::runtime_error holding only the system's description
// of its code; any other exception passes through unchanged.
template <typename F>
void causaSo(F&& f) {
    try {
        f();
    } catch (const ErroArquivo& e) {
        throw std::runtime_error(DescreveErroSistema(e.codigo()));
    }
}

}  // namespace

GravacaoTransmissao::GravacaoTransmissao(const std::filesystem::path& arquivo,
                                         std::function<void(std::string_view)> copia,
                                         std::optional<std::time_t> data)
    : copia_(std::move(copia)) {
    causaSo([&] { arquivo_ = std::make_unique<ArquivoAtomico>(arquivo, std::size_t(1) << 20); });
    // Reached only if the file was created, since a failure in causaSo has already thrown out of
    // the constructor, so arquivo_ is set here.
    if (data) arquivo_->defineDataModificacao(*data);
}

GravacaoTransmissao::~GravacaoTransmissao() = default;

// The file gets the line before the copy does, so if writing throws, the copy never sees that
// line; CR LF is handed to the copy in a second call.
void GravacaoTransmissao::linha(std::string_view linha) {
    causaSo([&] {
        arquivo_->escreve(linha);
        arquivo_->escreve("\r\n");
    });
    if (copia_) {
        copia_(linha);
        copia_("\r\n");
    }
}

// The copy gets the end byte only after the file has been concluded, as a one-byte view of the
// constant.
void GravacaoTransmissao::conclui() {
    causaSo([&] {
        arquivo_->escreve(kFimArquivoTransmissao);
        arquivo_->conclui();
    });
    if (copia_) copia_(std::string_view(&kFimArquivoTransmissao, 1));
}

}  // namespace velt
