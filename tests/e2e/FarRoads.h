#pragma once
// The roads a branch far from its server waits on, driven through the real
// windows as an operator and a card reader drive them: the door's swipe
// (from the Enter to the booked visit on its panel), the desk's look-up
// and its 健身登记 (from the click to the refreshed panel). The counting
// test and the benchmark bench_far both run these, the one through a
// relay that counts the round trips, the other through one that delays.
// Each member is used once: a visit booked changes what the next swipe of
// the same card would do.

#include "core/net/KeptSaves.h"
#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "gate/GateLogic.h"
#include "gate/GateStartup.h"
#include "gate/GateWindow.h"
#include "gate/gate.h"
#include "members/frontdesk/p_Hyxf.h"
#include "members/members.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/print/RawPrinter.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/EnterKeys.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

namespace farroads {

struct SilentPlayer : gate::VoicePlayer {
    void playAndWait(const QString &) override {}
};

// The studio: one card type without limits, `members` members "F0000"...,
// the door's operator.
inline QString card(int i) { return QStringLiteral("F%1").arg(i, 4, 10, QLatin1Char('0')); }

inline QString fixtureSql(int members)
{
    QString sql = QStringLiteral(
        "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sd, Hylx_zt) values ('F1', '远店年卡', 0, 365, 0, 1);"
        "insert into Users (ID, U_Name, Chain_ID, Chain_Name, U_Mm, Qx_Name) values ('F7', '远店门卫', '01', '总店', '', '');"
        "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_zt, M_Kkrq, M_Dqrq, Chain_ID, M_Mm, M_Skcs, M_Jf, "
        "M_Lxdh, M_Jsjl, M_Money, M_Xfje, M_Bz) values ");
    for (int i = 0; i < members; ++i)
        sql += QStringLiteral("%1('%2', '远客%3', 'F1', -1, 365, 0, '2026-01-01', '2026-12-31', '01', '', 0, 0, '', '', 0, 0, '')")
                   .arg(i ? QStringLiteral(",") : QString(), card(i))
                   .arg(i);
    return sql;
}

// The two windows, set up as the programs set them up, on the connection
// the call path has now.
class Roads {
public:
    // Call once the client is connected and signed in, with the studio in
    // the database.
    bool open()
    {
        registerMemberScreens();
        registerGateScreens();
        if (!m_tmp.isValid())
            return false;
        apppaths::setBaseDir(m_tmp.path());
        setMessageSink(&sink);
        m_state.signIn(QStringLiteral("远店门卫"), QStringLiteral("F7"), QStringLiteral("01"), QStringLiteral("总店"))
            .useDataModule(&m_cm)
            .buildMemberSql();
        gate::Set_Setup();
        gate::setVoicePlayer(&m_player);
        rawprint::useRecorder(&m_printer);
        // The desk's 健身登记 dialog is confirmed as it comes.
        lists::setDialogRunner([](QDialog *) { return int(QDialog::Accepted); });
        door = std::make_unique<gate::TForm1>();
        door->resize(1280, 800);
        door->Button2Click();
        desk = std::make_unique<TF_Hyxf>();
        desk->resize(1100, 640);
        return true;
    }
    ~Roads()
    {
        door.reset();
        desk.reset();
        lists::setDialogRunner({});
        gate::setVoicePlayer(nullptr);
        rawprint::setFactory({});
        setMessageSink(nullptr);
        m_state.useDataModule(nullptr);
    }

    // The door's swipe: the card and its Enter, up to the visit on the panel.
    bool doorSwipe(const QString &card)
    {
        if (!enterkeys::showActive(door.get()))
            return false;
        enterkeys::clickInto(::control<QLineEdit>(door.get(), "AdvEdit_Cx"));
        enterkeys::typeAndEnter(card);
        return ::control<QLabel>(door.get(), "Label_Hykh")->text() == card && door->CDS_Hysk.recordCount() > 0
            && sink.count() == 0;
    }
    // The desk's look-up: the card and its Enter, up to the filled panel.
    bool deskLookup(const QString &card)
    {
        if (!enterkeys::showActive(desk.get()))
            return false;
        enterkeys::clickInto(::control<QLineEdit>(desk.get(), "AdvEdit_Cx"));
        enterkeys::typeAndEnter(card);
        return desk->shownCard() == card && desk->CDS_Hysk.active() && sink.count() == 0;
    }
    // 健身登记 for the member shown, up to the refreshed panel.
    bool deskCheckin()
    {
        const int before = desk->CDS_Hysk.recordCount();
        ::control<QPushButton>(desk.get(), "Button8")->click();
        return desk->CDS_Hysk.recordCount() == before + 1 && sink.count() == 0;
    }

    RecordingSink sink;
    std::unique_ptr<gate::TForm1> door;
    std::unique_ptr<TF_Hyxf> desk;

private:
    QTemporaryDir m_tmp;
    TCM m_cm;
    ClientStateFixture m_state;
    SilentPlayer m_player;
    RecordingRawPrinter m_printer;
};

} // namespace farroads
