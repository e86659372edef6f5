#include "teacher/folderscan.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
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

QString russianReason(const QString &why)
{
    for (const TReason &reason : kReasons)
        if (why.startsWith(QLatin1String(reason.Start)))
            return QString::fromUtf8(reason.Russian);
    return QStringLiteral("это не запись теста");
}

} // namespace

std::optional<TFoundRecord> ReadRecordFile(const QString &path, QString &why)
{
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
    return TFoundRecord{*record, info.fileName(), info.lastModified(), info.birthTime(), info.owner()};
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
        const bool changed = !m_scanned || m_contents.Readable || m_contents.Error != next.Error;
        m_scanned = true;
        m_seen.clear();
        m_contents = std::move(next);
        return changed;
    }
    // System: FIFOs, sockets and devices named *.json are listed too, to be
    // shown apart, not left out unseen.
    const QFileInfoList entries =
        QDir(m_folder).entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::System, QDir::Name);
    bool changed = !m_scanned || !m_contents.Readable;
    QHash<QString, TSeen> seen;
    seen.reserve(entries.size());
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        const qint64 size = entry.size();
        const qint64 modified = entry.lastModified().toMSecsSinceEpoch();
        auto before = m_seen.find(name);
        if (before != m_seen.end() && before->Size == size && before->Modified == modified) {
            seen.insert(name, std::move(*before));
            continue;
        }
        changed = true;
        TSeen now{size, modified, std::nullopt, {}};
        now.Record = ReadRecordFile(entry.filePath(), now.Why);
        seen.insert(name, std::move(now));
    }
    changed = changed || seen.size() != m_seen.size();
    m_seen = std::move(seen);
    m_scanned = true;
    if (!changed)
        return false;
    for (const QFileInfo &entry : entries) {
        const TSeen &each = m_seen[entry.fileName()];
        if (each.Record)
            next.Records.push_back(*each.Record);
        else
            next.Skipped.push_back({entry.fileName(), each.Why});
    }
    m_contents = std::move(next);
    return true;
}
