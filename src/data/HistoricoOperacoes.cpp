/*
 * Writes and reads the operations log. RegistraOperacao binds one row into an INSERT on the
 * caller's transaction, cutting each text to its column width and turning UTF-8 texts into
 * Windows-1252; RegistraOperacaoAParte runs it in a transaction of its own and turns any failure
 * into false. CriaTabelaHistorico looks the table up in the system catalogue and creates it only
 * when absent, so it has to run before the first write on a database that may lack it.
 * ConsultaHistorico builds its conditions from the filter's set fields, binds the same values and
 * turns rows back into trimmed UTF-8.
 */
#include "data/HistoricoOperacoes.h"

#include "common/Cp1252.h"
#include "common/Estacao.h"
#include "common/Texto.h"
#include "common/Versao.h"
#include "data/Database.h"

namespace velt {

namespace {

// Column widths: a value is cut to fit, since a log row refused for its length would undo the
// work it records.
constexpr std::size_t kEstacao = 63, kUsuario = 63, kLarguraVersao = 15, kOperacao = 30, kRemessa = 60,
                      kDesfecho = 12, kArquivo = 500, kMensagem = 2000;

// No key, index or generator: each would be one more page the engine writes at every commit of
// a batch, and the log is read whole, newest first, a few thousand rows at most a year.
const char* const kCriaTabela =
    R"(CREATE TABLE TB_HISTORICO_OPERACAO (DT_OPERACAO TIMESTAMP NOT NULL, NO_ESTACAO VARCHAR(63),
        NO_USUARIO VARCHAR(63), NU_VERSAO VARCHAR(15), NO_OPERACAO VARCHAR(30) NOT NULL,
        DT_COMPETENCIA VARCHAR(6), NU_REMESSA VARCHAR(60), DT_GERACAO_REMESSA TIMESTAMP,
        TP_DESFECHO VARCHAR(12) NOT NULL, QT_REGISTROS BIGINT, QT_LINHAS BIGINT, DS_ARQUIVO VARCHAR(500),
        DS_MENSAGEM VARCHAR(2000)))";

// Cuts by bytes, not characters: a 70-byte workstation name keeps its first 63 bytes.
std::string cabe(std::string s, std::size_t largura) {
    if (s.size() > largura) s.resize(largura);
    return s;
}

// The workstation and user do not change while the program runs: asked of the system once.
const std::string& estacaoLocal() {
    // A function-local static is built once, on the first call, and the language makes that start
    // safe across threads; later calls return the same string.
    static const std::string s = cabe(cp1252::fromUtf8(estacao::nome()), kEstacao);
    return s;
}
const std::string& usuarioLocal() {
    static const std::string s = cabe(cp1252::fromUtf8(estacao::usuario()), kUsuario);
    return s;
}

}  // namespace

const std::vector<TipoOperacao>& tiposDeOperacao() {
    static const std::vector<TipoOperacao> tipos = {
        {operacao::kImportacaoRemessa, "Importação de remessa"},
        {operacao::kImportacaoRegional, "Importação de arquivo regional"},
        {operacao::kRemocaoRemessa, "Exclusão de remessa"},
        {operacao::kCompactacao, "Compactação"},
        {operacao::kDbf, "Arquivo DBF"},
        {operacao::kPlanilha, "Planilha"},
        {operacao::kBackup, "Backup"},
        {operacao::kRestauracao, "Restauração"},
        {operacao::kMigracao, "Migração"},
        {operacao::kCargaMunicipio, "Carga de municípios"},
        {operacao::kCargaCnesValidos, "Carga de CNES válidos"},
        {operacao::kCargaCnesAdesao, "Carga de CNES de adesão"},
        {operacao::kCargaFces, "Carga do FCES"},
        {operacao::kCargaProcedimento, "Carga de procedimentos"},
        {operacao::kCargaOperadora, "Carga de operadoras"},
        {operacao::kCargaCid, "Carga de CID"},
        {operacao::kCargaAlta, "Carga de tipos de alta"},
        {operacao::kGestor, "Cadastro do gestor"},
        {operacao::kCnesInclusao, "Inclusão de CNES"},
        {operacao::kCnesAlteracao, "Alteração de CNES"},
        {operacao::kCnesExclusao, "Exclusão de CNES"},
    };
    return tipos;
}

// A linear search over the table's entries; an unknown name comes back unchanged, so rows of
// operations missing from the table still show something.
std::string DescricaoOperacao(std::string_view nome) {
    for (const auto& t : tiposDeOperacao())
        if (nome == t.nome) return t.descricao;
    return std::string(nome);
}

const char* NomeDesfecho(Desfecho d) {
    switch (d) {
        case Desfecho::Concluida:
            return "concluida";
        case Desfecho::Recusada:
            return "recusada";
        case Desfecho::Falhou:
            return "falhou";
        case Desfecho::Interrompida:
            return "interrompida";
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

std::string DescricaoDesfecho(std::string_view nome) {
    // Only "concluida" gains an accent on screen; the other stored names pass through as they are.
    if (nome == "concluida") return "concluída";
    if (nome == "interrompida") return "interrompida";
    return std::string(nome);
}

void RegistraOperacao(Transaction& tx, const Operacao& op) {
    Statement st = tx.database().prepare(
        R"(INSERT INTO TB_HISTORICO_OPERACAO (DT_OPERACAO, NO_ESTACAO, NO_USUARIO, NU_VERSAO, NO_OPERACAO,
            DT_COMPETENCIA, NU_REMESSA, DT_GERACAO_REMESSA, TP_DESFECHO, QT_REGISTROS, QT_LINHAS,
            DS_ARQUIVO, DS_MENSAGEM)
            VALUES (:momento, :estacao, :usuario, :versao, :operacao, :cmpt, :remessa, :geracao, :desfecho,
            :registros, :linhas, :arquivo, :mensagem))");
    // An empty text is bound as NULL, so a missing workstation, batch, file or message leaves the
    // column null, which EstacoesDoHistorico filters out with IS NOT NULL.
    auto texto = [&](const char* nome, const std::string& valor) {
        if (valor.empty())
            st.bindNull(nome);
        else
            st.bind(nome, valor);
    };
    st.bind("momento", agora());
    texto("estacao", estacaoLocal());
    texto("usuario", usuarioLocal());
    // Version and operation are bound directly, not through texto, so an empty value is never
    // turned into NULL; NO_OPERACAO is NOT NULL.
    st.bind("versao", cabe(kVersao, kLarguraVersao));
    st.bind("operacao", cabe(op.nome, kOperacao));
    texto("cmpt", cabe(op.competencia.aaaamm(), 6));
    texto("remessa", cabe(op.remessa, kRemessa));
    if (op.geracao)
        st.bind("geracao", *op.geracao);
    else
        st.bindNull("geracao");
    st.bind("desfecho", cabe(NomeDesfecho(op.desfecho), kDesfecho));
    // Both counts go through one loop: an empty optional becomes NULL, which keeps "not counted"
    // apart from zero.
    for (auto [nome, valor] : {std::pair{"registros", op.registros}, std::pair{"linhas", op.linhas}}) {
        if (valor)
            st.bind(nome, *valor);
        else
            st.bindNull(nome);
    }
    texto("arquivo", cabe(cp1252::fromUtf8(op.arquivo), kArquivo));
    texto("mensagem", cabe(cp1252::fromUtf8(op.mensagem), kMensagem));
    // Nothing commits here: the row becomes visible with the caller's work or is undone with it.
    st.execute(tx);
}

bool RegistraOperacaoAParte(Database& db, const Operacao& op) noexcept {
    try {
        // Any exception from starting the transaction, binding, executing or committing ends in
        // the catch below.
        Transaction tx(db);
        RegistraOperacao(tx, op);
        tx.commit();
        return true;
    } catch (...) {
        return false;
    }
}

void CriaTabelaHistorico(Database& db) {
    bool existe = false;
    {
        // The read-only transaction and its cursor end with the braces, before the CREATE TABLE
        // runs.
        Transaction t(db, Transaction::Modo::SomenteLeitura);
        Cursor c = db.prepare("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TB_HISTORICO_OPERACAO'")
                       .open(t);
        // A row means the catalogue names the table.
        existe = c.next();
    }
    if (!existe) db.execute(kCriaTabela);
}

std::vector<LinhaHistorico> ConsultaHistorico(Database& db, const FiltroHistorico& f) {
    // Only fixed conditions are placed in the text; every value is bound.
    std::string sql =
        R"(SELECT DT_OPERACAO, NO_ESTACAO, NO_USUARIO, NU_VERSAO, NO_OPERACAO, DT_COMPETENCIA, NU_REMESSA,
            DT_GERACAO_REMESSA, TP_DESFECHO, QT_REGISTROS, QT_LINHAS, DS_ARQUIVO, DS_MENSAGEM
            FROM TB_HISTORICO_OPERACAO
            WHERE 1 = 1)";
    // Each condition goes into the text only when its filter field is set, and the binds below
    // test the same fields; the two lists must stay paired.
    if (f.competencia) sql += " AND DT_COMPETENCIA = :cmpt";
    if (!f.operacao.empty()) sql += " AND NO_OPERACAO = :operacao";
    if (!f.estacao.empty()) sql += " AND NO_ESTACAO = :estacao";
    if (f.desde) sql += " AND DT_OPERACAO >= :desde";
    if (f.ate) sql += " AND DT_OPERACAO <= :ate";
    // RDB$DB_KEY breaks ties between rows with the same timestamp, keeping the newest-first order
    // stable although the table has no key.
    sql += " ORDER BY DT_OPERACAO DESC, RDB$DB_KEY DESC";
    Statement st = db.prepare(sql);
    if (f.competencia) st.bind("cmpt", f.competencia->aaaamm());
    if (!f.operacao.empty()) st.bind("operacao", f.operacao);
    // Workstation names are stored in Windows-1252, so the filter's UTF-8 text is converted before
    // it is compared.
    if (!f.estacao.empty()) st.bind("estacao", cp1252::fromUtf8(f.estacao));
    if (f.desde) st.bind("desde", *f.desde);
    if (f.ate) st.bind("ate", *f.ate);

    std::vector<LinhaHistorico> linhas;
    Cursor c = st.open();
    // Texts are trimmed on the right and turned back into UTF-8.
    auto texto = [&](const char* coluna) { return cp1252::toUtf8(aparaDireita(c.text(coluna))); };
    auto numero = [&](const char* coluna) -> std::optional<std::int64_t> {
        if (c.isNull(coluna)) return std::nullopt;
        return c.integer(coluna);
    };
    while (c.next()) {
        LinhaHistorico l;
        l.momento = c.timestamp("DT_OPERACAO");
        l.estacao = texto("NO_ESTACAO");
        l.usuario = texto("NO_USUARIO");
        l.versao = texto("NU_VERSAO");
        l.operacao = texto("NO_OPERACAO");
        // The competence is rebuilt from its stored six-character text.
        l.competencia = Competencia::deAAAAMM(texto("DT_COMPETENCIA"));
        l.remessa = texto("NU_REMESSA");
        // The generation moment is read only when stored; otherwise the optional stays empty.
        if (!c.isNull("DT_GERACAO_REMESSA")) l.geracao = c.timestamp("DT_GERACAO_REMESSA");
        l.desfecho = texto("TP_DESFECHO");
        l.registros = numero("QT_REGISTROS");
        l.linhas = numero("QT_LINHAS");
        l.arquivo = texto("DS_ARQUIVO");
        l.mensagem = texto("DS_MENSAGEM");
        linhas.push_back(std::move(l));
    }
    return linhas;
}

std::vector<std::string> EstacoesDoHistorico(Database& db) {
    std::vector<std::string> v;
    // DISTINCT with ORDER BY leaves each workstation once, in the server's ordering of the column.
    Cursor c = db.prepare(
                     R"(SELECT DISTINCT NO_ESTACAO
                         FROM TB_HISTORICO_OPERACAO
                         WHERE NO_ESTACAO IS NOT NULL
                         ORDER BY 1)")
                   .open();
    while (c.next()) v.push_back(cp1252::toUtf8(aparaDireita(c.text(0))));
    return v;
}

}  // namespace velt
