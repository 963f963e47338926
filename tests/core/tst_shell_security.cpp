// Stored passwords: the salted one-way form and the legacy clear values.

#include "contract/security/PasswordHash.h"

#include <QtTest>

using namespace security;

// Exercises password storage by making stored values with hashPassword and offering right and
// wrong passwords to verifyPassword. A stored value with the hash prefix carries its iteration
// count and salt with it, and one without the prefix is compared as plain text. The tests share no
// state and can run in any order.
class TstShellSecurity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hashedFormVerifiesOnlyItsPassword()
    {
        const QString a = hashPassword(QStringLiteral("s3cret 密码"));
        const QString b = hashPassword(QStringLiteral("s3cret 密码"));
        QVERIFY(isHashedPassword(a));
        QVERIFY(a.startsWith(QStringLiteral("pbkdf2-sha256$")));
        QVERIFY(a.size() <= 128); // fits Users.U_Mm and Member.M_Mm
        QVERIFY(a != b);          // a fresh salt each time
        QVERIFY(!a.contains(QStringLiteral("s3cret")));
        // The two stored values differ, yet the same password fits both, since each is checked
        // with the salt kept inside it.
        QVERIFY(verifyPassword(QStringLiteral("s3cret 密码"), a));
        QVERIFY(verifyPassword(QStringLiteral("s3cret 密码"), b));
        QVERIFY(!verifyPassword(QStringLiteral("s3cret"), a));
        QVERIFY(!verifyPassword(QString(), a));
        // An empty password is a password like any other.
        const QString empty = hashPassword(QString());
        QVERIFY(verifyPassword(QString(), empty));
        QVERIFY(!verifyPassword(QStringLiteral(" "), empty));
    }

    void iterationsAreReadFromTheStoredValue()
    {
        // verifyPassword is given no iteration count, so a match here means that the 1000 was
        // taken from the stored text. Values made with different counts can therefore stand side
        // by side.
        const QString cheap = hashPassword(QStringLiteral("pw"), 1000);
        QVERIFY(cheap.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
        QVERIFY(verifyPassword(QStringLiteral("pw"), cheap));
    }

    void legacyValuesCompareAsTyped_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("match");
        QTest::newRow("empty") << QString() << QString() << true;
        QTest::newRow("same") << QStringLiteral("abc") << QStringLiteral("abc") << true;
        QTest::newRow("case counts") << QStringLiteral("abc") << QStringLiteral("ABC") << false;
        QTest::newRow("blanks count") << QStringLiteral("abc") << QStringLiteral("abc ") << false;
    }
    void legacyValuesCompareAsTyped()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, match);
        // Without the prefix the value must not count as hashed; otherwise the exact comparison,
        // in which "abc" and "abc " differ, would not be reached.
        QVERIFY(!isHashedPassword(stored));
        QCOMPARE(verifyPassword(typed, stored), match);
    }

    void malformedHashedValuesNeverMatch_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("too few parts") << QStringLiteral("pbkdf2-sha256$1000$c2FsdA==");
        QTest::newRow("iterations not a number") << QStringLiteral("pbkdf2-sha256$x$c2FsdA==$aGFzaA==");
        QTest::newRow("zero iterations") << QStringLiteral("pbkdf2-sha256$0$c2FsdA==$aGFzaA==");
        QTest::newRow("absurd iterations") << QStringLiteral("pbkdf2-sha256$999999999$c2FsdA==$aGFzaA==");
        QTest::newRow("bad base64") << QStringLiteral("pbkdf2-sha256$1000$!!!$aGFzaA==");
        QTest::newRow("empty key") << QStringLiteral("pbkdf2-sha256$1000$c2FsdA==$");
    }
    void malformedHashedValuesNeverMatch()
    {
        QFETCH(QString, stored);
        // The stored text is offered as its own password. It would match if a damaged hash fell
        // back to the plain comparison, so this keeps such a value from turning into a usable
        // clear password.
        QVERIFY(!verifyPassword(stored, stored));
        QVERIFY(!verifyPassword(QString(), stored));
    }
};

QTEST_GUILESS_MAIN(TstShellSecurity)
#include "tst_shell_security.moc"
