#pragma once
// The figures of the business report (Select_Yybb): totals and the detail
// rows per section and payment method, read in one snapshot. The method
// checks the period first; the benchmark runs the same reading in process.

#include "platform/base/data/Packet.h"

#include <QString>

class Database;

namespace report {

struct BusinessQuery {
    QString from, to;           // "yyyy-mm-dd" or "yyyy-mm-dd hh:mm", both included
    QString operatorName, chainId; // empty: all
};

// "yyyy-mm-dd" or "yyyy-mm-dd hh:mm", a real date and time.
bool isPeriodBound(const QString &s);
bool businessReport(Database &db, const BusinessQuery &q, Packet *totals, Packet *detail, QString *error);

} // namespace report
