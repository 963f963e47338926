#pragma once
// What the template and photo download counts and says, without a window:
// the tally of one download, the counter under the progress bar and the
// closing summary.

#include <QString>
#include <QStringList>

namespace download {

// One download's outcome so far.
struct Tally {
    int written = 0;      // people with at least one file written
    int templates = 0;    // template files written
    int photos = 0;       // photo files written
    QStringList refused;  // keys that cannot be file names
    QStringList empty;    // on the server, but nothing there to write
    QStringList failed;   // files the system would not write
};

// "done/total" once a row was handled; empty before (the label keeps
// nothing to count).
QString counterText(int done, int total);

// At most ten names, then how many more: a chain's "everyone" can be long.
QString nameList(const QStringList &names);

// "下载完成！" when a file was written ("没有写入任何文件！" when none was),
// then how many templates and photos were written (those asked for), who
// had nothing to write (after `emptyLead`), which files could not be
// written and which keys cannot be file names (after `refusedLead`).
QString summary(const Tally &tally, bool templates, bool photos, const QString &emptyLead,
                const QString &refusedLead);

} // namespace download
