/*
 * Sorts what is found in a results folder into records and skipped files with a reason.
 * ReadResultsFolder first opens the folder only to learn whether and why it cannot, then leaves
 * the reading to TFolderScan. JudgeEntry works on bytes already read and stops at the first
 * obstacle: the name, the reading, then the content. A skipped file's reason is worded twice, in
 * Russian for Why and in the user's language for Line, and the two must stay in step.
 */
#include "reports/folder.h"

#include "frame/texts.h"

#include "reports/folderscan.h"
#include "reports/render.h"
#include "records/safeio.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The record reader's reasons (records/record.h), in Russian. The reader's
// text is in the user's language; it is matched against the same texts here.
struct TRecordReason {
    const char *Source;
    const char *Russian;
};
// Source must equal the record reader's untranslated text letter for letter, since Say() looks up
// both; one that differs falls through to the general answer.
constexpr TRecordReason kRecordReasons[] = {
    {"damaged or incomplete (%1 at byte %2)", "файл повреждён или записан не до конца"},
    {"not a record of this quiz", "это не запись теста"},
    {"a record of another version of the quiz", "запись неизвестной версии программы"},
    {"a record with missing or wrong fields", "в записи не хватает полей или они неверны"},
};

QString russianRecordReason(const QString &why)
{
    for (const TRecordReason &reason : kRecordReasons) {
        const QString text = Say("TQuizRecord", reason.Source);
        const qsizetype open = text.indexOf(QLatin1String(" ("));
        // A reason with details filled in cannot equal its pattern, so only the part before " ("
        // is compared: "damaged or incomplete (... at byte 57)" matches by its first three words.
        // A pattern without a bracket must match whole.
        if (why == text || (open > 0 && why.startsWith(text.left(open))))
            return QString::fromUtf8(reason.Russian);
    }
    return QStringLiteral("это не запись теста");
}

QString russianReadFailure(const TReadEntry &entry)
{
    switch (entry.Failure) {
    case TReadFailure::None:
        return {};
    case TReadFailure::Gone:
        return QStringLiteral("файл исчез, пока его читали");
    case TReadFailure::NotRegular:
        return QStringLiteral("не обычный файл (ссылка, папка, канал или устройство)");
    case TReadFailure::TooLarge:
        return QStringLiteral("слишком велик для записи");
    case TReadFailure::NotAllowed:
        return QStringLiteral("файл не открывается: нет прав на чтение");
    // Only this case needs the system's own error text; the others have their own wording.
    case TReadFailure::Other:
        break;
    }
    return QStringLiteral("файл не открывается: %1").arg(QString::fromLocal8Bit(std::strerror(entry.Errno)));
}

} // namespace

bool IsListedForReading(const QByteArray &name)
{
    // Raw bytes are compared and case matters: "a.json" is read, "a.JSON" and ".a.json" are not.
    return name.size() > 5 && !name.startsWith('.') && name.endsWith(".json");
}

QString ShownName(const QByteArray &name, bool *utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoding happens on conversion to QString, so hasError() means something only after this
    // line.
    const QString text = decoder.decode(name);
    if (utf8)
        *utf8 = !decoder.hasError();
    return Printable(text); // the one cleaner of control characters
}

TEntryVerdict JudgeEntry(const QString &name, bool nameIsUtf8, const TReadEntry &entry)
{
    TEntryVerdict verdict;
    // The name is set even when the entry turns out to be a record, so callers must go by Record,
    // not by Skipped.File.
    verdict.Skipped.File = name;
    if (!nameIsUtf8) {
        verdict.Skipped.Why = QStringLiteral("имя файла не в UTF-8");
        verdict.Skipped.Line = Say("TFolder", "the file name is not UTF-8");
        return verdict;
    }
    if (entry.Failure != TReadFailure::None) {
        verdict.Skipped.Why = russianReadFailure(entry);
        verdict.Skipped.Line = ReadFailureText(entry);
        return verdict;
    }
    QString why;
    std::optional<TQuizRecord> record = RecordFromJson(entry.Bytes, &why);
    if (!record) {
        verdict.Skipped.Why = russianRecordReason(why);
        verdict.Skipped.Line = why;
        return verdict;
    }
    // 0 stands for a time the file system did not give; it becomes an invalid QDateTime rather
    // than 1970, and the file time checks in reports/flags.cpp test for that.
    const auto time = [](qint64 ms) { return ms ? QDateTime::fromMSecsSinceEpoch(ms) : QDateTime(); };
    verdict.Record = TFoundRecord{std::move(*record), name, time(entry.ModifiedMs), time(entry.BirthMs),
                                  OwnerName(entry.Owner), {}};
    // Taken over the raw bytes: the same record with one more space has another digest.
    verdict.Digest = QCryptographicHash::hash(entry.Bytes, QCryptographicHash::Sha256);
    return verdict;
}

TSkippedFile DuplicateOf(const QString &name, const QString &first)
{
    return {name, QStringLiteral("та же запись, что и %1, учтена один раз").arg(first),
            Say("TFolder", "the same record as %1, counted once").arg(first)};
}

TFolderContents ReadResultsFolder(const QString &folder)
{
    // Whether it can be read at all, with why in the user's language.
    const int dir = open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        TFolderContents contents;
        contents.Error = Say("TFolder", "cannot read the folder %1: %2")
                             .arg(ShownName(QFile::encodeName(folder)), QString::fromLocal8Bit(std::strerror(errno)));
        return contents;
    }
    ::close(dir);
    TFolderScan scan(folder);
    scan.Scan();
    // The folder may open and still not be listed. Readable carries no error number, so the text
    // for EACCES is given then.
    TFolderContents contents = scan.Contents();
    if (!contents.Readable)
        contents.Error = Say("TFolder", "cannot read the folder %1: %2")
                             .arg(ShownName(QFile::encodeName(folder)), QString::fromLocal8Bit(std::strerror(EACCES)));
    return contents;
}
