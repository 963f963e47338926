/*
 * Sets up the shared download dialog for member records. Two helpers build the texts and the data
 * source, and the constructor passes both to the base class with the caller's engine. The source
 * is made of lambdas, so queries and file names are built when they are called. The registered
 * runner makes a new dialog for each run, with no preset card.
 */
#include "core/devices/p_Hyxx_Xzzw.h"

#include "core/lists/ListKit.h"
#include "core/logic/sql/SqlQuote.h"
#include "core/public/AppPaths.h"
#include "core/shell/ShellRegistry.h"
#include "core/state/AppState.h"

#include <QApplication>

namespace {

TemplateDownloadDialog::Texts memberTexts()
{
    TemplateDownloadDialog::Texts t;
    t.objectName = QStringLiteral("F_Hyxx_Xzzw");
    t.title = QStringLiteral("下载指纹或照片");
    t.intro = QStringLiteral("该功能可以把所有的会员或指定会员的指纹信息和照片下载到本地。");
    t.all = QStringLiteral("下载所有会员");
    t.one = QStringLiteral("下载指定会员");
    t.oneLabel = QStringLiteral("会员卡号：");
    t.enterOne = QStringLiteral("请输入要下载的会员卡号！");
    t.noneToDownload = QStringLiteral("没有相应的会员信息下载！");
    t.notFound = QStringLiteral("没有该会员信息！");
    t.refusedLead = QStringLiteral("以下会员卡号不能作为文件名，没有下载：");
    t.emptyLead = QStringLiteral("以下会员在服务器上没有可下载的指纹或照片：");
    t.warnPrompts = true;
    return t;
}

TemplateDownloadDialog::Source memberSource()
{
    TemplateDownloadDialog::Source s;
    // One non-null column of the three is enough, so a member with only a photo is listed too,
    // while one with neither fingerprint nor photo is left out.
    s.allSql = [] {
        return QStringLiteral(
            "select M_Hykh from Member where not FingerPrint1 is null or not FingerPrint2 is null or not M_Image is null");
    };
    s.keyField = QStringLiteral("M_Hykh");
    s.oneSql = [](const QString &card) {
        return QStringLiteral("select FingerPrint1,FingerPrint2,M_Image from Member where M_Hykh=") + QuotedStr(card);
    };
    s.imageField = QStringLiteral("M_Image");
    // Card 1001 with finger 2 gives the name part "1001_2", which keeps one member's templates
    // apart.
    s.templateFile = [](const QString &card, int finger) {
        return apppaths::fileIn(QStringLiteral("FingerPrint"), card + QLatin1Char('_') + QString::number(finger),
                                QStringLiteral(".tpl"));
    };
    s.photoFile = [](const QString &card) { return apppaths::fileIn(QStringLiteral("Picture"), card, QStringLiteral(".jpg")); };
    return s;
}

} // namespace

TF_Hyxx_Xzzw::TF_Hyxx_Xzzw(const Input &in, QWidget *parent)
    : TemplateDownloadDialog(memberTexts(), memberSource(), in.engine, parent)
{
    m_state.card = in.card;
    render();
}

void TF_Hyxx_Xzzw::render()
{
    presetOne(m_state.card);
}

void registerDownloadDialog()
{
    shell::registerDialog(QStringLiteral("TF_Hyxx_Xzzw"), [] {
        // The engine is read from the application state when the dialog runs, not when it is
        // registered.
        TF_Hyxx_Xzzw dlg({appState().run().devices.fingerprint, QString()}, QApplication::activeWindow());
        lists::execDialog(&dlg);
    });
}
