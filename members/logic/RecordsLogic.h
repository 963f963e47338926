#pragma once
// The member list's rules without a window: the list query and the
// advanced search, the batch cards' number run, the member import's
// mapping and rows, the prospects' statements and the fingerprint
// download's queries. The pages build their SQL here and send it.

#include "contract/ColumnSizes.h"
#include "platform/base/data/Packet.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace xls {
struct Sheet;
}

namespace records {

// ---- member list --------------------------------------------------------

struct ListFilter {
    QString text;              // the search box as typed
    QString typeId;            // the tree's card type, empty for all
    bool showAll = false;      // "显示所有会员"
    bool onlyUnusable = false; // "只显禁用或到期会员"
    QString chainScope;        // " and Member.Chain_ID='..'" or empty (MemberChainScope)
};
// The base member query followed by the list's conditions, in their order.
QString listQuery(const QString &memberSql, const ListFilter &f);

// The statement of "禁用该会员": enabling a disabled member, disabling a
// usable one, guarded by the state shown; empty with *refusal set for an
// expired member. enabledState(): the state it sets.
int enabledState(int status);
QString enableStatement(const QString &card, int status, QString *refusal);

// The success text of a manual opening.
QString openedText(const QString &openDate, const QString &expiry);

// ---- advanced search ----------------------------------------------------

struct TextTerm {
    bool on = false;
    QString text;
};
struct DateTerm {
    bool on = false;
    QDate from, to;
};
struct CompareTerm {
    bool on = false;
    QString op = QStringLiteral(">"); // ">", "<" or "="
    int number = 0;
};
struct SearchForm {
    TextTerm card, name, type, phone; // type: the card-type id
    DateTerm joined, opened, expires;
    CompareTerm visitsMade, spent, points;
    bool statusOn = false;
    int status = 0; // 0 可用, 1 到期, 2 禁用
    TextTerm sex, coach, locker, consultant, need, source;
    CompareTerm visitsLeft, balance;
    TextTerm introducer, branch, remark; // branch: the branch id
    bool noLessons = false;              // "查找未购买私教会员"
};
// The first refusal of a ticked criterion without its choice, with the
// objectName of the combo to focus; empty when the search may run.
QString checkSearch(const SearchForm &f, QString *focus);
QString searchQuery(const QString &memberSql, const SearchForm &f);

// ---- batch cards --------------------------------------------------------

struct NumberRun {
    QString prefix;
    QString start; // as typed
    int count = 0;
    int width = 5;
    bool skip4 = false, skip7 = false;
};
// The first refusal with the objectName of the box to focus.
QString checkNumberRun(const NumberRun &r, QString *focus);
// The card numbers of the run (prefix trimmed, numbers zero-padded to the
// width, at most 24; longer numbers keep all digits).
QStringList generateNumbers(const NumberRun &r);

// ---- member import ------------------------------------------------------

// The 17 field captions of the mapping grid, row 1 first.
QStringList importCaptions();
// Each caption's column among the sheet's headers (1 = the first header),
// 0 when no header equals it.
QVector<int> autoMap(const QStringList &headers);
// The header texts of row 1, columns 1 to 50, up to the first empty one.
QStringList sheetHeaders(const xls::Sheet &sheet);

struct ImportContext {
    QMap<QString, QString> typeIds; // active card type name -> id
    QDate today;
    QString operatorName, branch;
};
struct ImportRow {
    QString card, name;
    QString error;  // why the row failed, empty when the packet is ready
    Packet member;  // the member packet of Update_Member
};
// Row `row` (0 = headers) of the sheet with `mapping` (17 columns, 0 =
// not mapped). An empty card cell ends the data: *end is set.
ImportRow importRow(const xls::Sheet &sheet, int row, const QVector<int> &mapping, const ImportContext &ctx, bool *end);
QString importFailureLine(const QString &name, const QString &reason);
QString importSuccessLine(const QString &name);
QString importSummary(int ok, int failed);

struct ImportTotals {
    int ok = 0, failed = 0;
};
// Imports every data row (one Update_Member each, marked as an import),
// writing a log line per row through `log`; a failed row never stops it.
// `step` runs after each row (the dialog keeps its window alive there).
ImportTotals importSheet(const xls::Sheet &sheet, const QVector<int> &mapping, const ImportContext &ctx,
                         const std::function<void(const QString &)> &log, const std::function<void()> &step = {});
// The card types by name for the look-up (active types only).
QMap<QString, QString> activeCardTypes();

// ---- batch member packet ------------------------------------------------

struct BatchMember {
    QString card, name, typeId, typeName, remark, innerCard;
    int visits = -1, days = -1, points = 0;
    double listPrice = 0;
    QDate today;
    QString operatorName, branch;
};
Packet batchMemberPacket(const BatchMember &m);
// What a usable card type proposes for the batch: its visits, days, list
// price and points (Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_Hybk_jf).
QString batchTypeQuery(const QString &typeId);

// ---- prospects ----------------------------------------------------------

struct ProspectForm {
    QString name, phone, address, consultant, remark;
};
QString prospectListQuery(const QDate &from, const QDate &to, const QString &text, const QString &operatorName,
                          const QString &branch);
QString checkProspect(const ProspectForm &f, QString *focus);
QString prospectInsert(const ProspectForm &f, const QString &operatorName, const QString &branch, const QDateTime &now);
QString prospectUpdate(int id, const ProspectForm &f);
// The typed texts both statements write, as they write them.
QList<columns::Typed> prospectTexts(const ProspectForm &f);
QString prospectDelete(int id);

// ---- fingerprints -------------------------------------------------------

QString templateStatement(int finger, const QString &encoded, const QString &card);

} // namespace records
