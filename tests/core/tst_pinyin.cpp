#include "platform/base/text/Pinyin.h"

#include <QtTest>

#include <iconv.h>
#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>

class TstPinyin : public QObject {
    Q_OBJECT

private slots:
    void oneCharacter_data();
    void oneCharacter();
    void text_data();
    void text();
    void tableShape();
    void agreesWithGb2312Order();
    void agreesWithAnIndependentDictionary();
};

namespace {

// The 3755 level-1 characters of GB2312 (B0A1..D7F9), the most common ones.
QStringList gb2312LevelOne()
{
    QStringList out;
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == iconv_t(-1))
        return out;
    for (unsigned code = 0xB0A1; code <= 0xD7F9; ++code) {
        const unsigned lo = code & 0xFF;
        if (lo < 0xA1 || lo > 0xFE)
            continue;
        char in[2] = {char(code >> 8), char(lo)};
        char buf[8];
        char *ip = in, *op = buf;
        size_t il = 2, ol = sizeof buf;
        if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1)) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            continue;
        }
        out << QString::fromUtf8(buf, op - buf);
    }
    iconv_close(cd);
    return out;
}

} // namespace

void TstPinyin::oneCharacter_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("all");
    QTest::addColumn<QString>("onlyOne");

    QTest::newRow("一") << u"一"_qs << "y" << "y";
    QTest::newRow("中") << u"中"_qs << "z" << "z";
    QTest::newRow("行") << u"行"_qs << "xh" << "x";
    QTest::newRow("长") << u"长"_qs << "cz" << "c";
    QTest::newRow("乐") << u"乐"_qs << "ly" << "l";
    QTest::newRow("重") << u"重"_qs << "zc" << "z";
    QTest::newRow("会") << u"会"_qs << "hk" << "h";
    QTest::newRow("卡") << u"卡"_qs << "kq" << "k";
    QTest::newRow("first of the block") << u"\u4E00"_qs << "y" << "y";
    QTest::newRow("last of the block") << u"\u9FA5"_qs << "y" << "y";
    QTest::newRow("only the first character counts") << u"张三"_qs << "z" << "z";
    QTest::newRow("empty") << QString() << "" << "";
    QTest::newRow("ASCII: whole text back") << u"abc"_qs << "abc" << "abc";
    QTest::newRow("past the block: whole text back") << u"\u9FA6张"_qs << u"\u9FA6张"_qs << u"\u9FA6张"_qs;
    QTest::newRow("before the block") << u"\u3007"_qs << u"\u3007"_qs << u"\u3007"_qs;
}

void TstPinyin::oneCharacter()
{
    QFETCH(QString, word);
    QFETCH(QString, all);
    QFETCH(QString, onlyOne);
    QCOMPARE(GetPYIndex(word, false), all);
    QCOMPARE(GetPYIndex(word, true), onlyOne);
}

void TstPinyin::text_data()
{
    QTest::addColumn<QString>("str");
    QTest::addColumn<QString>("expected");

    QTest::newRow("name") << u"张三"_qs << "zs";
    // What a studio's desk types: goods, cards, classes and names.
    QTest::newRow("瑜伽") << u"瑜伽"_qs << "yj";
    QTest::newRow("瑜伽垫") << u"瑜伽垫"_qs << "yjd";
    QTest::newRow("瑜伽服") << u"瑜伽服"_qs << "yjf";
    QTest::newRow("普拉提") << u"普拉提"_qs << "plt";
    QTest::newRow("咖啡") << u"咖啡"_qs << "kf";
    QTest::newRow("会员") << u"会员"_qs << "hy";
    QTest::newRow("会员卡") << u"会员卡"_qs << "hyk";
    QTest::newRow("次卡") << u"次卡"_qs << "ck";
    QTest::newRow("年卡") << u"年卡"_qs << "nk";
    QTest::newRow("储值卡") << u"储值卡"_qs << "czk";
    QTest::newRow("私教课") << u"私教课"_qs << "sjk";
    QTest::newRow("教练") << u"教练"_qs << "jl";
    QTest::newRow("体验课") << u"体验课"_qs << "tyk";
    QTest::newRow("空中瑜伽") << u"空中瑜伽"_qs << "kzyj";
    QTest::newRow("冥想") << u"冥想"_qs << "mx";
    QTest::newRow("拉伸带") << u"拉伸带"_qs << "lsd";
    QTest::newRow("纤体") << u"纤体"_qs << "xt";
    QTest::newRow("尾款") << u"尾款"_qs << "wk";
    QTest::newRow("矿泉水") << u"矿泉水"_qs << "kqs";
    QTest::newRow("毛巾") << u"毛巾"_qs << "mj";
    QTest::newRow("更衣柜") << u"更衣柜"_qs << "gyg";
    QTest::newRow("长期卡") << u"长期卡"_qs << "cqk";
    QTest::newRow("俞敏") << u"俞敏"_qs << "ym";
    QTest::newRow("单人") << u"单人"_qs << "dr";
    QTest::newRow("茄子") << u"茄子"_qs << "qz";
    QTest::newRow("polyphone: first reading only") << u"会员"_qs << "hy";
    QTest::newRow("capital kept before ideograph") << u"A张"_qs << "Az";
    QTest::newRow("ASCII copied") << u"Li李 Ming明-3"_qs << "Lil Mingm-3";
    QTest::newRow("full-width digit stays") << u"张１"_qs << u"z１"_qs;
    QTest::newRow("Chinese punctuation stays") << u"张，三。"_qs << u"z，s。"_qs;
    QTest::newRow("extension-block ideograph stays") << u"张\U00020000三"_qs << u"z\U00020000s"_qs;
    QTest::newRow("Latin-1 letter stays") << u"é张"_qs << u"éz"_qs;
    QTest::newRow("empty") << QString() << QString();
}

void TstPinyin::text()
{
    QFETCH(QString, str);
    QFETCH(QString, expected);
    QCOMPARE(GetStrPYIndex(str), expected);
}

void TstPinyin::tableShape()
{
    // Every ideograph has a first initial; further initials are distinct and
    // never follow a blank; i, u and v start no syllable.
    int polyphonic = 0;
    for (char32_t cp = 0x4E00; cp <= 0x9FA5; ++cp) {
        const QString ch = QString::fromUcs4(&cp, 1);
        const QString all = GetPYIndex(ch, false);
        const QString tag = QStringLiteral("U+%1 %2").arg(uint(cp), 4, 16).arg(all);
        QVERIFY2(all.size() >= 1 && all.size() <= 3, qPrintable(tag));
        for (int i = 0; i < all.size(); ++i) {
            const QChar c = all.at(i);
            QVERIFY2(c >= u'a' && c <= u'z' && c != u'i' && c != u'u' && c != u'v', qPrintable(tag));
            QVERIFY2(all.indexOf(c) == i, qPrintable(tag));
        }
        QCOMPARE(GetPYIndex(ch, true), all.left(1));
        if (all.size() > 1)
            ++polyphonic;
    }
    // Roughly nine hundred characters carry more than one initial.
    QVERIFY2(polyphonic > 700 && polyphonic < 1100, qPrintable(QString::number(polyphonic)));
}

void TstPinyin::agreesWithGb2312Order()
{
    // The 3755 level-1 characters of GB2312 (B0A1..D7F9) are ordered by
    // reading, so each code range belongs to one initial letter. That letter
    // must be among the character's initials in our table.
    struct Range { unsigned first; char letter; };
    static const Range ranges[] = {
        {0xB0A1, 'a'}, {0xB0C5, 'b'}, {0xB2C1, 'c'}, {0xB4EE, 'd'}, {0xB6EA, 'e'}, {0xB7A2, 'f'},
        {0xB8C1, 'g'}, {0xB9FE, 'h'}, {0xBBF7, 'j'}, {0xBFA6, 'k'}, {0xC0AC, 'l'}, {0xC2E8, 'm'},
        {0xC4C3, 'n'}, {0xC5B6, 'o'}, {0xC5BE, 'p'}, {0xC6DA, 'q'}, {0xC8BB, 'r'}, {0xC8F6, 's'},
        {0xCBFA, 't'}, {0xCDDA, 'w'}, {0xCEF4, 'x'}, {0xD1B9, 'y'}, {0xD4D1, 'z'},
    };
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == iconv_t(-1))
        QSKIP("iconv has no GBK converter");
    auto closer = qScopeGuard([cd] { iconv_close(cd); });

    int checked = 0;
    int firstDiffers = 0;
    for (unsigned code = 0xB0A1; code <= 0xD7F9; ++code) {
        const unsigned lo = code & 0xFF;
        if (lo < 0xA1 || lo > 0xFE)
            continue;
        char in[2] = {char(code >> 8), char(lo)};
        char out[8];
        char *ip = in, *op = out;
        size_t il = 2, ol = sizeof out;
        if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1)) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            continue;
        }
        const QString ch = QString::fromUtf8(out, op - out);
        char letter = 0;
        for (const Range &r : ranges)
            if (code >= r.first)
                letter = r.letter;
        const QString all = GetPYIndex(ch, false);
        QVERIFY2(all.contains(QLatin1Char(letter)),
                 qPrintable(QStringLiteral("%1 (GB %2) is in the %3 range, table has %4")
                                .arg(ch).arg(code, 4, 16).arg(QLatin1Char(letter)).arg(all)));
        if (all.at(0) != QLatin1Char(letter))
            ++firstDiffers;
        ++checked;
    }
    QCOMPARE(checked, 3755);
    // GB2312 files a few polyphones under a less common reading; the first
    // initial must still agree for nearly all.
    QVERIFY2(firstDiffers < 60, qPrintable(QString::number(firstDiffers)));
}

void TstPinyin::agreesWithAnIndependentDictionary()
{
    // ICU's Han-Latin transliteration (built from the Unicode CLDR, not from
    // the dictionaries the table is generated from) gives each character its
    // most common reading. Over the common characters the table's first
    // initial must agree with it almost always; where the two differ, ICU's
    // reading must still be one of the table's.
    const QStringList chars = gb2312LevelOne();
    if (chars.isEmpty())
        QSKIP("iconv has no GBK converter");
    QCOMPARE(chars.size(), 3755);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> toLatin(
        icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    QVERIFY2(U_SUCCESS(status) && toLatin, u_errorName(status));

    int agree = 0;
    QStringList differ;
    QStringList unknown;
    for (const QString &ch : chars) {
        icu::UnicodeString u(reinterpret_cast<const UChar *>(ch.utf16()), int32_t(ch.size()));
        toLatin->transliterate(u);
        const QString latin = QString(reinterpret_cast<const QChar *>(u.getBuffer()), u.length()).trimmed().toLower();
        QVERIFY2(!latin.isEmpty() && latin.at(0).isLetter() && latin.at(0).unicode() < 0x80, qPrintable(ch + latin));
        const QChar theirs = latin.at(0);
        const QString ours = GetPYIndex(ch, false);
        if (ours.at(0) == theirs)
            ++agree;
        else
            differ << QStringLiteral("%1 %2/%3").arg(ch, ours, latin);
        if (!ours.contains(theirs))
            unknown << QStringLiteral("%1 %2/%3").arg(ch, ours, latin);
    }
    const double rate = 100.0 * agree / chars.size();
    qInfo("first initial agrees with ICU for %d of %d common characters (%.2f %%)", agree, int(chars.size()), rate);
    qInfo("differ: %s", qPrintable(differ.join(QStringLiteral("  "))));
    // The differences are characters with two readings in daily use
    // (弹 tan/dan, 调 tiao/diao, 曝 bao/pu); a table that had lost its
    // order would differ in hundreds.
    QVERIFY2(rate >= 99.3, qPrintable(differ.join(QStringLiteral("  "))));
    QVERIFY2(unknown.size() <= 3, qPrintable(unknown.join(QStringLiteral("  "))));
}

QTEST_GUILESS_MAIN(TstPinyin)
#include "tst_pinyin.moc"
