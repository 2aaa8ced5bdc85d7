#pragma once
// The Firebird client interfaces as the data layer holds them: every interface in an owner that
// ends it when destroyed, so that no error path leaves one behind. Only src/data/ includes this.
#include <firebird/Interface.h>

#include <memory>
#include <string>
#include <utility>

#include "data/Database.h"

namespace velt::fb {

// The client library's entry point, asked for once.
Firebird::IMaster* master();

// A status that throws Firebird::FbException on failure and is disposed with its owner.
class Status : public Firebird::ThrowStatusWrapper {
public:
    Status() : Firebird::ThrowStatusWrapper(master()->getStatus()) {}
    ~Status() { dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
};

// The text of a caught failure, as DatabaseError carries it.
[[noreturn]] void rethrow(const Firebird::FbException& e);

// Runs f with a fresh status; a Firebird failure leaves as DatabaseError with the server's text.
template <typename F>
auto withStatus(F&& f) {
    Status st;
    try {
        return f(st);
    } catch (const Firebird::FbException& e) {
        rethrow(e);
    }
}

struct Release {
    template <class I>
    void operator()(I* p) const {
        p->release();
    }
};
struct Dispose {
    template <class I>
    void operator()(I* p) const {
        p->dispose();
    }
};

// A reference-counted interface (statement, result set, metadata, builder, provider, attachment,
// service...) released when its owner goes. An interface whose own end (close, free, detach,
// commit) succeeded is already released: take it out of its owner with `.release()` then.
template <class I>
using Ref = std::unique_ptr<I, Release>;
// A parameter block builder, disposed when its owner goes.
template <class I>
using Disposable = std::unique_ptr<I, Dispose>;

// A parameter block builder of the given kind (DPB, SPB_ATTACH, SPB_START...).
Disposable<Firebird::IXpbBuilder> xpb(Firebird::ThrowStatusWrapper& st, unsigned kind);

// The dispatcher that attaches databases and service managers.
Ref<Firebird::IProvider> provider();

}  // namespace velt::fb
