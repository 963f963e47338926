#pragma once
// The roads a branch far from its server waits on, driven through the real
// windows as an operator and a card reader drive them: the door's swipe
// (from the Enter to the booked visit on its panel), the desk's look-up
// and its 健身登记 (from the click to the refreshed panel), a sale's
// scanned lines, the desk's top-up (from its 保存 to the refreshed panel)
// and the member list's first query. The counting
// test and the benchmark bench_far both run these, the one through a
// relay that counts the round trips, the other through one that delays.
// Each member is used once: a visit booked changes what the next swipe of
// the same card would do.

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
#include "members/frontdesk/p_Hyxf_Spxs.h"
#include "members/money/MoneyDialogs.h"
#include "members/records/p_Hygl_Hyxx.h"
#include "members/members.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/print/RawPrinter.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/EnterKeys.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace farroads {

struct SilentPlayer : gate::VoicePlayer {
    void playAndWait(const QString &) override {}
};

// The studio: one card type without limits, `members` members "F0000"...,
// the door's operator, cash as the payment method and three stocked goods
// whose codes a scanner reads.
inline QString card(int i) { return QStringLiteral("F%1").arg(i, 4, 10, QLatin1Char('0')); }
inline QStringList goodsCodes() { return {QStringLiteral("6901001"), QStringLiteral("6902002"), QStringLiteral("6903003")}; }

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
    sql += QStringLiteral(
        ";update Xtcs set Fkfs = '现金';"
        "insert into Goods (Goods_ID, Goods_Mc, Goods_dw, Goods_Kcsp, Goods_Xsje, Goods_zt) values "
        "('6901001', '矿泉水', '瓶', 0, 5, 1), ('6902002', '毛巾', '条', 0, 20, 1), ('6903003', '瑜伽砖', '块', 0, 35, 1);"
        "insert into Stock (Goods_ID, Chain_ID, Chain_Name, Stock_Sl) values "
        "('6901001', '01', '总店', 100000), ('6902002', '01', '总店', 100000), ('6903003', '01', '总店', 100000)");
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
        // The desk's 健身登记 dialog is confirmed as it comes; the top-up
        // is filled in and saved as the operator does it.
        lists::setDialogRunner([this](QDialog *d) {
            if (auto *top = dynamic_cast<TF_Hygl_Hycz *>(d))
                return saveTopUp(top);
            return int(QDialog::Accepted);
        });
        door = std::make_unique<gate::TForm1>();
        door->resize(1280, 800);
        door->Button2Click();
        desk = std::make_unique<TF_Hyxf>();
        desk->resize(1100, 640);
        list = std::make_unique<TF_Hygl_Hyxx>();
        list->resize(1100, 640);
        return true;
    }
    ~Roads()
    {
        sale.reset();
        list.reset();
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

    // The sale dialog for the member the desk shows, its cart empty.
    bool openSale()
    {
        sale.reset();
        TF_Hyxf_Add::Input in;
        in.card = desk->shownCard();
        in.name = desk->state().panel.member.hymc;
        sale = std::make_unique<TF_Hyxf_Add>(in);
        return !in.card.isEmpty() && enterkeys::showActive(sale.get());
    }
    // One code read by the scanner into the sale's search box, up to its
    // line in the cart and the box ready for the next code.
    bool saleScan(const QString &code)
    {
        const int before = sale->state().lines.size();
        enterkeys::clickInto(::control<QLineEdit>(sale.get(), "AdvEdit1"));
        enterkeys::typeAndEnter(code);
        return sale->state().lines.size() == before + 1 && sale->state().lines.last().spid == code
            && ::control<QLineEdit>(sale.get(), "AdvEdit1")->hasFocus() && sink.count() == 0;
    }
    bool saleScans()
    {
        for (const QString &code : goodsCodes())
            if (!saleScan(code))
                return false;
        return true;
    }
    // 储值交费 for the member shown: the desk's button, the amount typed and
    // 保存, up to the panel showing the new balance. `saveClicked` runs as
    // 保存 is pressed (where the road's waiting is counted from).
    bool deskTopUp()
    {
        const QString before = desk->state().panel.member.money;
        m_topUpSaved = false;
        ::control<QAbstractButton>(desk.get(), "Button14")->click();
        return m_topUpSaved && desk->state().panel.member.money != before && sink.count() == 0;
    }
    std::function<void()> saveClicked;
    // The member list's 查询 with its boxes as they open, up to the rows.
    bool memberList()
    {
        if (!enterkeys::showActive(list.get()))
            return false;
        list->CDS_Hyxx.close();
        ::control<QAbstractButton>(list.get(), "BitBtn1")->click();
        return list->CDS_Hyxx.active() && list->CDS_Hyxx.recordCount() > 0 && sink.count() == 0;
    }

    RecordingSink sink;
    std::unique_ptr<gate::TForm1> door;
    std::unique_ptr<TF_Hyxf> desk;
    std::unique_ptr<TF_Hyxf_Add> sale;
    std::unique_ptr<TF_Hygl_Hyxx> list;

private:
    int saveTopUp(TF_Hygl_Hycz *d)
    {
        if (!enterkeys::showActive(d))
            return int(QDialog::Rejected);
        auto *amount = ::control<QLineEdit>(d, "AdvEdit_Crje");
        enterkeys::clickInto(amount);
        QTest::keyClicks(amount, QStringLiteral("100"));
        QAbstractButton *save = nullptr;
        for (QAbstractButton *b : d->findChildren<QAbstractButton *>())
            if (b->text() == QStringLiteral("保存"))
                save = b;
        if (!save)
            return int(QDialog::Rejected);
        if (saveClicked)
            saveClicked();
        save->click();
        m_topUpSaved = d->result() == QDialog::Accepted;
        return d->result();
    }

    bool m_topUpSaved = false;
    QTemporaryDir m_tmp;
    TCM m_cm;
    ClientStateFixture m_state;
    SilentPlayer m_player;
    RecordingRawPrinter m_printer;
};

} // namespace farroads
