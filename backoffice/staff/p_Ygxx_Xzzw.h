#pragma once
// "下载员工指纹和照片": fills the staff template folder "FingerPrint_Yg" and
// the staff photo folder "Personnel" from the server, for all staff of the
// operator's branch or one. Registered as the dialog "TF_Ygxx_Xzzw" (the
// sign-in page runs it when no template matches). A name that cannot be a
// file name is skipped and named at the end.

#include "core/devices/TemplateDownloadDialog.h"

class TF_Ygxx_Xzzw : public TemplateDownloadDialog {
    Q_OBJECT
public:
    struct Input {
        FingerprintEngine *engine = nullptr; // decodes and saves templates; null: photos only
    };
    struct Result {
        int staff = 0;       // staff members written
        QStringList refused; // names that cannot be file names
    };
    explicit TF_Ygxx_Xzzw(const Input &in, QWidget *parent = nullptr);
    Result outcome() const { return {written(), refused()}; }
};
