#include "data/Blocos.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "data/DatabaseInterno.h"
#include "data/Firebird.h"

using namespace Firebird;

namespace velt {

using fb::describe;
using fb::Field;
using fb::percorreSql;
using fb::withStatus;

// ---------------------------------------------------------------- LoteDeLinhas

namespace {

// The engine's limits on a block's message and on its text, kept well away from.
constexpr std::size_t kMaiorMensagem = 48 * 1024;
constexpr std::size_t kMaiorTexto = 48 * 1024;

// The statement's text with each "?" outside literals and comments named :Pr_i, so that the
// block's row r reads its own parameters.
std::string nomeiaMarcadores(std::string_view sql, std::size_t r) {
    std::size_t k = 0;
    return percorreSql(sql, [&](std::string_view t, std::size_t i, std::string& out) -> std::size_t {
        if (t[i] != '?') return 0;
        out += ":P" + std::to_string(r) + "_" + std::to_string(k++);
        return 1;
    });
}

// "P<r>_<i> <declaration> = ?" for every parameter of the n rows (or runs) of a block, then a
// flag "F<r>" per row: a row whose flag is NULL is left out, so that one block prepared at its
// full size also carries the fewer rows left at the end.
std::string parametrosDoBloco(const std::vector<std::string>& declaracoes, std::size_t n) {
    std::string sql;
    for (std::size_t r = 0; r < n; ++r)
        for (std::size_t i = 0; i < declaracoes.size(); ++i)
            sql += "P" + std::to_string(r) + "_" + std::to_string(i) + " " + declaracoes[i] + " = ?, ";
    for (std::size_t r = 0; r < n; ++r) sql += (r ? ", F" : "F") + std::to_string(r) + " SMALLINT = ?";
    return sql;
}

// How many rows (or runs) of a statement a block holds: at most `porBloco`, the block's message
// and text kept within the engine's limits. `porLinha`: the block's own text per row besides the
// statement's and the parameters'.
std::size_t cabemNoBloco(const std::vector<std::string>& declaracoes, std::size_t mensagem,
                         std::size_t instrucao, std::size_t porLinha, std::size_t porBloco) {
    std::size_t texto = instrucao + porLinha;
    texto += 40;                                               // the row's flag, declared and tested
    for (const auto& d : declaracoes) texto += d.size() + 24;  // its declaration and its marker
    mensagem += 8 * declaracoes.size() + 8;
    return std::max<std::size_t>(1, std::min({porBloco, kMaiorMensagem / mensagem, kMaiorTexto / texto}));
}

}  // namespace

struct LoteDeLinhas::Impl {
    std::shared_ptr<Statement::Impl> linha;
    std::size_t porBloco = 1;
    std::uint64_t afetadas = 0;
    bool todaFalha = false;
    Impl* antes = nullptr;  // sent first whenever this one sends

    bool daLinha(const DatabaseError& e) const { return todaFalha || e.falhaDeDados(); }

    struct Pendente {
        std::vector<Statement::Impl::Value> valores;
        Recusa seRecusada;
    };
    std::vector<Pendente> fila;

    // The prepared block, of linhasPorBloco() rows.
    struct Bloco {
        fb::Ref<IStatement> stmt;
        fb::Ref<IMessageMetadata> entrada, saida;
        std::vector<Field> campos;
        std::vector<unsigned char> buf, bufSaida;
        unsigned offsetSaida = 0;
        std::uint64_t generation = 0;
    } b_;

    ~Impl() {
        b_.entrada.reset();
        b_.saida.reset();
        if (b_.stmt && linha->db->attached() && b_.generation == linha->db->generation()) {
            fb::Status st;
            try {
                b_.stmt->free(&st);
                b_.stmt.release();
            } catch (...) {
            }
        }
        b_.stmt.reset();
    }

    // The statement can go in a block: a write without result columns whose every parameter
    // a block can declare.
    bool emBlocos(Transaction& tx) {
        if (porBloco <= 1) return false;
        linha->ready(&tx);
        if (!linha->outFields.empty() || linha->inFields.empty()) return false;
        for (const auto& d : linha->inDeclaracoes)
            if (d.empty()) return false;
        return true;
    }

    std::vector<std::string> declaracoes;  // of the parameters in a block, once prepared

    std::size_t linhasPorBloco() {
        if (declaracoes.empty()) declaracoes = linha->declaracoesDoBloco(true);
        return cabemNoBloco(declaracoes, linha->inMensagem, linha->positional.size(), 24, porBloco);
    }

    Bloco& bloco(Transaction& tx) {
        Bloco& b = b_;
        if (b.stmt && b.generation == linha->db->generation()) return b;
        const std::size_t n = linhasPorBloco();
        std::string sql =
            "EXECUTE BLOCK (" + parametrosDoBloco(declaracoes, n) + ") RETURNS (N BIGINT) AS BEGIN N = 0;\n";
        for (std::size_t r = 0; r < n; ++r)
            sql += "IF (F" + std::to_string(r) + " IS NOT NULL) THEN BEGIN\n" +
                   nomeiaMarcadores(linha->positional, r) + ";\nN = N + ROW_COUNT;\nEND\n";
        sql += "SUSPEND;\nEND";
        linha->db->traceSql(sql);
        linha->db->contaInstrucao();
        auto* att = static_cast<IAttachment*>(linha->db->attachmentHandle());
        withStatus([&](ThrowStatusWrapper& st) {
            b.stmt.reset(att->prepare(&st, static_cast<ITransaction*>(tx.handle_), 0, sql.c_str(), 3,
                                      IStatement::PREPARE_PREFETCH_METADATA));
            b.entrada.reset(b.stmt->getInputMetadata(&st));
            b.saida.reset(b.stmt->getOutputMetadata(&st));
            b.campos = describe(st, b.entrada.get(), false);
            b.buf.assign(b.entrada->getMessageLength(&st), 0);
            b.bufSaida.assign(b.saida->getMessageLength(&st), 0);
            b.offsetSaida = b.saida->getOffset(&st, 0);
        });
        b.generation = linha->db->generation();
        return b;
    }

    // Rows 0..n-1 of block b (of `tamanho` rows) are taken, the others left out with NULLs.
    void marca(Bloco& b, std::size_t n, std::size_t tamanho) {
        const std::size_t k = linha->inFields.size();
        const short nulo = -1, presente = 0, um = 1;
        for (std::size_t r = n; r < tamanho; ++r)
            for (std::size_t i = 0; i < k; ++i)
                std::memcpy(&b.buf[b.campos[r * k + i].nullOffset], &nulo, sizeof nulo);
        for (std::size_t r = 0; r < tamanho; ++r) {
            const Field& f = b.campos[tamanho * k + r];
            std::memcpy(&b.buf[f.nullOffset], r < n ? &presente : &nulo, sizeof nulo);
            std::memcpy(&b.buf[f.offset], &um, sizeof um);
        }
    }

    // The row's values laid into block b at row r; false when one is longer than the block's
    // declaration (the row then runs alone and meets the column's own check).
    bool copia(Bloco& b, std::size_t r) {
        linha->fillInput();
        const std::size_t k = linha->inFields.size();
        for (std::size_t i = 0; i < k; ++i) {
            const Field& de = linha->inFields[i];
            const Field& para = b.campos[r * k + i];
            const short nulo = *reinterpret_cast<const short*>(&linha->inBuf[de.nullOffset]);
            std::memcpy(&b.buf[para.nullOffset], &nulo, sizeof nulo);
            if (nulo) continue;
            if (de.type == SQL_VARYING) {
                unsigned short len;
                std::memcpy(&len, &linha->inBuf[de.offset], sizeof len);
                if (para.type != SQL_VARYING || len > para.length) return false;
                std::memcpy(&b.buf[para.offset], &linha->inBuf[de.offset], sizeof len + len);
            } else {
                if (para.type != de.type || para.length != de.length) return false;
                std::memcpy(&b.buf[para.offset], &linha->inBuf[de.offset], de.length);
            }
        }
        return true;
    }

    // The values bound now through the single statement, a refusal to the handler.
    void executa(Transaction& tx, const Recusa& seRecusada) {
        try {
            afetadas += Statement(linha).execute(tx);
        } catch (const DatabaseError& e) {
            if (!seRecusada || !daLinha(e)) throw;
            seRecusada(e);
        }
    }

    void sozinha(Transaction& tx, Pendente& p) {
        linha->values = std::move(p.valores);
        executa(tx, p.seRecusada);
    }

    void enviaFila(Transaction& tx) {
        if (fila.empty()) return;
        if (antes) antes->enviaFila(tx);
        const Statement::Impl::AoTerminar<decltype(fila)> limpa(fila, *linha);
        std::size_t feitas = 0;
        const std::size_t tamanho = linhasPorBloco();
        while (feitas < fila.size()) {
            const std::size_t n = std::min(tamanho, fila.size() - feitas);
            if (n == 1) {
                sozinha(tx, fila[feitas++]);
                continue;
            }
            // Always the block of the full size: the rows past n are left out by their flags.
            Bloco& b = bloco(tx);
            marca(b, n, tamanho);
            std::size_t cabem = 0;
            bool recusada = false;
            for (; cabem < n; ++cabem) {
                linha->values = fila[feitas + cabem].valores;
                try {
                    if (!copia(b, cabem)) break;
                } catch (const DatabaseError&) {
                    recusada = true;  // refused before the server: said by the row's own run
                    break;
                }
            }
            if (cabem < n || recusada) {
                // The rows before it go one by one, then it: the order of what is said holds.
                for (std::size_t r = 0; r <= cabem && feitas < fila.size(); ++r) sozinha(tx, fila[feitas++]);
                continue;
            }
            linha->db->traceSql("EXECUTE BLOCK");
            linha->db->contaInstrucao();
            try {
                withStatus([&](ThrowStatusWrapper& st) {
                    b.stmt->execute(&st, static_cast<ITransaction*>(tx.handle_), b.entrada.get(),
                                    b.buf.data(), b.saida.get(), b.bufSaida.data());
                });
                std::int64_t n64 = 0;
                std::memcpy(&n64, &b.bufSaida[b.offsetSaida], sizeof n64);
                afetadas += static_cast<std::uint64_t>(n64);
                feitas += n;
            } catch (const DatabaseError& e) {
                if (!daLinha(e)) throw;
                // Undone whole by the engine: its rows run one by one to find the refused one.
                for (std::size_t r = 0; r < n; ++r) sozinha(tx, fila[feitas++]);
            }
        }
    }
};

namespace {
std::atomic<std::size_t> linhasPorBlocoDefinidas{0};
}

void LoteDeLinhas::defineLinhasPorBloco(std::size_t n) {
    linhasPorBlocoDefinidas = n;
}

LoteDeLinhas::LoteDeLinhas(Statement& linha, std::size_t porBloco) : impl_(std::make_unique<Impl>()) {
    impl_->linha = linha.impl_;
    if (!porBloco) porBloco = linhasPorBlocoDefinidas.load();
    impl_->porBloco = porBloco ? porBloco : (linha.impl_->db->params().remoto() ? kLinhasPorBloco : 1);
}

LoteDeLinhas::~LoteDeLinhas() = default;

std::size_t LoteDeLinhas::porBloco() const {
    return impl_->porBloco;
}

void LoteDeLinhas::entregaTodaFalha() {
    impl_->todaFalha = true;
}

void LoteDeLinhas::depoisDe(LoteDeLinhas& antes) {
    impl_->antes = antes.impl_.get();
}

void LoteDeLinhas::descarta() {
    impl_->fila.clear();
    impl_->afetadas = 0;
}

void LoteDeLinhas::adiciona(Transaction& tx, Recusa seRecusada) {
    if (!impl_->emBlocos(tx)) {
        impl_->executa(tx, seRecusada);
        return;
    }
    impl_->fila.push_back({impl_->linha->values, std::move(seRecusada)});
    if (impl_->fila.size() >= impl_->linhasPorBloco()) impl_->enviaFila(tx);
}

std::uint64_t LoteDeLinhas::envia(Transaction& tx) {
    impl_->enviaFila(tx);
    const std::uint64_t n = impl_->afetadas;
    impl_->afetadas = 0;
    return n;
}

// ---------------------------------------------------------------- ConsultaEmLote

struct ConsultaEmLote::Impl {
    std::shared_ptr<Statement::Impl> consulta;
    std::size_t porBloco = 1;
    std::vector<std::vector<Statement::Impl::Value>> execucoes;
    std::shared_ptr<Statement::Impl> bloco_;  // of porVez() runs, once built

    bool emBlocos(Transaction& tx) {
        if (porBloco <= 1) return false;
        consulta->ready(&tx);
        if (consulta->outFields.empty()) return false;
        for (const auto* ds : {&consulta->inDeclaracoes, &consulta->outDeclaracoes})
            for (const auto& d : *ds)
                if (d.empty()) return false;
        return true;
    }

    std::vector<std::string> entradas, colunas;  // declarations in a block, once prepared

    std::size_t porVez() {
        if (entradas.empty()) {
            entradas = consulta->declaracoesDoBloco(true);
            colunas = consulta->declaracoesDoBloco(false);
        }
        return cabemNoBloco(entradas, consulta->inMensagem, consulta->positional.size(),
                            32 + 8 * colunas.size(), porBloco);
    }

    // The block of porVez() runs: its columns R0.. declared as the query's, each run a FOR SELECT.
    Statement::Impl& bloco() {
        auto& b = bloco_;
        if (b) return *b;
        const std::size_t k = consulta->inFields.size();
        const std::size_t n = porVez();
        std::string sql = "EXECUTE BLOCK (" + parametrosDoBloco(entradas, n) + ") RETURNS (";
        std::string into;
        for (std::size_t c = 0; c < colunas.size(); ++c) {
            sql += (c ? ", R" : "R") + std::to_string(c) + " " + colunas[c];
            into += (c ? ", :R" : ":R") + std::to_string(c);
        }
        sql += ") AS BEGIN\n";
        for (std::size_t r = 0; r < n; ++r)
            sql += "IF (F" + std::to_string(r) + " IS NOT NULL) THEN FOR " +
                   nomeiaMarcadores(consulta->positional, r) + "\nINTO " + into + " DO SUSPEND;\n";
        sql += "END";
        b = std::make_shared<Statement::Impl>();
        b->db = consulta->db;
        b->sql = b->positional = sql;
        for (std::size_t r = 0; r < n; ++r)
            for (std::size_t i = 0; i < k; ++i)
                b->paramNames.push_back("P" + std::to_string(r) + "_" + std::to_string(i));
        for (std::size_t r = 0; r < n; ++r) b->paramNames.push_back("F" + std::to_string(r));
        b->values.resize(b->paramNames.size());
        b->indexaNomes();
        return *b;
    }

    // Rows of `st` as bound, under the query's column names.
    void le(Transaction& tx, const std::shared_ptr<Statement::Impl>& st,
            const std::function<void(const Cursor&)>& linha) {
        Cursor c = Statement(st).open(tx);
        if (st != consulta)
            for (std::size_t i = 0; i < c.impl_->fields.size() && i < consulta->outFields.size(); ++i)
                c.impl_->fields[i].name = consulta->outFields[i].name;
        while (c.next()) linha(c);
    }
};

ConsultaEmLote::ConsultaEmLote(Statement& consulta, std::size_t porBloco) : impl_(std::make_unique<Impl>()) {
    impl_->consulta = consulta.impl_;
    if (!porBloco) porBloco = linhasPorBlocoDefinidas.load();
    impl_->porBloco = porBloco ? porBloco : (consulta.impl_->db->params().remoto() ? kConsultasPorBloco : 1);
}

ConsultaEmLote::~ConsultaEmLote() = default;

void ConsultaEmLote::adiciona() {
    impl_->execucoes.push_back(impl_->consulta->values);
}

void ConsultaEmLote::percorre(Transaction& tx, const std::function<void(const Cursor&)>& linha) {
    Impl& m = *impl_;
    const Statement::Impl::AoTerminar<decltype(m.execucoes)> limpa(m.execucoes, *m.consulta);
    if (!m.emBlocos(tx)) {
        for (auto& valores : m.execucoes) {
            m.consulta->values = valores;
            m.le(tx, m.consulta, linha);
        }
        return;
    }
    const std::size_t tamanho = m.porVez();
    for (std::size_t feitas = 0; feitas < m.execucoes.size();) {
        const std::size_t n = std::min(tamanho, m.execucoes.size() - feitas);
        if (n == 1) {
            m.consulta->values = m.execucoes[feitas++];
            m.le(tx, m.consulta, linha);
            continue;
        }
        // Always the block of the full size: the runs past n are left out by their flags.
        Statement::Impl& b = m.bloco();
        const std::size_t k = m.consulta->values.size();
        b.values.assign(b.paramNames.size(), Statement::Impl::Value{});
        for (std::size_t r = 0; r < n; ++r) {
            std::copy(m.execucoes[feitas + r].begin(), m.execucoes[feitas + r].end(),
                      b.values.begin() + r * k);
            b.values[tamanho * k + r].kind = Statement::Impl::Value::Int;
            b.values[tamanho * k + r].i = 1;
        }
        feitas += n;
        m.le(tx, m.bloco_, linha);
    }
}

}  // namespace velt
