/*
 * Adapts the shared template download dialog to staff: one function supplies the wording, another
 * the queries, field names and file paths, and the constructor hands both to the base, which works
 * through these callbacks.
 */
#include "backoffice/staff/p_Ygxx_Xzzw.h"

#include "backoffice/logic/StaffLogic.h"
#include "core/public/Login.h"
#include "core/shared/U_Public.h"

namespace {

TemplateDownloadDialog::Texts staffTexts()
{
    TemplateDownloadDialog::Texts t;
    t.objectName = QStringLiteral("F_Ygxx_Xzzw");
    t.title = QStringLiteral("下载员工指纹和照片");
    t.intro = QStringLiteral("该功能可以把所有本店的员工或指定员工的指纹信息和照片下载到本地。");
    t.all = QStringLiteral("下载所有本店员工");
    t.one = QStringLiteral("下载指定员工");
    t.oneLabel = QStringLiteral("员工姓名：");
    t.enterOne = QStringLiteral("请输入要下载的员工姓名！");
    t.noneToDownload = QStringLiteral("没有相应的员工信息下载！");
    t.notFound = QStringLiteral("没有该员工信息！");
    t.refusedLead = QStringLiteral("以下员工姓名不能作为文件名，没有下载：");
    t.emptyLead = QStringLiteral("以下员工在服务器上没有可下载的指纹或照片：");
    t.modal = true;
    return t;
}

// The lambdas capture nothing, so the returned Source stays usable after this function ends.
TemplateDownloadDialog::Source staffSource()
{
    TemplateDownloadDialog::Source s;
    // The branch is read when the download starts.
    s.allSql = [] { return staff::downloadAllSql(Chain_Name); };
    s.keyField = QStringLiteral("Personnel_Mc");
    // Chain_Name is read at each call here too, so a single-name query follows the branch current
    // at that moment.
    s.oneSql = [](const QString &name) { return staff::downloadOneSql(name, Chain_Name); };
    s.imageField = QStringLiteral("Personnel_Image");
    s.templateFile = [](const QString &name, int finger) { return staff::templateFile(name, finger); };
    s.photoFile = [](const QString &name) { return photo::photoPath(name, QStringLiteral("yg")); };
    return s;
}

} // namespace

TF_Ygxx_Xzzw::TF_Ygxx_Xzzw(const Input &in, QWidget *parent)
    : TemplateDownloadDialog(staffTexts(), staffSource(), in.engine, parent)
{
    // m_state is constructed only after the base class, so its name cannot go in through the
    // base's constructor arguments and is passed on here.
    render();
}

void TF_Ygxx_Xzzw::render()
{
    presetOne(m_state.name);
}
