#pragma once
// Reads a road is about to make, sent out together with its next call
// instead of each waiting for the reply before it: a branch far from its
// server then waits one round trip for the lot. The road's code makes its
// calls exactly as before, in the order it needs their answers; a planned
// read it makes takes the reply that came, and one it never makes (a
// check refused first, a member with another card) is let go when the
// last ReadsAhead of the thread ends. Only reads whose values the road
// knows before the answers are planned. A saving call made meanwhile
// carries the reads planned when it goes out behind it, so they see its
// effect, and the replies of those sent before it are not used.
//
//   ReadsAhead ahead;
//   ahead.select(visitsSql(card));  // Select_SQL(visitsSql(card), ds) takes its reply
//   ahead.call([&](TServerMethods1Client &s, QString &r) { bool free = false; s.Select_Hyqj(r, card, free); });
//
// With a server that takes one call at a time (it says so at log-on), or
// a connection not open, nothing is planned and every call goes on its own.

#include "contract/ServerProxy.h"

#include <QString>
#include <functional>

class ReadsAhead {
public:
    ReadsAhead();
    ~ReadsAhead();
    ReadsAhead(const ReadsAhead &) = delete;
    ReadsAhead &operator=(const ReadsAhead &) = delete;

    // A read through Select_SQL (GetSearchData) of `sql`.
    void select(const QString &sql);
    // A read through the proxy, made here with the values the road will
    // make it with (its var parameters as they will be before the call).
    void call(const std::function<void(TServerMethods1Client &, QString &)> &read);
};
