/*
 * Gathers the helpers that screens share: fillers for combo boxes and trees, single-value queries,
 * thin wrappers around server calls, member and staff photos, and the operator log. Fillers query
 * first and touch the widget only after success, so a failed read leaves the old content in place.
 * Value readers return an empty optional on failure, which keeps an error apart from a real 0.
 * Photos pass through a label, a local file and the server, with the original file bytes kept
 * beside the picture so that saving does not re-encode it.
 */
#include "core/shared/U_Public.h"

#include "core/net/ReadsAhead.h"

#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/public/Setup.h"
#include "platform/base/Clock.h"
#include "platform/base/data/DataSet.h"
#include "platform/base/ui/MessageSink.h"

#include <QBuffer>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSaveFile>
#include <QTreeWidget>

namespace {

// Replaces the combo's items; no item is selected.
void setItems(QComboBox *combo, const QStringList &items)
{
    combo->clear();
    combo->addItems(items);
    // Filling an empty combo box makes Qt select the first item, so the selection has to be
    // cleared after the items are added.
    combo->setCurrentIndex(-1);
}

// Hands a failure's own text to a caller that asked for it.
void tell(QString *why, const QString &text)
{
    if (why)
        *why = text;
}

QString readFailure(const QString &what)
{
    return QStringLiteral("读取%1失败！").arg(what);
}

// One text column of the settings row; empty when the query fails.
std::optional<QString> settingsText(const char *column, const QString &what, QString *why)
{
    // The column name goes into the statement unquoted, so it must be a fixed name from the code
    // and not user input.
    DataSet ds;
    if (!Select_SQL(QStringLiteral("select %1 from Xtcs").arg(QLatin1String(column)), ds)) {
        tell(why, readFailure(what));
        return std::nullopt;
    }
    return ds.isEmpty() ? QString() : ds.asString(QString::fromLatin1(column));
}

// The first column of the first row, 0 when there is none; empty when the
// query fails.
std::optional<QVariant> readValue(const QString &sql, const QString &what, QString *why)
{
    DataSet ds;
    if (!Select_SQL(sql, ds)) {
        tell(why, readFailure(what));
        return std::nullopt;
    }
    // No row and no usable value both count as 0, so an unknown card reads as a balance of 0 while
    // a failed query returns nullopt.
    if (ds.isEmpty() || ds.fieldCount() == 0)
        return QVariant(0);
    const QVariant v = ds.value(0);
    return v.isValid() ? v : QVariant(0);
}

template<typename T>
std::optional<T> readNumber(const QString &sql, const QString &what, QString *why)
{
    const std::optional<QVariant> v = readValue(sql, what, why);
    if (!v)
        return std::nullopt;
    // QVariant::value yields a default-constructed T, 0 for numbers, when the value cannot be
    // converted.
    return v->value<T>();
}

} // namespace

// ---- fillers -----------------------------------------------------------------

void Load_Hylx(QComboBox *combo, QStringList &ids)
{
    DataSet ds;
    if (!Select_SQL(QStringLiteral("select Hylx_ID, Hylx_Mc from Hylx where Hylx_zt = 1"), ds))
        return;
    // The two lists grow in step, so ids[i] is the key of combo item i. Sorting or inserting items
    // in the combo alone would break that pairing.
    QStringList names, keys;
    for (ds.first(); !ds.eof(); ds.next()) {
        keys << ds.asString(QStringLiteral("Hylx_ID"));
        names << ds.asString(QStringLiteral("Hylx_Mc"));
    }
    setItems(combo, names);
    ids = keys;
}

bool Load_Fkfs(QComboBox *combo, QString *why)
{
    const std::optional<QString> text = settingsText("Fkfs", QStringLiteral("付款方式"), why);
    if (!text)
        return false;
    // setItems leaves nothing selected, so the first payment method is chosen explicitly; an empty
    // list stays without a selection.
    setItems(combo, TextLines(*text));
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
    return true;
}

bool Load_Dw(QComboBox *combo, QString *why)
{
    const std::optional<QString> text = settingsText("Goods_Dw", QStringLiteral("商品单位"), why);
    if (!text)
        return false;
    setItems(combo, TextLines(*text));
    return true;
}

bool Load_YgZw(QComboBox *combo, QString *why)
{
    const std::optional<QString> text = settingsText("Personnel_Zw", QStringLiteral("员工职务"), why);
    if (!text)
        return false;
    // The two titles the screens look staff up by come first, once each: a
    // stored list that names them too (as databases were seeded once, or as
    // an operator typed them) does not list them again.
    QStringList titles{QStringLiteral("教练"), QStringLiteral("会籍顾问")};
    // The check runs against the growing list, so repeated stored lines are dropped too: 教练, 前台,
    // 前台 ends as 教练, 会籍顾问, 前台.
    for (const QString &line : TextLines(*text))
        if (!titles.contains(line))
            titles << line;
    setItems(combo, titles);
    return true;
}

void Load_Ygxx(QComboBox *combo, const QString &zw, int zt)
{
    // An empty zw lists staff of every title, and only zt == 1 narrows the list to the current
    // Chain_Name; other zt values add no condition.
    QString sql = QStringLiteral("select Personnel_Mc from Personnel where Personnel_Zt = 0");
    if (!zw.isEmpty())
        sql += QStringLiteral(" and Personnel_Zw = ") + QuotedStr(zw);
    if (zt == 1)
        sql += QStringLiteral(" and Chain_Name = ") + QuotedStr(Chain_Name);
    DataSet ds;
    if (!Select_SQL(sql, ds))
        return;
    QStringList names;
    for (ds.first(); !ds.eof(); ds.next())
        names << ds.asString(QStringLiteral("Personnel_Mc"));
    setItems(combo, names);
}

void Load_Chain(QComboBox *combo, QStringList &ids)
{
    DataSet ds;
    if (!Select_SQL(QStringLiteral("select Chain_ID, Chain_Name from Chain where Chain_Stop = 0"), ds))
        return;
    QStringList names, keys;
    for (ds.first(); !ds.eof(); ds.next()) {
        keys << ds.asString(QStringLiteral("Chain_ID"));
        names << ds.asString(QStringLiteral("Chain_Name"));
    }
    setItems(combo, names);
    ids = keys;
}

// prices[i] holds the price of combo item i as text; a failed query changes neither list.
void Load_Sjxm(QComboBox *combo, QStringList &prices)
{
    DataSet ds;
    if (!Select_SQL(QStringLiteral("select Sjxm_Mc, Sjxm_Je from Sjxm"), ds))
        return;
    QStringList names, values;
    for (ds.first(); !ds.eof(); ds.next()) {
        names << ds.asString(QStringLiteral("Sjxm_Mc"));
        values << QString::number(ds.asCurrency(QStringLiteral("Sjxm_Je")));
    }
    setItems(combo, names);
    prices = values;
}

// Nodes are appended without clearing the tree first, so a second call on the same tree would add
// a second root.
void Load_Hylx_Tree(QTreeWidget *tree)
{
    DataSet ds;
    if (!Select_SQL(QStringLiteral("select Hylx_ID, Hylx_Mc from Hylx where Hylx_zt = 1"), ds))
        return;
    auto rootRecord = std::make_shared<TTree_NodeDate>();
    rootRecord->Num = QStringLiteral("0");
    rootRecord->Caption = QStringLiteral("所有类型");
    QTreeWidgetItem *root = AddTreeNode(tree, nullptr, rootRecord);
    int row = 0;
    for (ds.first(); !ds.eof(); ds.next()) {
        auto record = std::make_shared<TTree_NodeDate>();
        // Numbering starts at 1 because the root keeps the default Auto_ID of 0.
        record->Auto_ID = ++row;
        record->Num = ds.asString(QStringLiteral("Hylx_ID"));
        record->Caption = ds.asString(QStringLiteral("Hylx_Mc"));
        AddTreeNode(tree, root, record);
    }
    // The card-type fillers leave the root as the last node made.
    SystemCell::Node = root;
    // The raw pointer outlives this function's shared pointer because the root item holds its own
    // reference to the record.
    SystemCell::P_Node = rootRecord.get();
    root->setExpanded(true);
}

// The returned tree belongs to parent. A click on the root reports "0", which callers must treat
// as all types; if the query fails the tree is simply empty.
QTreeWidget *cardTypeTree(QWidget *parent, std::function<void(const QString &num)> clicked)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(QStringLiteral("RzTreeView1"));
    tree->setHeaderHidden(true);
    tree->setMaximumWidth(180);
    Load_Hylx_Tree(tree);
    // Using the tree as the connection's context ends the connection together with the tree. The
    // callback must therefore keep valid whatever it captured for as long as the tree lives.
    QObject::connect(tree, &QTreeWidget::itemClicked, tree, [clicked = std::move(clicked)](QTreeWidgetItem *item) {
        if (const TTree_NodeDate *node = item ? NodeData(item) : nullptr)
            clicked(node->Num);
    });
    return tree;
}

bool LoadTree_Splx(QTreeWidget *tree)
{
    DataSet ds;
    if (!Select_SQL(QStringLiteral("select ID, Father_Num, Child_Num, NoteName from Goods_Class"), ds))
        return false;
    // Clearing waits until the query has succeeded, so a failed reload keeps the old tree. Rows
    // whose Father_Num is "0" then become the top level.
    tree->clear();
    Fill_Tree_View(QStringLiteral("0"), nullptr, ds, tree);
    if (tree->topLevelItemCount() > 0)
        tree->topLevelItem(0)->setExpanded(true);
    return true;
}

// ---- value readers -----------------------------------------------------------

std::optional<double> Get_Hyjf(const QString &hykh, QString *why)
{
    return readNumber<double>(QStringLiteral("select M_Jf from Member where M_Hykh = ") + QuotedStr(hykh),
                              QStringLiteral("会员积分"), why);
}

std::optional<double> Get_Knje(const QString &hykh, QString *why)
{
    return readNumber<double>(QStringLiteral("select M_Money from Member where M_Hykh = ") + QuotedStr(hykh),
                              QStringLiteral("会员卡内余额"), why);
}

std::optional<int> Get_Sjcs(const QString &hykh, QString *why)
{
    // sum over no rows is NULL in SQL, so isnull turns a member without any lessons into 0.
    return readNumber<int>(QStringLiteral("select isnull(sum(Sjgl_Sysl), 0) as Sjcs from Sjgl where Sjgl_Hykh = ") + QuotedStr(hykh),
                           QStringLiteral("私教剩余课时"), why);
}

std::optional<double> Get_HylxSj(const QString &hylxId, QString *why)
{
    return readNumber<double>(QStringLiteral("select Hylx_Sj from Hylx where Hylx_ID = ") + QuotedStr(hylxId),
                              QStringLiteral("会员类型价格"), why);
}

// A failed query, an empty result and a true 0 all come back as 0; callers cannot tell them apart
// here.
int Get_Tree_MaxID(const QString &sql)
{
    DataSet ds;
    if (!Select_SQL(sql, ds) || ds.isEmpty() || ds.fieldCount() == 0)
        return 0;
    return ds.value(0).toInt();
}

// ---- texts ---------------------------------------------------------------------

QString Get_Lftx(const QString &lastVisit, int xtcsLftx)
{
    return LftxNotice(lastVisit, xtcsLftx, Clock::today());
}

QString Get_Lftx(const QString &lastVisit)
{
    return Get_Lftx(lastVisit, Xtcs_Lftx);
}

// Item 0 is skipped, so a combo holding X, A and B gives 'A','B'. With nothing beyond item 0 the
// result is the placeholder '无', which keeps the list from being empty inside an SQL "in (...)".
QString Get_SelectYgxx(const QComboBox *combo)
{
    if (!combo || combo->count() <= 1)
        return QStringLiteral("'无'");
    QStringList quoted;
    for (int i = 1; i < combo->count(); ++i)
        quoted << QuotedStr(combo->itemText(i));
    return quoted.join(QLatin1Char(','));
}

QString FormatTime(const QDateTimeEdit *ds)
{
    return ds->time().toString(QStringLiteral("hh:mm:ss"));
}

// ---- typed server calls ----------------------------------------------------------

QString Auto_id(int zt)
{
    QString id;
    if (!CallServer([&](TServerMethods1Client &s, QString &r) { return s.Auto_id(r, id, zt); }))
        return QString();
    return id;
}

// False means either that the server said no or that the call failed; the result alone does not
// tell which.
bool Select_Hyqj(const QString &hykh)
{
    bool qjzt = false;
    if (!CallServer([&](TServerMethods1Client &s, QString &r) { return s.Select_Hyqj(r, hykh, qjzt); }, wrapperOptions()))
        return false;
    return qjzt;
}

bool Select_Yxsd(const QString &hykh, QString &Tsxx)
{
    bool yxsd = false;
    if (!CallServer([&](TServerMethods1Client &s, QString &r) { return s.Select_Yxsd(r, hykh, yxsd, Tsxx); }, wrapperOptions()))
        return false;
    return yxsd;
}

bool Get_Ygznj(const QString &ygid, const QString &hykh, double &znj)
{
    // The output is cleared first and filled from a local only after success, so a failed call
    // leaves znj at 0. The return value is true only for a fee other than 0.
    znj = 0;
    double fee = 0;
    if (!CallServer([&](TServerMethods1Client &s, QString &r) { return s.Get_Ygznj(r, ygid, hykh, fee); }))
        return false;
    znj = fee;
    return znj != 0;
}

bool Update_Hydq()
{
    // The Saving object lives until the call has returned, because the return expression is
    // evaluated before locals are destroyed.
    const Saving saving(QStringLiteral("会员到期更新"));
    return CallServer([](TServerMethods1Client &s, QString &r) { return s.Update_Hydq(r); }, wrapperOptions());
}

bool Update_Ygdq()
{
    const Saving saving(QStringLiteral("衣柜到期更新"));
    return CallServer([](TServerMethods1Client &s, QString &r) { return s.Update_Ygdq(r); }, wrapperOptions());
}

// ---- photos ----------------------------------------------------------------------------

namespace photo {

namespace {
// Dynamic properties on the label: the original file bytes, and the cache key of the pixmap they
// were decoded into.
const char BytesProperty[] = "photoBytes";
const char KeyProperty[] = "photoKey";

void refuseName(const QString &name)
{
    msg::info(QStringLiteral("“%1”不能用作照片文件名（不能为空，不能含有“/”“\\”“:”“..”或控制字符），照片未处理！").arg(name));
}
} // namespace

// The label is cleared first, so bytes that do not decode leave it empty and return false. Empty
// input counts as success and means no photo.
bool setPhoto(QLabel *label, const QByteArray &fileBytes)
{
    clearPhoto(label);
    if (fileBytes.isEmpty())
        return true;
    QPixmap pm;
    if (!pm.loadFromData(fileBytes))
        return false;
    label->setPixmap(pm);
    label->setProperty(BytesProperty, fileBytes);
    // The key is taken from the label's own pixmap after it is set, since photoBytes compares
    // against that one.
    label->setProperty(KeyProperty, label->pixmap().cacheKey());
    return true;
}

void clearPhoto(QLabel *label)
{
    label->clear();
    // QLabel::clear() removes the picture but not dynamic properties, so both are reset here;
    // otherwise the old bytes would stay attached to the label.
    label->setProperty(BytesProperty, QVariant());
    label->setProperty(KeyProperty, QVariant());
}

bool hasPhoto(const QLabel *label)
{
    return !label->pixmap().isNull();
}

QByteArray photoBytes(const QLabel *label)
{
    const QPixmap pm = label->pixmap();
    if (pm.isNull())
        return QByteArray();
    const QVariant key = label->property(KeyProperty);
    // A matching key proves the picture is still the one setPhoto placed, so its file bytes are
    // returned unchanged and repeated saves lose no JPEG quality.
    if (key.isValid() && key.toLongLong() == pm.cacheKey())
        return label->property(BytesProperty).toByteArray();
    // Someone else put this picture on the label: store it as a JPEG file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pm.save(&buffer, "JPG");
    return bytes;
}

} // namespace photo

// The local file is handled first and the server second, so a file failure returns before anything
// is sent. A label without a picture deletes the local file and sends empty bytes to the server.
bool SaveImage(const QString &Hykh, const QString &zt, QLabel *Image_zp, QString *why)
{
    // A file failure nobody takes is shown in the box a failed action shows.
    const auto fileFailure = [why](const QString &text) {
        if (why)
            *why = text;
        else
            msg::error(text, msg::applicationTitle());
        return false;
    };
    const QString path = photo::photoPath(Hykh, zt);
    if (path.isEmpty()) {
        photo::refuseName(Hykh);
        return false;
    }
    const QByteArray bytes = photo::photoBytes(Image_zp);
    if (!bytes.isEmpty()) {
        // QSaveFile writes to a temporary file and replaces the target on commit, so a failed
        // write leaves the previous photo intact.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            return fileFailure(QStringLiteral("照片文件\"%1\"无法写入：%2").arg(path, f.errorString()));
    } else if (QFile::exists(path) && !QFile::remove(path)) {
        return fileFailure(QStringLiteral("照片文件\"%1\"无法删除！").arg(path));
    }
    const QString id = Hykh.trimmed();
    // The key combines kind and trimmed id: zt "hy" with " 1001 " gives photo:hy:1001.
    const Saving saving(QStringLiteral("照片保存"), QStringLiteral("photo:%1:%2").arg(zt, id));
    return CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_Image(r, id, zt, bytes); }, wrapperOptions());
}

namespace {

// Members are looked up by card number, and every other zt by staff name. The alias gives both
// statements the column M_Image, which LoadImage reads by name.
QString imageSql(const QString &Hykh, const QString &zt)
{
    const QString id = QuotedStr(Hykh.trimmed());
    return zt == QLatin1String("hy")
        ? QStringLiteral("select M_Image from Member where M_Hykh = ") + id
        : QStringLiteral("select Personnel_Image as M_Image from Personnel where Personnel_Mc = ") + id;
}

} // namespace

// Builds its statement with the same imageSql as LoadImage, so the two must keep sharing it for
// the read ahead to fit the later load.
void PlanImageRead(ReadsAhead &ahead, const QString &Hykh, const QString &zt)
{
    // A photo kept beside the program is not read from the server.
    const QString path = photo::photoPath(Hykh, zt);
    if (!Hykh.trimmed().isEmpty() && !path.isEmpty() && !QFile::exists(path))
        ahead.select(imageSql(Hykh, zt));
}

bool LoadImage(const QString &Hykh, const QString &zt, QLabel *Image_zp)
{
    // Clearing up front means that a failed load does not leave the previous person's photo on
    // screen.
    photo::clearPhoto(Image_zp);
    const QString path = photo::photoPath(Hykh, zt);
    if (path.isEmpty()) {
        photo::refuseName(Hykh);
        return false;
    }
    QFile local(path);
    if (local.exists() && local.open(QIODevice::ReadOnly)) {
        // A file that is not an image is no cache: fetch the server's copy.
        if (photo::setPhoto(Image_zp, local.readAll()))
            return true;
    }
    // The file is closed before the save below replaces the same path, as an open handle can block
    // that on some platforms.
    local.close();

    DataSet ds;
    if (!Select_SQL(imageSql(Hykh, zt), ds) || ds.isEmpty() || ds.isNull(QStringLiteral("M_Image")))
        return false;
    const QByteArray bytes = ds.value(QStringLiteral("M_Image")).toByteArray();
    // The empty check is needed because setPhoto reports success for empty bytes, while here they
    // mean that no photo was found.
    if (bytes.isEmpty() || !photo::setPhoto(Image_zp, bytes))
        return false;
    // Keep it locally, so the next load needs no server; a cache that cannot
    // be written only costs the next load a query.
    QSaveFile f(path);
    // Commit runs only after a complete write; otherwise the temporary file is discarded when f is
    // destroyed.
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size())
        f.commit();
    return true;
}

QByteArray StreamToVariant(QIODevice &Stream)
{
    // Rewinding returns the whole content even if the stream was just written and stands at its
    // end. Sequential devices cannot seek, so they are read from where they are.
    if (!Stream.isSequential())
        Stream.seek(0);
    return Stream.readAll();
}

// ---- operator log -------------------------------------------------------------------

bool InsertLog(const QString &Content)
{
    const QString now = Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const Saving saving(QStringLiteral("操作日志"), QStringLiteral("log:") + Content);
    // One arg() call with three values replaces all markers in a single pass, so a "%1" inside
    // Content stays literal text; chained calls would substitute into it.
    return Exec_SQL(QStringLiteral("insert into UseLog (Date_Time, U_Name, Content) values (%1, %2, %3)")
                        .arg(QuotedStr(now), QuotedStr(U_Name), QuotedStr(Content)), saving);
}
