/*
 * Turns the state of a quiz into a record, the record into JSON, and that JSON back into a record.
 * RecordOf copies the model, RecordToJson picks the format version by what the record holds, and
 * RecordFromJson takes all three versions and gives up at the first rule broken. Writing and
 * reading share the word tables and limits at the top, so a change there affects records already
 * kept. Nothing here opens a file; RecordFileName and IsRecordFileName deal only with names.
 */
#include "records/record.h"

#include "frame/texts.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace {

// RecordFromJson refuses a file whose "format" is another word, so changing this shuts out the
// records already kept.
const QString kFormat = QStringLiteral("arithquiz-result");
constexpr int kFormatVersion = 3;
// The second: a set's questions of one right option each, nothing skipped.
constexpr int kSecondFormatVersion = 2;
// The first format: the built-in ten questions, no set, no order shown.
constexpr int kFirstFormatVersion = 1;
// The reader's bounds for the second and third formats; the first has its own fixed counts, ten
// questions and four options.
constexpr int kMostQuestions = 50;
constexpr int kMostOptions = 6;
constexpr int kMostTyped = 1000; // far beyond what the quiz keeps of a typed answer

// The kinds of question as the record names them; one of one right option
// is named by no kind.
struct KindWord {
    TQuestionKind Kind;
    const char *File;
};
// These words stand in saved files, and the table serves both ways: kindWord writes from it,
// knownKind checks against it. A kind added to the quiz but not here would be recorded as if it
// had one right option.
constexpr KindWord kKinds[] = {
    {TQuestionKind::Several, "several"},
    {TQuestionKind::TrueFalse, "truefalse"},
    {TQuestionKind::Number, "number"},
    {TQuestionKind::Short, "short"},
};

QString kindWord(TQuestionKind kind)
{
    for (const KindWord &each : kKinds)
        if (each.Kind == kind)
            return QString::fromLatin1(each.File);
    // Empty for a kind without a row. RecordToJson then leaves "kind" out, which keeps such a
    // question within the second format.
    return {};
}

bool knownKind(const QString &word)
{
    return std::any_of(std::begin(kKinds), std::end(kKinds),
                       [&word](const KindWord &each) { return word == QLatin1String(each.File); });
}

// How a quiz ended, as the record file and the class table say it.
struct EndWords {
    TQuizEnd End;
    const char *File;
    const char *Table;
};
// File is plain ASCII and is matched again when a record is read, so a changed word makes older
// records unreadable. Table is UTF-8 and is used by EndNameRu alone.
constexpr EndWords kEnds[] = {
    {TQuizEnd::Finished, "finished", "завершён"},
    {TQuizEnd::TimeOut, "time-out", "время истекло"},
    {TQuizEnd::EndedEarly, "ended early", "прерван"},
};

const EndWords &wordsOf(TQuizEnd end)
{
    // The search result is dereferenced as found, so a new TQuizEnd value needs its row in kEnds
    // first.
    return *std::find_if(std::begin(kEnds), std::end(kEnds), [end](const EndWords &each) { return each.End == end; });
}

// ISO 8601 with a numeric offset, "+00:00" in UTC too.
QString isoTime(const QDateTime &time)
{
    // With a fixed offset Qt prints that offset, as in 15:05:01+03:00; a local time would be
    // printed without one. Offset zero comes out as Z, which is rewritten below. Qt::ISODate drops
    // milliseconds, so a time read back is in whole seconds.
    QString text = time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
    if (text.endsWith(u'Z')) {
        text.chop(1);
        text += QStringLiteral("+00:00");
    }
    return text;
}

bool isWhole(const QJsonValue &v, int low, int high)
{
    // toInt gives 0 for a fraction or a number beyond int, so 2.5 is compared with 0 and refused,
    // and so is 1e12. Both limits are themselves allowed.
    return v.isDouble() && v.toDouble() == double(v.toInt()) && v.toInt() >= low && v.toInt() <= high;
}

// One question's answer; `options`: how many options an answer may name.
// Seconds to a tenth, as the file keeps an answer's times.
double tenths(qint64 ms)
{
    // Rounds to the nearest tenth: 12345 ms gives 123.45, then 123, then 12.3, while 12350 ms
    // gives 12.4.
    return double(qRound64(double(ms) / 100)) / 10;
}

// Far above any quiz: a day.
constexpr double kLongestQuizSeconds = 24 * 3600;

// Reads one element of "questions". An absent optional field keeps TAnswer's default; one that is
// present with a wrong type or range, null included, rejects the answer and with it the whole
// record. `options` bounds "chosen" alone, the lists go by kMostOptions.
std::optional<TAnswer> answerFromJson(const QJsonValue &value, int options, int questions)
{
    const QJsonObject answer = value.toObject();
    const QJsonValue chosen = answer.value(QStringLiteral("chosen"));
    const QJsonValue right = answer.value(QStringLiteral("right"));
    // "chosen" must be there even when nothing was chosen: null says so and becomes 0, while a
    // missing one is refused. toObject gives an empty object for a value of another type, so the
    // lookups above may run before isObject is tested.
    if (!value.isObject() || !(chosen.isNull() || isWhole(chosen, 1, options)) || !right.isBool())
        return std::nullopt;
    TAnswer result;
    result.Chosen = chosen.isNull() ? 0 : chosen.toInt();
    result.Right = right.toBool();
    const QJsonValue shown = answer.value(QStringLiteral("shown"));
    if (!shown.isUndefined()) {
        // Places count from 1, so with ten questions 1 to 10 pass. 0 is refused because
        // RecordToJson leaves the field out instead.
        if (!isWhole(shown, 1, questions))
            return std::nullopt;
        result.Shown = shown.toInt();
    }
    const QJsonValue kind = answer.value(QStringLiteral("kind"));
    if (!kind.isUndefined()) {
        if (!kind.isString() || !knownKind(kind.toString()))
            return std::nullopt;
        result.Kind = kind.toString();
    }
    const QJsonValue ticked = answer.value(QStringLiteral("chosenOptions"));
    if (!ticked.isUndefined()) {
        if (!ticked.isArray() || ticked.toArray().size() > kMostOptions)
            return std::nullopt;
        for (const QJsonValue &each : ticked.toArray()) {
            if (!isWhole(each, 1, kMostOptions))
                return std::nullopt;
            result.ChosenSeveral.push_back(each.toInt());
        }
    }
    const QJsonValue typed = answer.value(QStringLiteral("typed"));
    if (!typed.isUndefined()) {
        // RecordToJson cuts the text to this same length, so what it wrote passes. An empty string
        // passes too and still counts as an answer, since Typed then holds a value.
        if (!typed.isString() || typed.toString().size() > kMostTyped)
            return std::nullopt;
        result.Typed = typed.toString();
    }
    const QJsonValue weights = answer.value(QStringLiteral("weights"));
    if (!weights.isUndefined()) {
        if (!weights.isArray() || weights.toArray().size() > kMostOptions)
            return std::nullopt;
        for (const QJsonValue &each : weights.toArray()) {
            // Weights may be negative or fractions, so isWhole does not fit here; -100 and 100
            // themselves pass.
            if (!each.isDouble() || each.toDouble() < -100 || each.toDouble() > 100)
                return std::nullopt;
            result.Weights.push_back(each.toDouble());
        }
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
    // Both times share one check; each pair holds a key and the field it fills. A missing key
    // leaves that field at -1.
    for (const auto &[key, ms] : {std::pair{"shownAt", &result.ShownMs}, std::pair{"answeredAt", &result.AnsweredMs}}) {
        const QJsonValue at = answer.value(QLatin1String(key));
        if (at.isUndefined())
            continue;
        // 86400 seconds still pass. The product is rounded because 12.3 * 1000 need not come out
        // exact in binary; the field gets 12300.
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
    // Table holds Cyrillic in UTF-8, which the fromLatin1 of EndName would garble.
    return QString::fromUtf8(wordsOf(end).Table);
}

// Works on a running quiz as well as an ended one, and builds a fresh record from the model at
// each call.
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
        // Without a set question the kind, the ticks, the typed answer and the weights stay empty,
        // so nothing in this answer calls for the third format.
        if (const TSetQuestion *asked = quiz.SetQuestion(q)) {
            TAnswer &answer = record.Answers[std::size_t(q)];
            answer.Kind = kindWord(asked->Kind);
            answer.ChosenSeveral = quiz.ChosenSeveral(q);
            answer.Typed = quiz.Typed(q);
            // Weights alone would raise the record to the third format, so they are copied only
            // for a kind that needs it anyway.
            if (asked->Kind == TQuestionKind::Several)
                answer.Weights = asked->Weights;
        }
        // To a tenth of a second, as the file keeps them.
        const auto toTenth = [](qint64 ms) { return ms < 0 ? ms : qRound64(double(ms) / 100) * 100; };
        // Rounding here as well as on writing keeps these times equal after a round trip: 12345
        // becomes 12300, is written as 12.3 and read as 12300. A negative value passes unchanged,
        // so -1 still means not known.
        record.Answers[std::size_t(q)].ShownMs = toTenth(quiz.ShownMs(q));
        record.Answers[std::size_t(q)].AnsweredMs = toTenth(quiz.AnsweredMs(q));
    }
    record.Skipped = quiz.Skipped();
    record.SetFileTime = quiz.SetFileTime();
    record.SetTitle = quiz.SetTitle();
    record.SetSha256 = quiz.SetSha256();
    record.End = end;
    record.Started = quiz.StartTime();
    // For a running quiz the moment of this call stands as the end, since RecordFromJson refuses a
    // record without a valid end time.
    record.Ended = quiz.IsEnded() ? quiz.EndTime() : QDateTime::currentDateTime();
    record.Seconds = quiz.SecondsUsed();
    return record;
}

QByteArray RecordToJson(const TQuizRecord &record)
{
    QJsonArray answers;
    bool third = false; // the record needs the third format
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
        if (!answer.Kind.isEmpty()) {
            third = true;
            each.insert(QStringLiteral("kind"), answer.Kind);
        }
        if (!answer.ChosenSeveral.empty()) {
            QJsonArray ticked;
            for (int option : answer.ChosenSeveral)
                ticked.append(option);
            each.insert(QStringLiteral("chosenOptions"), ticked);
        }
        if (answer.Typed)
            each.insert(QStringLiteral("typed"), answer.Typed->left(kMostTyped));
        if (!answer.Weights.empty()) {
            QJsonArray weights;
            for (double weight : answer.Weights)
                weights.append(weight);
            each.insert(QStringLiteral("weights"), weights);
        }
        // Names the same fields that RecordFromJson refuses in the older formats. One left out
        // here would be written under the second format and then refused on reading.
        third = third || !answer.ChosenSeveral.empty() || answer.Typed || !answer.Weights.empty();
        // Optional fields a reader of an earlier release passes over.
        if (answer.ShownMs >= 0)
            each.insert(QStringLiteral("shownAt"), tenths(answer.ShownMs));
        // 0 is a time like any other; only a negative one is left out.
        if (answer.AnsweredMs >= 0)
            each.insert(QStringLiteral("answeredAt"), tenths(answer.AnsweredMs));
        answers.append(each);
    }
    QJsonObject set{{QStringLiteral("title"), record.SetTitle}, {QStringLiteral("sha256"), record.SetSha256}};
    // Read by none of the versions before, and ignored by them: it needs no
    // new format.
    if (record.SetFileTime.isValid())
        set.insert(QStringLiteral("fileTime"), isoTime(record.SetFileTime));
    // The list forces the third format, because the reader refuses it in the second.
    if (!record.Skipped.empty()) {
        third = true;
        QJsonArray skipped;
        for (const TSkippedQuestion &each : record.Skipped)
            skipped.append(QJsonObject{{QStringLiteral("line"), each.Line}, {QStringLiteral("kind"), each.Kind}});
        set.insert(QStringLiteral("skipped"), skipped);
    }
    // Built last, when the answers and the skipped questions have settled `third`. The version
    // follows the content and not record.FormatVersion: a record read from a first-format file is
    // written as the second, with its set named. QJsonObject sorts its keys, so the file does not
    // keep the order given here.
    const QJsonObject object{
        {QStringLiteral("format"), kFormat},
        {QStringLiteral("formatVersion"), third ? kFormatVersion : kSecondFormatVersion},
        {QStringLiteral("set"), set},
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
    // `why` is written only on a refusal; after a success the caller's string is as it was.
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
    // toInt gives 0 for a version that is missing or no number, and 0 matches no format.
    const int version = o.value(QStringLiteral("formatVersion")).toInt();
    if (version != kFormatVersion && version != kSecondFormatVersion && version != kFirstFormatVersion)
        return fail(Say("TQuizRecord", "a record of another version of the quiz"));
    const QString wrong = Say("TQuizRecord", "a record with missing or wrong fields");

    TQuizRecord record;
    record.FormatVersion = version;
    // A first-format file is not searched for a set: SetTitle keeps its default, the built-in
    // title, and SetSha256 stays empty.
    if (version != kFirstFormatVersion) {
        const QJsonObject set = o.value(QStringLiteral("set")).toObject();
        const QJsonValue title = set.value(QStringLiteral("title"));
        const QJsonValue sha = set.value(QStringLiteral("sha256"));
        if (!title.isString() || !sha.isString())
            return fail(wrong);
        record.SetTitle = title.toString();
        record.SetSha256 = sha.toString();
        const QJsonValue fileTime = set.value(QStringLiteral("fileTime"));
        if (!fileTime.isUndefined()) {
            record.SetFileTime = QDateTime::fromString(fileTime.toString(), Qt::ISODate);
            if (!fileTime.isString() || !record.SetFileTime.isValid())
                return fail(wrong);
        }
        const QJsonValue skipped = set.value(QStringLiteral("skipped"));
        if (!skipped.isUndefined()) {
            // Of the two formats that reach this point, only the third may carry the list. A
            // skipped kind may be any string, known to kKinds or not.
            if (version == kSecondFormatVersion || !skipped.isArray() || skipped.toArray().size() > 10000)
                return fail(wrong);
            for (const QJsonValue &each : skipped.toArray()) {
                const QJsonObject one = each.toObject();
                if (!isWhole(one.value(QStringLiteral("line")), 1, 1 << 30) || !one.value(QStringLiteral("kind")).isString())
                    return fail(wrong);
                record.Skipped.push_back({one.value(QStringLiteral("line")).toInt(), one.value(QStringLiteral("kind")).toString()});
            }
        }
    }
    const QJsonArray answers = o.value(QStringLiteral("questions")).toArray();
    const int questions = int(answers.size());
    // A "questions" that is missing or no array comes out empty and is refused here too.
    if (version == kFirstFormatVersion ? questions != 10 : (questions < 1 || questions > kMostQuestions))
        return fail(wrong);
    const int options = version == kFirstFormatVersion ? 4 : kMostOptions;
    for (const QJsonValue &each : answers) {
        const std::optional<TAnswer> answer = answerFromJson(each, options, questions);
        // A first-format answer holds only what was chosen and whether it was right; a place, an
        // order or a time makes the record wrong.
        if (!answer
            || (version == kFirstFormatVersion
                && (answer->Shown || !answer->OptionsShown.empty() || answer->ShownMs >= 0 || answer->AnsweredMs >= 0)))
            return fail(wrong);
        // The counterpart of `third` in RecordToJson, for the first and second formats alike. It
        // looks at the values read, so an empty "chosenOptions" list counts as absent.
        if (version != kFormatVersion
            && (!answer->Kind.isEmpty() || !answer->ChosenSeveral.empty() || answer->Typed || !answer->Weights.empty()))
            return fail(wrong);
        record.Answers.push_back(*answer);
    }

    const auto isString = [&o](const char *key) { return o.value(QLatin1String(key)).isString(); };
    // Tested before the values are taken below, because toString and toInt would quietly turn a
    // wrong type into an empty string or 0. With ten questions a score of 0 to 10 passes.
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
    // `end` has to be tested before it is dereferenced below. A missing or malformed time parses
    // to an invalid QDateTime and is refused here as well.
    if (end == std::end(kEnds) || !record.Started.isValid() || !record.Ended.isValid())
        return fail(wrong);
    record.End = end->End;
    return record;
}

QString RecordFileName(const QDateTime &started, const QString &machine, quint64 random)
{
    // Each of the first 40 characters that is not an ASCII letter, digit or hyphen becomes a
    // hyphen: "lab 07.room" gives "lab-07-room". isLetterOrNumber alone would let Cyrillic letters
    // through, hence the test against 128.
    QString host;
    for (QChar c : machine.left(40))
        host += (c.unicode() < 128 && (c.isLetterOrNumber() || c == u'-')) ? c : QChar(u'-');
    if (host.isEmpty())
        host = QStringLiteral("machine");
    // UTC lets the names sort by start time whatever zone a machine is set to. The random part is
    // padded to 16 hex digits, so 255 becomes 00000000000000ff.
    return QStringLiteral("%1-%2-%3.json")
        .arg(started.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")), host)
        .arg(random, 16, 16, QChar(u'0'));
}

bool IsRecordFileName(const QString &name)
{
    // Has to change together with RecordFileName: the same bound of 40 characters and exactly 16
    // lower-case hex digits. The machine part may hold hyphens itself, as the fixed length of the
    // last part shows where it ends.
    static const QRegularExpression pattern(QStringLiteral("^\\d{8}T\\d{6}Z-[A-Za-z0-9-]{1,40}-[0-9a-f]{16}\\.json$"));
    return pattern.match(name).hasMatch();
}
