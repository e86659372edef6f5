#include "reports/folderscan.h"

#include "reports/decisions.h"

#include "records/safeio.h"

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
    DIR *dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return entries;
    const int fd = dirfd(dir);
    while (const dirent *entry = readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() <= 5 || name.front() == '.' || !name.ends_with(".json"))
            continue;
        struct stat status = {};
        if (fstatat(fd, entry->d_name, &status, 0) != 0 || S_ISDIR(status.st_mode))
            continue;
        entries.push_back({QFile::decodeName(entry->d_name), qint64(status.st_size),
                           qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec});
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const TEntry &a, const TEntry &b) { return a.Name < b.Name; });
    return entries;
}

// The account's name, looked up once per account (a lookup may go to the
// network's user directory); the number where there is no name.
QString ownerName(uid_t uid)
{
    static QHash<uid_t, QString> names;
    static QMutex lock;
    const QMutexLocker locked(&lock);
    auto known = names.constFind(uid);
    if (known != names.constEnd())
        return *known;
    passwd entry = {};
    passwd *found = nullptr;
    char buffer[4096];
    const QString name = getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found
        ? QString::fromLocal8Bit(found->pw_name)
        : QString::number(uid);
    names.insert(uid, name);
    return name;
}

// Read as the class table reads it (records/safeio.h): without following a
// symlink, without blocking, a regular file of a record's size only.
TReadEntry readEntry(const QString &folder, const QString &name)
{
    const int dir = OpenFolderPath(QFile::encodeName(folder));
    if (dir < 0) {
        TReadEntry entry;
        entry.Failure = TReadFailure::Other;
        entry.Errno = errno;
        return entry;
    }
    TReadEntry entry = ReadEntryAt(dir, QFile::encodeName(name));
    ::close(dir);
    return entry;
}

} // namespace

std::optional<TFoundRecord> RecordOfEntry(const TReadEntry &entry, const QString &name, QString &why)
{
    switch (entry.Failure) {
    case TReadFailure::None:
        break;
    case TReadFailure::NotRegular:
        why = QStringLiteral("не обычный файл");
        return std::nullopt;
    case TReadFailure::TooLarge:
        why = QStringLiteral("слишком велик для записи");
        return std::nullopt;
    case TReadFailure::Gone:
    case TReadFailure::NotAllowed:
    case TReadFailure::Other:
        why = QStringLiteral("файл не открывается");
        return std::nullopt;
    }
    QString reason;
    std::optional<TQuizRecord> record = RecordFromJson(entry.Bytes, &reason);
    if (!record) {
        why = russianReason(reason);
        return std::nullopt;
    }
    const auto time = [](qint64 ms) { return ms ? QDateTime::fromMSecsSinceEpoch(ms) : QDateTime(); };
    return TFoundRecord{*record, name, time(entry.ModifiedMs), time(entry.BirthMs), ownerName(entry.Owner)};
}

std::optional<TFoundRecord> ReadRecordFile(const QString &path, QString &why)
{
    const QFileInfo info(path);
    return RecordOfEntry(readEntry(info.path(), info.fileName()), info.fileName(), why);
}

TFolderReading::TFolderReading(const QString &folder)
    : m_folder(folder)
{
}

TScanRead TFolderReading::Read()
{
    TScanRead read;
    const QFileInfo where(m_folder);
    read.Readable = where.isDir() && where.isReadable() && where.isExecutable();
    if (!read.Readable) {
        read.Error = where.exists() ? QStringLiteral("папка не читается") : QStringLiteral("папки нет");
        m_known.clear();
        return read;
    }
    QHash<QString, std::pair<qint64, qint64>> known;
    for (const TEntry &entry : listRecordFiles(m_folder)) {
        TScanRead::TFile file{entry.Name, entry.Size, entry.Modified, std::nullopt};
        const auto before = m_known.constFind(entry.Name);
        if (before == m_known.constEnd() || before->first != entry.Size || before->second != entry.Modified)
            file.Read = readEntry(m_folder, entry.Name);
        known.insert(entry.Name, {entry.Size, entry.Modified});
        read.Files.push_back(std::move(file));
    }
    m_known = std::move(known);
    read.Decisions = ReadFolderDecisions(m_folder);
    return read;
}

TFolderScan::TFolderScan(const QString &folder)
    : m_folder(folder)
    , m_reading(folder)
{
}

bool TFolderScan::Scan()
{
    return Apply(m_reading.Read());
}

bool TFolderScan::Apply(TScanRead read)
{
    TFolderContents next;
    next.Readable = read.Readable;
    if (!next.Readable) {
        next.Error = read.Error;
        const bool changed = !m_scanned || m_contents.Readable || m_contents.Error != next.Error;
        m_scanned = true;
        m_seen.clear();
        m_contents = std::move(next);
        return changed;
    }
    bool changed = !m_scanned || !m_contents.Readable || !(read.Decisions == m_contents.Decisions);
    next.Decisions = read.Decisions;
    QHash<QString, TSeen> seen;
    seen.reserve(qsizetype(read.Files.size()));
    for (const TScanRead::TFile &file : read.Files) {
        auto before = m_seen.find(file.Name);
        if (!file.Read && before != m_seen.end()) {
            seen.insert(file.Name, std::move(*before));
            continue;
        }
        changed = true;
        TSeen now{file.Size, file.Modified, std::nullopt, QStringLiteral("файл не открывается")};
        if (file.Read)
            now.Record = RecordOfEntry(*file.Read, file.Name, now.Why);
        seen.insert(file.Name, std::move(now));
    }
    changed = changed || seen.size() != m_seen.size();
    m_seen = std::move(seen);
    m_scanned = true;
    if (!changed)
        return false;
    // Only what changed is said: the decisions file alone changes the contents too.
    for (const TScanRead::TFile &file : read.Files) {
        const TSeen &each = m_seen[file.Name];
        if (each.Record)
            next.Records.push_back(*each.Record);
        else
            next.Skipped.push_back({file.Name, each.Why});
    }
    m_contents = std::move(next);
    return true;
}
