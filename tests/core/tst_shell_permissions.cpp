// The permission check over the login state's strings, the item lists and
// the denial message.

#include "core/public/Login.h"
#include "core/public/Permissions.h"
#include "platform/base/ui/MessageSink.h"

#include <QtTest>

// Checks permission strings held in the global Qx array, one string per module, where a one-based
// item number picks the character that decides. Each test function or data row starts with the
// strings and the recorded messages cleared, so a test sets just the strings it needs. The
// recording sink takes the place of the user's message box, which lets the denial text be
// compared.
class TstShellPermissions : public QObject {
    Q_OBJECT
    RecordingSink sink;

private Q_SLOTS:
    void initTestCase() { setMessageSink(&sink); }
    void cleanupTestCase() { setMessageSink(nullptr); }
    void init()
    {
        sink.clear();
        for (QString &s : Qx)
            s.clear();
    }

    void characterAtThePositionDecides_data()
    {
        QTest::addColumn<QString>("hygl");
        QTest::addColumn<bool>("allowed");
        // Item 5 is the fifth character counted from one: in "11110111" that is the 0, so the item
        // is denied. In "0000" there is no fifth character, and the item is allowed.
        QTest::newRow("0 denies") << "11110111" << false;
        QTest::newRow("1 allows") << "11111000" << true;
        QTest::newRow("other character allows") << "1111x000" << true;
        QTest::newRow("shorter string allows") << "0000" << true;
        QTest::newRow("empty string allows") << "" << true;
        QTest::newRow("only position 5 counts") << "00001000" << true;
    }
    void characterAtThePositionDecides()
    {
        QFETCH(QString, hygl);
        QFETCH(bool, allowed);
        Qx[qx::Hygl] = hygl;
        QCOMPARE(Qx_Allowed(qx::Hygl, 5), allowed);
        QCOMPARE(Check_Qx(qx::Hygl, 5), allowed);
        if (allowed) {
            QCOMPARE(sink.count(), 0);
        } else {
            // Both calls above were denied, yet one message is recorded: Qx_Allowed answers
            // silently and Check_Qx announces the denial.
            QCOMPARE(sink.count(), 1);
            QCOMPARE(sink.last().text, QStringLiteral("您没有权限操作该功能！"));
            QCOMPARE(sink.last().title, QStringLiteral("提示"));
            QCOMPARE(sink.last().buttons, int(MsgOk));
        }
        // Another module's string is not consulted.
        QVERIFY(Qx_Allowed(qx::Hyxf, 5));
    }

    void adminStringsPassEveryItem()
    {
        for (int m = 1; m <= 6; ++m)
            Qx[m] = qx::allRights();
        QCOMPARE(qx::allRights().size(), 65);
        for (int m = 1; m <= 6; ++m)
            for (int i = 1; i <= qx::items(m).size(); ++i)
                QVERIFY(Qx_Allowed(m, i));
    }

    void itemListsAndTheirCaptions()
    {
        // Entry 0 is a filler, because module numbers start at 1.
        const int sizes[] = {0, 23, 23, 6, 7, 7, 12, 22};
        for (int m = 1; m <= 7; ++m)
            QCOMPARE(qx::items(m).size(), sizes[m]);
        QCOMPARE(qx::itemCaption(qx::Hyxf, 1), QStringLiteral("1、会员健身登记"));
        QCOMPARE(qx::itemCaption(qx::Hygl, 5), QStringLiteral("5、删除会员信息"));
        // The item constants are one-based like the captions, hence the minus one for the list
        // index.
        QCOMPARE(qx::items(qx::Tjbb).at(qx::item::Tjbb_Yybb - 1), QStringLiteral("营业报表"));
        QCOMPARE(qx::items(qx::Xtsz).at(qx::item::Xtsz_Xtcsh - 1), QStringLiteral("系统初始化"));
        QCOMPARE(qx::items(qx::Xtsz).at(qx::item::Xtsz_Jbgl - 1), QStringLiteral("交班管理"));
        QCOMPARE(qx::columnName(qx::Xtsz), QStringLiteral("Qx_Xtsz"));
        QCOMPARE(qx::columnName(qx::Mobile), QStringLiteral("Qx_Mobile"));
        QCOMPARE(qx::moduleTitle(qx::Mobile), QStringLiteral("手机端"));
    }
};

QTEST_GUILESS_MAIN(TstShellPermissions)
#include "tst_shell_permissions.moc"
