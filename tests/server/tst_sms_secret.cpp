// The gateway password of SMS_SYS at rest: sealed in the store, opened by
// the view the clients read, sealed again by the view's triggers, a clear
// row still readable, the conversion safe to run at every start.

#include "server/db/Database.h"
#include "server/db/Schema.h"
#include "server/db/SmsSecret.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Each test opens its own database file in one temporary directory, registers the seal functions
// on that connection and runs the start-up statements through prepare(). Passwords are then
// written and read through the SMS_SYS view, as clients do, while stored() looks at the table
// behind it. All databases share one key file, so the order of the tests does not matter.
class TstSmsSecret : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

    QString keyPath() const { return tmp.filePath(QStringLiteral("Pranaserver.smskey")); }

    // What the server does at every start, in one transaction.
    static bool prepare(Database &db, bool fresh, bool secretBeforeSeed = false)
    {
        // Filled by whichever statement fails first, since every lambda below writes to the same
        // variable.
        QString error;
        // The schema statements run on each call, also on a database that already has its tables,
        // so they have to be repeatable.
        const bool ok = inTransaction(db, [&] {
            for (const QString &s : schema::ddl())
                if (!db.exec(s, {}, &error))
                    return false;
            // The statements are asked for at the moment of the call, from the open handle, so
            // they follow the schema statements and see the tables as they are then.
            auto secret = [&] {
                for (const QString &s : smsSecretDdl(db.handle()))
                    if (!db.exec(s, {}, &error))
                        return false;
                return true;
            };
            if (secretBeforeSeed && !secret())
                return false;
            if (fresh)
                for (const QString &s : schema::seed())
                    if (!db.exec(s, {}, &error))
                        return false;
            // If the view was made before the seed, the conversion is not run a second time;
            // otherwise it comes last and finds the seed row already in place.
            return secretBeforeSeed || secret();
        }, &error);
        if (!ok)
            qWarning() << error;
        return ok;
    }

    // SQLite functions belong to one connection, so they are registered on every open, before
    // prepare() creates the view and triggers that use them.
    bool open(Database &db, const QString &name)
    {
        QString error;
        return db.open(tmp.filePath(name), [] { return QDateTime::currentDateTime(); }, &error)
               && registerSmsSecretFunctions(db.handle(), keyPath());
    }

    static Packet client(Database &db, const QString &sql)
    {
        Packet p;
        QString error;
        if (!db.queryClientSql(sql, &p, &error))
            qWarning() << error;
        return p;
    }

    // Reads past the view, so the text comes back as it lies in the table, still sealed.
    static QString stored(Database &db)
    {
        return db.scalar(QStringLiteral("SELECT SMS_Pass FROM SMS_SYS_Store")).toString();
    }

private Q_SLOTS:
    void clientsReadAndWriteTheClearPassword()
    {
        Database db;
        QVERIFY(open(db, QStringLiteral("a.db")));
        QVERIFY(prepare(db, true));

        QString error;
        // The password holds a doubled quote, a blank and Chinese characters, so quoting and UTF-8
        // are tested on the way in and out.
        QVERIFY2(db.execClientSql(QStringLiteral("update SMS_SYS set SMS_Name='门店',SMS_Pass='p''w 密码',net=1,hysr=-1"), &error), qPrintable(error));
        const QString sealed = stored(db);
        QVERIFY(sealed.startsWith(QStringLiteral("sms1:")));
        QVERIFY(!sealed.contains(QStringLiteral("p'w")));

        Packet p = client(db, QStringLiteral("select * from SMS_SYS"));
        QCOMPARE(p.rows.size(), 1);
        // The order counts as well as the names, because the checks below pick values by position,
        // such as 4 for hysr.
        const QStringList expected = {QStringLiteral("SMS_Name"), QStringLiteral("SMS_Pass"), QStringLiteral("net"),
                                      QStringLiteral("Auto_dl"), QStringLiteral("hysr"), QStringLiteral("hyjf"),
                                      QStringLiteral("hyxf"), QStringLiteral("hjjf"), QStringLiteral("jsdj"),
                                      QStringLiteral("hysr_nr"), QStringLiteral("hyjf_nr"), QStringLiteral("hyxf_nr"),
                                      QStringLiteral("hjjf_nr"), QStringLiteral("jsdj_nr")};
        QStringList names;
        for (const FieldDef &f : p.fields)
            names << f.name;
        QCOMPARE(names, expected);
        QCOMPARE(p.rows[0][0].toString(), QStringLiteral("门店"));
        QCOMPARE(p.rows[0][1].toString(), QStringLiteral("p'w 密码"));
        QCOMPARE(p.rows[0][2].toInt(), 1);
        // The type must come through the view as Boolean although the table holds a number.
        QCOMPARE(p.fields[4].type, FieldType::Boolean);
        QCOMPARE(p.rows[0][4].toBool(), true);
        QCOMPARE(db.scalar(QStringLiteral("SELECT hysr FROM SMS_SYS_Store")).toInt(), 1); // -1 folded as before

        // Changing something else keeps the sealed value as it is.
        QVERIFY(db.execClientSql(QStringLiteral("update SMS_SYS set Auto_dl=-1"), &error));
        // Sealing the same text twice gives different results, so an equal text proves that the
        // trigger did not seal again.
        QCOMPARE(stored(db), sealed);
        // The data clean-up empties the account.
        QVERIFY(db.execClientSql(QStringLiteral("update SMS_SYS set SMS_Name='',SMS_Pass='',Auto_dl=0"), &error));
        QCOMPARE(stored(db), QString());
        QCOMPARE(client(db, QStringLiteral("select SMS_Pass from SMS_SYS")).rows[0][0].toString(), QString());
        // Still one row only.
        QVERIFY(!db.execClientSql(QStringLiteral("insert into SMS_SYS (SMS_Name) values ('x')"), &error));
    }

    // A row still in clear reads as it stands and is sealed at the next start;
    // the conversion runs again and again without harm.
    void clearRowStaysReadableAndIsSealedAtNextStart()
    {
        Database db;
        QVERIFY(open(db, QStringLiteral("b.db")));
        QVERIFY(prepare(db, true));
        // Written straight to the table, past the view's triggers, which is how a clear row comes
        // about.
        QVERIFY(db.exec(QStringLiteral("UPDATE SMS_SYS_Store SET SMS_Pass = 'plain'")));
        QCOMPARE(client(db, QStringLiteral("select SMS_Pass from SMS_SYS")).rows[0][0].toString(), QStringLiteral("plain"));
        QVERIFY(prepare(db, false));
        // The second run meets a value already sealed. Sealing it once more would make the view
        // return a text with the sms1: prefix and not "plain".
        QVERIFY(prepare(db, false));
        QVERIFY(stored(db).startsWith(QStringLiteral("sms1:")));
        QCOMPARE(client(db, QStringLiteral("select SMS_Pass from SMS_SYS")).rows[0][0].toString(), QStringLiteral("plain"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT type FROM sqlite_master WHERE name = 'SMS_SYS'")).toString(), QStringLiteral("view"));
    }

    // Made before the seed rows, the view takes the seed's insert.
    void seedThroughTheView()
    {
        Database db;
        QVERIFY(open(db, QStringLiteral("c.db")));
        QVERIFY(prepare(db, true, true));
        const Packet p = client(db, QStringLiteral("select hysr_nr from SMS_SYS"));
        QCOMPARE(p.rows.size(), 1);
        // The placeholder text shows that the seed's insert reached the table through the view.
        QVERIFY(p.rows[0][0].toString().contains(QStringLiteral("<会员姓名>")));
    }

    void keyFileIsPrivateAndNeeded()
    {
        Database db;
        QVERIFY(open(db, QStringLiteral("d.db")));
        QVERIFY(prepare(db, true));
        QVERIFY(db.execClientSql(QStringLiteral("update SMS_SYS set SMS_Pass='secret'"), nullptr));
        // Masks out the owner's bits; none of the group and other bits may remain.
        QCOMPARE(QFile::permissions(keyPath()) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        const QString sealed = stored(db);

        // Another key cannot open it: the stored text comes back, never a
        // wrong clear text.
        const QByteArray other(32, 'k');
        QCOMPARE(smsOpenSecret(other, sealed), sealed);
        // The other key works on its own seal, so the refusal above is due to the mismatch and not
        // to an unusable key.
        QCOMPARE(smsOpenSecret(other, smsSealSecret(other, QStringLiteral("x"))), QStringLiteral("x"));
        QFile keyFile(keyPath());
        QVERIFY(keyFile.open(QIODevice::ReadOnly));
        // The file holds the key as hex text, and the line end is trimmed before decoding.
        const QByteArray key = QByteArray::fromHex(keyFile.readAll().trimmed());
        QCOMPARE(smsOpenSecret(key, sealed), QStringLiteral("secret"));
        QString tampered = sealed;
        // Choosing between A and B guarantees that the character really changes.
        tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        QCOMPARE(smsOpenSecret(key, tampered), tampered);

        // A damaged key file stops the registration instead of making a new key.
        const QString bad = tmp.filePath(QStringLiteral("bad.key"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a key\n");
        f.close();
        Database db2;
        QString error;
        // Opened directly and not with open(), which would register the functions with the good
        // key.
        QVERIFY(db2.open(tmp.filePath(QStringLiteral("d.db")), [] { return QDateTime::currentDateTime(); }, &error));
        QVERIFY(!registerSmsSecretFunctions(db2.handle(), bad));
    }

    void sealingIsFreshEachTime()
    {
        const QByteArray key(32, 's');
        const QString a = smsSealSecret(key, QStringLiteral("同一个"));
        const QString b = smsSealSecret(key, QStringLiteral("同一个"));
        QVERIFY(a != b);
        QCOMPARE(smsOpenSecret(key, a), QStringLiteral("同一个"));
        QCOMPARE(smsOpenSecret(key, b), QStringLiteral("同一个"));
        QCOMPARE(smsSealSecret(key, QString()), QString());
        // Text already sealed is returned unchanged, which is what lets the start-up conversion
        // run repeatedly.
        QCOMPARE(smsSealSecret(key, a), a);
    }
};

QTEST_GUILESS_MAIN(TstSmsSecret)
#include "tst_sms_secret.moc"
