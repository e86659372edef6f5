/*
 * Sets up one results folder and gathers what happened as text for the caller to print. The folder
 * is opened once and the later steps work through that descriptor, so they stay on the same
 * directory even if the path is renamed meanwhile. Failing to make, open or mark the folder ends
 * the run with Status 1. After that, a mode that does not take, records open to everyone or a
 * missing progress folder only add lines to Out, so a run that reaches its end keeps the Status it
 * started with.
 */
#include "records/prepare.h"

#include "frame/texts.h"

#include "records/live.h"
#include "records/safeio.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 3733: set-group-ID, so that every record belongs to the folder's group
// (the teacher's), which alone may read it (records/safeio.h makes them 0640).
constexpr mode_t kDropMode = S_ISGID | S_ISVTX | S_IRWXU | S_IWGRP | S_IXGRP | S_IWOTH | S_IXOTH;

// The accounts besides `owner` that belong to group `gid` (as a member or by
// their primary group): each of them can read every record of the folder.
QStringList othersInGroup(gid_t gid, uid_t owner)
{
    QStringList others;
    const passwd *ownerEntry = getpwuid(owner);
    // Copied to a QString at once: the entry lies in static storage that later passwd calls reuse,
    // and the walk below makes many.
    const QString ownerName = ownerEntry ? QString::fromLocal8Bit(ownerEntry->pw_name) : QString();
    if (const group *entry = getgrgid(gid))
        for (char **member = entry->gr_mem; *member; ++member)
            if (QString::fromLocal8Bit(*member) != ownerName)
                others << QString::fromLocal8Bit(*member);
    // A group's member list normally leaves out accounts that have it as their primary group, so
    // the whole account list is walked too. An account found both ways is named once.
    setpwent();
    while (const passwd *account = getpwent())
        if (account->pw_gid == gid && account->pw_uid != owner
            && !others.contains(QString::fromLocal8Bit(account->pw_name)))
            others << QString::fromLocal8Bit(account->pw_name);
    endpwent();
    return others;
}

QString groupName(gid_t gid)
{
    // A group without an entry is shown by its number, so gid 1005 reads "1005".
    const group *entry = getgrgid(gid);
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(gid);
}

// The records in the folder any account may read (written before the folder
// was prepared, or by an earlier release).
int readableByAll(int dir)
{
    // A descriptor of its own, since closedir closes the one given to fdopendir, while the caller
    // goes on using `dir`. Opening "." afresh also gives the listing its own read position.
    const int listing = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *stream = listing >= 0 ? fdopendir(listing) : nullptr;
    if (!stream) {
        // fdopendir takes the descriptor over only when it succeeds; after a failure it must still
        // be closed here.
        if (listing >= 0)
            close(listing);
        return 0;
    }
    int count = 0;
    while (const dirent *entry = readdir(stream)) {
        const QByteArray name(entry->d_name);
        struct stat info;
        // Symlinks are not followed, so a link named like a record fails the S_ISREG test below,
        // whatever it points to.
        if (name.startsWith('.') || !name.endsWith(".json")
            || fstatat(dir, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // A record of mode 0644 counts, one of 0640 does not.
        if (S_ISREG(info.st_mode) && (info.st_mode & S_IROTH))
            ++count;
    }
    closedir(stream);
    return count;
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The marker written whole under a temporary name and renamed over whatever
// stands at its name (a symlink there is replaced, never followed).
bool writeMarker(int dir, int &error)
{
    const QByteArray temporary = QByteArray(kMarkerName) + ".new";
    // A temporary left by an interrupted run would make the O_EXCL open below fail with EEXIST.
    unlinkat(dir, temporary.constData(), 0);
    const int fd = openat(dir, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errno;
        return false;
    }
    const QByteArray content = MarkerContent();
    // openat's 0644 is cut by the umask (077 would leave 0600), so fchmod sets the mode again. The
    // fsync comes before the rename, so the marker's name is not given to content still unwritten.
    const bool written = write(fd, content.constData(), std::size_t(content.size())) == content.size()
        && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    // Saved before close, which may overwrite errno.
    error = errno;
    if (close(fd) != 0 && written)
        error = errno;
    if (!written || renameat(dir, temporary.constData(), dir, kMarkerName) != 0) {
        if (written)
            error = errno;
        UnlinkClosed(dir, temporary.constData());
        return false;
    }
    return true;
}

} // namespace

// May be run again on a prepared folder: an existing folder is accepted, the marker is replaced
// and the mode set anew.
TPrepareReport PrepareResultsFolder(const QString &folder, qint64 tidyOlderThanS)
{
    TPrepareReport report;
    const QByteArray path = QFile::encodeName(folder);
    const auto say = [&report](const QString &line) { report.Out += (line + u'\n').toUtf8(); };
    // Returns the report so that a caller can leave with `return fail(...)`; lines already said
    // stay in Out.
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
    // mkdir also gives EEXIST for a plain file at this path; O_DIRECTORY refuses that here.
    const int dir = open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return fail(Say("TPrepare", "cannot open the folder %1: %2").arg(folder, errorText(errno)));
    if (made)
        say(Say("TPrepare", "Made the folder %1.").arg(folder));

    // The marker comes before the mode change, so a folder that cannot be written to keeps its
    // mode.
    int error = 0;
    if (!writeMarker(dir, error)) {
        close(dir);
        return fail(Say("TPrepare", "cannot write the marker %1 into %2: %3")
                        .arg(QLatin1String(kMarkerName), folder, errorText(error)));
    }
    say(Say("TPrepare", "Wrote the marker %1: the folder now receives the pupils' results.")
            .arg(QLatin1String(kMarkerName)));

    struct stat info;
    // A successful fchmod is not proof: some file systems ignore modes, and Linux drops the
    // set-group-ID bit without an error when an unprivileged caller is not in the folder's group.
    // The mode read back decides: 3733 is a drop folder, 0755 is not, and `changed` then picks the
    // reason given.
    const bool changed = fchmod(dir, kDropMode) == 0;
    const int chmodError = errno;
    const bool drop = fstat(dir, &info) == 0 && (info.st_mode & 07777) == kDropMode;
    if (drop) {
        say(Say("TPrepare",
                "Made it a drop folder (mode 3733, owner uid %1, group %2): pupils can add results but "
                "cannot list, read or remove the others'; every record belongs to the group %2 and only "
                "its owner and that group can read it.")
                .arg(info.st_uid)
                .arg(groupName(info.st_gid)));
        if (const QStringList others = othersInGroup(info.st_gid, info.st_uid); !others.isEmpty())
            say(Say("TPrepare",
                    "Warning: the group %1 has other accounts too (%2): they can read every record here. "
                    "Give the folder a group of the teacher's alone (chgrp GROUP %3) and run this again.")
                    .arg(groupName(info.st_gid), others.join(QStringLiteral(", ")), folder));
    } else
        say(Say("TPrepare", "Could not make it a drop folder here (%1); the folder's mode stays %2, and a pupil "
                            "may be able to read the others' records.")
                .arg(changed ? Say("TPrepare", "the file system keeps its own modes") : errorText(chmodError))
                .arg(QString::number(info.st_mode & 07777, 8)));
    // The folder's new mode leaves the files already in it as they were, so older records are
    // checked one by one.
    if (const int readable = readableByAll(dir))
        say(Say("TPrepare", "Warning: %1 record(s) here can be read by every account (written before the folder "
                            "was prepared); a pupil who knows a name can read them.")
                .arg(readable));
    if (const int removed = TidyTemporaries(dir, tidyOlderThanS))
        say(Say("TPrepare", "Removed %1 temporary file(s) of interrupted deliveries older than a day.").arg(removed));
    // The quizzes' progress for the lesson view, a drop folder as well (a
    // pupil replaces only the file of the quiz on their own machine).
    if (mkdirat(dir, kLiveFolderName, 0755) != 0 && errno != EEXIST) {
        say(Say("TPrepare", "Could not make the folder %1 for the lesson view: %2")
                .arg(QLatin1String(kLiveFolderName), errorText(errno)));
    } else if (const int live = openat(dir, kLiveFolderName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
               live >= 0) {
        fchmod(live, kDropMode);
        // An hour here, whatever age the caller gave for the records' folder.
        TidyTemporaries(live, 3600);
        close(live);
        say(Say("TPrepare", "The folder %1 receives the quizzes' progress for the lesson view.")
                .arg(QLatin1String(kLiveFolderName)));
    } else {
        // Reached when the name exists but does not open as a directory: mkdirat gives EEXIST for
        // a file or a symlink too, and O_NOFOLLOW refuses even a link to a real folder.
        say(Say("TPrepare", "%1 in the folder is not a folder: the lesson view gets no progress.")
                .arg(QLatin1String(kLiveFolderName)));
    }
    close(dir);

    // Said whether or not the drop mode took.
    say(Say("TPrepare",
            "\nFor a Samba share, the same on the server: run this command there on the shared path (as the\n"
            "teacher's account, which then owns it), and in the share's section of smb.conf:\n"
            "    read only = no\n"
            "    create mask = 0640\n"
            "    case sensitive = yes\n"
            "(without case sensitive, Samba lists the folder before it creates a file, which a drop folder refuses).\n"
            "Each record takes the folder's group, as the folder is set-group-ID. Set no force group: it puts\n"
            "every pupil in that group for the share, and each could read the others' records.\n"
            "Pupils' accounts then add files there; only the teacher lists and reads them."));
    return report;
}
