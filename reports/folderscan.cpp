#include "reports/folderscan.h"

#include "records/live.h"
#include "reports/decisions.h"
#include "records/safeio.h"
#include "reports/heartbeat.h"

#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TEntry {
    QByteArray Bytes; // the name as listed
    QString Name;
    bool Utf8 = true;
    qint64 Size = 0;
    qint64 Modified = 0; // nanoseconds
};

// The folder's entries a reading looks at (IsListedForReading), by name, with
// size and modification time: one readdir and one stat each (of the entry
// itself, never what a link points to), the whole cost of a scan where
// nothing changed. Folders, links, FIFOs, sockets and devices so named are
// listed too, to be shown apart rather than left out unseen.
std::vector<TEntry> listRecordFiles(const QString &folder, QSet<QString> *keptFor = nullptr)
{
    std::vector<TEntry> entries;
    DIR *dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return entries;
    const int fd = dirfd(dir);
    while (const dirent *entry = readdir(dir)) {
        Heartbeat();
        const QByteArray name(entry->d_name);
        // An outbox's notes of the folder each record is for: NAME.folder.
        if (keptFor && name.size() > 7 && !name.startsWith('.') && name.endsWith(".folder"))
            keptFor->insert(QFile::decodeName(name));
        if (!IsListedForReading(name))
            continue;
        struct stat status = {};
        if (fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone since the listing
        TEntry listed{name, {}, true, qint64(status.st_size),
                      qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
        listed.Name = ShownName(name, &listed.Utf8);
        entries.push_back(std::move(listed));
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const TEntry &a, const TEntry &b) { return a.Bytes < b.Bytes; });
    return entries;
}

// The account's name, looked up once per account (a lookup may go to the
// network's user directory); the number where there is no name.
} // namespace

QString OwnerName(unsigned uid)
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

namespace {

// Read as the class table reads it (records/safeio.h): without following a
// symlink, without blocking, a regular file of a record's size only.
TReadEntry readEntry(int dir, const QByteArray &name, qint64 limit = kLargestRecordFile)
{
    if (dir < 0) {
        TReadEntry entry;
        entry.Failure = TReadFailure::Other;
        entry.Errno = EBADF;
        return entry;
    }
    TReadEntry entry = ReadEntryAt(dir, name, limit);
    Heartbeat();
    return entry;
}

} // namespace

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
    // What interrupted deliveries left, where the teacher may remove it:
    // looked for at the first scan and every ten minutes after.
    const int dir = OpenFolderPath(QFile::encodeName(m_folder)); // one for every call of this reading
    if (const qint64 now = QDateTime::currentMSecsSinceEpoch(); dir >= 0 && now - m_tidiedAt > 10 * 60 * 1000) {
        m_tidiedAt = now;
        TidyTemporaries(dir);
    }
    QHash<QString, std::pair<qint64, qint64>> known;
    QSet<QString> keptFor;
    for (const TEntry &entry : listRecordFiles(m_folder, &keptFor)) {
        TScanRead::TFile file{entry.Name, entry.Size, entry.Modified, std::nullopt, entry.Utf8, {}};
        const auto before = m_known.constFind(entry.Name);
        // A name that is not UTF-8 is not read: it is listed as such.
        if (entry.Utf8
            && (before == m_known.constEnd() || before->first != entry.Size || before->second != entry.Modified)) {
            file.Read = readEntry(dir, entry.Bytes);
            const QString note = entry.Name.chopped(5) + QStringLiteral(".folder");
            if (keptFor.contains(note))
                file.KeptFor = QFile::decodeName(readEntry(dir, QFile::encodeName(note), 64 * 1024).Bytes).trimmed();
        }
        known.insert(entry.Name, {entry.Size, entry.Modified});
        read.Files.push_back(std::move(file));
    }
    m_known = std::move(known);
    read.Decisions = ReadFolderDecisions(m_folder);
    // The progress of the quizzes that run, read as the records are: a
    // listing, and only the files that changed.
    const QString livePath = m_folder + u'/' + QLatin1String(kLiveFolderName);
    const int live = dir >= 0 ? openat(dir, kLiveFolderName, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
    QHash<QString, std::pair<qint64, qint64>> knownLive;
    for (const TEntry &entry : live >= 0 ? listRecordFiles(livePath) : std::vector<TEntry>()) {
        TScanRead::TFile file{entry.Name, entry.Size, entry.Modified, std::nullopt, entry.Utf8, {}};
        const auto before = m_knownLive.constFind(entry.Name);
        if (before == m_knownLive.constEnd() || before->first != entry.Size || before->second != entry.Modified)
            file.Read = readEntry(live, entry.Bytes, kLargestLiveFile);
        knownLive.insert(entry.Name, {entry.Size, entry.Modified});
        read.Live.push_back(std::move(file));
    }
    m_knownLive = std::move(knownLive);
    if (live >= 0)
        ::close(live);
    if (dir >= 0)
        ::close(dir);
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

bool TFolderScan::ApplyLive(const std::vector<TScanRead::TFile> &files)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    bool changed = files.size() != std::size_t(m_live.size());
    QHash<QString, TLiveFile> live;
    live.reserve(qsizetype(files.size()));
    for (const TScanRead::TFile &file : files) {
        auto before = m_live.find(file.Name);
        if (!file.Read && before != m_live.end()) {
            live.insert(file.Name, std::move(*before));
            continue;
        }
        changed = true;
        // Seen changing now; a file found at the first scan (the window
        // opened mid-lesson) changed when its server says, and not later.
        TLiveFile entry{file.Name, std::nullopt, {}, now};
        if (!m_scanned && before == m_live.end())
            entry.ArrivedMs = std::min(now, file.Modified / 1000000);
        TReadEntry unread;
        unread.Failure = TReadFailure::Other;
        const TReadEntry &read = file.Read ? *file.Read : unread;
        switch (read.Failure) {
        case TReadFailure::None:
            entry.Progress = LiveFromJson(read.Bytes);
            if (!entry.Progress)
                entry.Why = QStringLiteral("это не файл хода теста");
            break;
        case TReadFailure::NotRegular:
            entry.Why = QStringLiteral("не обычный файл");
            break;
        case TReadFailure::TooLarge:
            entry.Why = QStringLiteral("слишком велик для файла хода теста");
            break;
        default:
            entry.Why = QStringLiteral("файл не открывается");
            break;
        }
        live.insert(file.Name, std::move(entry));
    }
    m_live = std::move(live);
    return changed;
}

bool TFolderScan::Apply(TScanRead read)
{
    TFolderContents next;
    next.Readable = read.Readable;
    next.RecordsGeneration = m_contents.RecordsGeneration;
    if (!next.Readable) {
        next.Error = read.Error;
        const bool changed = !m_scanned || m_contents.Readable || m_contents.Error != next.Error;
        m_scanned = true;
        m_seen.clear();
        m_live.clear();
        next.RecordsGeneration += changed ? 1 : 0;
        m_contents = std::move(next);
        return changed;
    }
    const bool liveChanged = ApplyLive(read.Live);
    // The teacher's decisions file alone changes the contents too.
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
        TReadEntry unread;
        unread.Failure = TReadFailure::Other;
        unread.Errno = EIO;
        TSeen now{file.Size, file.Modified, JudgeEntry(file.Name, file.NameIsUtf8, file.Read ? *file.Read : unread)};
        if (now.Verdict.Record)
            now.Verdict.Record->KeptFor = file.KeptFor;
        seen.insert(file.Name, std::move(now));
    }
    changed = changed || seen.size() != m_seen.size();
    m_seen = std::move(seen);
    m_scanned = true;
    if (!changed && !liveChanged)
        return false;
    if (!changed) {
        // Only progress changed: the records stay as they were.
        next.Records = std::move(m_contents.Records);
        next.Skipped = std::move(m_contents.Skipped);
    } else {
        ++next.RecordsGeneration;
    }
    // The same record twice (copied under another name) is counted once:
    // the first in name order stands.
    QHash<QByteArray, QString> firstOf;
    for (const TScanRead::TFile &file : changed ? read.Files : std::vector<TScanRead::TFile>()) {
        const TSeen &each = m_seen[file.Name];
        if (!each.Verdict.Record) {
            next.Skipped.push_back(each.Verdict.Skipped);
            continue;
        }
        if (const auto first = firstOf.constFind(each.Verdict.Digest); first != firstOf.constEnd()) {
            next.Skipped.push_back(DuplicateOf(file.Name, *first));
            continue;
        }
        firstOf.insert(each.Verdict.Digest, file.Name);
        next.Records.push_back(*each.Verdict.Record);
    }
    for (const TScanRead::TFile &file : read.Live)
        next.Live.push_back(m_live.value(file.Name));
    m_contents = std::move(next);
    return true;
}
