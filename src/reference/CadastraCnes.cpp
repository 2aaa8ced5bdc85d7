/*
 * Reads and writes establishments in tb_estabelecimento, keeping tb_cnes in step. Each write runs
 * in one transaction together with its entry in the operations history, and the entry commits
 * along with the change. The validators pad input with zeros on the left before checking it.
 */
#include "reference/CadastraCnes.h"

#include "common/Cp1252.h"
#include "common/Texto.h"
#include "common/Validacao.h"
#include "data/Database.h"
#include "data/HistoricoOperacoes.h"
#include "gestor/Gestor.h"
#include "reference/LeituraReferencia.h"

namespace velt {
// Holds a reference, so the Database must outlive this object.
CadastraCnes::CadastraCnes(Database& db) : db_(db) {}

bool CadastraCnes::cnesValido(std::string_view cnes) {
    // "123" becomes "0000123" before the numeric and ValidaCNES checks.
    std::string preenchido = CompletaEsquerda(cnes, 7, '0');
    return TipoConteudo(preenchido) == tipo::Numero && ValidaCNES(preenchido);
}

bool CadastraCnes::cnpjValido(std::string_view cnpj) {
    std::string preenchido = CompletaEsquerda(cnpj, 14, '0');
    return TipoConteudo(preenchido) == tipo::Numero && ValidaCNPJ(preenchido);
}

std::vector<EstabelecimentoCadastrado> CadastraCnes::lista() {
    std::vector<EstabelecimentoCadastrado> v;
    // The CNPJ is not selected, so list entries carry an empty CNPJ.
    auto st = db_.prepare("select co_cnes,no_razao_social,st_leito from tb_estabelecimento");
    auto c = st.open();
    // Trailing spaces are trimmed from each column before it is copied.
    auto coluna = [&](const char* nome) { return std::string(aparaDireita(c.text(nome))); };
    while (c.next()) v.push_back({coluna("co_cnes"), "", coluna("no_razao_social"), coluna("st_leito")});
    return v;
}

std::optional<EstabelecimentoCadastrado> CadastraCnes::consulta(const std::string& cnes) {
    auto st = db_.prepare(
        "select co_cnes,nu_cnpj,no_razao_social,st_leito \nfrom tb_estabelecimento where co_cnes = :cnes");
    st.bind("cnes", cnes);
    auto c = st.open();
    // An unknown CNES gives nullopt rather than an empty record.
    if (!c.next()) return std::nullopt;
    auto coluna = [&](const char* nome) { return std::string(aparaDireita(c.text(nome))); };
    return EstabelecimentoCadastrado{coluna("co_cnes"), coluna("nu_cnpj"), coluna("no_razao_social"),
                                     coluna("st_leito")};
}

void CadastraCnes::insere(const std::string& cnes, const std::string& cnpj, const std::string& razaoSocial,
                          bool leitoUti) {
    // The state and municipality come from the gestor record, or are empty strings when there is
    // none.
    auto gestor = LeGestor(db_);
    std::string nome = referencia::maiusculas(razaoSocial);
    Transaction tx(db_);
    // The values are positional, so they must match the table's seven columns in order. The
    // uppercased name fills both name columns.
    auto ins = db_.prepare("insert into tb_estabelecimento values (:cnes,:cnpj,:rz,:nome,:est,:mun,:uti)");
    ins.bind("cnes", cnes)
        .bind("cnpj", cnpj)
        .bind("rz", nome)
        .bind("nome", nome)
        .bind("est", gestor ? gestor->uf : std::string())
        .bind("mun", gestor ? gestor->codmunic : std::string())
        .bind("uti", leitoUti ? "1" : "0");
    ins.execute(tx);
    auto existe = db_.prepare("select co_cnes from tb_cnes where co_cnes = :cnes");
    existe.bind("cnes", cnes);
    bool jaValido = false;
    {
        // The cursor is closed in its own block before the next statement on the same transaction.
        // A CNES already in tb_cnes is not inserted again.
        auto c = existe.open(tx);
        jaValido = c.next();
    }
    if (!jaValido) {
        auto valido = db_.prepare("insert into tb_cnes (co_cnes) values (:cnes)");
        valido.bind("cnes", cnes);
        valido.execute(tx);
    }
    // Records one row in the history, with the texts converted from CP1252 to UTF-8.
    RegistraOperacao(tx, {operacao::kCnesInclusao,
                          Desfecho::Concluida,
                          {},
                          "",
                          std::nullopt,
                          1,
                          std::nullopt,
                          "",
                          "CNES " + cp1252::toUtf8(cnes) + " - " + cp1252::toUtf8(nome)});
    tx.commit();
}

void CadastraCnes::altera(const std::string& cnes, const std::string& cnpj, const std::string& razaoSocial,
                          bool leitoUti) {
    auto st = db_.prepare(
        R"(update tb_estabelecimento
            set nu_cnpj = :cnpj, no_razao_social = :rz,st_leito = :uti
            where co_cnes = :cnes)");
    st.bind("cnpj", cnpj)
        .bind("rz", referencia::maiusculas(razaoSocial))
        .bind("uti", leitoUti ? "1" : "0")
        .bind("cnes", cnes);
    Transaction tx(db_);
    // The count is how many rows matched. An unknown CNES gives 0 and is still recorded as
    // concluded.
    const std::int64_t alteradas = std::int64_t(st.execute(tx));
    RegistraOperacao(
        tx, {operacao::kCnesAlteracao,
             Desfecho::Concluida,
             {},
             "",
             std::nullopt,
             alteradas,
             std::nullopt,
             "",
             "CNES " + cp1252::toUtf8(cnes) + " - " + cp1252::toUtf8(referencia::maiusculas(razaoSocial))});
    tx.commit();
}

void CadastraCnes::exclui(const std::string& cnes) {
    Transaction tx(db_);
    auto a = db_.prepare("delete from tb_estabelecimento where co_cnes = :cnes");
    a.bind("cnes", cnes);
    auto b = db_.prepare("delete from tb_cnes where co_cnes = :cnes");
    b.bind("cnes", cnes);
    // Both tables are cleared in one transaction, but the recorded count covers tb_estabelecimento
    // only.
    const std::int64_t removidas = std::int64_t(a.execute(tx));
    b.execute(tx);
    RegistraOperacao(tx, {operacao::kCnesExclusao,
                          Desfecho::Concluida,
                          {},
                          "",
                          std::nullopt,
                          removidas,
                          std::nullopt,
                          "",
                          "CNES " + cp1252::toUtf8(cnes)});
    tx.commit();
}

}  // namespace velt
