/*
 * Writes the individualized and consolidated records of a competência into a dBase table through
 * shapelib, and builds in-memory grids of the same records for display. Two selects feed
 * PercorreIndividualizadosDbf and PercorreConsolidadosDbf, which fill one reused RegistroDbf per
 * row and pass it to a callback. GeraDbf sends each record to ArquivoDbf::escreve, while the grid
 * builders join the record's values into a line of GradeDbf. ArquivoDbf writes to a temporary path
 * through I/O hooks that open that path instead of the name shapelib derives, and that keep the
 * first failure in a thread-local Escrita. conclui closes the table, then completes the temporary
 * path. GeraDbf counts rows first to drive the progress bar, and records each outcome in the
 * operation history.
 */
#include "export/ExportaDbf.h"

#include <shapefil.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "common/ArquivoAtomico.h"
#include "common/Cp1252.h"
#include "data/Database.h"
#include "data/HistoricoOperacoes.h"
#include "export/Compactacao.h"
#include "gestor/Gestor.h"

namespace velt {

namespace fs = std::filesystem;

// The position in this array is the column position that escreve writes, so the order must match
// both RegistroDbf::valor and the individualized select. Only the last entry is a date: escreve
// writes the columns before it as strings and fills column kColunasDbf - 1 from
// RegistroDbf::geracao.
const std::array<ColunaDbf, kColunasDbf> kLayoutDbf = {{
    {"co_cnes", 'C', 7},     {"nu_pront", 'C', 12},   {"dt_int", 'C', 8},      {"dt_sai", 'C', 8},
    {"co_tp_alta", 'C', 2},  {"co_proc_re", 'C', 10}, {"co_diag_pr", 'C', 4},  {"co_diag_se", 'C', 4},
    {"ds_proced", 'C', 40},  {"co_fonte_r", 'C', 2},  {"no_pacient", 'C', 60}, {"dt_nasc_pa", 'C', 8},
    {"nu_cns", 'C', 15},     {"co_sexo", 'C', 1},     {"ds_logrado", 'C', 25}, {"nu_logrado", 'C', 5},
    {"ds_complem", 'C', 15}, {"co_cep", 'C', 8},      {"co_munic", 'C', 6},    {"co_uf", 'C', 2},
    {"co_operado", 'C', 6},  {"nu_operado", 'C', 14}, {"co_benefic", 'C', 30}, {"nu_tiss", 'C', 20},
    {"qt_nasc", 'C', 1},     {"qt_diasuti", 'C', 3},  {"nu_obito", 'C', 11},   {"nu_nasc1", 'C', 11},
    {"nu_nasc2", 'C', 11},   {"nu_nasc3", 'C', 11},   {"nu_nasc4", 'C', 11},   {"nu_nasc5", 'C', 11},
    {"co_modalid", 'C', 2},  {"nu_quantid", 'C', 6},  {"dt_cmpt", 'C', 6},     {"nu_remessa", 'C', 13},
    {"dt_ger_rem", 'D', 8},
}};

namespace {

// Column k of this select is the source of the file's column k + 1 (k < 36); the columns after
// the generation time make the rows as distinct as the attendance and patient rows they join.
const char* const kSqlIndividualizados =
    R"(select distinct i.co_cnes, i.nu_prontuario, i.dt_internacao, i.dt_saida, i.co_tipo_alta,
        i.co_proced_realizado, i.co_diag_prin, i.co_diag_sec, i.ds_proced, i.co_fonte_remunera,
        p.no_paciente, i.dt_nasc_paciente, p.nu_cns, i.co_sexo, p.ds_logradouro, p.nu_logradouro,
        p.ds_complemento, p.co_cep, i.co_municipio, p.co_uf, i.co_operadora, i.nu_operadora,
        i.co_beneficiario, i.nu_tiss, i.qt_nasc, i.qt_uti, i.nu_obito, i.nu_nasc1, i.nu_nasc2, i.nu_nasc3,
        i.nu_nasc4, i.nu_nasc5, i.co_modalidade, i.nu_quantidade, i.nu_cmpt, i.nu_remessa,
        i.dt_geracao_remessa, i.nu_seq_id_internacao, i.nu_seq_id_paciente, p.co_cnes as p_co_cnes,
        p.nu_prontuario as p_nu_prontuario, p.dt_nasc_paciente as p_dt_nasc_paciente,
        p.co_sexo as p_co_sexo, p.co_municipio as p_co_municipio
        from tb_internacao i, tb_paciente p
        where (i.nu_seq_id_paciente = p.nu_seq_id_paciente) and (i.nu_cmpt = :cmpt)
        order by i.co_cnes, i.co_modalidade)";

// Only seven file columns come from this select, and the loop reads them by name. Each row
// overwrites the same positions, so every other column keeps whatever a fresh RegistroDbf holds.
const char* const kSqlConsolidados =
    R"(select distinct nu_remessa, dt_geracao_remessa, co_cnes, dt_competencia, co_procedimento,
        nu_quantidade, co_fonte_remunera, co_operadora
        from tb_a_consolidado
        where dt_competencia = :cmpt
        order by co_cnes)";

// Unlike the select it sizes, this count has no distinct, so it can exceed the rows actually
// written. The progress calls in GeraDbf allow for that.
const char* const kSqlContaIndividualizados =
    R"(select count(*)
        from tb_internacao i, tb_paciente p
        where (i.nu_seq_id_paciente = p.nu_seq_id_paciente) and (i.nu_cmpt = :cmpt))";
const char* const kSqlContaConsolidados =
    "select count(*) from tb_a_consolidado where dt_competencia = :cmpt";

// Positions in RegistroDbf::valor (file column - 1).
enum : std::size_t {
    // Each value is the index of that column in kLayoutDbf; for example, co_modalid is entry 32
    // and nu_remessa is entry 35.
    cCnes = 0,
    cSaida = 3,
    cTipoAlta = 4,
    cProcedimento = 5,
    cFonte = 9,
    cOperadora = 20,
    cModalidade = 32,
    cQuantidade = 33,
    cCompetencia = 34,
    cRemessa = 35,
};

// The grid of individualized records: its titles and the file column each one shows.
struct ColunaGrade {
    const char* titulo;
    std::size_t valor;
};
// Grid order is not file order: DS_PROCED (8) comes before the diagnoses (6, 7), and NU_TISS (23)
// follows the funding source. File columns 34 to 36 (competência, batch, generation date) are not
// shown.
constexpr ColunaGrade kGradeIndividualizados[] = {
    {"CO_CNES", 0},           {"NU_PRONTUARIO", 1},  {"DT_INTERNACAO", 2},
    {"DT_SAIDA", 3},          {"CO_TIPO_ALTA", 4},   {"CO_PROCED_REALIZADO", 5},
    {"DS_PROCED", 8},         {"CO_DIAG_PRIN", 6},   {"CO_DIAG_SEC", 7},
    {"CO_FONTE_REMUNERA", 9}, {"NU_TISS", 23},       {"NO_PACIENTE", 10},
    {"DT_NASC_PACIENTE", 11}, {"NU_CNS", 12},        {"CO_SEXO", 13},
    {"DS_LOGRADOURO", 14},    {"NU_LOGRADOURO", 15}, {"DS_COMPLEMENTO", 16},
    {"CO_CEP", 17},           {"CO_MUNICIPIO", 18},  {"CO_UF", 19},
    {"CO_OPERADORA", 20},     {"NU_OPERADORA", 21},  {"CO_BENEFICIARIO", 22},
    {"QT_NASC", 24},          {"QT_UTI", 25},        {"NU_OBITO", 26},
    {"NU_NASC1", 27},         {"NU_NASC2", 28},      {"NU_NASC3", 29},
    {"NU_NASC4", 30},         {"NU_NASC5", 31},      {"CO_MODALIDADE", 32},
    {"NU_QUANTIDADE", 33},
};
constexpr ColunaGrade kGradeConsolidados[] = {
    {"CO_CNES", cCnes},           {"CO_PROCEDIMENTO", cProcedimento}, {"CO_FONTE_REMUNERA", cFonte},
    {"CO_OPERADORA", cOperadora}, {"NU_QUANTIDADE", cQuantidade},
};

// A null generation time becomes nullopt, and escreve then writes the date column as eight blanks.
std::optional<DataHora> geracao(const Cursor& c) {
    if (c.isNull("dt_geracao_remessa")) return std::nullopt;
    return c.timestamp("dt_geracao_remessa");
}

// Reads the column named "count" of the first row, and gives 0 when the select returns no row.
std::int64_t conta(Database& db, const char* sql, const Competencia& competencia) {
    auto st = db.prepare(sql);
    st.bind("cmpt", competencia.aaaamm());
    Cursor c = st.open();
    return c.next() ? c.integer("count") : 0;
}

// ------------------------------------------------------------ file access under shapelib
//
// shapelib opens the file by a name it derives from the one it is given; the hooks send that to
// the temporary file of the writing in hand and keep the first failure of any write, flush or
// close, which the library itself would let pass.
struct Escrita {
    std::string temporario;
    int erro = 0;
    std::string mensagem;
};
// The hooks are plain functions with no context argument, so they find the writing in hand through
// this pointer. Impl::com sets it around each library call, and being per thread, writings on
// different threads do not see each other.
thread_local Escrita* tEscrita = nullptr;

// Only the first failure is kept, so later errors cannot hide its cause. An errno of 0 is stored
// as EIO, so a failed call never reads as success.
void anotaErro(int codigo) {
    if (tEscrita && tEscrita->erro == 0) tEscrita->erro = codigo ? codigo : EIO;
}

// The name shapelib derives is ignored, and the temporary path is opened instead. This relies on
// tEscrita being set, which only happens inside Impl::com.
SAFile abre(const char* /*nome*/, const char* modo) {
    FILE* f = std::fopen(tEscrita->temporario.c_str(), modo);
    if (!f) anotaErro(errno);
    return reinterpret_cast<SAFile>(f);
}
SAOffset le(void* p, SAOffset tamanho, SAOffset n, SAFile f) {
    return std::fread(p, tamanho, n, reinterpret_cast<FILE*>(f));
}
// A short write is recorded here, since shapelib would carry on past it.
SAOffset grava(void* p, SAOffset tamanho, SAOffset n, SAFile f) {
    SAOffset feito = std::fwrite(p, tamanho, n, reinterpret_cast<FILE*>(f));
    if (feito != n) anotaErro(errno);
    return feito;
}
SAOffset posiciona(SAFile f, SAOffset onde, int origem) {
    int r = std::fseek(reinterpret_cast<FILE*>(f), static_cast<long>(onde), origem);
    if (r != 0) anotaErro(errno);
    return static_cast<SAOffset>(r);
}
SAOffset posicao(SAFile f) {
    return static_cast<SAOffset>(std::ftell(reinterpret_cast<FILE*>(f)));
}
int esvazia(SAFile f) {
    int r = std::fflush(reinterpret_cast<FILE*>(f));
    if (r != 0) anotaErro(errno);
    return r;
}
// The data is flushed and synced before closing, so a failure to reach the disk is caught here
// rather than lost. The close still runs when the sync fails.
int fecha(SAFile f) {
    FILE* arq = reinterpret_cast<FILE*>(f);
    if (std::fflush(arq) != 0 || ::fsync(fileno(arq)) != 0) anotaErro(errno);
    int r = std::fclose(arq);
    if (r != 0) anotaErro(errno);
    return r;
}
// Reports success without removing anything, so a shapelib cleanup cannot delete the destination
// or its temporary.
int naoRemove(const char*) {
    return 0;  // nothing beside the table is the library's to remove
}
// Keeps the library's first message; falha uses it only when no errno was recorded.
void erroBiblioteca(const char* texto) {
    if (tEscrita && tEscrita->mensagem.empty()) tEscrita->mensagem = texto;
}
double converte(const char* s) {
    return std::atof(s);
}

// Starts from shapelib's defaults, then replaces every file operation with the versions above.
SAHooks ganchos() {
    SAHooks h{};
    SASetupDefaultHooks(&h);
    h.FOpen = abre;
    h.FRead = le;
    h.FWrite = grava;
    h.FSeek = posiciona;
    h.FTell = posicao;
    h.FFlush = esvazia;
    h.FClose = fecha;
    h.Remove = naoRemove;
    h.Error = erroBiblioteca;
    h.Atof = converte;
    return h;
}

}  // namespace

// ------------------------------------------------------------------ ArquivoDbf

struct ArquivoDbf::Impl {
    fs::path destino;
    std::unique_ptr<CaminhoTemporario> parcial;
    Escrita escrita;
    SAHooks hooks = ganchos();
    DBFHandle h = nullptr;

    // Runs a library call with this writing's hooks in force.
    template <class F>
    auto com(F&& f) {
        // The previous pointer is restored by a destructor, so it is put back even when f throws,
        // and nested calls keep the outer writing.
        Escrita* antes = tEscrita;
        tEscrita = &escrita;
        struct Restaura {
            Escrita* a;
            ~Restaura() { tEscrita = a; }
        } r{antes};
        return f();
    }

    // Prefers the recorded system error over the library's message; when both are empty, it uses
    // the text for error 0. It closes the handle and drops the temporary before throwing, with the
    // destination path in the message.
    [[noreturn]] void falha() {
        int e = escrita.erro;
        std::string texto = e ? DescreveErroSistema(e) : escrita.mensagem;
        if (texto.empty()) texto = DescreveErroSistema(0);
        fecha();
        parcial.reset();
        throw std::runtime_error(destino.string() + ": " + texto);
    }

    // Can be called more than once: after the first call h is null, and it does nothing. The close
    // runs under the hooks, so failures in its final flush and sync are recorded.
    void fecha() {
        if (h)
            com([&] {
                DBFClose(h);
                return 0;
            });
        h = nullptr;
    }
};

ArquivoDbf::ArquivoDbf(fs::path destino) : impl_(std::make_unique<Impl>()) {
    impl_->destino = std::move(destino);
    try {
        // ErroArquivo is turned into std::runtime_error, so callers only need to catch
        // std::exception.
        impl_->parcial = std::make_unique<CaminhoTemporario>(impl_->destino);
    } catch (const ErroArquivo& e) {
        throw std::runtime_error(e.what());
    }
    impl_->escrita.temporario = impl_->parcial->caminho().string();
    // The language driver id is passed to DBFCreateLL as "LDID/" followed by the number of
    // kIdiomaDbf.
    const std::string ldid = "LDID/" + std::to_string(int(kIdiomaDbf));
    impl_->h = impl_->com([&] { return DBFCreateLL(impl_->destino.c_str(), ldid.c_str(), &impl_->hooks); });
    if (!impl_->h) impl_->falha();
    for (const auto& c : kLayoutDbf) {
        int n = impl_->com([&] {
            return c.tipo == 'D' ? DBFAddNativeFieldType(impl_->h, c.nome, 'D', 8, 0)
                                 : DBFAddField(impl_->h, c.nome, FTString, c.largura, 0);
        });
        // A negative field index means the field was not added, so construction fails instead of
        // leaving a table with a column missing.
        if (n < 0) impl_->falha();
    }
    DataHora hoje = agora();
    // dBase headers store the year counted from 1900; for example, a year of 2024 is stored as
    // 124.
    DBFSetLastModifiedDate(impl_->h, hoje.ano - 1900, hoje.mes, hoje.dia);
    // Errors from the header writes made while adding fields are only seen through the hooks, so
    // they are checked here.
    if (impl_->escrita.erro) impl_->falha();
}

// When conclui was never reached, this closes the table. After conclui or falha, h is already null
// and nothing happens.
ArquivoDbf::~ArquivoDbf() {
    impl_->fecha();  // the temporary file then goes with `parcial`
}

void ArquivoDbf::escreve(const RegistroDbf& r) {
    if (!impl_->h) throw std::runtime_error(impl_->destino.string() + ": " + DescreveErroSistema(EBADF));
    // Rows are numbered by how many were written before, so each call appends the next row: 0, 1,
    // 2 and so on.
    const int linha = static_cast<int>(registros_);
    const bool gravado = impl_->com([&] {
        for (std::size_t k = 0; k + 1 < kColunasDbf; ++k) {
            const std::string& v = r.valor[k];
            if (DBFWriteStringAttribute(impl_->h, linha, static_cast<int>(k), v.c_str())) continue;
            // A value wider than its column would be cut: the file is not written short of it.
            if (!impl_->escrita.erro)
                impl_->escrita.mensagem =
                    "o valor \"" + cp1252::toUtf8(v) + "\" não cabe na coluna " + kLayoutDbf[k].nome;
            return false;
        }
        // Without a generation time the date stays as eight blanks. Each modulo keeps its field
        // within its width, so the result always fits the 9-byte buffer; for example, 2024-03-05
        // becomes "20240305".
        char data[9] = "        ";
        if (r.geracao)
            std::snprintf(data, sizeof data, "%04d%02d%02d", r.geracao->ano % 10000, r.geracao->mes % 100,
                          r.geracao->dia % 100);
        // The date is written as raw bytes, straight into the date column.
        return DBFWriteAttributeDirectly(impl_->h, linha, int(kColunasDbf - 1), data) != 0;
    });
    if (!gravado || impl_->escrita.erro) impl_->falha();
    // The count only grows after a fully successful row, so a failed row is never counted.
    ++registros_;
}

// A second call, or a call after a failure, finds h null and throws EBADF.
void ArquivoDbf::conclui() {
    if (!impl_->h) throw std::runtime_error(impl_->destino.string() + ": " + DescreveErroSistema(EBADF));
    // The table is closed before the temporary is completed, so every flush and sync has already
    // succeeded by the time the file takes its place.
    impl_->fecha();
    if (impl_->escrita.erro) impl_->falha();
    try {
        impl_->parcial->conclui();
    } catch (const ErroArquivo& e) {
        // The temporary is dropped here, so a completion that failed leaves nothing behind for the
        // destructor.
        impl_->parcial.reset();
        throw std::runtime_error(e.what());
    }
}

// ------------------------------------------------------------------ the records

void PercorreIndividualizadosDbf(Database& db, const Competencia& competencia,
                                 const std::function<void(RegistroDbf&)>& cada) {
    auto st = db.prepare(kSqlIndividualizados);
    st.bind("cmpt", competencia.aaaamm());
    Cursor c = st.open();
    // One record is reused for every row; each pass overwrites all string positions, and geracao,
    // before calling cada.
    RegistroDbf r;
    while (c.next()) {
        // Copies select columns 0 to 35 by position; the id columns after the generation time only
        // make rows distinct and are never read.
        for (std::size_t k = 0; k + 1 < kColunasDbf; ++k) r.valor[k].assign(c.textView(k));
        r.geracao = geracao(c);
        cada(r);
    }
}

void PercorreConsolidadosDbf(Database& db, const Competencia& competencia,
                             const std::function<void(RegistroDbf&)>& cada) {
    auto st = db.prepare(kSqlConsolidados);
    st.bind("cmpt", competencia.aaaamm());
    Cursor c = st.open();
    RegistroDbf r;
    while (c.next()) {
        r.valor[cCnes] = c.text("co_cnes");
        r.valor[cProcedimento] = c.text("co_procedimento");
        r.valor[cFonte] = c.text("co_fonte_remunera");
        r.valor[cOperadora] = c.text("co_operadora");
        r.valor[cQuantidade] = c.text("nu_quantidade");
        r.valor[cCompetencia] = c.text("dt_competencia");
        r.valor[cRemessa] = c.text("nu_remessa");
        r.geracao = geracao(c);
        cada(r);
    }
}

// Exit date and discharge type are kept only for modality "02", and blanked for every other
// modality. Only GeraDbf applies this, so the grid shows the values as stored.
void ValoresDoArquivo(RegistroDbf& r) {
    if (r.valor[cModalidade] != "02") {
        r.valor[cSaida].clear();
        r.valor[cTipoAlta].clear();
    }
}

// Skips one separator for each column before the one asked for. For example, with separator S,
// line "aSbSc" and column 2, it skips twice and returns "c". When the line has fewer columns, the
// result is empty.
std::string_view GradeDbf::valor(std::size_t n, std::size_t coluna) const {
    std::string_view l = linhas_[n];
    for (; coluna > 0; --coluna) {
        auto p = l.find(kSeparador);
        if (p == std::string_view::npos) return {};
        l.remove_prefix(p + 1);
    }
    return l.substr(0, l.find(kSeparador));
}

// Returns one value for each grid title, with empty strings where the line is shorter.
std::vector<std::string> GradeDbf::linha(std::size_t n) const {
    std::vector<std::string> v;
    for (std::size_t c = 0; c < colunas.size(); ++c) v.emplace_back(valor(n, c));
    return v;
}

void GradeDbf::acrescenta(const std::vector<std::string_view>& valores) {
    std::string l;
    for (std::size_t c = 0; c < valores.size(); ++c) {
        if (c) l += kSeparador;
        l += valores[c];
    }
    linhas_.push_back(std::move(l));
}

namespace {

template <std::size_t N>
GradeDbf grade(const ColunaGrade (&colunas)[N]) {
    GradeDbf g;
    for (const auto& c : colunas) g.colunas.emplace_back(c.titulo);
    return g;
}

template <std::size_t N>
void linha(GradeDbf& g, const ColunaGrade (&colunas)[N], const RegistroDbf& r) {
    std::vector<std::string_view> v;
    v.reserve(N);
    for (const auto& c : colunas) v.push_back(r.valor[c.valor]);
    g.acrescenta(v);
}

}  // namespace

// Unlike the file, the grid keeps the whole month in memory.
GradeDbf GradeIndividualizadosDbf(Database& db, const Competencia& competencia) {
    GradeDbf g = grade(kGradeIndividualizados);
    PercorreIndividualizadosDbf(db, competencia,
                                [&](RegistroDbf& r) { linha(g, kGradeIndividualizados, r); });
    return g;
}

GradeDbf GradeConsolidadosDbf(Database& db, const Competencia& competencia) {
    GradeDbf g = grade(kGradeConsolidados);
    PercorreConsolidadosDbf(db, competencia, [&](RegistroDbf& r) { linha(g, kGradeConsolidados, r); });
    return g;
}

std::vector<std::string> ColunasGradeIndividualizadosDbf() {
    return grade(kGradeIndividualizados).colunas;
}

std::vector<std::string> ColunasGradeConsolidadosDbf() {
    return grade(kGradeConsolidados).colunas;
}

// The work folder is stored as CP1252 and converted to UTF-8 here. The result is
// dirtrab/VELT02/B.dbf, inside the folder GeraDbf creates.
fs::path CaminhoDbf(const Gestor& gestor, const Competencia& competencia) {
    return fs::path(cp1252::toUtf8(gestor.dirtrab)) / "VELT02" /
           (NomeBaseTransmissao(gestor, competencia) + ".dbf");
}

// ------------------------------------------------------------------ "Gera Arquivo"

ResultadoDbf GeraDbf(Database& db, const Gestor& gestor, const Competencia& competencia, Driver& driver) {
    ResultadoDbf r;
    std::int64_t nInd = 0;
    try {
        nInd = conta(db, kSqlContaIndividualizados, competencia);
    } catch (const std::exception& e) {
        driver.erro(e.what());
        r.fim = ResultadoDbf::Fim::Erro;
        return r;
    }
    // When there are no individualized rows, no file is made and nothing is recorded, even if
    // consolidated rows exist; r keeps its default fim.
    if (nInd == 0) return r;

    const fs::path pasta = fs::path(cp1252::toUtf8(gestor.dirtrab)) / "VELT02";
    std::error_code ec;
    if (!fs::is_directory(pasta, ec)) {
        CriaPastas(pasta, ec);
        // The folder is checked again after CriaPastas, so an unreported failure still stops the
        // run.
        if (ec || !fs::is_directory(pasta)) {
            driver.erro("Erro ao criar o diretorio de trabalho " + pasta.string());
            r.fim = ResultadoDbf::Fim::ErroDiretorio;
            return r;
        }
    }
    r.arquivo = CaminhoDbf(gestor, competencia);

    std::unique_ptr<ArquivoDbf> arquivo;
    try {
        arquivo = std::make_unique<ArquivoDbf>(r.arquivo);
    } catch (const std::exception& e) {
        driver.erro("Erro na criação do DBF");
        driver.erro(e.what());
        r.fim = ResultadoDbf::Fim::Erro;
        return r;
    }
    try {
        driver.progresso(0, nInd);
        PercorreIndividualizadosDbf(db, competencia, [&](RegistroDbf& lido) {
            ValoresDoArquivo(lido);
            arquivo->escreve(lido);
            // Every 500 rows the progress bar is updated and pending events are handled, so the
            // screen stays responsive during long months.
            if (++r.individualizados % 500 == 0) {
                driver.progresso(std::int64_t(r.individualizados), nInd);
                driver.processaEventos();
            }
        });
        // Taking the larger of the two values keeps the reported total from falling below the rows
        // actually written.
        driver.progresso(std::int64_t(r.individualizados), std::max<std::int64_t>(nInd, r.individualizados));
        const std::int64_t nCons = conta(db, kSqlContaConsolidados, competencia);
        driver.progresso(0, nCons);
        PercorreConsolidadosDbf(db, competencia, [&](RegistroDbf& lido) {
            arquivo->escreve(lido);
            if (++r.consolidados % 500 == 0) {
                driver.progresso(std::int64_t(r.consolidados), nCons);
                driver.processaEventos();
            }
        });
        driver.progresso(std::int64_t(r.consolidados), std::max<std::int64_t>(nCons, r.consolidados));
        arquivo->conclui();
    } catch (const std::exception& e) {
        // The writer is destroyed before the error is reported, so its handle is closed and the
        // temporary dropped first. Any earlier complete file at the destination is left untouched.
        arquivo.reset();
        driver.erro(e.what());
        RegistraOperacaoAParte(db, {operacao::kDbf, Desfecho::Falhou, competencia, "", std::nullopt, 0,
                                    std::nullopt, r.arquivo.string(), e.what()});
        r.fim = ResultadoDbf::Fim::Erro;
        return r;
    }
    // Only reached after conclui succeeded; the count recorded covers both kinds of rows.
    r.fim = ResultadoDbf::Fim::Gerado;
    // The file is whole and in place.
    RegistraOperacaoAParte(db, {operacao::kDbf, Desfecho::Concluida, competencia, "", std::nullopt,
                                std::int64_t(r.individualizados + r.consolidados), std::nullopt,
                                r.arquivo.string(), "Fim geração DBF"});
    driver.informa("Fim geração DBF");
    return r;
}

}  // namespace velt
