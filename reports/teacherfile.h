// A file the teacher's side writes (the report as PDF, the workbook, the
// table as CSV, the teacher's own notes), often into the results folder that
// pupils write into too. Nothing a pupil plants there is followed or
// replaced: the file is written to a new temporary name in the target's
// folder (created with O_EXCL | O_NOFOLLOW, mode 0644 less the umask),
// synced, and moved into place without replacing anything; a target that
// stands there already is replaced only when it is a regular file of this
// user's, re-checked after the write and swapped atomically (on a file
// system without RENAME_EXCHANGE, moved aside, checked and then replaced),
// so a file swapped in between is put back, never lost. A target that is a
// link, not a regular file, or someone else's is refused and left as it is.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

enum class TTeacherFileStatus {
    Written,
    Link,       // the target is a symbolic link
    NotRegular, // a folder, a FIFO, a device or a socket
    NotOurs,    // a file of another user's
    Changed,    // the target was replaced by someone else while the file was written
    Failed,     // the folder or the file system refused; Errno says why
};

struct TTeacherFileOutcome {
    TTeacherFileStatus Status = TTeacherFileStatus::Failed;
    int Errno = 0;
    QString WriterError; // what a writer callback said
    bool Written() const { return Status == TTeacherFileStatus::Written; }
    // Refused because of what stands at the target: another name will do.
    bool Refused() const
    {
        return Status == TTeacherFileStatus::Link || Status == TTeacherFileStatus::NotRegular
            || Status == TTeacherFileStatus::NotOurs || Status == TTeacherFileStatus::Changed;
    }
};

// Writes `bytes` to `target`.
TTeacherFileOutcome WriteTeacherFile(const QString &target, const QByteArray &bytes);

// For a writer that wants a path (libxlsxwriter): `write` gets a path that
// opens the temporary file itself (/proc/self/fd/N, so no name in a folder
// others write into is looked up again) and returns false, with why in
// `error`, when it could not write.
using TTeacherFileWriter = std::function<bool(const QString &path, QString *error)>;
TTeacherFileOutcome WriteTeacherFile(const QString &target, const TTeacherFileWriter &write);

// Why, for the window (always Russian): "На месте «7a.pdf» стоит ссылка…".
QString TeacherFileWindowText(const QString &target, const TTeacherFileOutcome &outcome);
// Why, for a line on stderr after "cannot write FILE: " (the user's language).
QString TeacherFileLineText(const TTeacherFileOutcome &outcome);
