#include "records/safeio.h"

#include "frame/texts.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

qint64 msOf(const struct timespec &t)
{
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// A descriptor closed when it goes out of scope.
struct Fd {
    explicit Fd(int fd)
        : Value(fd)
    {
    }
    ~Fd()
    {
        if (Value >= 0)
            ::close(Value);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int Value;
};

quint64 randomNumber()
{
    quint64 number = 0;
    if (getrandom(&number, sizeof number, 0) != ssize_t(sizeof number))
        number = quint64(getpid()) * 0x9E3779B97F4A7C15ull ^ quint64(msOf({time(nullptr), 0}));
    return number;
}

QByteArray hex16(quint64 number)
{
    return QByteArray::number(number, 16).rightJustified(16, '0');
}

// `name` with its random part (the 16 hex digits before ".json") made anew.
QByteArray withNewRandomPart(const QByteArray &name)
{
    QByteArray base = name.endsWith(".json") ? name.chopped(5) : name;
    const qsizetype dash = base.lastIndexOf('-');
    if (dash >= 0 && base.size() - dash - 1 == 16)
        base.truncate(dash);
    return base + '-' + hex16(randomNumber()) + ".json";
}

bool refusesNoReplace(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

bool refusesLink(int error)
{
    return error == EPERM || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK
        || error == EXDEV;
}

enum class Move { Done, Taken, Failed };

// Moves `from` to `to` in `folder` without replacing anything at `to`.
Move moveNoReplace(int folder, const char *from, const char *to)
{
    if (renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0)
        return Move::Done;
    if (errno == EEXIST)
        return Move::Taken;
    if (!refusesNoReplace(errno))
        return Move::Failed;
    if (linkat(folder, from, folder, to, 0) == 0) {
        UnlinkClosed(folder, from);
        return Move::Done;
    }
    if (errno == EEXIST)
        return Move::Taken;
    if (!refusesLink(errno))
        return Move::Failed;
    // A file system with neither (a user-space SMB client): the name is
    // checked first, not followed; between the check and the rename only a
    // writer that learnt the random name in that instant could step in.
    struct stat there;
    if (fstatat(folder, to, &there, AT_SYMLINK_NOFOLLOW) == 0)
        return Move::Taken;
    if (errno != ENOENT)
        return Move::Failed;
    return renameat(folder, from, folder, to) == 0 ? Move::Done : Move::Failed;
}

// Removes the temporary file `name` in `folder` when it is a regular file
// whose writer is gone (its flock is free) and, unless `olderThanS` is
// negative, older than that; false when it stays. The descriptor that tried
// the lock is closed before the unlink: an SMB client (smbnetfs) refuses to
// remove a file it holds open (EBUSY), and UnlinkClosed waits for that close
// to reach it. Writers create their temporary files with O_EXCL and never
// open one again, so the name still standing for the very file tried is
// enough. Nothing allocated: a delivery's child calls this.
bool removeIfFree(int folder, const char *name, qint64 olderThanS = -1)
{
    const int fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat opened;
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)
        && (olderThanS < 0 || time(nullptr) - opened.st_mtime > olderThanS);
    ::close(fd);
    struct stat named;
    return free && fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev
        && named.st_ino == opened.st_ino && UnlinkClosed(folder, name) == 0;
}

// A new temporary file `name` in `folder`, made here (O_EXCL, never through a
// link). `reclaim` for the first try at a name of the record's own: a file
// left there by a delivery cut off is removed first when nobody holds it.
// -1 with errno as openat left it; EEXIST when the name stays taken.
// Allocates nothing: the delivery's child calls it after fork().
int createTemporary(int folder, const char *name, mode_t mode, bool reclaim)
{
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = openat(folder, name, kFlags, mode);
    if (fd < 0 && errno == EEXIST && reclaim) {
        if (removeIfFree(folder, name))
            fd = openat(folder, name, kFlags, mode);
        else
            errno = EEXIST; // still there: a name with a random part next
    }
    return fd;
}

// The first temporary name of a write to `name`: one of that name's own, so
// that what a write cut off (a server killed under it) left is found again
// and removed, even in a folder this account cannot list.
QByteArray firstTemporary(const QByteArray &name)
{
    return '.' + name + ".000000.part";
}

} // namespace

int UnlinkClosed(int folder, const char *name)
{
    constexpr timespec kPause = {0, 20 * 1000 * 1000};
    for (int tries = 1;; ++tries) {
        if (unlinkat(folder, name, 0) == 0)
            return 0;
        if (errno != EBUSY || tries == 100)
            return -1;
        nanosleep(&kPause, nullptr);
    }
}

QByteArray MarkerContent()
{
    return QByteArray(kMarkerContent);
}

TReadEntry ReadEntryAt(int folder, const QByteArray &name, qint64 limit)
{
    TReadEntry entry;
    const auto fail = [&entry](TReadFailure failure, int error) {
        entry.Failure = failure;
        entry.Errno = error;
        entry.Bytes.clear();
        return entry;
    };
    Fd fd(openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Value < 0) {
        const int error = errno;
        switch (error) {
        case ENOENT:
            return fail(TReadFailure::Gone, error);
        case ELOOP: // a symlink
        case ENXIO: // a socket, or a FIFO opened for writing only
            return fail(TReadFailure::NotRegular, error);
        case EACCES:
        case EPERM:
            return fail(TReadFailure::NotAllowed, error);
        default:
            return fail(TReadFailure::Other, error);
        }
    }
    struct statx info = {};
    if (statx(fd.Value, "", AT_EMPTY_PATH, STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME | STATX_UID, &info) != 0)
        return fail(TReadFailure::Other, errno);
    if (!S_ISREG(info.stx_mode))
        return fail(TReadFailure::NotRegular, 0);
    if (qint64(info.stx_size) > limit)
        return fail(TReadFailure::TooLarge, 0);
    entry.ModifiedMs = qint64(info.stx_mtime.tv_sec) * 1000 + info.stx_mtime.tv_nsec / 1000000;
    if (info.stx_mask & STATX_BTIME)
        entry.BirthMs = qint64(info.stx_btime.tv_sec) * 1000 + info.stx_btime.tv_nsec / 1000000;
    entry.Owner = info.stx_uid;
    // The file may grow after the check: read one byte past the bound at most.
    entry.Bytes.resize(qsizetype(info.stx_size) + 1);
    qsizetype got = 0;
    while (got < entry.Bytes.size()) {
        const ssize_t n = ::read(fd.Value, entry.Bytes.data() + got, std::size_t(entry.Bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(TReadFailure::Other, errno);
        if (n == 0)
            break;
        got += n;
        if (got > limit)
            return fail(TReadFailure::TooLarge, 0);
        if (got == entry.Bytes.size())
            entry.Bytes.resize(std::min<qsizetype>(got * 2, qsizetype(limit) + 1));
    }
    entry.Bytes.truncate(got);
    return entry;
}

QString ReadFailureText(const TReadEntry &entry)
{
    switch (entry.Failure) {
    case TReadFailure::None:
        return {};
    case TReadFailure::Gone:
        return Say("TFolder", "gone before it could be read");
    case TReadFailure::NotRegular:
        return Say("TFolder", "not a regular file (a symlink, device, FIFO or socket)");
    case TReadFailure::TooLarge:
        return Say("TFolder", "too large to be a record");
    case TReadFailure::NotAllowed:
        return Say("TFolder", "cannot be read: permission denied");
    case TReadFailure::Other:
        break;
    }
    return Say("TFolder", "cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(entry.Errno)));
}

TDeliveryFailure DeliveryFailureOf(int error)
{
    switch (error) {
    case 0:
        return TDeliveryFailure::None;
    case ENOENT:
    case ENOTDIR:
    case ENOTCONN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ECONNREFUSED:
    case ECONNRESET:
    case ESTALE:
    case ENODEV:
    case EIO: // what a FUSE share (smbnetfs) reports when its server is gone
        return TDeliveryFailure::NotConnected;
    case EACCES:
    case EPERM:
    case EROFS:
        return TDeliveryFailure::NotAllowed;
    case ENOSPC:
    case EDQUOT:
        return TDeliveryFailure::Full;
    case ETIMEDOUT:
        return TDeliveryFailure::NoAnswer;
    default:
        return TDeliveryFailure::Other;
    }
}

int OpenFolderPath(const QByteArray &path)
{
    return open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

TDeliveryFailure CheckPrepared(int folder)
{
    // As ReadEntryAt reads it, on the stack: this runs in the delivery's child.
    const char *kMarker = kMarkerContent;
    const int fd = openat(folder, kMarkerName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
        case ELOOP:
        case ENXIO:
            return TDeliveryFailure::NotPrepared;
        case EACCES:
        case EPERM:
            return TDeliveryFailure::NotAllowed;
        default: {
            const TDeliveryFailure failure = DeliveryFailureOf(errno);
            return failure == TDeliveryFailure::None ? TDeliveryFailure::Other : failure;
        }
        }
    }
    char bytes[sizeof kMarkerContent + 1];
    std::size_t got = 0;
    int error = 0;
    struct stat info;
    if (fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode) || info.st_size > 4096) {
        ::close(fd);
        return TDeliveryFailure::NotPrepared;
    }
    while (error == 0 && got < sizeof bytes) {
        const ssize_t n = ::read(fd, bytes + got, sizeof bytes - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    ::close(fd);
    if (error != 0) {
        const TDeliveryFailure failure = DeliveryFailureOf(error);
        return failure == TDeliveryFailure::None ? TDeliveryFailure::Other : failure;
    }
    return got == sizeof kMarkerContent - 1 && std::memcmp(bytes, kMarker, got) == 0 ? TDeliveryFailure::None
                                                                              : TDeliveryFailure::NotPrepared;
}

namespace {

// True when a regular file with exactly the plan's data stands at `name`.
bool holdsSameRecord(int folder, const char *name, TDeliveryPlan &plan)
{
    const int fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat info;
    bool same = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == off_t(plan.Data.size());
    std::size_t got = 0;
    const std::size_t room = std::size_t(plan.Scratch.size());
    while (same && got < room) {
        const ssize_t n = ::read(fd, plan.Scratch.data() + got, room - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            same = n == 0;
            break;
        }
        got += std::size_t(n);
    }
    ::close(fd);
    return same && got == std::size_t(plan.Data.size())
        && std::memcmp(plan.Scratch.constData(), plan.Data.constData(), got) == 0;
}

} // namespace

TDeliveryPlan PlanDelivery(const QByteArray &name, const QByteArray &data, qint64 keptMs)
{
    constexpr int kTargets = 8;
    constexpr int kTemporaries = 8;
    TDeliveryPlan plan;
    plan.Data = data;
    plan.KeptMs = keptMs;
    plan.Scratch = QByteArray(data.size() + 1, Qt::Uninitialized);
    for (int t = 0; t < kTargets; ++t) {
        TDeliveryPlan::TTarget target;
        target.Name = t == 0 ? name : withNewRandomPart(name);
        // The first try at a record's own name uses a temporary name of that
        // name's own: what a delivery of this record that was cut off (a
        // server killed under it) left there is then found again and
        // removed, even in a drop folder this account cannot list.
        for (int n = 0; n < kTemporaries; ++n)
            target.Temporaries.push_back(t == 0 && n == 0 ? firstTemporary(target.Name)
                                                          : '.' + target.Name + '.' + hex16(randomNumber()).left(6)
                                                              + ".part");
        plan.Targets.push_back(std::move(target));
    }
    return plan;
}

TDeliveryFailure DeliverPlanned(int folder, TDeliveryPlan &plan, int syncFolder, int *placed)
{
    // In a prepared drop folder (set-group-ID, its group the teacher's) a
    // record is the pupil's and that group's to read, no one else's; in any
    // other folder the teacher reads it as any account does.
    struct stat where;
    const mode_t mode = fstat(folder, &where) == 0 && (where.st_mode & S_ISGID) ? 0640 : 0644;
    const timespec kept = {time_t(plan.KeptMs / 1000), long(plan.KeptMs % 1000) * 1000000};
    const timespec keptTimes[2] = {kept, kept}; // both: a share may take neither where one is left out
    std::size_t target = 0;
    std::size_t temporaryIndex = 0;
    // Eight tries in all, as the names are taken or the temporaries clash.
    for (int attempt = 0; attempt < 8 && target < plan.Targets.size(); ++attempt) {
        const TDeliveryPlan::TTarget &to = plan.Targets[target];
        if (temporaryIndex >= to.Temporaries.size())
            break;
        const QByteArray &temporaryName = to.Temporaries[temporaryIndex++];
        const char *temporary = temporaryName.constData();
        const int fd = createTemporary(folder, temporary, mode, attempt == 0);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return DeliveryFailureOf(errno);
        }
        // Held while the file is written: a tidying reader leaves it alone.
        flock(fd, LOCK_EX | LOCK_NB);
        // Whatever the pupil's umask: the teacher must be able to read it.
        // A share that keeps its own modes refuses, and its own mask holds.
        fchmod(fd, mode);
        // The record's bytes on the disk before its name moves into place.
        const bool written = WriteAll(fd, plan.Data) && fsync(fd) == 0;
        const int writeError = errno;
        const bool closed = ::close(fd) == 0; // a network file system may report a failed write only here
        if (!written || !closed) {
            const int error = written ? errno : writeError;
            UnlinkClosed(folder, temporary);
            return DeliveryFailureOf(error == 0 ? EIO : error);
        }
        // Set once the file is closed: a share may take the writes only
        // then, and with them the time. One that cannot set the time still
        // gets the record.
        if (plan.KeptMs > 0)
            utimensat(folder, temporary, keptTimes, AT_SYMLINK_NOFOLLOW);
        const Move moved = moveNoReplace(folder, temporary, to.Name.constData());
        const int moveError = errno;
        if (moved == Move::Done) {
            // And once more under the record's name. A FUSE share closes a
            // file in the background after close() returns, and through
            // Samba that close may reach the server after the time above and
            // stamp the time of the last write over it. Set again after the
            // move, the time held in every try (through smbnetfs about one
            // record in a hundred lost it before).
            if (plan.KeptMs > 0)
                utimensat(folder, to.Name.constData(), keptTimes, AT_SYMLINK_NOFOLLOW);
            // The new name on the disk too: only then may the outbox's copy go.
            if (syncFolder >= 0)
                fsync(syncFolder);
            if (placed)
                *placed = int(target);
            return TDeliveryFailure::None;
        }
        UnlinkClosed(folder, temporary);
        if (moved == Move::Failed)
            return DeliveryFailureOf(moveError == 0 ? EIO : moveError);
        // Taken: the same record delivered before counts; anything else is left alone.
        if (holdsSameRecord(folder, to.Name.constData(), plan)) {
            if (placed)
                *placed = int(target);
            return TDeliveryFailure::None;
        }
        ++target;
        temporaryIndex = 0;
    }
    return TDeliveryFailure::Other;
}

TDeliveryFailure DeliverAt(int folder, const QByteArray &name, const QByteArray &data, QByteArray *placedAs,
                           qint64 keptMs)
{
    TDeliveryPlan plan = PlanDelivery(name, data, keptMs);
    const int syncFolder = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int placed = -1;
    const TDeliveryFailure failure = DeliverPlanned(folder, plan, syncFolder, &placed);
    if (syncFolder >= 0)
        ::close(syncFolder);
    if (placedAs && placed >= 0)
        *placedAs = plan.Targets[std::size_t(placed)].Name;
    return failure;
}

TDeliveryFailure ReplaceAt(int folder, const QByteArray &name, const QByteArray &data)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        // The first try at a name of `name`'s own, as a delivery's (see PlanDelivery).
        const QByteArray temporary =
            attempt == 0 ? firstTemporary(name) : '.' + name + '.' + hex16(randomNumber()).left(6) + ".part";
        const int fd = createTemporary(folder, temporary.constData(), 0644, attempt == 0);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return DeliveryFailureOf(errno);
        }
        flock(fd, LOCK_EX | LOCK_NB); // held while the file is written, as a delivery's
        const bool written = WriteAll(fd, data) && fsync(fd) == 0;
        const int writeError = errno;
        const bool closed = ::close(fd) == 0;
        if (!written || !closed || renameat(folder, temporary.constData(), folder, name.constData()) != 0) {
            const int error = !written ? writeError : errno;
            UnlinkClosed(folder, temporary.constData());
            return DeliveryFailureOf(error == 0 ? EIO : error);
        }
        return TDeliveryFailure::None;
    }
    return TDeliveryFailure::Other;
}

bool RemoveFirstTemporary(int folder, const char *name)
{
    // On the stack: a delivery's child calls this.
    char temporary[NAME_MAX + 1];
    const std::size_t length = std::strlen(name);
    constexpr char kEnd[] = ".000000.part";
    if (length + sizeof kEnd + 1 > sizeof temporary)
        return false;
    temporary[0] = '.';
    std::memcpy(temporary + 1, name, length);
    std::memcpy(temporary + 1 + length, kEnd, sizeof kEnd);
    return removeIfFree(folder, temporary);
}

bool IsDeliveryTemporary(const QByteArray &name)
{
    return name.startsWith('.') && name.endsWith(".part");
}

int TidyTemporaries(int folder, qint64 olderThanS)
{
    // Nothing allocated (the delivery's child calls this after fork()): the
    // listing goes through getdents64 into a buffer on the stack.
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return 0;
    int removed = 0;
    const time_t now = time(nullptr);
    alignas(dirent64) char buffer[8192];
    while (true) {
        const ssize_t got = getdents64(listing, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
            at += entry->d_reclen;
            const char *name = entry->d_name;
            const std::size_t length = std::strlen(name);
            if (name[0] != '.' || length < 6 || std::strcmp(name + length - 5, ".part") != 0)
                continue;
            struct stat named;
            if (fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)
                || now - named.st_mtime <= olderThanS)
                continue;
            if (removeIfFree(folder, name, olderThanS))
                ++removed;
        }
    }
    ::close(listing);
    return removed;
}

bool WriteAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, std::size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}
