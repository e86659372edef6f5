/*
 * Stores a teacher's decisions about a results folder as JSON and reads them back only from a file
 * that the current user owns and others cannot write. A folder private to the teacher holds the
 * file itself; otherwise it lives in the user's data directory under a name derived from the
 * folder's path. Reading checks the file, parses it as a whole or not at all, and reports a
 * refusal as text in Problem. Writing picks the place by the same rule and then sets the
 * permissions that the next reading asks for.
 */
#include "reports/decisions.h"

#include "reports/teacherfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kFormat[] = "arithquiz-decisions";
// A larger file is reported as damaged without being read.
constexpr qint64 kLargest = 4 * 1024 * 1024;

// The folder's own place of its decisions: the teacher's, not writable by others.
bool folderIsPrivate(const QString &folder)
{
    struct stat st {};
    // stat follows links, so a linked folder is judged by its target. A folder that cannot be
    // examined counts as not private.
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return false;
    // Mode 0755 passes for the user's own folder, 0775 does not, as its group may write.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The name is the first 32 hex digits of the SHA-256 of the absolute, cleaned path. Links are not
// resolved, so the same folder reached by another path, or renamed, has another file here.
QString dataPlace(const QString &folder)
{
    const QString canonical = QFileInfo(folder).absoluteFilePath();
    const QByteArray hash = QCryptographicHash::hash(QDir::cleanPath(canonical).toUtf8(), QCryptographicHash::Sha256);
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/arithquiz-teacher/decisions/") + QString::fromLatin1(hash.toHex().left(32))
        + QStringLiteral(".json");
}

// Travels as an int in TFolderDecisionsFile::Trust and is cast back in DecisionsOf.
enum class TTrust { Absent, Trusted, Link, NotPlain, Foreign, OthersWrite, Unreadable, Damaged };

// Reads `path` without following a link or waiting on a FIFO, and says
// whether the teacher may believe it.
TTrust readTrusted(const QString &path, QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return TTrust::Absent;
        // With O_NOFOLLOW, ELOOP is what open reports when the last part of the path is a link.
        return errno == ELOOP ? TTrust::Link : TTrust::Unreadable;
    }
    struct stat st {};
    TTrust trust = TTrust::Trusted;
    // Asks about the open descriptor, not the path, so the checks and the read concern the same
    // file even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0)
        trust = TTrust::Unreadable;
    else if (!S_ISREG(st.st_mode))
        trust = TTrust::NotPlain;
    else if (st.st_uid != ::geteuid())
        trust = TTrust::Foreign;
    else if (st.st_mode & (S_IWGRP | S_IWOTH))
        trust = TTrust::OthersWrite;
    else if (st.st_size > kLargest)
        trust = TTrust::Damaged;
    if (trust == TTrust::Trusted) {
        bytes.resize(qsizetype(st.st_size));
        qsizetype got = 0;
        // read may deliver less than asked or be interrupted by a signal, hence the loop. An end
        // of file before the expected size leaves `got` short, and the result becomes Unreadable.
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, std::size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        if (got != bytes.size())
            trust = TTrust::Unreadable;
    }
    ::close(fd);
    return trust;
}

// Gives the end of a sentence begun by DecisionsOf. Absent and Trusted have no reason and yield an
// empty string.
QString whyNot(TTrust trust)
{
    switch (trust) {
    case TTrust::Link:
        return QStringLiteral("на его месте ссылка");
    case TTrust::NotPlain:
        return QStringLiteral("это не обычный файл");
    case TTrust::Foreign:
        return QStringLiteral("его владелец — другой пользователь");
    case TTrust::OthersWrite:
        return QStringLiteral("его могут изменить другие пользователи");
    case TTrust::Unreadable:
        return QStringLiteral("он не читается");
    case TTrust::Damaged:
        return QStringLiteral("он повреждён");
    case TTrust::Absent:
    case TTrust::Trusted:
        break;
    }
    return {};
}

QJsonArray keyArray(const std::vector<int> &key)
{
    // Zeros are kept, because an entry's position is its question.
    QJsonArray array;
    for (int option : key)
        array.append(option);
    return array;
}

} // namespace

// "Latest" means last in the list; Made is not compared. The pointer leads into Remarks and holds
// only while that list is unchanged.
const TRemarkDecision *TDecisions::RemarkOf(const QString &title, const QString &sha256) const
{
    // The latest decision about the set counts.
    for (auto it = Remarks.rbegin(); it != Remarks.rend(); ++it)
        if (it->Title == title && it->Sha256 == sha256)
            return &*it;
    return nullptr;
}

QByteArray DecisionsToJson(const TDecisions &decisions)
{
    QJsonArray records;
    for (const auto &[file, decision] : decisions.Records) {
        QJsonObject o{{QStringLiteral("file"), file}, {QStringLiteral("reason"), decision.Reason},
                      {QStringLiteral("made"), decision.Made.toString(Qt::ISODate)}};
        // Written only when set; the reader takes a missing "exclude" as false and a missing
        // "score" as no correction. A score of 0 is written.
        if (decision.Exclude)
            o.insert(QStringLiteral("exclude"), true);
        if (decision.Score)
            o.insert(QStringLiteral("score"), *decision.Score);
        records.append(o);
    }
    QJsonArray remarks;
    for (const TRemarkDecision &remark : decisions.Remarks)
        remarks.append(QJsonObject{{QStringLiteral("title"), remark.Title},
                                   {QStringLiteral("sha256"), remark.Sha256},
                                   {QStringLiteral("key"), keyArray(remark.Key)},
                                   {QStringLiteral("reason"), remark.Reason},
                                   {QStringLiteral("made"), remark.Made.toString(Qt::ISODate)}});
    const QJsonObject root{{QStringLiteral("format"), QString::fromLatin1(kFormat)},
                           {QStringLiteral("formatVersion"), 1},
                           {QStringLiteral("records"), records},
                           {QStringLiteral("remarks"), remarks}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// One bad entry refuses the whole file, so decisions are never applied in part. Missing "records"
// or "remarks" count as empty lists, and an unreadable "made" only leaves an invalid date.
std::optional<TDecisions> DecisionsFromJson(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(kFormat)
        || root.value(QStringLiteral("formatVersion")).toInt() != 1)
        return std::nullopt;
    TDecisions decisions;
    for (const QJsonValue &value : root.value(QStringLiteral("records")).toArray()) {
        const QJsonObject o = value.toObject();
        const QString file = o.value(QStringLiteral("file")).toString();
        const QJsonValue score = o.value(QStringLiteral("score"));
        // toInt(-1) returns -1 for a number that is not whole, so 7.5 is refused along with
        // negative scores and text.
        if (file.isEmpty() || (!score.isUndefined() && (!score.isDouble() || score.toInt(-1) < 0)))
            return std::nullopt;
        TRecordDecision decision;
        decision.Exclude = o.value(QStringLiteral("exclude")).toBool();
        if (!score.isUndefined())
            decision.Score = score.toInt();
        decision.Reason = o.value(QStringLiteral("reason")).toString();
        decision.Made = QDateTime::fromString(o.value(QStringLiteral("made")).toString(), Qt::ISODate);
        // A file named twice keeps its last decision.
        decisions.Records[file] = decision;
    }
    for (const QJsonValue &value : root.value(QStringLiteral("remarks")).toArray()) {
        const QJsonObject o = value.toObject();
        TRemarkDecision remark;
        remark.Title = o.value(QStringLiteral("title")).toString();
        remark.Sha256 = o.value(QStringLiteral("sha256")).toString();
        for (const QJsonValue &option : o.value(QStringLiteral("key")).toArray()) {
            // 0 is allowed: rightByKey then relies on the record's own flag for that question.
            if (!option.isDouble() || option.toInt(-1) < 0)
                return std::nullopt;
            remark.Key.push_back(option.toInt());
        }
        if (remark.Key.empty())
            return std::nullopt;
        remark.Reason = o.value(QStringLiteral("reason")).toString();
        remark.Made = QDateTime::fromString(o.value(QStringLiteral("made")).toString(), Qt::ISODate);
        decisions.Remarks.push_back(std::move(remark));
    }
    return decisions;
}

QString DecisionsPath(const QString &folder)
{
    // Must choose as DecisionsOf does for Path, or decisions would be written where the next
    // reading does not look first.
    return folderIsPrivate(folder) ? QDir(folder).filePath(QString::fromLatin1(kDecisionsName)) : dataPlace(folder);
}

TFolderDecisionsFile ReadFolderDecisions(const QString &folder)
{
    TFolderDecisionsFile file;
    file.FolderPrivate = folderIsPrivate(folder);
    // Read even when the folder is not private, since DecisionsOf may still use the file or has to
    // name why it was refused.
    const TTrust trust = readTrusted(QDir(folder).filePath(QString::fromLatin1(kDecisionsName)), file.Bytes);
    file.Trust = int(trust);
    // A failed read can leave part of the content in the buffer.
    if (trust != TTrust::Trusted)
        file.Bytes.clear();
    return file;
}

// Works on the folder's file as already read by the caller, and reads the file in the data
// directory itself when the folder is not private.
TDecisionsRead DecisionsOf(const QString &folder, const TFolderDecisionsFile &inFolder)
{
    TDecisionsRead read;
    const QString inFolderPath = QDir(folder).filePath(QString::fromLatin1(kDecisionsName));
    read.Path = inFolder.FolderPrivate ? inFolderPath : dataPlace(folder);
    QStringList problems;
    // Returns true only when decisions were taken over. An absent file is no problem and stays
    // silent; a file that passes the checks but does not parse is reported as damaged.
    const auto take = [&](TTrust trust, const QByteArray &bytes, const QString &where) {
        if (trust == TTrust::Absent)
            return false;
        std::optional<TDecisions> decisions;
        if (trust == TTrust::Trusted)
            decisions = DecisionsFromJson(bytes);
        if (!decisions) {
            problems << QStringLiteral("Решения учителя из файла %1 не применены: %2.")
                            .arg(where, whyNot(trust == TTrust::Trusted ? TTrust::Damaged : trust));
            return false;
        }
        read.Decisions = std::move(*decisions);
        return true;
    };
    const TTrust folderTrust = TTrust(inFolder.Trust);
    if (inFolder.FolderPrivate) {
        take(folderTrust, inFolder.Bytes, QDir::toNativeSeparators(inFolderPath));
    } else {
        // The teacher's own file; a decisions file in a folder others write
        // to is believed only when it is the teacher's, and named when it is not.
        QByteArray bytes;
        const bool taken = take(readTrusted(read.Path, bytes), bytes, QDir::toNativeSeparators(read.Path));
        // The data directory's file comes first. The folder's own file is used only if that one
        // gave nothing, and even then Path stays with the data directory.
        if (folderTrust != TTrust::Absent && folderTrust != TTrust::Trusted)
            problems << QStringLiteral("Файл решений в папке результатов (%1) не принят: %2.")
                            .arg(QString::fromLatin1(kDecisionsName), whyNot(folderTrust));
        else if (folderTrust == TTrust::Trusted && !taken)
            take(folderTrust, inFolder.Bytes, QStringLiteral("в папке результатов"));
    }
    read.Problem = problems.join(u' ');
    return read;
}

TDecisionsRead ReadDecisions(const QString &folder)
{
    return DecisionsOf(folder, ReadFolderDecisions(folder));
}

bool WriteDecisions(const QString &folder, const TDecisions &decisions, QString *error)
{
    return WriteDecisionsTo(DecisionsPath(folder), decisions, error);
}

bool WriteDecisionsTo(const QString &path, const TDecisions &decisions, QString *error)
{
    // `error` may be null; the return value alone then tells of the failure.
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // The decisions directory under the user's data may not exist yet; mkpath also succeeds when
    // it does.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("папка %1 не создаётся").arg(QFileInfo(path).absolutePath()));
    // Written as every file of the teacher's side: never through a link, never
    // over a file that is not the teacher's own.
    const TTeacherFileOutcome outcome = WriteTeacherFile(path, DecisionsToJson(decisions));
    if (!outcome.Written())
        return fail(TeacherFileWindowText(path, outcome));
    // Whatever the umask: the teacher's to write, so the next reading believes it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // 0644 has no write bit for group or others, which readTrusted would refuse as OthersWrite.
    // The content is already written at this point, so failing to reopen the file does not change
    // the result.
    if (fd >= 0) {
        ::fchmod(fd, 0644);
        ::close(fd);
    }
    return true;
}
