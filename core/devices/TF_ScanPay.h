#pragma once
// The scan dialogs: the operator scans the customer's payment code and the
// payment library collects `ssje`. TF_ZfbFk (Alipay) and TF_WxFk (WeChat
// Pay) differ only in their texts, settings keys and library call.
//
//   TF_WxFk dlg({fkje});
//   if (dlg.exec() == QDialog::Accepted) fkbz = dlg.outcome().orderNo;

#include "platform/base/devices/pay/VxPay.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

class TF_ScanPay : public QDialog
{
    Q_OBJECT
public:
    enum class Kind { Zfb, Wx };
    struct Input {
        double ssje = 0; // Currency: the amount to collect
    };
    struct State {
        QString orderNo;   // this dialog's own, made when it opens
        QString amount;    // as shown
        bool scanOff = false; // settings: the provider without scanning, "请直接保存"
    };
    struct Result {
        QString orderNo; // the payment's note
    };

    const State &state() const { return m_state; }
    Result outcome() const { return {m_state.orderNo}; }
    QString orderNo() const { return m_state.orderNo; }

public Q_SLOTS:
    void save(); // "保存"

protected:
    TF_ScanPay(Kind kind, const Input &in, QWidget *parent);
    void showEvent(QShowEvent *event) override;

private:
    void render();

    Kind m_kind;
    double m_ssje;
    State m_state;
    std::unique_ptr<vxpay::Library> m_library;
    QLabel *Label2 = nullptr;   // order number
    QLabel *Label4 = nullptr;   // amount
    QLabel *Label6 = nullptr;   // "scanning is off" note
    QLabel *Label5 = nullptr;   // "扫付款码："
    QLineEdit *AdvEdit4 = nullptr;
    QPushButton *Button_Save = nullptr;
    QPushButton *Button_Exit = nullptr;
};

class TF_ZfbFk : public TF_ScanPay
{
    Q_OBJECT
public:
    explicit TF_ZfbFk(const Input &in, QWidget *parent = nullptr) : TF_ScanPay(Kind::Zfb, in, parent) {}
    explicit TF_ZfbFk(QWidget *parent = nullptr) : TF_ScanPay(Kind::Zfb, {}, parent) {}
};

class TF_WxFk : public TF_ScanPay
{
    Q_OBJECT
public:
    explicit TF_WxFk(const Input &in, QWidget *parent = nullptr) : TF_ScanPay(Kind::Wx, in, parent) {}
    explicit TF_WxFk(QWidget *parent = nullptr) : TF_ScanPay(Kind::Wx, {}, parent) {}
};
