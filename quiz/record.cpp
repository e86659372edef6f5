#include "quiz/record.h"

#include "quiz/clock.h"
#include "quiz/questions.h"
#include "quiz/registration.h"

#include "frame/convert.h"
#include "frame/windowset.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>

namespace {

const QString kFormat = QStringLiteral("arithquiz-result");
constexpr int kFormatVersion = 2;
// A set has at most this many questions and options; a record claiming more is not one of ours.
constexpr int kMostQuestions = 1000;
constexpr int kMostOptions = 100;

struct EndWord {
    TQuizEnd End;
    const char *Word;
    const char *Russian;
};
constexpr EndWord kEnds[] = {
    {TQuizEnd::Finished, "finished", "завершён"},
    {TQuizEnd::TimeOut, "time-out", "время истекло"},
    {TQuizEnd::EndedEarly, "ended early", "прерван"},
};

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

} // namespace

QString BuiltInSetTitle()
{
    return QStringLiteral("Арифметическая прогрессия");
}

QString EndName(TQuizEnd end)
{
    for (const EndWord &each : kEnds)
        if (each.End == end)
            return QString::fromLatin1(each.Word);
    return {};
}

QString EndNameRu(TQuizEnd end)
{
    for (const EndWord &each : kEnds)
        if (each.End == end)
            return QString::fromUtf8(each.Russian);
    return {};
}

TQuizRecord RecordOf(const TWindowSet &forms, TQuizEnd end)
{
    TQuizRecord record;
    record.Surname = forms.Form1->Edit1->Text();
    record.Grade = forms.Form1->Edit2->Text();
    record.Score = StrToInt(forms.Form7->Label6->Caption());
    const auto questions = forms.Questions();
    record.Answers.resize(questions.size());
    record.SetTitle = BuiltInSetTitle();
    for (std::size_t q = 0; q < questions.size(); ++q) {
        const auto options = questions[q]->Options();
        for (std::size_t o = 0; o < options.size(); ++o)
            if (options[o]->Checked())
                record.Answers[q].Chosen = int(o) + 1;
        record.Answers[q].Right = record.Answers[q].Chosen == questions[q]->Question().Correct;
    }
    record.End = end;
    record.Seconds = StrToInt(forms.Form7->Label2->Caption()) * 60 + StrToInt(forms.Form7->Label4->Caption());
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
        answers.append(each);
    }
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
        {QStringLiteral("set"),
         QJsonObject{{QStringLiteral("title"), record.SetTitle}, {QStringLiteral("sha256"), record.SetSha256}}},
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
        return fail(QStringLiteral("damaged or incomplete (%1 at byte %2)").arg(error.errorString()).arg(error.offset));
    const QJsonObject o = document.object();
    if (!document.isObject() || o.value(QStringLiteral("format")).toString() != kFormat)
        return fail(QStringLiteral("not a record of this quiz"));
    const int version = o.value(QStringLiteral("formatVersion")).toInt();
    if (version != 1 && version != kFormatVersion)
        return fail(QStringLiteral("a record of another version of the quiz"));

    const auto isString = [&o](const char *key) { return o.value(QLatin1String(key)).isString(); };
    const auto isWhole = [](const QJsonValue &v, int low, int high) {
        return v.isDouble() && v.toDouble() == double(v.toInt()) && v.toInt() >= low && v.toInt() <= high;
    };
    const auto wrong = [&fail] { return fail(QStringLiteral("a record with missing or wrong fields")); };
    TQuizRecord record;
    record.FormatVersion = version;
    const QJsonArray answers = o.value(QStringLiteral("questions")).toArray();
    // The first format knew only the built-in ten questions of four options.
    const int questions = version == 1 ? 10 : int(std::min<qsizetype>(answers.size(), kMostQuestions + 1));
    const int options = version == 1 ? 4 : kMostOptions;
    if (!isString("surname") || !isString("class") || !isString("machine") || !isString("version")
        || !isWhole(o.value(QStringLiteral("score")), 0, questions)
        || !isWhole(o.value(QStringLiteral("secondsUsed")), 0, 1 << 30) || answers.size() != questions || questions < 1
        || questions > kMostQuestions)
        return wrong();
    record.Surname = o.value(QStringLiteral("surname")).toString();
    record.Grade = o.value(QStringLiteral("class")).toString();
    record.Machine = o.value(QStringLiteral("machine")).toString();
    record.Version = o.value(QStringLiteral("version")).toString();
    record.Score = o.value(QStringLiteral("score")).toInt();
    record.Seconds = o.value(QStringLiteral("secondsUsed")).toInt();
    if (version == 1) {
        record.SetTitle = BuiltInSetTitle();
    } else {
        const QJsonValue set = o.value(QStringLiteral("set"));
        const QJsonValue title = set.toObject().value(QStringLiteral("title"));
        const QJsonValue sha = set.toObject().value(QStringLiteral("sha256"));
        static const QRegularExpression hex(QStringLiteral("^([0-9a-f]{64})?$"));
        if (!set.isObject() || !title.isString() || !sha.isString() || !hex.match(sha.toString()).hasMatch())
            return wrong();
        record.SetTitle = title.toString();
        record.SetSha256 = sha.toString();
    }

    const QString ended = o.value(QStringLiteral("ended")).toString();
    const auto end = std::find_if(std::begin(kEnds), std::end(kEnds),
                                  [&ended](const EndWord &each) { return ended == QLatin1String(each.Word); });
    record.Started = QDateTime::fromString(o.value(QStringLiteral("startTime")).toString(), Qt::ISODate);
    record.Ended = QDateTime::fromString(o.value(QStringLiteral("endTime")).toString(), Qt::ISODate);
    if (end == std::end(kEnds) || !record.Started.isValid() || !record.Ended.isValid())
        return wrong();
    record.End = end->End;
    record.Answers.resize(std::size_t(questions));
    for (int q = 0; q < questions; ++q) {
        const QJsonObject answer = answers[q].toObject();
        const QJsonValue chosen = answer.value(QStringLiteral("chosen"));
        const QJsonValue right = answer.value(QStringLiteral("right"));
        if (!(chosen.isNull() || isWhole(chosen, 1, options)) || !right.isBool())
            return wrong();
        TAnswer &each = record.Answers[std::size_t(q)];
        each.Chosen = chosen.isNull() ? 0 : chosen.toInt();
        each.Right = right.toBool();
        if (version == 1)
            continue;
        const QJsonValue shown = answer.value(QStringLiteral("shown"));
        const QJsonValue order = answer.value(QStringLiteral("optionsShown"));
        if (!(shown.isUndefined() || isWhole(shown, 1, questions)) || !(order.isUndefined() || order.isArray()))
            return wrong();
        each.Shown = shown.toInt();
        for (const QJsonValue option : order.toArray()) {
            if (!isWhole(option, 1, options))
                return wrong();
            each.OptionsShown.push_back(option.toInt());
        }
    }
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

TWriteFailure WriteRecordFile(const QString &folder, const QString &name, const QByteArray &data)
{
    const QFileInfo where(folder);
    if (!where.isDir())
        return TWriteFailure::NoFolder;
    QSaveFile file(QDir(folder).filePath(name));
    errno = 0;
    // The flush is checked before the commit: a commit after a failed flush
    // (a full disk) would still put the incomplete file in place.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush()
        && file.error() == QFileDevice::NoError && file.commit();
    if (written)
        return TWriteFailure::None;
    const int error = errno;
    file.cancelWriting(); // the temporary file goes with `file`
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return TWriteFailure::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return TWriteFailure::NotAllowed;
    case ENOENT:
    case ENOTDIR:
        return TWriteFailure::NoFolder;
    default:
        return QFileInfo(folder).isWritable() ? TWriteFailure::Other : TWriteFailure::NotAllowed;
    }
}
