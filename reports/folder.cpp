#include "reports/folder.h"

#include "frame/texts.h"

#include "reports/heartbeat.h"
#include "records/safeio.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <pwd.h>
#include <unistd.h>

namespace {

QString ownerName(unsigned uid)
{
    struct passwd entry;
    struct passwd *found = nullptr;
    char buffer[1024];
    if (getpwuid_r(uid_t(uid), &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

// The name as text, or nothing when it is not UTF-8.
std::optional<QString> utf8Name(const QByteArray &name)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(name);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The name as text, control characters made visible, for a line on stderr.
QString shownName(const QByteArray &name)
{
    QString shown;
    for (const QChar c : QString::fromUtf8(name))
        shown += (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) ? QChar(0xFFFD) : c;
    return shown;
}

} // namespace

TFolderContents ReadResultsFolder(const QString &folder)
{
    TFolderContents contents;
    const int dir = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const auto unreadable = [&](int error) {
        contents.Error = Say("TFolder", "cannot read the folder %1: %2")
                             .arg(shownName(QFile::encodeName(folder)), QString::fromLocal8Bit(std::strerror(error)));
        return contents;
    };
    if (dir < 0)
        return unreadable(errno);
    const int listing = dup(dir);
    DIR *stream = listing >= 0 ? fdopendir(listing) : nullptr;
    if (!stream) {
        const int error = errno;
        if (listing >= 0)
            close(listing);
        close(dir);
        return unreadable(error);
    }
    std::vector<QByteArray> names;
    errno = 0;
    while (const dirent *entry = readdir(stream)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith('.') && name.endsWith(".json"))
            names.push_back(name);
        Heartbeat();
        errno = 0;
    }
    const int listError = errno;
    closedir(stream);
    if (listError != 0) {
        close(dir);
        return unreadable(listError);
    }
    std::sort(names.begin(), names.end());
    contents.Readable = true;

    std::map<QByteArray, QString> seen; // a record's SHA-256, and the file it was first found in
    std::map<unsigned, QString> owners; // looked up once per account, not once per file
    for (const QByteArray &name : names) {
        const std::optional<QString> text = utf8Name(name);
        if (!text) {
            contents.Skipped.push_back({shownName(name), Say("TFolder", "the file name is not UTF-8")});
            continue;
        }
        const TReadEntry entry = ReadEntryAt(dir, name);
        Heartbeat();
        if (entry.Failure != TReadFailure::None) {
            contents.Skipped.push_back({*text, ReadFailureText(entry)});
            continue;
        }
        QString why;
        std::optional<TQuizRecord> record = RecordFromJson(entry.Bytes, &why);
        if (!record) {
            contents.Skipped.push_back({*text, why});
            continue;
        }
        const QByteArray digest = QCryptographicHash::hash(entry.Bytes, QCryptographicHash::Sha256);
        if (const auto first = seen.find(digest); first != seen.end()) {
            contents.Skipped.push_back(
                {*text, Say("TFolder", "the same record as %1, counted once").arg(first->second)});
            continue;
        }
        seen.emplace(digest, *text);
        auto owner = owners.find(entry.Owner);
        if (owner == owners.end())
            owner = owners.emplace(entry.Owner, ownerName(entry.Owner)).first;
        contents.Records.push_back({std::move(*record), *text, QDateTime::fromMSecsSinceEpoch(entry.ModifiedMs),
                                    entry.BirthMs ? QDateTime::fromMSecsSinceEpoch(entry.BirthMs) : QDateTime(),
                                    owner->second});
    }
    close(dir);
    return contents;
}
