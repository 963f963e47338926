#pragma once
// For member-screen tests: the start and the end a test case of them
// shares, against a real Pranaserver. Header only: the support library does
// not link the client.
//
//   MemberScreensCase client{server, sink, tmp, state, cm};   // a member, after those
//   void initTestCase() { QVERIFY(client.start(QDateTime(...), kFixture)); ... }
//   void cleanupTestCase() { client.finish(); }

#include "core/lists/ListKit.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "members/members.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "core/net/KeptSaves.h"

#include <QDateTime>
#include <QTemporaryDir>

struct MemberScreensCase {
    TestServer &server;
    RecordingSink &sink;
    QTemporaryDir &tmp;
    ClientStateFixture &state;
    TCM *&cm;

    // The member screens registered, the program's folder in `tmp`, the
    // messages in `sink`, the clock fixed at `now`, the client connected,
    // admin signed in (here and on the server) with a data module and the member query built, then
    // `fixture` run (none: nullptr). False at the first step that fails.
    bool start(const QDateTime &now, const char *fixture) const
    {
        registerMemberScreens();
        if (!tmp.isValid())
            return false;
        apppaths::setBaseDir(tmp.path());
        setMessageSink(&sink);
        Clock::setFixed(now);
        if (!connectClient(server))
            return false;
        cm = new TCM;
        state.signInAdmin().useDataModule(cm).buildMemberSql();
        if (!signInOnServer())
            return false;
        return !fixture || Exec_SQL(QString::fromUtf8(fixture), Saving::background());
    }
    // Undoes what start did, and the dialog runner the case installed.
    void finish() const
    {
        lists::setDialogRunner({});
        setMessageSink(nullptr);
        Clock::reset();
        state.useDataModule(nullptr);
        delete cm;
        cm = nullptr;
    }
};
