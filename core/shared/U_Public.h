#pragma once
// Routines many screens share: combo-box and tree fillers over the server's
// lookup tables, single member values, the typed server calls several
// screens need, member and staff photos, the operator log and a few
// conversions.
//
// Every server access goes through the call path, which shows its own
// messages ("本地提示：…", "服务器返回提示！…"). Fillers keep the server's
// row order and clear their target first; where a query fails they leave
// the target as it was. Routines whose failure stops the caller's action
// say so by their result (false, or an empty optional); their own text for
// it ("读取付款方式失败！" and the like) goes to why when the caller asks,
// for a caller that shows it after the call path's message. Nothing here
// throws.

#include "core/logic/PublicText.h"
#include "core/public/AppPaths.h" // photo::photoPath
#include "core/logic/UpperMoney.h"
#include "core/shared/SystemCell.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ReadsAhead;
class QComboBox;
class QIODevice;
class QDateTimeEdit;
class QLabel;
class QTreeWidget;

// ---- fillers -----------------------------------------------------------------
// Active card types: names into the combo, their Hylx_ID into ids. A failed
// query leaves both as they were.
void Load_Hylx(QComboBox *combo, QStringList &ids);
// The payment methods (Xtcs.Fkfs), the first selected. False when the
// query fails (why: "读取付款方式失败！").
bool Load_Fkfs(QComboBox *combo, QString *why = nullptr);
// The goods units (Xtcs.Goods_Dw). False when the query fails (why:
// "读取商品单位失败！").
bool Load_Dw(QComboBox *combo, QString *why = nullptr);
// "教练", "会籍顾问", then the job titles of Xtcs.Personnel_Zw. False when
// the query fails (why: "读取员工职务失败！").
bool Load_YgZw(QComboBox *combo, QString *why = nullptr);
// Staff in service; with a non-empty zw only that job title, with zt = 1
// only the operator's branch (Chain_Name). A failed query leaves the combo.
void Load_Ygxx(QComboBox *combo, const QString &zw, int zt);
// Branches in use: names into the combo, Chain_ID into ids. A failed query
// leaves both.
void Load_Chain(QComboBox *combo, QStringList &ids);
// Private-lesson items: names into the combo, their price as text into
// prices. A failed query leaves both.
void Load_Sjxm(QComboBox *combo, QStringList &prices);
// Adds (without clearing the tree) the root "所有类型" (Num "0", Auto_ID 0)
// with one child per active card type (Num = Hylx_ID, Auto_ID = row number
// from 1) and expands the root. A failed query adds nothing.
void Load_Hylx_Tree(QTreeWidget *tree);
// The card-type tree of the member lists ("RzTreeView1", no header, at most
// 180 pixels wide), filled by Load_Hylx_Tree; a click on a node hands its
// Num ("0" for all types) to `clicked`.
QTreeWidget *cardTypeTree(QWidget *parent, std::function<void(const QString &num)> clicked);
// The goods categories: clears the tree, fills it from the root key "0"
// and expands the first node. A failed query leaves the tree untouched and
// returns false. The program's own copy: goodsClassTree()
// (core/shared/GoodsClassTree.h).
bool LoadTree_Splx(QTreeWidget *tree);

// ---- value readers (0 when not found; empty when the query fails, with
// why "读取<what>失败！") ----
std::optional<double> Get_Hyjf(const QString &hykh, QString *why = nullptr);     // the member's points M_Jf
std::optional<double> Get_Knje(const QString &hykh, QString *why = nullptr);     // the stored-value balance M_Money
std::optional<int> Get_Sjcs(const QString &hykh, QString *why = nullptr);        // private lessons left (sum of Sjgl_Sysl)
std::optional<double> Get_HylxSj(const QString &hylxId, QString *why = nullptr); // the card type's price Hylx_Sj
// First column of the first row of the query; 0 when it fails or is empty.
int Get_Tree_MaxID(const QString &sql);

// ---- texts -----------------------------------------------------------------------
// The long-absence notice for a last visit, with the threshold in days
// (the system parameter Xtcs_Lftx) and today from the program clock.
QString Get_Lftx(const QString &lastVisit, int xtcsLftx);
// The same with the loaded system parameter Xtcs_Lftx.
QString Get_Lftx(const QString &lastVisit);
// "'a','b',…" over the combo's items from the second on (the first is the
// "all" entry); "'无'" when there is at most one item.
QString Get_SelectYgxx(const QComboBox *combo);
// The picker's time as "hh:mm:ss".
QString FormatTime(const QDateTimeEdit *ds);

// ---- typed server calls ---------------------------------------------------------
// The next number of kind zt (0 card type, 1 goods, 2 card number); empty
// on failure.
QString Auto_id(int zt);
// True when the member may check in today; false when on leave today or
// when the call fails.
bool Select_Hyqj(const QString &hykh);
// True when the card may be used now; Tsxx gets the server's refusal text.
// False when the call fails.
bool Select_Yxsd(const QString &hykh, QString &Tsxx);
// The late fee owed for a locker into znj (0 first); true only when the
// call succeeds and the fee is not 0.
bool Get_Ygznj(const QString &ygid, const QString &hykh, double &znj);
// Start-up housekeeping of memberships and locker rentals; false (after
// the call path's message) when the server refuses.
bool Update_Hydq();
bool Update_Ygdq();

// ---- photos ------------------------------------------------------------------------
// A picture control is a QLabel; the photo's file bytes are kept with it so
// that saving writes exactly the file that was loaded.
namespace photo {
// Shows the image in fileBytes and keeps the bytes; false (and an empty
// label) when they are not an image. Empty bytes clear the label.
bool setPhoto(QLabel *label, const QByteArray &fileBytes);
void clearPhoto(QLabel *label);
bool hasPhoto(const QLabel *label);
// The kept file bytes; for a picture put on the label by other means
// (setPixmap), that picture as JPEG. Empty when there is none.
QByteArray photoBytes(const QLabel *label);
} // namespace photo

// Writes (or, with no picture, deletes) the local photo file and stores the
// photo on the server (an empty photo clears it there). A card number or
// name that cannot be a file name is refused with a message: no file is
// touched and the server is not called. A file that cannot be written or
// deleted stops it before the server is called: false, and its text goes
// to why, or (with no why) to the error box titled with the program's
// name. True when the server stored it.
bool SaveImage(const QString &Hykh, const QString &zt, QLabel *Image_zp, QString *why = nullptr);
// Empties the control, then shows the local photo file, or else fetches
// the photo from the server and keeps it as the local file. True when a
// photo is shown. A name that cannot be a file name is refused as above.
bool LoadImage(const QString &Hykh, const QString &zt, QLabel *Image_zp);
// Plans the server read LoadImage will make (none when the photo is kept
// beside the program), to go out with the road's next call.
void PlanImageRead(ReadsAhead &ahead, const QString &Hykh, const QString &zt);
// The whole content of a stream from its start, as photo bytes.
QByteArray StreamToVariant(QIODevice &Stream);

// ---- operator log -----------------------------------------------------------------
// One UseLog row: now, the operator U_Name, Content. False when it could
// not be written (the call path has said why); callers go on either way.
bool InsertLog(const QString &Content);
