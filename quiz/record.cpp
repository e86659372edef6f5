/*
 * Turns the state shown in the quiz windows into a record, the record into JSON and back, and
 * names its file. RecordOf reads captions and check marks, so it reports what the windows show at
 * the moment of the call. Its caller must fill in the times, machine and version before
 * RecordToJson, because RecordFromJson refuses a record without valid times. Writer and reader
 * share the format name, its version and the table of end words, and must change together.
 */
#include "quiz/record.h"

#include "quiz/clock.h"
#include "quiz/questions.h"
#include "quiz/registration.h"

#include "frame/convert.h"
#include "frame/windowset.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

const QString kFormat = QStringLiteral("arithquiz-result");
// The reader accepts this number alone, so raising it makes it refuse the records already written.
constexpr int kFormatVersion = 1;

struct EndWord {
    TQuizEnd End;
    const char *Word;
};
// Used in both directions, by EndName when writing and by RecordFromJson when reading. Changing a
// word makes older files that hold it unreadable.
constexpr EndWord kEnds[] = {
    {TQuizEnd::Finished, "finished"},
    {TQuizEnd::TimeOut, "time-out"},
    {TQuizEnd::EndedEarly, "ended early"},
};

// ISO 8601 with a numeric offset, "+00:00" in UTC too.
QString isoTime(const QDateTime &time)
{
    // Qt writes no offset for a plain local time, so the time is first given its own offset as a
    // fixed one. An invalid time comes out as an empty string.
    QString text = time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
    // With a zero offset Qt may end the text in "Z"; "12:05:01Z" becomes "12:05:01+00:00".
    if (text.endsWith(u'Z')) {
        text.chop(1);
        text += QStringLiteral("+00:00");
    }
    return text;
}

} // namespace

QString EndName(TQuizEnd end)
{
    for (const EndWord &each : kEnds)
        if (each.End == end)
            return QString::fromLatin1(each.Word);
    // A value outside the table gives an empty word, which RecordFromJson rejects.
    return {};
}

TQuizRecord RecordOf(const TWindowSet &forms, TQuizEnd end)
{
    TQuizRecord record;
    record.Surname = forms.Form1->Edit1->Text();
    record.Grade = forms.Form1->Edit2->Text();
    record.Score = StrToInt(forms.Form7->Label6->Caption());
    const auto questions = forms.Questions();
    for (std::size_t q = 0; q < questions.size(); ++q) {
        const auto options = questions[q]->Options();
        // No checked option leaves Chosen at 0; were several checked, the last would win. Options
        // count from 1 in the record, so index 2 is stored as 3.
        for (std::size_t o = 0; o < options.size(); ++o)
            if (options[o]->Checked())
                record.Answers[q].Chosen = int(o) + 1;
        record.Answers[q].Right = record.Answers[q].Chosen == questions[q]->Question().Correct;
    }
    record.End = end;
    // Minutes and seconds stand in separate labels: "3" and "25" give 3 * 60 + 25 = 205.
    record.Seconds = StrToInt(forms.Form7->Label2->Caption()) * 60 + StrToInt(forms.Form7->Label4->Caption());
    return record;
}

QByteArray RecordToJson(const TQuizRecord &record)
{
    QJsonArray answers;
    // An answer carries no question number; its place in the array is the question's place. An
    // unanswered question is written as null rather than 0, and the reader turns null back into 0.
    for (const TAnswer &answer : record.Answers)
        answers.append(QJsonObject{
            {QStringLiteral("chosen"), answer.Chosen ? QJsonValue(answer.Chosen) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("right"), answer.Right},
        });
    const QJsonObject object{
        {QStringLiteral("format"), kFormat},
        {QStringLiteral("formatVersion"), kFormatVersion},
        {QStringLiteral("surname"), record.Surname},
        {QStringLiteral("class"), record.Grade},
        {QStringLiteral("score"), record.Score},
        {QStringLiteral("questions"), answers},
        {QStringLiteral("ended"), EndName(record.End)},
        {QStringLiteral("startTime"), isoTime(record.Started)},
        {QStringLiteral("endTime"), isoTime(record.Ended)},
        {QStringLiteral("secondsUsed"), record.Seconds},
        {QStringLiteral("machine"), record.Machine},
        {QStringLiteral("version"), record.Version},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<TQuizRecord> RecordFromJson(const QByteArray &json, QString *why)
{
    // `why` may be null, and it is written only on failure, so a caller must not read it after
    // success.
    const auto fail = [why](const QString &reason) -> std::optional<TQuizRecord> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return fail(QStringLiteral("damaged or incomplete (%1 at byte %2)").arg(error.errorString()).arg(error.offset));
    const QJsonObject o = document.object();
    // A top-level array parses without error but yields an empty object. The format is checked
    // before the version and fields, so a foreign file is reported as foreign and not as a damaged
    // record.
    if (!document.isObject() || o.value(QStringLiteral("format")).toString() != kFormat)
        return fail(QStringLiteral("not a record of this quiz"));
    if (o.value(QStringLiteral("formatVersion")).toInt() != kFormatVersion)
        return fail(QStringLiteral("a record of another version of the quiz"));

    const auto isString = [&o](const char *key) { return o.value(QLatin1String(key)).isString(); };
    const auto isWhole = [&o](const char *key, int low, int high) {
        const QJsonValue v = o.value(QLatin1String(key));
        // toInt() gives 0 for a number with a fraction, so 7.5 fails the comparison (7.5 against
        // 0) while 7 passes. A missing key or a number in quotes fails isDouble().
        return v.isDouble() && v.toDouble() == double(v.toInt()) && v.toInt() >= low && v.toInt() <= high;
    };
    TQuizRecord record;
    if (!isString("surname") || !isString("class") || !isString("machine") || !isString("version")
        || !isWhole("score", 0, 10) || !isWhole("secondsUsed", 0, 1 << 30))
        return fail(QStringLiteral("a record with missing or wrong fields"));
    record.Surname = o.value(QStringLiteral("surname")).toString();
    record.Grade = o.value(QStringLiteral("class")).toString();
    record.Machine = o.value(QStringLiteral("machine")).toString();
    record.Version = o.value(QStringLiteral("version")).toString();
    record.Score = o.value(QStringLiteral("score")).toInt();
    record.Seconds = o.value(QStringLiteral("secondsUsed")).toInt();

    const QString ended = o.value(QStringLiteral("ended")).toString();
    const auto end = std::find_if(std::begin(kEnds), std::end(kEnds),
                                  [&ended](const EndWord &each) { return ended == QLatin1String(each.Word); });
    record.Started = QDateTime::fromString(o.value(QStringLiteral("startTime")).toString(), Qt::ISODate);
    record.Ended = QDateTime::fromString(o.value(QStringLiteral("endTime")).toString(), Qt::ISODate);
    const QJsonArray answers = o.value(QStringLiteral("questions")).toArray();
    // This check must come before `end` is dereferenced below. The answer count must match the
    // record's array exactly, which also keeps the loop's index within both.
    if (end == std::end(kEnds) || !record.Started.isValid() || !record.Ended.isValid()
        || answers.size() != qsizetype(record.Answers.size()))
        return fail(QStringLiteral("a record with missing or wrong fields"));
    record.End = end->End;
    for (std::size_t q = 0; q < record.Answers.size(); ++q) {
        const QJsonObject answer = answers[qsizetype(q)].toObject();
        const QJsonValue chosen = answer.value(QStringLiteral("chosen"));
        const QJsonValue right = answer.value(QStringLiteral("right"));
        // A missing "chosen" is undefined, not null, and is rejected: an unanswered question needs
        // an explicit null.
        const bool chosenOk = chosen.isNull()
            || (chosen.isDouble() && chosen.toInt() >= 1 && chosen.toInt() <= 4
                && chosen.toDouble() == double(chosen.toInt()));
        if (!chosenOk || !right.isBool())
            return fail(QStringLiteral("a record with missing or wrong fields"));
        record.Answers[q] = {chosen.isNull() ? 0 : chosen.toInt(), right.toBool()};
    }
    return record;
}

QString RecordFileName(const QDateTime &started, const QString &machine, quint64 random)
{
    QString host;
    // Each character other than an ASCII letter, digit or hyphen becomes a hyphen, so "lab_07.a"
    // gives "lab-07-a" and separators cannot get into the file name. The cut to 40 matches the
    // limit in IsRecordFileName.
    for (QChar c : machine.left(40))
        host += (c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-')) ? c : QChar(u'-');
    if (host.isEmpty())
        host = QStringLiteral("machine");
    // UTC keeps names from computers in different time zones in order of start time. The random
    // part is padded to 16 hex digits, so 255 is written as 00000000000000ff.
    return QStringLiteral("%1-%2-%3.json")
        .arg(started.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")), host)
        .arg(random, 16, 16, QChar(u'0'));
}

bool IsRecordFileName(const QString &name)
{
    // Mirrors the pieces RecordFileName puts together; a change to the time format, the host limit
    // or the random part's width must be made in both.
    static const QRegularExpression pattern(QStringLiteral("^\\d{8}T\\d{6}Z-[A-Za-z0-9-]{1,40}-[0-9a-f]{16}\\.json$"));
    return pattern.match(name).hasMatch();
}
