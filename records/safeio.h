// One entry of a folder that others write into (a class results folder, a
// share), read or added without trusting what stands there. Every call takes
// the folder as an open descriptor and a plain file name, so a path swapped
// under it cannot move the call elsewhere: reading opens without following a
// symlink and without blocking and then looks at what it opened (only a
// regular file, only up to a bound); adding creates a temporary name
// exclusively and moves it into place without replacing anything. The
// delivery process (records/deliver.h), the folder reader (reports/folder.h)
// and --init-results (records/prepare.h) are built on these.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// Far above the longest genuine record (about 40 kB), far below what would
// cost the reader time or memory.
constexpr qint64 kLargestRecordFile = 1024 * 1024;

// The marker file of a prepared results folder, and what it holds.
inline constexpr char kMarkerName[] = ".arithquiz-results";
inline constexpr char kMarkerContent[] = "arithquiz results folder 1\n";
QByteArray MarkerContent();

enum class TReadFailure { None, Gone, NotRegular, TooLarge, NotAllowed, Other };

struct TReadEntry {
    TReadFailure Failure = TReadFailure::None;
    QByteArray Bytes;
    qint64 ModifiedMs = 0; // of the opened file, ms since the epoch
    qint64 BirthMs = 0;    // 0 where the file system does not keep it
    unsigned Owner = 0;    // the owner's user id
    int Errno = 0;
};

// Reads the entry `name` of the folder open as `folder`: only a regular file
// of at most `limit` bytes, opened with O_NOFOLLOW | O_NONBLOCK, so a symlink,
// a device, a FIFO or a socket (also one swapped in after a listing) is
// refused at once.
TReadEntry ReadEntryAt(int folder, const QByteArray &name, qint64 limit = kLargestRecordFile);
// Why in a few words, for a line on stderr.
QString ReadFailureText(const TReadEntry &entry);

// NotKept: the record could not even be written into the pupil's own outbox.
enum class TDeliveryFailure { None, NotPrepared, NotConnected, NotAllowed, Full, NoAnswer, Other, NotKept };

// The failure an errno of a call on a results folder stands for.
TDeliveryFailure DeliveryFailureOf(int error);

// Opens `path` for calls relative to it (O_PATH: neither read nor list
// permission is needed); -1 with errno set when it is not a folder.
int OpenFolderPath(const QByteArray &path);

// True when the folder open as `folder` holds the marker of a prepared
// results folder (a regular file, with the marker's content). Only system
// calls.
TDeliveryFailure CheckPrepared(int folder);

// The delivery of one record, made before any fork: the names it may take
// and a buffer to compare what stands at a taken name with, so that
// DeliverPlanned makes system calls only (safe in a child of a process with
// threads, where nothing may be allocated).
struct TDeliveryPlan {
    QByteArray Data;
    qint64 KeptMs = 0;
    // The record's name, then names with a new random part, each with the
    // temporary names it may be written under first.
    struct TTarget {
        QByteArray Name;
        std::vector<QByteArray> Temporaries;
    };
    std::vector<TTarget> Targets;
    QByteArray Scratch;
};
TDeliveryPlan PlanDelivery(const QByteArray &name, const QByteArray &data, qint64 keptMs = 0);
// DeliverAt's work with a plan; `syncFolder` (a descriptor of the folder open
// for reading, or -1) is synced after the rename, so the record's name is on
// the disk before anyone takes the record as delivered. `placed` is the
// index of the target taken. Only system calls.
TDeliveryFailure DeliverPlanned(int folder, TDeliveryPlan &plan, int syncFolder, int *placed);

// Adds `data` to the folder open as `folder` under `name`: a temporary name
// (".NAME.000000.part" first, which the next delivery of the same record
// finds and removes when a delivery cut off left it and its lock is free;
// else ".NAME.XXXXXX.part") created with O_EXCL | O_NOFOLLOW, written, fsync'd,
// and moved to `name` with renameat2(RENAME_NOREPLACE), or with link and
// unlink where the file system refuses that. Nothing at `name` is followed
// or replaced: when a file with exactly `data` is there already (an earlier
// delivery that was not told to the outbox), the delivery counts as done;
// anything else there leaves `name` alone and the record goes under a name
// with a new random part, which `placedAs` then holds. A `keptMs` other than
// 0 (when the record was written on the pupil's machine, ms since the epoch)
// becomes the file's modification time, so that a record delivered hours
// after its quiz still tells when it was written.
TDeliveryFailure DeliverAt(int folder, const QByteArray &name, const QByteArray &data, QByteArray *placedAs = nullptr,
                           qint64 keptMs = 0);

// Replaces the entry `name` of the folder open as `folder` with `data`, as a
// whole: a temporary name created with O_EXCL | O_NOFOLLOW, written,
// fsync'd and renamed over `name` (a link standing there is replaced, never
// followed). For files that are rewritten, as the progress of a quiz is.
// Its first temporary name is `name`'s own, as a delivery's: one left by a
// write cut off is removed by the next write, once its writer is gone.
TDeliveryFailure ReplaceAt(int folder, const QByteArray &name, const QByteArray &data);

// Removes the first temporary file of a write to `name` (ReplaceAt's), when
// one is left there and its writer is gone. Allocates nothing.
bool RemoveFirstTemporary(int folder, const char *name);

// unlinkat(folder, name, 0), for a file that may have been closed a moment
// ago: through a FUSE share a close reaches the server only after close()
// returns, and until it does smbnetfs refuses the removal (EBUSY, about one
// time in a hundred), so it is tried again for up to two seconds. Allocates
// nothing; errno as the last try left it.
int UnlinkClosed(int folder, const char *name);

// Writes all of `data` to `fd`, again after EINTR and short writes; false
// with errno set when it cannot (EIO for a write that wrote nothing).
bool WriteAll(int fd, const QByteArray &data);

// True for the temporary names DeliverAt makes (and the teacher's side's
// writes, reports/teacherfile.h).
bool IsDeliveryTemporary(const QByteArray &name);

// A temporary file this much older than now was left by a writer that is
// gone (a delivery takes a moment; a server killed under it leaves one).
constexpr qint64 kStaleTemporaryS = 3600;

// Removes the temporary files in the folder open as `folder` (any
// descriptor of it, O_PATH too) that are regular files older than
// `olderThanS` and whose writer is gone: each writer holds an exclusive
// flock on its file while it writes, so one still held stays (on a network
// file system the lock shows this machine's writers only; the age covers the
// others'). Folders that cannot be listed or written are left as they are.
// Returns how many files went.
int TidyTemporaries(int folder, qint64 olderThanS = kStaleTemporaryS);
