#include "records/prepare.h"

#include "frame/texts.h"

#include "records/safeio.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kDropMode = S_ISVTX | S_IRWXU | S_IWGRP | S_IXGRP | S_IWOTH | S_IXOTH; // 1733

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The marker written whole under a temporary name and renamed over whatever
// stands at its name (a symlink there is replaced, never followed).
bool writeMarker(int dir, int &error)
{
    const QByteArray temporary = QByteArray(kMarkerName) + ".new";
    unlinkat(dir, temporary.constData(), 0);
    const int fd = openat(dir, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errno;
        return false;
    }
    const QByteArray content = MarkerContent();
    const bool written = write(fd, content.constData(), std::size_t(content.size())) == content.size()
        && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    error = errno;
    if (close(fd) != 0 && written)
        error = errno;
    if (!written || renameat(dir, temporary.constData(), dir, kMarkerName) != 0) {
        if (written)
            error = errno;
        unlinkat(dir, temporary.constData(), 0);
        return false;
    }
    return true;
}

// Removes the temporary files of deliveries older than `age` seconds.
int tidy(int dir, qint64 age)
{
    const int listing = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *stream = listing >= 0 ? fdopendir(listing) : nullptr;
    if (!stream) {
        if (listing >= 0)
            close(listing);
        return 0;
    }
    int removed = 0;
    const time_t now = time(nullptr);
    while (const dirent *entry = readdir(stream)) {
        const QByteArray name(entry->d_name);
        struct stat info;
        if (!IsDeliveryTemporary(name) || fstatat(dir, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(info.st_mode) && now - info.st_mtime > age && unlinkat(dir, entry->d_name, 0) == 0)
            ++removed;
    }
    closedir(stream);
    return removed;
}

} // namespace

TPrepareReport PrepareResultsFolder(const QString &folder, qint64 tidyOlderThanS)
{
    TPrepareReport report;
    const QByteArray path = QFile::encodeName(folder);
    const auto say = [&report](const QString &line) { report.Out += (line + u'\n').toUtf8(); };
    const auto fail = [&](const QString &line) {
        report.Errors += QStringLiteral("arithquiz: %1\n").arg(line).toUtf8();
        report.Status = 1;
        return report;
    };
    bool made = false;
    if (mkdir(path.constData(), 0755) == 0)
        made = true;
    else if (errno != EEXIST)
        return fail(Say("TPrepare", "cannot make the folder %1: %2").arg(folder, errorText(errno)));
    const int dir = open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return fail(Say("TPrepare", "cannot open the folder %1: %2").arg(folder, errorText(errno)));
    if (made)
        say(Say("TPrepare", "Made the folder %1.").arg(folder));

    int error = 0;
    if (!writeMarker(dir, error)) {
        close(dir);
        return fail(Say("TPrepare", "cannot write the marker %1 into %2: %3")
                        .arg(QLatin1String(kMarkerName), folder, errorText(error)));
    }
    say(Say("TPrepare", "Wrote the marker %1: the folder now receives the pupils' results.")
            .arg(QLatin1String(kMarkerName)));

    struct stat info;
    const bool changed = fchmod(dir, kDropMode) == 0;
    const int chmodError = errno;
    if (fstat(dir, &info) == 0 && (info.st_mode & 07777) == kDropMode)
        say(Say("TPrepare",
                "Made it a drop folder (mode 1733, owner uid %1): pupils can add results but "
                "cannot list, read or remove the others'.")
                .arg(info.st_uid));
    else
        say(Say("TPrepare", "Could not make it a drop folder here (%1); the folder's mode stays %2.")
                .arg(changed ? Say("TPrepare", "the file system keeps its own modes") : errorText(chmodError))
                .arg(QString::number(info.st_mode & 07777, 8)));
    if (const int removed = tidy(dir, tidyOlderThanS))
        say(Say("TPrepare", "Removed %1 temporary file(s) of interrupted deliveries older than a day.").arg(removed));
    close(dir);

    say(Say("TPrepare",
            "\nFor a Samba share, the same on the server: run this command there on the shared path (as the\n"
            "teacher's account, which then owns it), and in the share's section of smb.conf:\n"
            "    read only = no\n"
            "    create mask = 0644\n"
            "    case sensitive = yes\n"
            "(without case sensitive, Samba lists the folder before it creates a file, which a drop folder refuses).\n"
            "Pupils' accounts then add files there; only the teacher lists and reads them."));
    return report;
}
