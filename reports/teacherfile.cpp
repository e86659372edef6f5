#include "reports/teacherfile.h"

#include "frame/texts.h"
#include "records/safeio.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes a descriptor at the end of its scope.
struct TFd {
    int Fd = -1;
    ~TFd()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
};

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

TTeacherFileStatus statusOf(const struct stat &there)
{
    if (S_ISLNK(there.st_mode))
        return TTeacherFileStatus::Link;
    if (!S_ISREG(there.st_mode))
        return TTeacherFileStatus::NotRegular;
    if (there.st_uid != geteuid())
        return TTeacherFileStatus::NotOurs;
    return TTeacherFileStatus::Written;
}

TTeacherFileOutcome failed(int error)
{
    TTeacherFileOutcome outcome;
    outcome.Errno = error == 0 ? EIO : error;
    return outcome;
}

TTeacherFileOutcome with(TTeacherFileStatus status)
{
    TTeacherFileOutcome outcome;
    outcome.Status = status;
    return outcome;
}

bool refusesFlags(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

QByteArray randomPart()
{
    return QByteArray::number(QRandomGenerator::system()->generate() & 0xffffff, 16).rightJustified(6, '0');
}

// A fresh name in `folder` nothing stands at, for moving a file aside.
QByteArray freshName(int folder, const QByteArray &name)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray aside = '.' + name + '.' + randomPart() + ".part";
        struct stat there;
        if (fstatat(folder, aside.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            return aside;
    }
    return {};
}

// Moves `from` to `to` in `folder` only when nothing stands at `to`; EEXIST
// when something does.
bool moveNoReplace(int folder, const char *from, const char *to)
{
    if (renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0)
        return true;
    if (!refusesFlags(errno))
        return false;
    if (linkat(folder, from, folder, to, 0) == 0) {
        unlinkat(folder, from, 0);
        return true;
    }
    if (errno == EEXIST)
        return false;
    // A file system with neither (a user-space SMB client): checked, then
    // moved; only a writer that steps in within that instant could be replaced.
    struct stat there;
    if (fstatat(folder, to, &there, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT)
        return false;
    return renameat(folder, from, folder, to) == 0;
}

// Replaces `name`, checked to be `checked` (a regular file of ours), by
// `temporary`. Whatever stands at `name` when the move happens is looked at
// after it: one that is not `checked` is put back.
TTeacherFileOutcome replaceOurs(int folder, const QByteArray &temporary, const QByteArray &name,
                                const struct stat &checked)
{
    if (renameat2(folder, temporary.constData(), folder, name.constData(), RENAME_EXCHANGE) == 0) {
        // The old file now has the temporary name.
        struct stat old;
        if (fstatat(folder, temporary.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(old, checked)
            && statusOf(old) == TTeacherFileStatus::Written) {
            unlinkat(folder, temporary.constData(), 0);
            return with(TTeacherFileStatus::Written);
        }
        // Swapped in between: theirs goes back, ours is dropped.
        renameat2(folder, temporary.constData(), folder, name.constData(), RENAME_EXCHANGE);
        unlinkat(folder, temporary.constData(), 0);
        return with(TTeacherFileStatus::Changed);
    }
    if (!refusesFlags(errno)) {
        const int error = errno;
        unlinkat(folder, temporary.constData(), 0);
        return failed(error);
    }
    // No atomic swap here: the old file is moved aside under a fresh name,
    // looked at there, and only then is the new one moved in.
    const QByteArray aside = freshName(folder, name);
    if (aside.isEmpty() || renameat(folder, name.constData(), folder, aside.constData()) != 0) {
        const int error = aside.isEmpty() ? EEXIST : errno;
        unlinkat(folder, temporary.constData(), 0);
        return error == ENOENT ? with(TTeacherFileStatus::Changed) : failed(error);
    }
    struct stat old;
    const bool same = fstatat(folder, aside.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(old, checked)
        && statusOf(old) == TTeacherFileStatus::Written;
    if (!same) {
        moveNoReplace(folder, aside.constData(), name.constData());
        unlinkat(folder, temporary.constData(), 0);
        return with(TTeacherFileStatus::Changed);
    }
    if (!moveNoReplace(folder, temporary.constData(), name.constData())) {
        const int error = errno;
        // Something came in meanwhile: it stays; the old file waits under
        // the aside name for the teacher rather than being lost.
        unlinkat(folder, temporary.constData(), 0);
        if (error == EEXIST)
            return with(TTeacherFileStatus::Changed);
        moveNoReplace(folder, aside.constData(), name.constData());
        return failed(error);
    }
    unlinkat(folder, aside.constData(), 0);
    return with(TTeacherFileStatus::Written);
}

// The whole write; `fill` writes the temporary file open as `fd`.
TTeacherFileOutcome writeFile(const QString &target, const std::function<bool(int fd, TTeacherFileOutcome &)> &fill)
{
    const QFileInfo info(target);
    const QByteArray name = QFile::encodeName(info.fileName());
    if (name.isEmpty() || name == "." || name == "..")
        return failed(EISDIR);
    const QByteArray where = QFile::encodeName(info.absolutePath());
    TFd folder{::open(where.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.Fd < 0 && errno == EACCES) // a folder one may write into but not list: not synced then
        folder.Fd = ::open(where.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder.Fd < 0)
        return failed(errno);

    struct stat before;
    const bool existed = fstatat(folder.Fd, name.constData(), &before, AT_SYMLINK_NOFOLLOW) == 0;
    if (!existed && errno != ENOENT)
        return failed(errno);
    if (existed && statusOf(before) != TTeacherFileStatus::Written)
        return with(statusOf(before));

    QByteArray temporary;
    TFd file;
    for (int attempt = 0; attempt < 16 && file.Fd < 0; ++attempt) {
        temporary = '.' + name + '.' + randomPart() + ".part";
        file.Fd = openat(folder.Fd, temporary.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (file.Fd < 0 && errno != EEXIST)
            return failed(errno);
    }
    if (file.Fd < 0)
        return failed(EEXIST);
    // Held while the file is written: a reader that tidies the folder
    // leaves a temporary file alone while its writer holds it.
    flock(file.Fd, LOCK_EX | LOCK_NB);
    struct stat made;
    fstat(file.Fd, &made);

    TTeacherFileOutcome outcome;
    const bool written = fill(file.Fd, outcome) && fsync(file.Fd) == 0;
    const int writeError = errno;
    const bool closed = ::close(file.Fd) == 0; // a network file system may report a failed write only here
    file.Fd = -1;
    struct stat placed;
    const bool stillOurs =
        fstatat(folder.Fd, temporary.constData(), &placed, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(placed, made);
    if (!written || !closed || !stillOurs) {
        if (stillOurs)
            unlinkat(folder.Fd, temporary.constData(), 0);
        if (!outcome.WriterError.isEmpty())
            return outcome;
        return failed(!written ? writeError : !closed ? errno : ENOENT);
    }

    if (moveNoReplace(folder.Fd, temporary.constData(), name.constData())) {
        fsync(folder.Fd);
        return with(TTeacherFileStatus::Written);
    }
    if (errno != EEXIST) {
        const int error = errno;
        unlinkat(folder.Fd, temporary.constData(), 0);
        return failed(error);
    }
    // Something stands there now: what, and is it still the file looked at before?
    struct stat now;
    if (fstatat(folder.Fd, name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        unlinkat(folder.Fd, temporary.constData(), 0);
        return failed(error);
    }
    const TTeacherFileStatus there = statusOf(now);
    if (there != TTeacherFileStatus::Written || !existed || !sameFile(now, before)) {
        unlinkat(folder.Fd, temporary.constData(), 0);
        return with(there != TTeacherFileStatus::Written ? there : TTeacherFileStatus::Changed);
    }
    outcome = replaceOurs(folder.Fd, temporary, name, now);
    if (outcome.Written())
        fsync(folder.Fd);
    return outcome;
}

} // namespace

TTeacherFileOutcome WriteTeacherFile(const QString &target, const QByteArray &bytes)
{
    return writeFile(target, [&bytes](int fd, TTeacherFileOutcome &) { return WriteAll(fd, bytes); });
}

TTeacherFileOutcome WriteTeacherFile(const QString &target, const TTeacherFileWriter &write)
{
    return writeFile(target, [&write](int fd, TTeacherFileOutcome &outcome) {
        QString error;
        if (write(QStringLiteral("/proc/self/fd/%1").arg(fd), &error))
            return true;
        outcome.WriterError = error.isEmpty() ? QStringLiteral("?") : error;
        errno = EIO;
        return false;
    });
}

QString TeacherFileWindowText(const QString &target, const TTeacherFileOutcome &outcome)
{
    const QString name = QFileInfo(target).fileName();
    const QString other = QStringLiteral(" Файл не записан; выберите другое имя.");
    switch (outcome.Status) {
    case TTeacherFileStatus::Written:
        return {};
    case TTeacherFileStatus::Link:
        return QStringLiteral("На месте «%1» стоит ссылка на другой файл.").arg(name) + other;
    case TTeacherFileStatus::NotRegular:
        return QStringLiteral("«%1» — не обычный файл (папка или особый файл).").arg(name) + other;
    case TTeacherFileStatus::NotOurs:
        return QStringLiteral("Файл «%1» принадлежит другому пользователю.").arg(name) + other;
    case TTeacherFileStatus::Changed:
        return QStringLiteral("Файл «%1» подменили, пока шла запись; он оставлен как есть.").arg(name) + other;
    case TTeacherFileStatus::Failed:
        break;
    }
    if (!outcome.WriterError.isEmpty())
        return QStringLiteral("Файл «%1» не записан: %2").arg(name, outcome.WriterError);
    return QStringLiteral("Файл «%1» не записан: %2").arg(name, QString::fromLocal8Bit(std::strerror(outcome.Errno)));
}

QString TeacherFileLineText(const TTeacherFileOutcome &outcome)
{
    switch (outcome.Status) {
    case TTeacherFileStatus::Written:
        return {};
    case TTeacherFileStatus::Link:
        return Say("TTeacherFile", "a symbolic link stands there; it was left alone, choose another name");
    case TTeacherFileStatus::NotRegular:
        return Say("TTeacherFile", "not a regular file; it was left alone, choose another name");
    case TTeacherFileStatus::NotOurs:
        return Say("TTeacherFile", "a file of another user's; it was left alone, choose another name");
    case TTeacherFileStatus::Changed:
        return Say("TTeacherFile", "it was replaced while the file was written; it was left alone");
    case TTeacherFileStatus::Failed:
        break;
    }
    if (!outcome.WriterError.isEmpty())
        return outcome.WriterError;
    return QString::fromLocal8Bit(std::strerror(outcome.Errno));
}
