#pragma once
// For client tests: saves the client's state (the operator session with
// the data module, and every system parameter including the text-message
// settings) when made, and puts it back when it goes out of scope, also
// when a test stops at a failed check. Between, the test sets what it
// needs through the usual global names or the helpers below.
//
//   ClientStateFixture state;                  // a member: the whole test case
//   state.signInAdmin().useDataModule(&cm).buildMemberSql();
//
//   { ClientStateFixture keep; Xtcs_Hyskmhcx = true; ... } // one test only
//
// The restore announces the parameters, so that live frames follow them
// back as they follow any change.

#include "core/logic/sql/MemberSql.h"
#include "core/sms/SmsSettings.h"
#include "core/state/AppState.h"

#include <QString>

#include <mutex>

class ClientStateFixture {
public:
    ClientStateFixture()
        : m_session(appState().session()), m_setup(appState().params().setup), m_sms(appState().params().smsCopy())
    {
    }
    ~ClientStateFixture()
    {
        appState().session() = m_session;
        SystemParams &p = appState().params();
        p.setup = m_setup;
        p.setSms(m_sms);
        p.announce();
    }
    ClientStateFixture(const ClientStateFixture &) = delete;
    ClientStateFixture &operator=(const ClientStateFixture &) = delete;

    // An operator signed in at a branch, every permission item allowed.
    ClientStateFixture &signIn(const QString &name, const QString &id, const QString &chainId, const QString &chainName)
    {
        OperatorSession &s = appState().session();
        s.reset();
        s.U_Name = name;
        s.U_ID = id;
        s.Chain_ID = chainId;
        s.Chain_Name = chainName;
        return *this;
    }
    // The seed's administrator: "admin", id "01", at the head office "总店".
    ClientStateFixture &signInAdmin()
    {
        return signIn(QStringLiteral("admin"), QStringLiteral("01"), QStringLiteral("01"), QStringLiteral("总店"));
    }
    ClientStateFixture &useDataModule(TCM *cm)
    {
        appState().session().CM = cm;
        return *this;
    }
    // Member_SQL as Set_Setup builds it.
    ClientStateFixture &buildMemberSql()
    {
        appState().params().setup.Member_SQL = BuildMember_SQL();
        return *this;
    }
    // The gateway account of the text-message settings (under their lock).
    ClientStateFixture &smsAccount(const QString &name, const QString &password, const QString &hosts)
    {
        std::lock_guard<std::recursive_mutex> g(smsSettingsLock());
        SmsParams &sms = appState().params().sms;
        sms.SMS_Name = name;
        sms.SMS_Pass = password;
        sms.Net_Str = hosts;
        return *this;
    }

private:
    OperatorSession m_session;
    SetupParams m_setup;
    SmsParams m_sms;
};
