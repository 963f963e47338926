/*
 * Puts the scan-payment dialogs in front of a payment and supplies what they need: order numbers,
 * the library configuration and the private-key file. Both gates share runGate, which reads the
 * settings and either lets the payment pass or runs the dialog. PayConfig and CopyPayKeyFile must
 * name the same key file.
 */
#include "core/devices/U_Pay.h"

#include "core/devices/DeviceKeys.h"
#include "core/devices/TF_ScanPay.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "platform/base/Clock.h"
#include "platform/base/ini/IniFile.h"

#include <QAtomicInt>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <filesystem>

namespace {

template <typename Dialog>
bool runGate(const char *onKey, const char *labelKey, double fkje, QString &fkbz)
{
    IniFile ini(apppaths::sysSetupIni());
    const QString sec = QString::fromLatin1(PaySection);
    // Both settings default to false, so without them the payment goes on with no dialog.
    if (!ini.readBool(sec, QString::fromLatin1(onKey), false) || ini.readBool(sec, QString::fromLatin1(labelKey), false))
        return true;
    Dialog dlg({fkje});
    // Cleared before the dialog, so giving up leaves no earlier order number behind.
    fkbz.clear();
    if (dlg.exec() == QDialog::Accepted) {
        fkbz = dlg.outcome().orderNo;
        return true;
    }
    return false;
}

QAtomicInt g_sequence;

} // namespace

bool Zfb_Pay(double fkje, QString &fkbz)
{
    return runGate<TF_ZfbFk>("Zfb", "Zfbzf", fkje, fkbz);
}

bool Wx_Pay(double fkje, QString &fkbz)
{
    return runGate<TF_WxFk>("Wx", "WxZf", fkje, fkbz);
}

QString jm(const QString &text)
{
    return vxpay::scramble(text, JmConstant());
}

QString PayStationId()
{
    // Worked out once a run. The host name is part of the seed, so renaming the machine changes
    // the station id.
    static const QString id = [] {
        const QByteArray seed = QSysInfo::machineUniqueId() + '|' + QSysInfo::machineHostName().toUtf8();
        return QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Sha256).toHex().left(6).toUpper());
    }();
    return id;
}

QString NewOrderNo(const QString &prefix)
{
    QString branch;
    for (const QChar c : Chain_ID)
        if (c.unicode() < 128 && c.isLetterOrNumber())
            branch += c;
    branch = branch.right(4);
    if (branch.isEmpty())
        branch = QStringLiteral("0");
    // Stays within 0 to 999 even after the counter wraps to negative: -1 % 1000 is -1, which
    // becomes 999.
    const int seq = (g_sequence.fetchAndAddRelaxed(1) % 1000 + 1000) % 1000;
    // The parts after the prefix take at most 14 + 4 + 6 + 3 = 27 characters, which leaves three
    // for the prefix within the limit of 30.
    return prefix + Clock::now().toString(QStringLiteral("yyyyMMddhhmmss")) + branch + PayStationId()
        + QStringLiteral("%1").arg(seq, 3, 10, QLatin1Char('0'));
}

vxpay::Config PayConfig()
{
    vxpay::Config c;
    c.iniPath = apppaths::sysSetupIni();
    c.keyFilePath = apppaths::file(QStringLiteral("rsa_private_key.pem"));
    c.scrambleConstant = JmConstant();
    return c;
}

std::unique_ptr<vxpay::Library> OpenPayLibrary()
{
    return vxpay::open(PayConfig());
}

bool CopyPayKeyFile(const QString &source)
{
    const QString dest = apppaths::file(QStringLiteral("rsa_private_key.pem"));
    // Choosing the installed copy itself needs no work. Paths of missing files are both empty and
    // would compare equal, hence the exists test.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(dest).canonicalFilePath() && QFileInfo::exists(dest))
        return true;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = in.readAll();
    in.close();
    // Written under a temporary name created private from the start, then
    // moved over the old copy in one step.
    const QString tmp = dest + QStringLiteral(".tmp");
    // NewOnly refuses an existing file, so a leftover from an interrupted copy has to go first.
    QFile::remove(tmp);
    QFile out(tmp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const bool written = out.write(data) == data.size() && out.flush();
    out.close();
    std::error_code ec;
    if (written)
        std::filesystem::rename(QFile::encodeName(tmp).toStdString(), QFile::encodeName(dest).toStdString(), ec);
    // ec stays clear when the rename was not tried, so both are tested. The old copy is still in
    // place here.
    if (!written || ec) {
        QFile::remove(tmp);
        return false;
    }
    QFile::setPermissions(dest, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}
