#pragma once
// The scan dialogs: the operator scans the customer's payment code and the
// payment library collects `ssje`. TF_ZfbFk (Alipay) and TF_WxFk (WeChat
// Pay) differ only in their texts, settings keys and library call.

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

    double ssje = 0; // Currency: the amount to collect, set before showing

    QString orderNo() const { return m_orderNo; }

    QLabel *Label2 = nullptr;   // order number
    QLabel *Label4 = nullptr;   // amount
    QLabel *Label6 = nullptr;   // "scanning is off" note
    QLabel *Label5 = nullptr;   // "扫付款码："
    QLineEdit *AdvEdit4 = nullptr;
    QPushButton *Button_Save = nullptr;
    QPushButton *Button_Exit = nullptr;

public Q_SLOTS:
    void save(); // "保存"

protected:
    TF_ScanPay(Kind kind, QWidget *parent);
    void showEvent(QShowEvent *event) override;

private:
    Kind m_kind;
    QString m_orderNo;
    std::unique_ptr<vxpay::Library> m_library;
};

class TF_ZfbFk : public TF_ScanPay
{
    Q_OBJECT
public:
    explicit TF_ZfbFk(QWidget *parent = nullptr) : TF_ScanPay(Kind::Zfb, parent) {}
};

class TF_WxFk : public TF_ScanPay
{
    Q_OBJECT
public:
    explicit TF_WxFk(QWidget *parent = nullptr) : TF_ScanPay(Kind::Wx, parent) {}
};
