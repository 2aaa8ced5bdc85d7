/*
 * Wraps the Firebird OO API in the program's Database, Transaction, Statement and Cursor types,
 * and turns status failures into DatabaseError carrying the engine's error codes. Database owns
 * the attachment handle and a generation number raised on each connect, which lets prepared
 * handles tell whether they belong to the current attachment. Transaction starts a read-committed
 * transaction and rolls it back unless it is committed. Database::prepare rewrites :name
 * parameters as markers, prepares the statement, and reshapes the input and output messages
 * through coerce. Statement::execute and open then fill that input from the bound values, and a
 * Cursor fetches rows into its own buffer and converts each column on demand.
 */
#include "data/Database.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "data/DatabaseInterno.h"
#include "data/Firebird.h"

using namespace Firebird;

namespace velt {

namespace fb {

IMaster* master() {
    // Fetched once on first use and shared by every later call. A function-local static makes that
    // first fetch happen once, even when several threads arrive together.
    static IMaster* m = fb_get_master_interface();
    return m;
}

namespace {

// Walks the status vector one cluster at a time: a cstring argument takes three slots and every
// other kind takes two. A null vector gives false.
bool contem(const ISC_STATUS* erros, ISC_STATUS codigo) {
    // Clusters of (argument kind, value...) up to isc_arg_end; isc_arg_gds carries an error code.
    for (const ISC_STATUS* p = erros; p && *p != isc_arg_end;) {
        if (p[0] == isc_arg_gds && p[1] == codigo) return true;
        p += p[0] == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

// The error codes of a status vector, main error first.
std::vector<long> codigos(const ISC_STATUS* erros) {
    std::vector<long> r;
    for (const ISC_STATUS* p = erros; p && *p != isc_arg_end;) {
        if (p[0] == isc_arg_gds) r.push_back(static_cast<long>(p[1]));
        p += p[0] == isc_arg_cstring ? 3 : 2;
    }
    return r;
}

}  // namespace

// Always throws. It throws DatabaseEmUso when any code in the vector is isc_already_opened,
// otherwise DatabaseError. Both carry the engine's formatted text and all its codes, main code
// first, which falhaDeDados and cancelada read later.
void rethrow(const FbException& e) {
    std::string texto = firebirdErrorText(e.getStatus());
    // The embedded engine opens a database file for one process at a time; the engine's own text
    // does not tell a user that another program holds it.
    if (contem(e.getStatus()->getErrors(), isc_already_opened))
        throw DatabaseEmUso(
            "O banco de dados está sendo usado por outro programa; feche-o e tente de novo.\n" + texto,
            codigos(e.getStatus()->getErrors()));
    throw DatabaseError(texto, codigos(e.getStatus()->getErrors()));
}

// The Disposable wrapper disposes of the builder when the caller's scope ends. kind chooses the
// parameter block format; connect uses DPB.
Disposable<IXpbBuilder> xpb(ThrowStatusWrapper& st, unsigned kind) {
    return Disposable<IXpbBuilder>(master()->getUtilInterface()->getXpbBuilder(&st, kind, nullptr, 0));
}

Ref<IProvider> provider() {
    return Ref<IProvider>(master()->getDispatcher());
}

}  // namespace fb

namespace {

using fb::describe;
using fb::Field;
using fb::master;
using fb::mesmoNome;
using fb::percorreSql;
using fb::withStatus;

std::string upper(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Names begin with a letter or an underscore and may go on with letters, digits, _ and $. So ":1"
// or a lone ":" is left as it stands.
bool isNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// Replaces ":name" by "?" outside quoted literals, quoted identifiers and comments, and lists
// the names in order of occurrence (upper case).
std::string parseNamedParameters(std::string_view sql, std::vector<std::string>& names) {
    // Example: "a = :cod or b = :Cod" gives "a = ? or b = ?" with names COD, COD. A repeated name
    // keeps one slot per occurrence. The returned count covers the colon and the name, so the walk
    // skips all of them.
    return percorreSql(sql, [&](std::string_view t, std::size_t i, std::string& out) -> std::size_t {
        if (t[i] != ':' || i + 1 >= t.size() || !isNameStart(t[i + 1])) return 0;
        std::size_t j = i + 1;
        while (j < t.size() && isNameChar(t[j])) ++j;
        names.push_back(upper(t.substr(i + 1, j - i - 1)));
        out += '?';
        return j - i;
    });
}

// Lock wait in seconds. It is read each time a transaction parameter block is built, so
// defineEsperaPorTrava affects only transactions started afterwards. It fits the single byte that
// the length 1 before it announces.
std::atomic<unsigned char> esperaPorTrava{10};

std::vector<unsigned char> readCommittedTpb(Transaction::Modo modo) {
    // A row held by another workstation is waited for a while, then the server says so, rather
    // than the program freezing until the other one ends.
    std::vector<unsigned char> tpb{
        isc_tpb_version3,
        static_cast<unsigned char>(modo == Transaction::Modo::SomenteLeitura ? isc_tpb_read : isc_tpb_write),
        isc_tpb_read_committed,
        isc_tpb_rec_version,
        isc_tpb_wait,
        isc_tpb_lock_timeout,
        1,
        esperaPorTrava.load()};
    // Carga transactions ask the engine to keep no undo log, which lightens bulk loads.
    if (modo == Transaction::Modo::Carga) tpb.push_back(isc_tpb_no_auto_undo);
    return tpb;
}

ITransaction* startTx(IAttachment* att, Transaction::Modo modo) {
    auto tpb = readCommittedTpb(modo);
    return withStatus([&](ThrowStatusWrapper& st) {
        return att->startTransaction(&st, static_cast<unsigned>(tpb.size()), tpb.data());
    });
}

// decimilesimos is passed as the fraction, since encodeTime takes ten-thousandths of a second.
ISC_TIMESTAMP encodeTimestamp(const DataHora& v) {
    IUtil* util = master()->getUtilInterface();
    ISC_TIMESTAMP ts;
    ts.timestamp_date = util->encodeDate(static_cast<unsigned>(v.ano), static_cast<unsigned>(v.mes),
                                         static_cast<unsigned>(v.dia));
    ts.timestamp_time =
        util->encodeTime(static_cast<unsigned>(v.hora), static_cast<unsigned>(v.minuto),
                         static_cast<unsigned>(v.segundo), static_cast<unsigned>(v.decimilesimos));
    return ts;
}

// Callers pass 0 for the part they do not want and read only the other part of the result.
DataHora decodeTimestamp(ISC_DATE date, ISC_TIME time) {
    IUtil* util = master()->getUtilInterface();
    unsigned y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0, frac = 0;
    util->decodeDate(date, &y, &m, &d);
    util->decodeTime(time, &hh, &mm, &ss, &frac);
    return DataHora{int(y), int(m), int(d), int(hh), int(mm), int(ss), int(frac)};
}

// Example: v = -1234 with scale -3 gives "1.234" and then "-1.234". v = 5 with scale -2 is padded
// to "005" and gives "0.05". A positive scale appends zeros unless v is 0, so 7 with scale 2 gives
// "700".
std::string scaledToText(std::int64_t v, int scale) {
    if (scale >= 0) {
        std::string s = std::to_string(v);
        if (scale > 0 && v != 0) s.append(static_cast<std::size_t>(scale), '0');
        return s;
    }
    bool neg = v < 0;
    std::string digits = std::to_string(neg ? -(v + 0) : v);
    std::size_t places = static_cast<std::size_t>(-scale);
    if (digits.size() <= places) digits.insert(0, places - digits.size() + 1, '0');
    digits.insert(digits.size() - places, ".");
    return neg ? "-" + digits : digits;
}

// Builds a message layout: texts as VARYING (room for any value the server may accept or
// reject itself), integers as BIGINT, floats as DOUBLE, timestamps and dates as they are.
fb::Ref<IMessageMetadata> coerce(ThrowStatusWrapper& st, IMessageMetadata* meta, bool input) {
    fb::Ref<IMetadataBuilder> b(meta->getBuilder(&st));
    unsigned n = meta->getCount(&st);
    for (unsigned i = 0; i < n; ++i) {
        unsigned t = meta->getType(&st, i);
        int scale = meta->getScale(&st, i);
        switch (t) {
            case SQL_TEXT:
            case SQL_VARYING:
                // Output texts keep their own type, so Cursor reads both fixed-length and varying
                // columns as the engine sends them.
                if (input) {
                    b->setType(&st, i, SQL_VARYING);
                    // Example: a VARCHAR(10) parameter gets room for 40 bytes, raised to at least
                    // 256. A value longer than the column still reaches the server, which then
                    // gives its own error.
                    b->setLength(&st, i, std::max(meta->getLength(&st, i) * 4, 256u));
                }
                break;
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64:
                b->setType(&st, i, SQL_INT64);
                b->setLength(&st, i, 8);
                // Outputs keep the scale so scaledToText can place the decimal point. A scaled
                // input becomes VARYING(64) text, so the server converts a value such as "12.34"
                // itself.
                b->setScale(&st, i, input ? 0 : scale);
                if (input && scale != 0) {
                    b->setType(&st, i, SQL_VARYING);
                    b->setLength(&st, i, 64);
                }
                break;
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                b->setType(&st, i, SQL_DOUBLE);
                b->setLength(&st, i, 8);
                break;
            case SQL_TIMESTAMP:
            case SQL_TYPE_DATE:
            case SQL_TYPE_TIME:
            case SQL_BLOB:
            case SQL_BOOLEAN:
                break;
            default:  // anything else travels as text
                b->setType(&st, i, SQL_VARYING);
                b->setLength(&st, i, 256);
                break;
        }
    }
    return fb::Ref<IMessageMetadata>(b->getMetadata(&st));
}

}  // namespace

// Outputs take the alias, the name a query gives with AS, and inputs take the field name. Names
// are upper-cased, and a null name becomes empty.
std::vector<fb::Field> fb::describe(ThrowStatusWrapper& st, IMessageMetadata* meta, bool useAlias) {
    std::vector<Field> fields;
    unsigned n = meta->getCount(&st);
    for (unsigned i = 0; i < n; ++i) {
        Field f;
        const char* nm = useAlias ? meta->getAlias(&st, i) : meta->getField(&st, i);
        f.name = upper(nm ? nm : "");
        f.type = meta->getType(&st, i);
        f.scale = meta->getScale(&st, i);
        f.length = meta->getLength(&st, i);
        f.offset = meta->getOffset(&st, i);
        f.nullOffset = meta->getNullOffset(&st, i);
        fields.push_back(f);
    }
    return fields;
}

namespace {

// The type of each parameter as a PSQL declaration ("VARCHAR(13) CHARACTER SET WIN1252"); empty
// for one a block cannot declare the same way (the statement then runs row by row).
std::vector<std::string> declara(ThrowStatusWrapper& st, IMessageMetadata* meta) {
    std::vector<std::string> r;
    const unsigned n = meta->getCount(&st);
    for (unsigned i = 0; i < n; ++i) {
        const unsigned t = meta->getType(&st, i);
        const int scale = meta->getScale(&st, i);
        const unsigned len = meta->getLength(&st, i);
        std::string d;
        switch (t) {
            case SQL_TEXT:
            case SQL_VARYING: {
                // Single-byte character sets only: the length in bytes is the length in characters.
                const unsigned cs = meta->getCharSet(&st, i);
                // Any other character set gets no declaration, and such a statement stays out of
                // blocks.
                const char* nome = cs == 53 ? "WIN1252" : cs == 0 ? "NONE" : cs == 1 ? "OCTETS" : nullptr;
                if (nome) d = "VARCHAR(" + std::to_string(len) + ") CHARACTER SET " + nome;
                break;
            }
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64:
                // A scaled number travels as text (see coerce), converted by the column as before.
                d = scale == 0 ? "BIGINT" : "VARCHAR(64)";
                break;
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                d = "DOUBLE PRECISION";
                break;
            case SQL_TIMESTAMP:
                d = "TIMESTAMP";
                break;
            case SQL_TYPE_DATE:
                d = "DATE";
                break;
            case SQL_TYPE_TIME:
                d = "TIME";
                break;
            case SQL_BOOLEAN:
                d = "BOOLEAN";
                break;
            // BLOB and every other type give an empty declaration, so the statement runs row by
            // row.
            default:
                break;
        }
        r.push_back(std::move(d));
    }
    return r;
}

}  // namespace

std::string firebirdErrorText(const void* status) {
    // Text longer than this buffer comes out cut to its size.
    char buf[2048];
    master()->getUtilInterface()->formatStatus(buf, sizeof buf,
                                               const_cast<IStatus*>(static_cast<const IStatus*>(status)));
    return buf;
}

// Example: "srv:/dados/velt.fdb" is remote, while "C:\dados\velt.fdb", "velt.fdb" and a name
// starting with ":" are local.
bool ConnectionParams::remoto() const {
    auto colon = local.find(':');
    if (colon == std::string::npos) return false;
    if (colon == 1 && std::isalpha(static_cast<unsigned char>(local[0]))) return false;  // C:\...
    return colon > 0;
}

void prepareEmbeddedEngine() {
    static std::once_flag once;
    // Runs once per process, before any attach. The locale and FIREBIRD_LOCK both take effect only
    // if set before the engine starts. The lock folder is named per user, under XDG_RUNTIME_DIR or
    // the temp folder. setenv with 0 never overwrites a value already set.
    std::call_once(once, [] {
        // The engine turns file names into the process's character set, plain ASCII until a
        // locale is chosen; the program's paths are UTF-8, as the file system holds them.
        const char* ctype = std::setlocale(LC_CTYPE, nullptr);
        const std::string nome = ctype ? ctype : "";
        if (nome.find("UTF-8") == std::string::npos && nome.find("utf8") == std::string::npos)
            std::setlocale(LC_CTYPE, "C.UTF-8");
        if (std::getenv("FIREBIRD_LOCK")) return;
        std::filesystem::path dir;
        if (const char* rt = std::getenv("XDG_RUNTIME_DIR"); rt && *rt)
            dir = std::filesystem::path(rt) / "velt02-firebird";
        else if (getuid() == 0)
            return;  // root may use the engine's own default folder
        else
            dir = std::filesystem::temp_directory_path() / ("velt02-firebird-" + std::to_string(getuid()));
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        ::setenv("FIREBIRD_LOCK", dir.c_str(), 0);
    });
}

void encerraMotor() {
    try {
        // Asks the provider to shut down its attachments, waiting up to 5000 ms.
        withStatus(
            [](ThrowStatusWrapper& st) { fb::provider()->shutdown(&st, 5000, fb_shutrsn_app_stopped); });
    } catch (const DatabaseError&) {  // the process is ending anyway
    }
}

// ---------------------------------------------------------------- Database

Database::Database(ConnectionParams params) : params_(std::move(params)) {}

Database::~Database() {
    try {
        detach();
    } catch (...) {
    }
}

std::unique_ptr<Database> Database::attach(const ConnectionParams& params) {
    std::unique_ptr<Database> db(new Database(params));
    db->connect(false);
    return db;
}

std::unique_ptr<Database> Database::create(const ConnectionParams& params) {
    std::unique_ptr<Database> db(new Database(params));
    db->connect(true);
    return db;
}

// Every connection uses WIN1252 as its character set; creation also sets the dialect, the database
// character set, 16 KB pages and the page buffers.
void Database::connect(bool create) {
    prepareEmbeddedEngine();
    attachment_ = withStatus([&](ThrowStatusWrapper& st) {
        auto dpb = fb::xpb(st, IXpbBuilder::DPB);
        dpb->insertString(&st, isc_dpb_user_name, params_.usuario.c_str());
        dpb->insertString(&st, isc_dpb_password, params_.senha.c_str());
        dpb->insertString(&st, isc_dpb_lc_ctype, "WIN1252");
        auto prov = fb::provider();
        if (create) {
            dpb->insertInt(&st, isc_dpb_sql_dialect, params_.dialeto);
            dpb->insertString(&st, isc_dpb_set_db_charset, "WIN1252");
            dpb->insertInt(&st, isc_dpb_page_size, 16384);
            dpb->insertInt(&st, isc_dpb_set_page_buffers, 1024);  // the 16 MB cache of 2048 8 KB pages
            return static_cast<void*>(prov->createDatabase(&st, params_.local.c_str(),
                                                           dpb->getBufferLength(&st), dpb->getBuffer(&st)));
        }
        return static_cast<void*>(
            prov->attachDatabase(&st, params_.local.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st)));
    });
    // Raised only after a successful attach or create, so handles prepared before no longer match
    // this attachment.
    ++generation_;
}

void Database::detach() {
    // attachment_ is cleared before the engine is called, so the object counts as detached even if
    // the detach fails. The error is swallowed so the destructor can call this.
    if (!attachment_) return;
    fb::Ref<IAttachment> att(static_cast<IAttachment*>(attachment_));
    attachment_ = nullptr;
    fb::Status st;
    try {
        att->detach(&st);
        att.release();  // detached: the interface is gone with it
    } catch (...) {
    }
}

void Database::drop() {
    // Attaches first if needed. attachment_ is cleared only after the drop succeeds, so a failed
    // drop leaves the connection usable.
    ensureAttached();
    auto* att = static_cast<IAttachment*>(attachment_);
    withStatus([&](ThrowStatusWrapper& st) { att->dropDatabase(&st); });
    attachment_ = nullptr;  // dropped: the interface is gone with it
}

const std::string& Database::conjuntoPadrao() {
    // Cached per generation, so a reconnect queries again. A missing row or an empty name reads as
    // NONE.
    if (conjuntoPadrao_.empty() || conjuntoDaGeracao_ != generation_) {
        Statement st = prepare("select trim(rdb$character_set_name) from rdb$database");
        Cursor c = st.open();
        conjuntoPadrao_ = c.next() && !c.text(std::size_t{0}).empty() ? c.text(std::size_t{0}) : "NONE";
        conjuntoDaGeracao_ = generation_;
    }
    return conjuntoPadrao_;
}

void Database::cancelaOperacao() {
    auto* att = static_cast<IAttachment*>(attachment_);
    if (!att) return;
    fb::Status st;
    try {
        // fb_cancel_raise makes the operation running on this attachment fail with isc_cancelled,
        // which DatabaseError::cancelada recognises.
        att->cancelOperation(&st, fb_cancel_raise);
    } catch (const FbException&) {
        // Nothing was running (or it ended meanwhile): there is nothing to break off.
    }
}

void Database::ensureAttached() {
    // A reconnect after detach or drop also raises generation_.
    if (!attachment_) connect(false);
}

void Database::execute(std::string_view sql) {
    Transaction tx(*this);
    tx.execute(sql);
    tx.commit();
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Database& db, Modo modo) : db_(db) {
    // Attaching here lets a Transaction be the first use of a Database. Starting, committing and
    // rolling back each count as one transaction round trip.
    db_.ensureAttached();
    handle_ = startTx(static_cast<IAttachment*>(db_.attachmentHandle()), modo);
    db_.contaTransacao();
}

Transaction::~Transaction() {
    try {
        rollback();
    } catch (...) {
    }
}

void Transaction::commit() {
    // handle_ is cleared only after a successful commit, so after a failed commit the destructor
    // still rolls back.
    if (!handle_) throw DatabaseError("transação encerrada");
    auto* tx = static_cast<ITransaction*>(handle_);
    db_.contaTransacao();
    withStatus([&](ThrowStatusWrapper& st) { tx->commit(&st); });
    handle_ = nullptr;
}

void Transaction::rollback() {
    // handle_ is cleared first, so a second call, or the destructor after a commit, does nothing.
    // Errors are swallowed.
    if (!handle_) return;
    fb::Ref<ITransaction> tx(static_cast<ITransaction*>(handle_));
    handle_ = nullptr;
    db_.contaTransacao();
    fb::Status st;
    try {
        tx->rollback(&st);
        tx.release();  // ended: the interface is gone with it
    } catch (...) {
    }
}

void Transaction::execute(std::string_view sql) {
    // Runs text with no parameters and no results through the attachment, in the connection's
    // dialect, traced and counted like any statement.
    if (!handle_) throw DatabaseError("transação encerrada");
    db_.traceSql(sql);
    db_.contaInstrucao();
    std::string text(sql);
    auto* att = static_cast<IAttachment*>(db_.attachmentHandle());
    withStatus([&](ThrowStatusWrapper& st) {
        att->execute(&st, static_cast<ITransaction*>(handle_), 0, text.c_str(),
                     static_cast<unsigned>(db_.params().dialeto), nullptr, nullptr, nullptr, nullptr);
    });
}

// ---------------------------------------------------------------- Statement

void Statement::Impl::prepare(Transaction* outer) {
    // Uses the caller's transaction, or a short read-only one committed afterwards. The
    // declarations and raw input length come from the engine's own metadata before coerce reshapes
    // it: blocks declare the original types, while this statement's buffer uses the coerced
    // layout.
    releaseAll();
    db->ensureAttached();
    auto* att = static_cast<IAttachment*>(db->attachmentHandle());
    std::unique_ptr<Transaction> own;
    if (!outer) own = std::make_unique<Transaction>(*db, Transaction::Modo::SomenteLeitura);
    Transaction& tx = outer ? *outer : *own;
    withStatus([&](ThrowStatusWrapper& st) {
        stmt.reset(att->prepare(&st, static_cast<ITransaction*>(tx.handle_), 0, positional.c_str(),
                                static_cast<unsigned>(db->params().dialeto),
                                IStatement::PREPARE_PREFETCH_METADATA));
        fb::Ref<IMessageMetadata> in(stmt->getInputMetadata(&st));
        inDeclaracoes = declara(st, in.get());
        inMensagem = in->getMessageLength(&st);
        inMeta = coerce(st, in.get(), true);
        fb::Ref<IMessageMetadata> out(stmt->getOutputMetadata(&st));
        outDeclaracoes = declara(st, out.get());
        outMeta = coerce(st, out.get(), false);
        inFields = describe(st, inMeta.get(), false);
        outFields = describe(st, outMeta.get(), true);
        inBuf.assign(inMeta->getMessageLength(&st), 0);
        outLength = outMeta->getMessageLength(&st);
    });
    db->contaInstrucao();
    if (own) own->commit();
    generation = db->generation();
    // Checked after preparing: a text whose marker count differs from its :name list, for example
    // one with a "?" written directly, is refused.
    if (inFields.size() != paramNames.size())
        throw DatabaseError("parâmetros não correspondem à instrução: " + sql);
}

void Statement::Impl::fillInput() {
    // values[i] pairs with inFields[i], both in marker order. Each value is converted to the
    // coerced type of its field.
    for (std::size_t i = 0; i < inFields.size(); ++i) {
        const Field& f = inFields[i];
        const Value& v = values[i];
        auto* nullInd = reinterpret_cast<short*>(&inBuf[f.nullOffset]);
        unsigned char* p = &inBuf[f.offset];
        if (v.kind == Value::Null) {
            *nullInd = -1;
            continue;
        }
        *nullInd = 0;
        switch (f.type) {
            case SQL_VARYING: {
                std::string outro;
                if (v.kind == Value::Int)
                    outro = std::to_string(v.i);
                else if (v.kind == Value::Stamp)
                    outro = v.ts.ddmmyyyy() + " " + v.ts.hhnnss();
                const std::string& s = v.kind == Value::Text ? v.text : outro;
                // Thrown with the engine's wording but without codes. falhaDeDados treats an empty
                // code list as a refusal of the values, so batches hand it to the row's handler.
                if (s.size() > f.length)
                    throw DatabaseError(
                        "arithmetic exception, numeric overflow, or string truncation\n"
                        "-string right truncation");
                auto len = static_cast<unsigned short>(s.size());
                std::memcpy(p, &len, sizeof len);
                std::memcpy(p + sizeof len, s.data(), s.size());
                break;
            }
            case SQL_INT64: {
                std::int64_t x = v.i;
                if (v.kind == Value::Text) {
                    std::string t = v.text;
                    t.erase(0, t.find_first_not_of(' '));
                    // Example: " 42 " becomes 42. "4x" throws, because from_chars must consume the
                    // whole text.
                    t.erase(t.find_last_not_of(' ') + 1);
                    auto r = std::from_chars(t.data(), t.data() + t.size(), x);
                    if (r.ec != std::errc() || r.ptr != t.data() + t.size())
                        throw DatabaseError("conversion error from string \"" + v.text + "\"");
                } else if (v.kind == Value::Stamp) {
                    throw DatabaseError("conversion error: timestamp bound to a number");
                }
                std::memcpy(p, &x, sizeof x);
                break;
            }
            case SQL_DOUBLE: {
                // Text goes through strtod, so a text with no leading number becomes 0.
                double d = v.kind == Value::Int ? double(v.i) : std::strtod(v.text.c_str(), nullptr);
                std::memcpy(p, &d, sizeof d);
                break;
            }
            case SQL_TIMESTAMP: {
                if (v.kind != Value::Stamp)
                    throw DatabaseError("conversion error: a timestamp parameter wants a date and time");
                ISC_TIMESTAMP ts = encodeTimestamp(v.ts);
                std::memcpy(p, &ts, sizeof ts);
                break;
            }
            case SQL_TYPE_DATE: {
                if (v.kind != Value::Stamp)
                    throw DatabaseError("conversion error: a date parameter wants a date");
                ISC_DATE d = encodeTimestamp(v.ts).timestamp_date;
                std::memcpy(p, &d, sizeof d);
                break;
            }
            // Types kept as they are, such as BLOB, TIME and BOOLEAN, cannot be bound and throw
            // here.
            default:
                throw DatabaseError("tipo de parâmetro não suportado");
        }
    }
}

Statement::Statement(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
Statement::Statement(Statement&&) noexcept = default;
Statement& Statement::operator=(Statement&&) noexcept = default;
Statement::~Statement() = default;

Statement Database::prepare(std::string_view sql) {
    auto impl = std::make_shared<Statement::Impl>();
    impl->db = this;
    impl->sql = std::string(sql);
    // The engine sees only the positional text. paramNames keeps one upper-case name per marker,
    // which the bind methods search.
    impl->positional = parseNamedParameters(sql, impl->paramNames);
    impl->values.resize(impl->paramNames.size());
    impl->indexaNomes();
    impl->prepare(nullptr);
    return Statement(std::move(impl));
}

const std::string& Statement::sql() const {
    return impl_->sql;
}

std::string Statement::plano() const {
    impl_->db->ensureAttached();
    return withStatus([&](ThrowStatusWrapper& st) {
        // true asks the engine for the detailed plan. A null plan gives an empty string.
        const char* p = impl_->stmt->getPlan(&st, true);
        return std::string(p ? p : "");
    });
}

bool Statement::hasParameter(std::string_view nome) const {
    std::string up = upper(nome);
    return std::find(impl_->paramNames.begin(), impl_->paramNames.end(), up) != impl_->paramNames.end();
}

Statement& Statement::bind(std::string_view nome, std::string_view texto) {
    // Binding only records the value. Conversion happens in fillInput at execute or open, so
    // conversion errors surface there.
    impl_->forEach(nome, [&](Impl::Value& v) {
        v.kind = Impl::Value::Text;
        v.text.assign(texto);
    });
    return *this;
}

Statement& Statement::bind(std::string_view nome, std::int64_t valor) {
    impl_->forEach(nome, [&](Impl::Value& v) {
        v.kind = Impl::Value::Int;
        v.i = valor;
    });
    return *this;
}

Statement& Statement::bind(std::string_view nome, const DataHora& valor) {
    impl_->forEach(nome, [&](Impl::Value& v) {
        v.kind = Impl::Value::Stamp;
        v.ts = valor;
    });
    return *this;
}

Statement& Statement::bindNull(std::string_view nome) {
    impl_->forEach(nome, [](Impl::Value& v) { v.kind = Impl::Value::Null; });
    return *this;
}

std::uint64_t Statement::execute(Transaction& tx) {
    impl_->ready(&tx);
    impl_->fillInput();
    impl_->db->traceSql(impl_->sql);
    impl_->db->contaInstrucao();
    auto* t = static_cast<ITransaction*>(tx.handle_);
    return withStatus([&](ThrowStatusWrapper& st) {
        // A statement with result columns is opened and closed at once and reports 0 rows. Any
        // other statement returns the engine's count of affected records.
        if (!impl_->outFields.empty()) {
            // a select run for its effect: open and close
            fb::Ref<IResultSet> rs(impl_->stmt->openCursor(&st, t, impl_->inMeta.get(), impl_->inBuf.data(),
                                                           impl_->outMeta.get(), 0));
            rs->close(&st);
            rs.release();  // closed: the interface is gone with it
            return std::uint64_t{0};
        }
        impl_->stmt->execute(&st, t, impl_->inMeta.get(), impl_->inBuf.data(), nullptr, nullptr);
        return static_cast<std::uint64_t>(impl_->stmt->getAffectedRecords(&st));
    });
}

std::uint64_t Statement::execute() {
    // Runs in a transaction of its own, committed only if the execute did not throw.
    Transaction tx(*impl_->db);
    auto n = execute(tx);
    tx.commit();
    return n;
}

// ---------------------------------------------------------------- Cursor

std::string Cursor::Impl::text(const Field& f) const {
    // SQL_TEXT keeps its fixed length with padding, VARYING uses its length prefix, and scaled
    // integers go through scaledToText. Dates read as ddmmyyyy, times as hhnnss and booleans as
    // True or False. BLOB and other kinds give empty text.
    if (null(f)) return {};
    const unsigned char* p = &buf[f.offset];
    switch (f.type) {
        case SQL_TEXT:
            return std::string(reinterpret_cast<const char*>(p), f.length);
        case SQL_VARYING: {
            unsigned short len;
            std::memcpy(&len, p, sizeof len);
            return std::string(reinterpret_cast<const char*>(p + sizeof len), len);
        }
        case SQL_INT64: {
            std::int64_t v;
            std::memcpy(&v, p, sizeof v);
            return scaledToText(v, f.scale);
        }
        case SQL_DOUBLE: {
            double d;
            std::memcpy(&d, p, sizeof d);
            char b[64];
            auto r = std::to_chars(b, b + sizeof b, d);
            return std::string(b, r.ptr);
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, p, sizeof ts);
            auto v = decodeTimestamp(ts.timestamp_date, ts.timestamp_time);
            return v.ddmmyyyy() + " " + v.hhnnss();
        }
        case SQL_TYPE_DATE: {
            ISC_DATE d;
            std::memcpy(&d, p, sizeof d);
            return decodeTimestamp(d, 0).ddmmyyyy();
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t;
            std::memcpy(&t, p, sizeof t);
            return decodeTimestamp(0, t).hhnnss();
        }
        case SQL_BOOLEAN:
            return *p ? "True" : "False";
        default:
            return {};
    }
}

Cursor::Cursor(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Cursor::Cursor(Cursor&&) noexcept = default;
Cursor::~Cursor() = default;

Cursor Statement::open(Transaction& tx) {
    impl_->ready(&tx);
    impl_->fillInput();
    impl_->db->traceSql(impl_->sql);
    impl_->db->contaInstrucao();
    auto c = std::make_unique<Cursor::Impl>();
    c->statement = impl_;
    c->db = impl_->db;
    // The cursor copies the field list, so renaming its columns, as ConsultaEmLote does, leaves
    // the statement's own names unchanged.
    c->fields = impl_->outFields;
    c->buf.assign(impl_->outLength, 0);
    auto* t = static_cast<ITransaction*>(tx.handle_);
    c->rs.reset(withStatus([&](ThrowStatusWrapper& st) {
        return impl_->stmt->openCursor(&st, t, impl_->inMeta.get(), impl_->inBuf.data(), impl_->outMeta.get(),
                                       0);
    }));
    return Cursor(std::move(c));
}

Cursor Statement::open() {
    // The transaction is moved into the cursor after opening, so it lives until the cursor is
    // destroyed.
    auto own = std::make_unique<Transaction>(*impl_->db, Transaction::Modo::SomenteLeitura);
    Cursor c = open(*own);
    c.impl_->own = std::move(own);
    return c;
}

bool Cursor::next() {
    if (!impl_->rs) return false;
    impl_->db->contaBusca();
    // Every fetch counts one round trip. The end of the rows closes the cursor at once instead of
    // waiting for its destruction.
    bool ok = withStatus([&](ThrowStatusWrapper& st) {
        return impl_->rs->fetchNext(&st, impl_->buf.data()) == IStatus::RESULT_OK;
    });
    impl_->atRow = ok;
    if (!ok) impl_->close();
    return ok;
}

void Cursor::close() {
    impl_->close();
}

bool Cursor::isNull(std::string_view coluna) const {
    return impl_->null(impl_->field(coluna));
}

bool Cursor::isNull(std::size_t i) const {
    return impl_->null(impl_->fields.at(i));
}

std::string Cursor::text(std::string_view coluna) const {
    return impl_->text(impl_->field(coluna));
}

std::size_t Cursor::columnCount() const {
    return impl_->fields.size();
}
std::string Cursor::columnName(std::size_t i) const {
    return impl_->fields.at(i).name;
}
std::string Cursor::text(std::size_t i) const {
    return impl_->text(impl_->fields.at(i));
}

// The view points into the cursor's row buffer, so it holds only until the next fetch.
std::string_view Cursor::textView(std::size_t i) const {
    const Field& f = impl_->fields.at(i);
    if (impl_->null(f)) return {};
    const unsigned char* p = &impl_->buf[f.offset];
    if (f.type == SQL_TEXT) return {reinterpret_cast<const char*>(p), f.length};
    if (f.type != SQL_VARYING) throw DatabaseError("coluna não é texto: " + f.name);
    unsigned short len;
    std::memcpy(&len, p, sizeof len);
    return {reinterpret_cast<const char*>(p + sizeof len), len};
}

std::int64_t Cursor::integer(std::string_view coluna) const {
    const Field& f = impl_->field(coluna);
    // NULL reads as 0. A plain BIGINT is read directly and anything else goes through its text.
    // Example: " 42 " gives 42, and a scaled "12.50" gives 12, because from_chars stops at the
    // point without error.
    if (impl_->null(f)) return 0;
    if (f.type == SQL_INT64 && f.scale == 0) {
        std::int64_t v;
        std::memcpy(&v, &impl_->buf[f.offset], sizeof v);
        return v;
    }
    std::string t = impl_->text(f);
    t.erase(0, t.find_first_not_of(' '));
    t.erase(t.find_last_not_of(' ') + 1);
    std::int64_t v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc()) throw DatabaseError("conversion error from string \"" + t + "\"");
    return v;
}

double Cursor::real(std::string_view coluna) const {
    const Field& f = impl_->field(coluna);
    // NULL reads as 0. The value goes through its text, so integers, scaled numbers and doubles
    // all convert the same way.
    if (impl_->null(f)) return 0;
    return std::strtod(impl_->text(f).c_str(), nullptr);
}

DataHora Cursor::timestamp(std::string_view coluna) const {
    const Field& f = impl_->field(coluna);
    if (impl_->null(f)) return {};
    const unsigned char* p = &impl_->buf[f.offset];
    if (f.type == SQL_TIMESTAMP) {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, p, sizeof ts);
        return decodeTimestamp(ts.timestamp_date, ts.timestamp_time);
    }
    // A date-only column gives a DataHora with time zero. Any other type throws.
    if (f.type == SQL_TYPE_DATE) {
        ISC_DATE d;
        std::memcpy(&d, p, sizeof d);
        return decodeTimestamp(d, 0);
    }
    throw DatabaseError("coluna não é data: " + std::string(coluna));
}

void Transaction::defineEsperaPorTrava(int segundos) {
    // Example: 0 becomes 1 and 600 becomes 255, so the value fits the one byte of the lock
    // timeout.
    esperaPorTrava = static_cast<unsigned char>(std::clamp(segundos, 1, 255));
}

namespace {
// Relaxed increments are enough, because these are tallies that order no other memory.
std::atomic<std::uint64_t> instrucoesDoProcesso{0}, buscasDoProcesso{0}, transacoesDoProcesso{0};
}

Viagens Database::viagensDoProcesso() {
    return {instrucoesDoProcesso.load(std::memory_order_relaxed),
            buscasDoProcesso.load(std::memory_order_relaxed),
            transacoesDoProcesso.load(std::memory_order_relaxed)};
}

void Database::contaInstrucao() {
    instrucoes_.fetch_add(1, std::memory_order_relaxed);
    instrucoesDoProcesso.fetch_add(1, std::memory_order_relaxed);
}

void Database::contaBusca() {
    buscas_.fetch_add(1, std::memory_order_relaxed);
    buscasDoProcesso.fetch_add(1, std::memory_order_relaxed);
}

void Database::contaTransacao() {
    transacoes_.fetch_add(1, std::memory_order_relaxed);
    transacoesDoProcesso.fetch_add(1, std::memory_order_relaxed);
}

bool DatabaseError::falhaDeDados() const {
    // An error without codes, raised by this program as in fillInput, counts as a refusal of the
    // values. Otherwise only the main code is checked.
    if (codigos_.empty()) return true;
    // The main error decides; the codes after it only detail it.
    switch (codigos_.front()) {
        case isc_arith_except:
        case isc_string_truncation:
        case isc_numeric_out_of_range:
        case isc_convert_error:
        case isc_date_range_exceeded:
        case isc_invalid_date_val:
        case isc_transliteration_failed:
        case isc_malformed_string:
        case isc_unique_key_violation:
        case isc_no_dup:
        case isc_foreign_key:
        case isc_check_constraint:
        case isc_not_valid:
        case isc_not_valid_for:
        case isc_except:  // a rule of the database (a trigger's exception) refused the values
        case isc_except2:
            return true;
        default:
            return false;
    }
}

bool DatabaseError::cancelada() const {
    // True only when the main code is isc_cancelled, as raised after cancelaOperacao.
    return !codigos_.empty() && codigos_.front() == isc_cancelled;
}

}  // namespace velt
