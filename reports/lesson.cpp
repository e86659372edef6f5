/*
 * Turns one scan of a results folder into the table of today's quizzes and writes it as
 * tab-separated text. PrintLesson scans; BuildLesson picks one source for a quiz (its record if
 * that is in, else its progress file), sorts and counts; the small text functions word the cells.
 * The file name ties a progress file to its record, so both must carry the same one. BuildLesson
 * reads no clock itself: the time and the date come in as arguments.
 */
#include "reports/lesson.h"

#include "reports/classtable.h"
#include "reports/folderscan.h"
#include "reports/heartbeat.h"
#include "reports/render.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>

namespace {

TLessonState stateOfEnd(TQuizEnd end)
{
    // No default here, so a compiler can warn when an enumerator is added; EndedEarly shares the
    // last return with a value outside the enumeration.
    switch (end) {
    case TQuizEnd::Finished:
        return TLessonState::Finished;
    case TQuizEnd::TimeOut:
        return TLessonState::TimeOut;
    case TQuizEnd::EndedEarly:
        break;
    }
    return TLessonState::EndedEarly;
}

TLessonState stateOfLive(TLiveState state)
{
    // Silent never comes from here: rowOfLive works it out from the time of arrival.
    switch (state) {
    case TLiveState::Running:
        return TLessonState::Running;
    case TLiveState::Finished:
        return TLessonState::Finished;
    case TLiveState::TimeOut:
        return TLessonState::TimeOut;
    case TLiveState::EndedEarly:
        break;
    }
    return TLessonState::EndedEarly;
}

TLessonRow rowOfRecord(const TFoundRecord &found)
{
    const TQuizRecord &r = found.Record;
    TLessonRow row;
    row.File = found.File;
    row.Surname = r.Surname;
    row.Grade = r.Grade;
    row.SetTitle = r.SetTitle;
    row.Machine = r.Machine;
    row.Started = r.Started;
    // The counts pass through the same type a progress file carries, so both kinds of row are
    // filled from the same fields. LeftSeconds keeps its -1, as a record means the quiz has ended.
    const TLiveProgress progress = LiveOfRecord(r, 1, TLiveState::Finished);
    row.Questions = progress.Questions;
    row.Reached = progress.Reached;
    row.Answered = progress.Answered;
    row.Score = r.Score;
    row.State = stateOfEnd(r.End);
    return row;
}

// file.Progress must be set, as it is dereferenced at once; BuildLesson turns away files without
// it first.
TLessonRow rowOfLive(const TLiveFile &file, qint64 nowMs, int silenceSeconds)
{
    const TLiveProgress &p = *file.Progress;
    TLessonRow row;
    row.File = file.File;
    row.Surname = p.Surname;
    row.Grade = p.Grade;
    row.SetTitle = p.SetTitle;
    row.Machine = p.Machine;
    row.Started = p.Started;
    row.Questions = p.Questions;
    row.Reached = p.Reached;
    row.Answered = p.Answered;
    row.Score = p.Score;
    row.State = stateOfLive(p.State);
    // An ended quiz has no time running and cannot fall silent, so both fields keep their
    // defaults.
    if (row.State != TLessonState::Running)
        return row;
    // The quiz clock's seconds when the file came, and the teacher's clock since.
    const qint64 since = std::max<qint64>(0, nowMs - file.ArrivedMs);
    // With a limit of 600 s, 120 s used and a file that came 45 s ago, 600 - 120 - 45 = 435 s are
    // left; an old file stops at 0.
    row.LeftSeconds = int(std::clamp<qint64>(p.LimitSeconds - p.Seconds - since / 1000, 0, p.LimitSeconds));
    // A quiz at exactly silenceSeconds is still in touch. The product is taken in 64 bits, and the
    // cap of a day keeps the seconds well inside an int.
    if (since > qint64(silenceSeconds) * 1000) {
        row.State = TLessonState::Silent;
        row.SilentSeconds = int(std::min<qint64>(since / 1000, 24 * 3600));
    }
    return row;
}

} // namespace

TLesson BuildLesson(const TFolderContents &contents, qint64 nowMs, int silenceSeconds, const QDate &today)
{
    TLesson lesson;
    // These point into contents.Records and hold only while that vector is left alone, as it is
    // here. Of two records with one name the later wins.
    QHash<QString, const TFoundRecord *> records;
    for (const TFoundRecord &found : contents.Records)
        records.insert(found.File, &found);
    QSet<QString> shown;
    for (const TLiveFile &file : contents.Live) {
        // Unreadable files are listed before the date test, whatever day they came, since they
        // carry no start date to judge by.
        if (!file.Progress) {
            lesson.Bad.push_back({QLatin1String(kLiveFolderName) + u'/' + file.File, file.Why, file.Why});
            continue;
        }
        // Either date is enough, the arrival or the pupil's own start. A file with neither is
        // passed over and its name stays out of `shown`.
        if (QDateTime::fromMSecsSinceEpoch(file.ArrivedMs).date() != today && file.Progress->Started.date() != today)
            continue;
        shown.insert(file.File);
        const auto record = records.constFind(file.File);
        lesson.Rows.push_back(record != records.constEnd() ? rowOfRecord(**record)
                                                            : rowOfLive(file, nowMs, silenceSeconds));
    }
    // Records that no progress file has brought in yet; here Started alone decides the day. The
    // test of `shown` keeps a quiz from getting two rows.
    for (const TFoundRecord &found : contents.Records)
        if (!shown.contains(found.File) && found.Record.Started.date() == today)
            lesson.Rows.push_back(rowOfRecord(found));

    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    // Digits compare as numbers, so class 5 comes before class 10.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(lesson.Rows.begin(), lesson.Rows.end(), [&](const TLessonRow &a, const TLessonRow &b) {
        if (const int grade = collator.compare(a.Grade.trimmed(), b.Grade.trimmed()))
            return grade < 0;
        if (const int surname = collator.compare(a.Surname.trimmed(), b.Surname.trimmed()))
            return surname < 0;
        // std::sort keeps no order among equals, so the file name settles rows of the same class
        // and surname.
        return a.File < b.File;
    });
    for (const TLessonRow &row : lesson.Rows) {
        // Out of time counts as finished; a running quiz is in no counter, only in Rows.size().
        lesson.Finished += row.State == TLessonState::Finished || row.State == TLessonState::TimeOut ? 1 : 0;
        lesson.EndedEarly += row.State == TLessonState::EndedEarly ? 1 : 0;
        lesson.Silent += row.State == TLessonState::Silent ? 1 : 0;
    }
    return lesson;
}

QString LessonStateText(const TLessonRow &row)
{
    switch (row.State) {
    case TLessonState::Running:
        return QStringLiteral("идёт");
    case TLessonState::Finished:
        return QStringLiteral("завершён, %1 из %2").arg(row.Score).arg(row.Questions);
    case TLessonState::TimeOut:
        return QStringLiteral("время истекло, %1 из %2").arg(row.Score).arg(row.Questions);
    case TLessonState::EndedEarly:
        return QStringLiteral("прерван");
    case TLessonState::Silent:
        // Whole minutes, at least one: 45 s reads as 1, 200 s as 3.
        return QStringLiteral("нет связи %1 мин").arg(std::max(1, row.SilentSeconds / 60));
    }
    return {};
}

QString ReachedText(const TLessonRow &row)
{
    return QStringLiteral("%1 из %2").arg(row.Reached).arg(row.Questions);
}

QString LeftText(const TLessonRow &row)
{
    return row.LeftSeconds < 0 ? QStringLiteral("—") : MinutesAndSeconds(row.LeftSeconds);
}

QString LessonCountsText(const TLesson &lesson)
{
    QString text = QStringLiteral("начали %1, закончили %2").arg(lesson.Rows.size()).arg(lesson.Finished);
    // Interrupted quizzes are named only when there are some; the silent count is printed even at
    // 0.
    if (lesson.EndedEarly)
        text += QStringLiteral(", прерваны %1").arg(lesson.EndedEarly);
    return text + QStringLiteral(", нет связи %1").arg(lesson.Silent);
}

QByteArray RenderLessonText(const TLesson &lesson)
{
    QString text = LessonCountsText(lesson) + u'\n';
    // Printable turns tabs and line breaks inside a name into U+FFFD, so a row keeps its six
    // columns and its one line.
    for (const TLessonRow &row : lesson.Rows)
        text += QStringList{Printable(row.Grade), Printable(row.Surname), Printable(row.SetTitle),
                            Printable(row.Machine), ReachedText(row), LessonStateText(row)}
                    .join(u'\t')
            + u'\n';
    return text.toUtf8();
}

int PrintLesson(const QString &folder, QByteArray &out, QByteArray &errors)
{
    TFolderScan scan(folder);
    scan.Scan();
    HeartbeatDone(); // the rest is this process's own work
    const TFolderContents &contents = scan.Contents();
    if (!contents.Readable) {
        // The two-argument arg() fills both places in one pass, so a %2 inside a folder name stays
        // as it is.
        errors += QStringLiteral("arithquiz: %1: %2\n").arg(Printable(folder), contents.Error).toUtf8();
        return 1;
    }
    const TLesson lesson =
        BuildLesson(contents, QDateTime::currentMSecsSinceEpoch(), LessonSilenceSeconds(), QDate::currentDate());
    // Unreadable progress files are only reported: the table is still printed and the result is
    // still 0.
    for (const TSkippedFile &bad : lesson.Bad)
        errors += QStringLiteral("arithquiz: skipped %1: %2\n").arg(Printable(bad.File), bad.Why).toUtf8();
    out += RenderLessonText(lesson);
    return 0;
}
