#include "backoffice/settings/p_Xtsz_HyklxAdd.h"

#include "contract/packets/CardTypePacket.h"
#include "core/lists/ScreenKit.h"
#include "core/net/CallPath.h"
#include "core/shared/U_Public.h"
#include "platform/base/ui/MessageSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

QLineEdit *numberEdit(QWidget *parent, const char *name, const QString &text, int decimals)
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (decimals == 0) {
        e->setValidator(new QIntValidator(0, 999999999, e));
    } else {
        auto *v = new QDoubleValidator(0, 999999999, decimals, e);
        v->setNotation(QDoubleValidator::StandardNotation);
        v->setLocale(QLocale::c());
        e->setValidator(v);
        // Shown with its fixed number of decimals once the operator leaves it.
        QObject::connect(e, &QLineEdit::editingFinished, e, [e, decimals] {
            bool ok = false;
            const double d = e->text().toDouble(&ok);
            if (ok)
                e->setText(QString::number(d, 'f', decimals));
        });
    }
    return e;
}

QTimeEdit *timeEdit(QWidget *parent, const char *name)
{
    auto *t = new QTimeEdit(QTime(0, 0, 1), parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return t;
}

// Enter in `from` moves the focus to `to`, or runs `action` when given.
class EnterMoves : public QObject
{
public:
    EnterMoves(QWidget *from, std::function<void()> action) : QObject(from), m_action(std::move(action))
    {
        from->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_action();
                return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> m_action;
};

void enterTo(QWidget *from, QWidget *to)
{
    new EnterMoves(from, [to] { to->setFocus(); });
}

} // namespace

TF_Xtsz_HyklxAdd::TF_Xtsz_HyklxAdd(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Xtsz_HyklxAdd"));
    CDS.createDataSet(packets::cardTypeFields());

    auto *v = new QVBoxLayout(this);
    auto *basic = new QGridLayout;
    int r = 0;
    auto caption = [&](const QString &text, int row, int col) { basic->addWidget(new QLabel(text, this), row, col); };

    AdvEdit_ID = new QLineEdit(this);
    AdvEdit_ID->setObjectName(QStringLiteral("AdvEdit_ID"));
    screen::limitTo(AdvEdit_ID, packets::cardTypeFields(), "Hylx_ID");
    AdvEdit_Mc = new QLineEdit(this);
    AdvEdit_Mc->setObjectName(QStringLiteral("AdvEdit_Mc"));
    screen::limitTo(AdvEdit_Mc, packets::cardTypeFields(), "Hylx_Mc");
    caption(QStringLiteral("类型编号："), r, 0);
    basic->addWidget(AdvEdit_ID, r, 1);
    caption(QStringLiteral("类型名称："), r, 2);
    basic->addWidget(AdvEdit_Mc, r, 3);
    ++r;

    AdvEdit_Cs = numberEdit(this, "AdvEdit_Cs", QStringLiteral("1"), 0);
    CheckBox_Cs = new QCheckBox(QStringLiteral("无限次数使用"), this);
    CheckBox_Cs->setObjectName(QStringLiteral("CheckBox_Cs"));
    AdvEdit_Ts = numberEdit(this, "AdvEdit_Ts", QStringLiteral("1"), 0);
    CheckBox_Ts = new QCheckBox(QStringLiteral("无限天数使用"), this);
    CheckBox_Ts->setObjectName(QStringLiteral("CheckBox_Ts"));
    caption(QStringLiteral("可用次数："), r, 0);
    basic->addWidget(AdvEdit_Cs, r, 1);
    basic->addWidget(CheckBox_Cs, r, 2, 1, 2);
    ++r;
    caption(QStringLiteral("可用天数："), r, 0);
    basic->addWidget(AdvEdit_Ts, r, 1);
    basic->addWidget(CheckBox_Ts, r, 2, 1, 2);
    ++r;

    AdvEdit_Sj = numberEdit(this, "AdvEdit_Sj", QStringLiteral("0.00"), 2);
    AdvEdit_Dzl = numberEdit(this, "AdvEdit_Dzl", QStringLiteral("1.000"), 3);
    caption(QStringLiteral("售    价："), r, 0);
    basic->addWidget(AdvEdit_Sj, r, 1);
    caption(QStringLiteral("会员折扣："), r, 2);
    basic->addWidget(AdvEdit_Dzl, r, 3);
    ++r;
    basic->addWidget(new QLabel(QStringLiteral("会员折扣是消费商品时的折扣，1为不打折，0.8为八折。"), this), r, 0, 1, 4);
    v->addLayout(basic);

    // Time limit.
    auto *sdBox = new QGroupBox(this);
    auto *sd = new QVBoxLayout(sdBox);
    auto *sdTop = new QHBoxLayout;
    CheckBox_Sd = new QCheckBox(QStringLiteral("使用时段"), sdBox);
    CheckBox_Sd->setObjectName(QStringLiteral("CheckBox_Sd"));
    RadioButton_Sdt = new QRadioButton(QStringLiteral("按天"), sdBox);
    RadioButton_Sdt->setObjectName(QStringLiteral("RadioButton_Sdt"));
    RadioButton_Sdz = new QRadioButton(QStringLiteral("按星期"), sdBox);
    RadioButton_Sdz->setObjectName(QStringLiteral("RadioButton_Sdz"));
    sdTop->addWidget(CheckBox_Sd);
    sdTop->addWidget(RadioButton_Sdt);
    sdTop->addWidget(RadioButton_Sdz);
    sdTop->addStretch();
    sd->addLayout(sdTop);

    Panel_Sd = new QStackedWidget(sdBox);
    Panel_Sd->setObjectName(QStringLiteral("Panel_Sd"));
    auto *page1 = new QWidget(Panel_Sd);
    page1->setObjectName(QStringLiteral("1"));
    {
        auto *g = new QGridLayout(page1);
        Hylx_Sd_Rq1 = timeEdit(page1, "Hylx_Sd_Rq1");
        Hylx_Sd_Rq2 = timeEdit(page1, "Hylx_Sd_Rq2");
        AdvEdit_Sd_Cs1 = numberEdit(page1, "AdvEdit_Sd_Cs1", QStringLiteral("0"), 0);
        auto *h = new QHBoxLayout;
        h->addWidget(new QLabel(QStringLiteral("每天从"), page1));
        h->addWidget(Hylx_Sd_Rq1);
        h->addWidget(new QLabel(QStringLiteral("至"), page1));
        h->addWidget(Hylx_Sd_Rq2);
        h->addWidget(new QLabel(QStringLiteral("可用"), page1));
        h->addStretch();
        g->addLayout(h, 0, 0);
        auto *h2 = new QHBoxLayout;
        h2->addWidget(new QLabel(QStringLiteral("每天最多可使用 "), page1));
        h2->addWidget(AdvEdit_Sd_Cs1);
        h2->addWidget(new QLabel(QStringLiteral("次"), page1));
        h2->addStretch();
        g->addLayout(h2, 1, 0);
        g->addWidget(new QLabel(QStringLiteral("该类型的会员每天在该时间内可用，0为不限次数。"), page1), 2, 0);
    }
    auto *page2 = new QWidget(Panel_Sd);
    page2->setObjectName(QStringLiteral("2"));
    {
        auto *g = new QGridLayout(page2);
        static const char *const days[7] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期天"};
        auto *h = new QHBoxLayout;
        for (int i = 0; i < 7; ++i) {
            CheckBox_z[i] = new QCheckBox(QString::fromUtf8(days[i]), page2);
            CheckBox_z[i]->setObjectName(QStringLiteral("CheckBox_z%1").arg(i + 1));
            h->addWidget(CheckBox_z[i]);
        }
        g->addLayout(h, 0, 0);
        AdvEdit_Sd_Cs2 = numberEdit(page2, "AdvEdit_Sd_Cs2", QStringLiteral("0"), 0);
        auto *h2 = new QHBoxLayout;
        h2->addWidget(new QLabel(QStringLiteral("每天最多可使用 "), page2));
        h2->addWidget(AdvEdit_Sd_Cs2);
        h2->addWidget(new QLabel(QStringLiteral("次"), page2));
        h2->addStretch();
        g->addLayout(h2, 1, 0);
        g->addWidget(new QLabel(QStringLiteral("该类型的会员在本周内可用，0为不限次数。"), page2), 2, 0);
    }
    Panel_Sd->addWidget(page1);
    Panel_Sd->addWidget(page2);
    sd->addWidget(Panel_Sd);
    v->addWidget(sdBox);

    // Points.
    auto *jfBox = new QGroupBox(this);
    auto *jf = new QVBoxLayout(jfBox);
    AdvEdit_Mrdjhy = numberEdit(jfBox, "AdvEdit_Mrdjhy", QStringLiteral("0"), 0);
    AdvEdit_Mrdjhy_jf = numberEdit(jfBox, "AdvEdit_Mrdjhy_jf", QStringLiteral("0"), 0);
    AdvEdit_Hybk_jf = numberEdit(jfBox, "AdvEdit_Hybk_jf", QStringLiteral("0"), 0);
    AdvEdit_Hyxf_je = numberEdit(jfBox, "AdvEdit_Hyxf_je", QStringLiteral("0"), 2);
    auto line = [&](std::initializer_list<QWidget *> parts) {
        auto *h = new QHBoxLayout;
        for (QWidget *w : parts)
            h->addWidget(w);
        h->addStretch();
        jf->addLayout(h);
    };
    auto label = [jfBox](const char *t) { return new QLabel(QString::fromUtf8(t), jfBox); };
    line({label("每天前"), AdvEdit_Mrdjhy, label("名健身登录的会员，第次奖励"), AdvEdit_Mrdjhy_jf, label("积分")});
    line({label("该类型会员在办卡时奖励"), AdvEdit_Hybk_jf, label("积分")});
    line({label("该类型在会籍续费时"), AdvEdit_Hyxf_je, label("元奖励1积分")});
    v->addWidget(jfBox);

    auto *rest = new QGridLayout;
    AdvComboBox_lxzt = new QComboBox(this);
    AdvComboBox_lxzt->setObjectName(QStringLiteral("AdvComboBox_lxzt"));
    AdvComboBox_lxzt->addItems({QStringLiteral("可用"), QStringLiteral("禁用")});
    AdvEdit_Bz = new QLineEdit(this);
    AdvEdit_Bz->setObjectName(QStringLiteral("AdvEdit_Bz"));
    screen::limitTo(AdvEdit_Bz, packets::cardTypeFields(), "Hylx_bz");
    rest->addWidget(new QLabel(QStringLiteral("类型状态："), this), 0, 0);
    rest->addWidget(AdvComboBox_lxzt, 0, 1);
    rest->addWidget(new QLabel(QStringLiteral("类型备注："), this), 1, 0);
    rest->addWidget(AdvEdit_Bz, 1, 1);
    v->addLayout(rest);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    v->addLayout(buttons);

    // An unlimited count disables its box and shows 0 in it.
    connect(CheckBox_Cs, &QCheckBox::clicked, this, [this] {
        read();
        if (m_state.form.unlimitedVisits)
            m_state.form.visits = QStringLiteral("0");
        render();
    });
    connect(CheckBox_Ts, &QCheckBox::clicked, this, [this] {
        read();
        if (m_state.form.unlimitedDays)
            m_state.form.days = QStringLiteral("0");
        render();
    });
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{CheckBox_Sd, RadioButton_Sdt, RadioButton_Sdz})
        connect(b, &QAbstractButton::clicked, this, [this] {
            read();
            render();
        });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    enterTo(AdvEdit_ID, AdvEdit_Mc);
    enterTo(AdvEdit_Mc, AdvEdit_Sj);
    enterTo(AdvEdit_Sj, AdvEdit_Dzl);
    enterTo(AdvEdit_Dzl, AdvComboBox_lxzt);
    enterTo(AdvComboBox_lxzt, AdvEdit_Bz);
    new EnterMoves(AdvEdit_Bz, [this] { Button1->click(); });
    enterTo(AdvEdit_Mrdjhy, AdvEdit_Mrdjhy_jf);
    enterTo(AdvEdit_Mrdjhy_jf, AdvEdit_Hybk_jf);
    enterTo(AdvEdit_Hybk_jf, AdvEdit_Hyxf_je);
    new EnterMoves(AdvEdit_Hyxf_je, [this] { Button1->click(); });

    m_state.mode = in.mode;
    if (in.mode == Mode::Edit && in.cardType)
        m_state.form = cardtypes::formFromRow(*in.cardType);
    render();
}

void TF_Xtsz_HyklxAdd::read()
{
    cardtypes::CardTypeForm &f = m_state.form;
    f.id = AdvEdit_ID->text();
    f.name = AdvEdit_Mc->text();
    f.unlimitedVisits = CheckBox_Cs->isChecked();
    f.visits = AdvEdit_Cs->text();
    f.unlimitedDays = CheckBox_Ts->isChecked();
    f.days = AdvEdit_Ts->text();
    f.price = AdvEdit_Sj->text();
    f.discount = AdvEdit_Dzl->text();
    f.window = CheckBox_Sd->isChecked();
    f.windowKind = RadioButton_Sdt->isChecked() ? 1 : RadioButton_Sdz->isChecked() ? 2 : 0;
    f.from = Hylx_Sd_Rq1->time();
    f.to = Hylx_Sd_Rq2->time();
    f.dayCount = AdvEdit_Sd_Cs1->text();
    for (int i = 0; i < 7; ++i)
        f.weekDays[i] = CheckBox_z[i]->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    f.weekCount = AdvEdit_Sd_Cs2->text();
    f.dailyFirst = AdvEdit_Mrdjhy->text();
    f.dailyFirstPoints = AdvEdit_Mrdjhy_jf->text();
    f.joinPoints = AdvEdit_Hybk_jf->text();
    f.renewalAmount = AdvEdit_Hyxf_je->text();
    f.enabled = AdvComboBox_lxzt->currentIndex() == 0;
    f.remark = AdvEdit_Bz->text();
}

void TF_Xtsz_HyklxAdd::render()
{
    const cardtypes::CardTypeForm &f = m_state.form;
    const bool add = m_state.mode == Mode::Add;
    setWindowTitle(add ? QStringLiteral("添加会员类型") : QStringLiteral("修改会员类型"));
    screen::setText(AdvEdit_ID, f.id);
    AdvEdit_ID->setEnabled(add);
    screen::setText(AdvEdit_Mc, f.name);
    screen::setChecked(CheckBox_Cs, f.unlimitedVisits);
    screen::setText(AdvEdit_Cs, f.visits);
    AdvEdit_Cs->setEnabled(!f.unlimitedVisits);
    screen::setChecked(CheckBox_Ts, f.unlimitedDays);
    screen::setText(AdvEdit_Ts, f.days);
    AdvEdit_Ts->setEnabled(!f.unlimitedDays);
    screen::setText(AdvEdit_Sj, f.price);
    screen::setText(AdvEdit_Dzl, f.discount);

    screen::setChecked(CheckBox_Sd, f.window);
    if (f.windowKind == 0) {
        // Neither kind: no button is selected.
        for (QRadioButton *b : {RadioButton_Sdt, RadioButton_Sdz}) {
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
    } else {
        screen::setChecked(f.windowKind == 1 ? RadioButton_Sdt : RadioButton_Sdz, true);
        Panel_Sd->setCurrentIndex(f.windowKind - 1);
    }
    RadioButton_Sdt->setEnabled(f.window);
    RadioButton_Sdz->setEnabled(f.window);
    Panel_Sd->setEnabled(f.window);
    if (Hylx_Sd_Rq1->time() != f.from)
        Hylx_Sd_Rq1->setTime(f.from);
    if (Hylx_Sd_Rq2->time() != f.to)
        Hylx_Sd_Rq2->setTime(f.to);
    screen::setText(AdvEdit_Sd_Cs1, f.dayCount);
    for (int i = 0; i < 7; ++i)
        screen::setChecked(CheckBox_z[i], f.weekDays.at(i) == QLatin1Char('1'));
    screen::setText(AdvEdit_Sd_Cs2, f.weekCount);

    screen::setText(AdvEdit_Mrdjhy, f.dailyFirst);
    screen::setText(AdvEdit_Mrdjhy_jf, f.dailyFirstPoints);
    screen::setText(AdvEdit_Hybk_jf, f.joinPoints);
    screen::setText(AdvEdit_Hyxf_je, f.renewalAmount);
    AdvComboBox_lxzt->setCurrentIndex(f.enabled ? 0 : 1);
    screen::setText(AdvEdit_Bz, f.remark);
}

void TF_Xtsz_HyklxAdd::FormShow()
{
    if (m_shown)
        return;
    m_shown = true;
    if (m_state.mode == Mode::Add) {
        const QString id = Auto_id(0);
        if (!id.isEmpty()) {
            read();
            m_state.form.id = id;
            render();
        }
    }
}

void TF_Xtsz_HyklxAdd::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TF_Xtsz_HyklxAdd::Button1Click()
{
    read();
    const cardtypes::Refusal refusal = cardtypes::checkForm(m_state.form);
    if (!refusal.ok()) {
        msg::info(refusal.message);
        QWidget *focus = refusal.focus == cardtypes::Focus::Id     ? AdvEdit_ID
                         : refusal.focus == cardtypes::Focus::Name ? AdvEdit_Mc
                                                                   : AdvEdit_Dzl;
        focus->setFocus();
        return;
    }

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;

    cardtypes::fillPacket(CDS, m_state.form, m_state.mode == Mode::Add);
    const Packet packet = CDS.toPacket();
    if (CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_Hylx(r, packet); }))
        accept();
}
