/*
 * Turns a quiz's progress into one line of JSON and back, and derives that progress from the
 * quiz's record. The writer shortens long texts; the reader takes nothing on faith and gives back
 * either a fully checked progress or nothing. Both sides share the format name, the text limit and
 * the table of state words, so a change to one of these changes what can be read. The last two
 * functions set how long a silence may last and how often a heartbeat is due within it.
 */
#include "records/live.h"

#include "records/schoolsettings.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

const QString kFormat = QStringLiteral("arithquiz-live");
constexpr int kVersion = 1;
constexpr int kMostQuestions = 50;
constexpr int kMostSeconds = 24 * 3600;
constexpr qsizetype kLongestText = 200;

struct TStateWord {
    TLiveState State;
    const char *Word;
};
constexpr TStateWord kStates[] = {
    {TLiveState::Running, "running"},
    {TLiveState::Finished, "finished"},
    {TLiveState::TimeOut, "time-out"},
    {TLiveState::EndedEarly, "ended early"},
};

// A missing key is no double and fails. toInt() gives 0 for a fraction or a number beyond int, so
// 2.5 is compared with 0 and refused, while 3.0 passes.
bool isWhole(const QJsonValue &v, int low, int high)
{
    return v.isDouble() && v.toDouble() == double(v.toInt()) && v.toInt() >= low && v.toInt() <= high;
}

bool isText(const QJsonValue &v)
{
    return v.isString() && v.toString().size() <= kLongestText;
}

} // namespace

QByteArray LiveToJson(const TLiveProgress &progress)
{
    // The start time is given a fixed offset so that its text carries one, such as +02:00; without
    // it another computer would read the time in its own zone.
    QJsonObject object{
        {QStringLiteral("format"), kFormat},
        {QStringLiteral("version"), kVersion},
        {QStringLiteral("surname"), progress.Surname.left(kLongestText)},
        {QStringLiteral("class"), progress.Grade.left(kLongestText)},
        {QStringLiteral("set"), progress.SetTitle.left(kLongestText)},
        {QStringLiteral("machine"), progress.Machine.left(kLongestText)},
        {QStringLiteral("started"),
         progress.Started.toOffsetFromUtc(progress.Started.offsetFromUtc()).toString(Qt::ISODate)},
        {QStringLiteral("questions"), progress.Questions},
        {QStringLiteral("reached"), progress.Reached},
        {QStringLiteral("answered"), progress.Answered},
        {QStringLiteral("limitSeconds"), progress.LimitSeconds},
        {QStringLiteral("seconds"), progress.Seconds},
    };
    for (const TStateWord &each : kStates)
        if (each.State == progress.State)
            object.insert(QStringLiteral("state"), QString::fromLatin1(each.Word));
    // The reader demands a score for every state but Running, so the two conditions must stay
    // alike.
    if (progress.State != TLiveState::Running)
        object.insert(QStringLiteral("score"), progress.Score);
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<TLiveProgress> LiveFromJson(const QByteArray &json)
{
    if (json.size() > kLargestLiveFile)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    // The accepted version is written out here as the range 1 to 1: raising kVersion alone would
    // make the reader refuse what the writer produces.
    if (o.value(QStringLiteral("format")).toString() != kFormat || !isWhole(o.value(QStringLiteral("version")), 1, 1))
        return std::nullopt;
    for (const char *key : {"surname", "class", "set", "machine", "started", "state"})
        if (!isText(o.value(QLatin1String(key))))
            return std::nullopt;
    TLiveProgress p;
    // Read first, because the number of questions is the upper bound for reached, answered and
    // score below.
    const QJsonValue questions = o.value(QStringLiteral("questions"));
    if (!isWhole(questions, 1, kMostQuestions))
        return std::nullopt;
    p.Questions = questions.toInt();
    const QJsonValue reached = o.value(QStringLiteral("reached"));
    const QJsonValue answered = o.value(QStringLiteral("answered"));
    const QJsonValue limit = o.value(QStringLiteral("limitSeconds"));
    const QJsonValue seconds = o.value(QStringLiteral("seconds"));
    if (!isWhole(reached, 1, p.Questions) || !isWhole(answered, 0, p.Questions) || !isWhole(limit, 1, kMostSeconds)
        || !isWhole(seconds, 0, kMostSeconds))
        return std::nullopt;
    p.Reached = reached.toInt();
    p.Answered = answered.toInt();
    p.LimitSeconds = limit.toInt();
    p.Seconds = seconds.toInt();
    const QString state = o.value(QStringLiteral("state")).toString();
    const auto word = std::find_if(std::begin(kStates), std::end(kStates),
                                   [&](const TStateWord &each) { return state == QLatin1String(each.Word); });
    if (word == std::end(kStates))
        return std::nullopt;
    p.State = word->State;
    // A score found in a running quiz's file is ignored, not refused.
    if (p.State != TLiveState::Running) {
        const QJsonValue score = o.value(QStringLiteral("score"));
        if (!isWhole(score, 0, p.Questions))
            return std::nullopt;
        p.Score = score.toInt();
    }
    p.Surname = o.value(QStringLiteral("surname")).toString();
    p.Grade = o.value(QStringLiteral("class")).toString();
    p.SetTitle = o.value(QStringLiteral("set")).toString();
    p.Machine = o.value(QStringLiteral("machine")).toString();
    p.Started = QDateTime::fromString(o.value(QStringLiteral("started")).toString(), Qt::ISODate);
    if (!p.Started.isValid())
        return std::nullopt;
    return p;
}

TLiveProgress LiveOfRecord(const TQuizRecord &record, int limitSeconds, TLiveState state)
{
    TLiveProgress p;
    p.Surname = record.Surname;
    p.Grade = record.Grade;
    p.SetTitle = record.SetTitle;
    p.Machine = record.Machine;
    p.Started = record.Started;
    // At least 1 even for a record without answers: the reader refuses 0, and the clamp to
    // 1..Questions below needs its upper bound no lower than 1.
    p.Questions = std::max(1, int(record.Answers.size()));
    int furthest = 0;
    for (std::size_t q = 0; q < record.Answers.size(); ++q) {
        const TAnswer &answer = record.Answers[q];
        if (answer.Chosen == 0)
            continue;
        ++p.Answered;
        // Shown, when set, is the place counted from 1 at which the question came; otherwise its
        // index stands in. Answers may lie in another order than shown, hence the maximum and not
        // the last one.
        furthest = std::max(furthest, answer.Shown > 0 ? answer.Shown : int(q) + 1);
    }
    // The question after the furthest answered one: with ten questions and answers at places 2 and
    // 5 it is 6, with none answered 1, and with all ten answered 11 is cut to 10.
    p.Reached = std::clamp(furthest + 1, 1, p.Questions);
    p.LimitSeconds = std::max(1, limitSeconds);
    p.Seconds = std::clamp(record.Seconds, 0, kMostSeconds);
    p.State = state;
    // Only once ended: a score that changes answer by answer would tell right from wrong.
    p.Score = state == TLiveState::Running ? 0 : std::clamp(record.Score, 0, p.Questions);
    return p;
}

int LessonSilenceSeconds()
{
    bool number = false;
    // Going through text lets a missing or non-numeric setting leave `number` false, which gives
    // 60; a number out of range is pulled in, so 5 becomes 15.
    const int seconds = SchoolSettings().value(QStringLiteral("lesson/silence")).toString().toInt(&number);
    return number ? std::clamp(seconds, 15, 3600) : 60;
}

int HeartbeatSeconds(int silenceSeconds)
{
    // A third of the silence, so that a late heartbeat or two does not look like a stopped quiz:
    // 15 gives 5, 30 gives 10, and 60 gives 20, cut to 15.
    return std::clamp(silenceSeconds / 3, 5, 15);
}
