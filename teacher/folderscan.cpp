/*
 * Turns a folder of JSON files into a list of records and a list of skipped files with reasons.
 * Each scan lists the names with size and time, carries over what it already knows about unchanged
 * files and opens the others. The results are kept by file name between scans, failures included,
 * and the contents are rebuilt only when something differs. A folder that can't be read drops that
 * memory, so its files are read afresh when it comes back.
 */
#include "teacher/folderscan.h"

#include <QFileInfo>
#include <QMutex>

#include <algorithm>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Larger files are not records (the longest surname a pupil can paste makes
// a record of a few megabytes).
constexpr qint64 kLargestRecord = 64 * 1024 * 1024;

// The record reader's reasons, as the window says them.
struct TReason {
    const char *Start;
    const char *Russian;
};
constexpr TReason kReasons[] = {
    {"damaged", "файл повреждён или записан не до конца"},
    {"not a record", "это не запись теста"},
    {"a record of another version", "запись неизвестной версии программы"},
    {"a record with missing", "в записи не хватает полей или они неверны"},
};

// Only the start of the reader's reason is compared, so details after it don't matter. A reason
// that matches no entry gets the general wording.
QString russianReason(const QString &why)
{
    for (const TReason &reason : kReasons)
        if (why.startsWith(QLatin1String(reason.Start)))
            return QString::fromUtf8(reason.Russian);
    return QStringLiteral("это не запись теста");
}

struct TEntry {
    QString Name;
    qint64 Size = 0;
    qint64 Modified = 0; // nanoseconds
};

// The folder's "*.json" entries that are not folders or hidden, by name, with
// size and modification time: one readdir and one stat each, the whole cost
// of a scan where nothing changed. FIFOs, sockets and devices so named are
// listed too, to be shown apart rather than left out unseen.
std::vector<TEntry> listRecordFiles(const QString &folder)
{
    std::vector<TEntry> entries;
    // A folder that can't be opened gives an empty list, the same as one with no records.
    DIR *dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return entries;
    // The descriptor belongs to dir and is closed by closedir; it must not be closed separately.
    const int fd = dirfd(dir);
    while (const dirent *entry = readdir(dir)) {
        const std::string_view name(entry->d_name);
        // More than five characters means something stands before ".json": "a.json" passes.
        if (name.size() <= 5 || name.front() == '.' || !name.ends_with(".json"))
            continue;
        struct stat status = {};
        // Links are followed, so size and time are those of the target. A file that vanished after
        // readdir named it, or a link to nothing, is left out.
        if (fstatat(fd, entry->d_name, &status, 0) != 0 || S_ISDIR(status.st_mode))
            continue;
        // Whole seconds would miss a rewrite of the same size within one second. In nanoseconds
        // today's times are about 1.7e18, well inside qint64.
        entries.push_back({QFile::decodeName(entry->d_name), qint64(status.st_size),
                           qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec});
    }
    closedir(dir);
    // readdir promises no order; Scan passes this one on to Records and Skipped.
    std::sort(entries.begin(), entries.end(), [](const TEntry &a, const TEntry &b) { return a.Name < b.Name; });
    return entries;
}

// The account's name, looked up once per account (a lookup may go to the
// network's user directory); the number where there is no name.
QString ownerName(uid_t uid)
{
    static QHash<uid_t, QString> names;
    static QMutex lock;
    // Held during the lookup too, so a second thread waits for the answer instead of asking again.
    const QMutexLocker locked(&lock);
    auto known = names.constFind(uid);
    if (known != names.constEnd())
        return *known;
    passwd entry = {};
    passwd *found = nullptr;
    char buffer[4096];
    // The name lies in buffer, which ends with this call, so it is copied into a QString here. The
    // number used when the lookup fails is remembered as well.
    const QString name = getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found
        ? QString::fromLocal8Bit(found->pw_name)
        : QString::number(uid);
    names.insert(uid, name);
    return name;
}

} // namespace

std::optional<TFoundRecord> ReadRecordFile(const QString &path, QString &why)
{
    // O_NONBLOCK lets the open of a FIFO return with no writer at the other end; its type is then
    // checked on the open descriptor, before a byte is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = QStringLiteral("файл не открывается");
        return std::nullopt;
    }
    struct stat status = {};
    QByteArray bytes;
    bool plain = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (plain && status.st_size <= kLargestRecord) {
        bytes.resize(qsizetype(status.st_size));
        qsizetype done = 0;
        // One read may return less than asked, so it goes on until the size from fstat is reached.
        // If the file has shrunk meanwhile, read gives 0 and the buffer is cut to what came.
        while (done < bytes.size()) {
            const ssize_t got = ::read(fd, bytes.data() + done, std::size_t(bytes.size() - done));
            if (got <= 0)
                break;
            done += got;
        }
        bytes.truncate(done);
    }
    ::close(fd);
    if (!plain) {
        why = QStringLiteral("не обычный файл");
        return std::nullopt;
    }
    if (status.st_size > kLargestRecord) {
        why = QStringLiteral("слишком велик для записи");
        return std::nullopt;
    }
    QString reason;
    std::optional<TQuizRecord> record = RecordFromJson(bytes, &reason);
    if (!record) {
        why = russianReason(reason);
        return std::nullopt;
    }
    const QFileInfo info(path);
    return TFoundRecord{*record, info.fileName(), info.lastModified(), info.birthTime(), ownerName(status.st_uid)};
}

TFolderScan::TFolderScan(const QString &folder)
    : m_folder(folder)
{
}

bool TFolderScan::Scan()
{
    const QFileInfo where(m_folder);
    TFolderContents next;
    next.Readable = where.isDir() && where.isReadable() && where.isExecutable();
    if (!next.Readable) {
        next.Error = where.exists() ? QStringLiteral("папка не читается") : QStringLiteral("папки нет");
        // A missing folder is reported once: the next scan finds the same error and returns false,
        // until the error changes or the folder can be read.
        const bool changed = !m_scanned || m_contents.Readable || m_contents.Error != next.Error;
        m_scanned = true;
        m_seen.clear();
        m_contents = std::move(next);
        return changed;
    }
    const std::vector<TEntry> entries = listRecordFiles(m_folder);
    // The first readable scan counts as a change even when the folder is empty, so that the error
    // before it is replaced.
    bool changed = !m_scanned || !m_contents.Readable;
    QHash<QString, TSeen> seen;
    seen.reserve(qsizetype(entries.size()));
    for (const TEntry &entry : entries) {
        auto before = m_seen.find(entry.Name);
        if (before != m_seen.end() && before->Size == entry.Size && before->Modified == entry.Modified) {
            // Moving empties the old value but leaves its key, so m_seen.size() below is still the
            // count of the scan before.
            seen.insert(entry.Name, std::move(*before));
            continue;
        }
        changed = true;
        TSeen now{entry.Size, entry.Modified, std::nullopt, {}};
        now.Record = ReadRecordFile(m_folder + u'/' + entry.Name, now.Why);
        seen.insert(entry.Name, std::move(now));
    }
    // Finds deletions, which the loop can't see: with 3 files before and 2 unchanged now, nothing
    // was read but the counts differ.
    changed = changed || seen.size() != m_seen.size();
    m_seen = std::move(seen);
    m_scanned = true;
    if (!changed)
        return false;
    for (const TEntry &entry : entries) {
        const TSeen &each = m_seen[entry.Name];
        // A file without a record is listed with the reason kept from when it was read, so an
        // unchanged bad file keeps its place in Skipped.
        if (each.Record)
            next.Records.push_back(*each.Record);
        else
            next.Skipped.push_back({entry.Name, each.Why});
    }
    m_contents = std::move(next);
    return true;
}
