#include "records/record.h"

#include "frame/texts.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kFormat = QStringLiteral("arithquiz-result");
constexpr int kFormatVersion = 2;
// The first format: the built-in ten questions, no set, no order shown.
constexpr int kFirstFormatVersion = 1;
constexpr int kMostQuestions = 50;
constexpr int kMostOptions = 6;

// How a quiz ended, as the record file and the class table say it.
struct EndWords {
    TQuizEnd End;
    const char *File;
    const char *Table;
};
constexpr EndWords kEnds[] = {
    {TQuizEnd::Finished, "finished", "завершён"},
    {TQuizEnd::TimeOut, "time-out", "время истекло"},
    {TQuizEnd::EndedEarly, "ended early", "прерван"},
};

const EndWords &wordsOf(TQuizEnd end)
{
    return *std::find_if(std::begin(kEnds), std::end(kEnds), [end](const EndWords &each) { return each.End == end; });
}

// ISO 8601 with a numeric offset, "+00:00" in UTC too.
QString isoTime(const QDateTime &time)
{
    QString text = time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
    if (text.endsWith(u'Z')) {
        text.chop(1);
        text += QStringLiteral("+00:00");
    }
    return text;
}

bool isWhole(const QJsonValue &v, int low, int high)
{
    return v.isDouble() && v.toDouble() == double(v.toInt()) && v.toInt() >= low && v.toInt() <= high;
}

// One question's answer; `options`: how many options an answer may name.
// Seconds to a tenth, as the file keeps an answer's times.
double tenths(qint64 ms)
{
    return double(qRound64(double(ms) / 100)) / 10;
}

// Far above any quiz: a day.
constexpr double kLongestQuizSeconds = 24 * 3600;

std::optional<TAnswer> answerFromJson(const QJsonValue &value, int options, int questions)
{
    const QJsonObject answer = value.toObject();
    const QJsonValue chosen = answer.value(QStringLiteral("chosen"));
    const QJsonValue right = answer.value(QStringLiteral("right"));
    if (!value.isObject() || !(chosen.isNull() || isWhole(chosen, 1, options)) || !right.isBool())
        return std::nullopt;
    TAnswer result;
    result.Chosen = chosen.isNull() ? 0 : chosen.toInt();
    result.Right = right.toBool();
    const QJsonValue shown = answer.value(QStringLiteral("shown"));
    if (!shown.isUndefined()) {
        if (!isWhole(shown, 1, questions))
            return std::nullopt;
        result.Shown = shown.toInt();
    }
    const QJsonValue order = answer.value(QStringLiteral("optionsShown"));
    if (!order.isUndefined()) {
        if (!order.isArray() || order.toArray().size() > kMostOptions)
            return std::nullopt;
        for (const QJsonValue &each : order.toArray()) {
            if (!isWhole(each, 1, kMostOptions))
                return std::nullopt;
            result.OptionsShown.push_back(each.toInt());
        }
    }
    for (const auto &[key, ms] : {std::pair{"shownAt", &result.ShownMs}, std::pair{"answeredAt", &result.AnsweredMs}}) {
        const QJsonValue at = answer.value(QLatin1String(key));
        if (at.isUndefined())
            continue;
        if (!at.isDouble() || !(at.toDouble() >= 0) || at.toDouble() > kLongestQuizSeconds)
            return std::nullopt;
        *ms = qRound64(at.toDouble() * 1000);
    }
    return result;
}

} // namespace

QString TQuizRecord::BuiltInSetTitle()
{
    return QStringLiteral("Арифметическая прогрессия");
}

QString EndName(TQuizEnd end)
{
    return QString::fromLatin1(wordsOf(end).File);
}

QString EndNameRu(TQuizEnd end)
{
    return QString::fromUtf8(wordsOf(end).Table);
}

TQuizRecord RecordOf(const TQuizModel &quiz, TQuizEnd end)
{
    TQuizRecord record;
    record.Surname = quiz.Surname();
    record.Grade = quiz.Grade();
    record.Score = quiz.Score();
    record.Answers.resize(std::size_t(quiz.QuestionCount()));
    for (int q = 0; q < quiz.QuestionCount(); ++q) {
        record.Answers[std::size_t(q)].Chosen = quiz.Chosen(q);
        record.Answers[std::size_t(q)].Right = quiz.Right(q);
        record.Answers[std::size_t(q)].Shown = quiz.Shown(q);
        record.Answers[std::size_t(q)].OptionsShown = quiz.OptionsShown(q);
        // To a tenth of a second, as the file keeps them.
        const auto toTenth = [](qint64 ms) { return ms < 0 ? ms : qRound64(double(ms) / 100) * 100; };
        record.Answers[std::size_t(q)].ShownMs = toTenth(quiz.ShownMs(q));
        record.Answers[std::size_t(q)].AnsweredMs = toTenth(quiz.AnsweredMs(q));
    }
    record.SetTitle = quiz.SetTitle();
    record.SetSha256 = quiz.SetSha256();
    record.End = end;
    record.Started = quiz.StartTime();
    record.Ended = quiz.IsEnded() ? quiz.EndTime() : QDateTime::currentDateTime();
    record.Seconds = quiz.SecondsUsed();
    return record;
}

QByteArray RecordToJson(const TQuizRecord &record)
{
    QJsonArray answers;
    for (const TAnswer &answer : record.Answers) {
        QJsonObject each{
            {QStringLiteral("chosen"), answer.Chosen ? QJsonValue(answer.Chosen) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("right"), answer.Right},
        };
        if (answer.Shown)
            each.insert(QStringLiteral("shown"), answer.Shown);
        if (!answer.OptionsShown.empty()) {
            QJsonArray order;
            for (int option : answer.OptionsShown)
                order.append(option);
            each.insert(QStringLiteral("optionsShown"), order);
        }
        // Optional fields a reader of an earlier release passes over.
        if (answer.ShownMs >= 0)
            each.insert(QStringLiteral("shownAt"), tenths(answer.ShownMs));
        if (answer.AnsweredMs >= 0)
            each.insert(QStringLiteral("answeredAt"), tenths(answer.AnsweredMs));
        answers.append(each);
    }
    const QJsonObject object{
        {QStringLiteral("format"), kFormat},
        {QStringLiteral("formatVersion"), kFormatVersion},
        {QStringLiteral("set"),
         QJsonObject{{QStringLiteral("title"), record.SetTitle}, {QStringLiteral("sha256"), record.SetSha256}}},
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
    const auto fail = [why](const QString &reason) -> std::optional<TQuizRecord> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return fail(
            Say("TQuizRecord", "damaged or incomplete (%1 at byte %2)").arg(error.errorString()).arg(error.offset));
    const QJsonObject o = document.object();
    if (!document.isObject() || o.value(QStringLiteral("format")).toString() != kFormat)
        return fail(Say("TQuizRecord", "not a record of this quiz"));
    const int version = o.value(QStringLiteral("formatVersion")).toInt();
    if (version != kFormatVersion && version != kFirstFormatVersion)
        return fail(Say("TQuizRecord", "a record of another version of the quiz"));
    const QString wrong = Say("TQuizRecord", "a record with missing or wrong fields");

    TQuizRecord record;
    record.FormatVersion = version;
    if (version == kFormatVersion) {
        const QJsonObject set = o.value(QStringLiteral("set")).toObject();
        const QJsonValue title = set.value(QStringLiteral("title"));
        const QJsonValue sha = set.value(QStringLiteral("sha256"));
        if (!title.isString() || !sha.isString())
            return fail(wrong);
        record.SetTitle = title.toString();
        record.SetSha256 = sha.toString();
    }
    const QJsonArray answers = o.value(QStringLiteral("questions")).toArray();
    const int questions = int(answers.size());
    if (version == kFirstFormatVersion ? questions != 10 : (questions < 1 || questions > kMostQuestions))
        return fail(wrong);
    const int options = version == kFirstFormatVersion ? 4 : kMostOptions;
    for (const QJsonValue &each : answers) {
        const std::optional<TAnswer> answer = answerFromJson(each, options, questions);
        if (!answer
            || (version == kFirstFormatVersion
                && (answer->Shown || !answer->OptionsShown.empty() || answer->ShownMs >= 0 || answer->AnsweredMs >= 0)))
            return fail(wrong);
        record.Answers.push_back(*answer);
    }

    const auto isString = [&o](const char *key) { return o.value(QLatin1String(key)).isString(); };
    if (!isString("surname") || !isString("class") || !isString("machine") || !isString("version")
        || !isWhole(o.value(QStringLiteral("score")), 0, questions)
        || !isWhole(o.value(QStringLiteral("secondsUsed")), 0, 1 << 30))
        return fail(wrong);
    record.Surname = o.value(QStringLiteral("surname")).toString();
    record.Grade = o.value(QStringLiteral("class")).toString();
    record.Machine = o.value(QStringLiteral("machine")).toString();
    record.Version = o.value(QStringLiteral("version")).toString();
    record.Score = o.value(QStringLiteral("score")).toInt();
    record.Seconds = o.value(QStringLiteral("secondsUsed")).toInt();

    const QString ended = o.value(QStringLiteral("ended")).toString();
    const auto end = std::find_if(std::begin(kEnds), std::end(kEnds),
                                  [&ended](const EndWords &each) { return ended == QLatin1String(each.File); });
    record.Started = QDateTime::fromString(o.value(QStringLiteral("startTime")).toString(), Qt::ISODate);
    record.Ended = QDateTime::fromString(o.value(QStringLiteral("endTime")).toString(), Qt::ISODate);
    if (end == std::end(kEnds) || !record.Started.isValid() || !record.Ended.isValid())
        return fail(wrong);
    record.End = end->End;
    return record;
}

QString RecordFileName(const QDateTime &started, const QString &machine, quint64 random)
{
    QString host;
    for (QChar c : machine.left(40))
        host += (c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-')) ? c : QChar(u'-');
    if (host.isEmpty())
        host = QStringLiteral("machine");
    return QStringLiteral("%1-%2-%3.json")
        .arg(started.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")), host)
        .arg(random, 16, 16, QChar(u'0'));
}

bool IsRecordFileName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{8}T\\d{6}Z-[A-Za-z0-9-]{1,40}-[0-9a-f]{16}\\.json$"));
    return pattern.match(name).hasMatch();
}
