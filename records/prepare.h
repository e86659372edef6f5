// Preparing a class results folder (arithquiz --init-results DIR), run by the
// teacher: the marker file that makes a folder one the delivery writes into
// (records/safeio.h), the drop folder's mode where the file system allows it
// (pupils add files but cannot list, read or remove others'), and the tidying
// of temporary files an interrupted delivery left. It says what it did and
// what a Samba share needs for the same.
#pragma once

#include <QByteArray>
#include <QString>

struct TPrepareReport {
    int Status = 0;    // the exit status: 0 prepared, 1 not
    QByteArray Out;    // what was done, for stdout
    QByteArray Errors; // what failed, for stderr
};

// `tidyOlderThanS`: temporary files of deliveries older than this go.
TPrepareReport PrepareResultsFolder(const QString &folder, qint64 tidyOlderThanS = 24 * 3600);
