/*
 * Checks each record against itself, its answer key, its file's times and the folder's other
 * records, and words each disagreement as a flag. Both FlagRecords differ only in how they find a
 * record's key; flagRecords does the work in two passes, first counting pupils and indexing starts
 * and answers, then running the checks, because a record may match one that comes after it. The
 * checks append to one list per record, so the order of their calls is the TFlagKind order
 * promised to callers.
 */
#include "reports/flags.h"

#include "quiz/plural.h"

#include <QHash>

#include <algorithm>
#include <functional>

namespace {

// In the record's own offset, as the class table shows its start.
QString when(const QDateTime &time, const TQuizRecord &record)
{
    // A file time of 07:05 UTC beside a start at offset +03:00 reads 10:05, whatever the time zone
    // of the teacher's machine.
    return time.toOffsetFromUtc(record.Started.offsetFromUtc()).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// Surname and class as the same pupil types them on another day.
QString pupilKey(const TQuizRecord &record)
{
    // Outer and repeated spaces, letter case and ё against е make no difference: " Королёв " and
    // "королев" are one pupil.
    const auto norm = [](const QString &text) {
        return text.simplified().toCaseFolded().replace(QChar(u'ё'), QChar(u'е'));
    };
    // The set is part of the key, so one pupil taking two different sets is not counted twice.
    // simplified() leaves no line break in class or surname, so the separator keeps the two apart.
    return norm(record.Grade) + QChar(u'\n') + norm(record.Surname) + QChar(u'\n') + record.SetTitle + QChar(u'\n')
        + record.SetSha256;
}

QString numbers(const std::vector<int> &list)
{
    QStringList words;
    for (int each : list)
        words << QString::number(each);
    return words.join(QStringLiteral(", "));
}

// "2 раза", "5 раз", "22 раза".
QString times(int count)
{
    return QStringLiteral("%1 %2").arg(count).arg(PluralForm(count, "раз", "раза", "раз"));
}

QString ownerPart(const TFoundRecord &found)
{
    // The text brings its own comma, so it can be appended to a sentence and vanishes when the
    // owner is not known.
    return found.Owner.isEmpty() ? QString() : QStringLiteral(", владелец файла %1").arg(found.Owner);
}

// Makes two separate checks: the score against the record's own marks, then each mark against the
// answer given. Neither depends on the other, so a record can get both flags.
void scoreFlags(const TQuizRecord &record, const std::vector<int> &key, std::vector<TFlag> &flags)
{
    int marked = 0;
    for (const TAnswer &answer : record.Answers)
        marked += answer.Right ? 1 : 0;
    if (record.Score != marked)
        flags.push_back({TFlagKind::ScoreMismatch,
                         QStringLiteral("Баллы в записи (%1) не равны числу верных ответов в ней (%2).")
                             .arg(record.Score)
                             .arg(marked)});

    // Checked against the key of the record's own set, where it is known and
    // the question has one right option; a question with no answer (no
    // option chosen or ticked, nothing typed) is never right.
    const bool keyHolds = !key.empty();
    std::vector<int> wrong;
    int byKey = 0;
    for (std::size_t q = 0; q < record.Answers.size(); ++q) {
        const TAnswer &answer = record.Answers[q];
        // Options count from 1, since a Chosen of 0 means none; a key entry of 0 therefore stands
        // for a question the key cannot settle.
        const bool known = keyHolds && q < key.size() && key[q] > 0;
        // Without a key the record's own mark is kept unless nothing was answered. With key {3,
        // 0}, option 3 chosen and marked right, and question 2 marked right but left blank, the
        // result is right, then not right: wrong becomes {2} and byKey 1.
        const bool right = known ? answer.Chosen == key[q] : answer.Right && answer.Answered();
        byKey += right ? 1 : 0;
        if (right != answer.Right)
            wrong.push_back(int(q) + 1);
    }
    if (!wrong.empty())
        flags.push_back(
            {TFlagKind::KeyMismatch,
             QStringLiteral("Пометки «верно/неверно» не сходятся с выбранными ответами и ключом в "
                            "%1 %2: по ключу баллов %3.")
                 .arg(wrong.size() == 1 ? QStringLiteral("вопросе") : QStringLiteral("вопросах"), numbers(wrong))
                 .arg(byKey)});
}

// Answers chosen within moments of their question showing, several in a
// row (in the order shown): the longest such run.
void speedFlags(const TQuizRecord &record, std::vector<TFlag> &flags)
{
    // A question that was never shown (a negative ShownMs) is left out altogether, so it neither
    // lengthens nor breaks a run.
    std::vector<std::size_t> order;
    for (std::size_t q = 0; q < record.Answers.size(); ++q)
        if (record.Answers[q].ShownMs >= 0)
            order.push_back(q);
    std::sort(order.begin(), order.end(), [&record](std::size_t a, std::size_t b) {
        return record.Answers[a].ShownMs < record.Answers[b].ShownMs;
    });
    std::vector<int> run;
    std::vector<int> longest;
    for (std::size_t q : order) {
        const TAnswer &answer = record.Answers[q];
        // Shown at 10000 ms, an answer at 11999 is fast and one at 12000 is not. An answer with no
        // option chosen is not fast either, so it ends the run.
        const bool fast = answer.Chosen != 0 && answer.AnsweredMs >= 0
            && answer.AnsweredMs - answer.ShownMs < kFastAnswerMs;
        if (fast)
            run.push_back(int(q) + 1);
        else
            run.clear();
        // Only a strictly longer run replaces the longest, so of two equal runs the earlier one is
        // reported.
        if (run.size() > longest.size())
            longest = run;
    }
    // The text gives the limit in whole seconds by integer division: 2000 prints as 2, but a limit
    // of 2500 would print as 2 as well.
    if (int(longest.size()) >= kFastAnswersInARow)
        flags.push_back({TFlagKind::FastAnswers,
                         QStringLiteral("Ответы на вопросы %1 выбраны меньше чем через %2 с после показа вопроса, "
                                        "%3 подряд: успел ли ученик их прочитать?")
                             .arg(numbers(longest))
                             .arg(kFastAnswerMs / 1000)
                             .arg(longest.size())});
}

// The same start on the same machine in one question set: one quiz, two records.
QString startKey(const TQuizRecord &record)
{
    // An empty key means that the start cannot be compared; otherwise all records lacking a start
    // or machine would look like copies of each other.
    if (!record.Started.isValid() || record.Machine.isEmpty())
        return {};
    // Taken in UTC, the same instant written with two different offsets gives one key.
    return record.Started.toUTC().toString(Qt::ISODateWithMs) + QChar(u'\n') + record.Machine + QChar(u'\n')
        + record.SetTitle + QChar(u'\n') + record.SetSha256;
}

// The same answers at the same times: known only where the record keeps the times.
QString answersKey(const TQuizRecord &record)
{
    QString key = record.SetSha256;
    // Becomes true once a single answer has its time. Without times, two pupils who merely chose
    // the same options would share a key, so such a record gets an empty one.
    bool timed = false;
    for (const TAnswer &answer : record.Answers) {
        timed = timed || answer.AnsweredMs >= 0;
        // Option 2 shown at 1500 and answered at 4200 adds "|2@1500/4200"; a difference of one
        // millisecond anywhere makes another key.
        key += QStringLiteral("|%1@%2/%3").arg(answer.Chosen).arg(answer.ShownMs).arg(answer.AnsweredMs);
    }
    return timed ? key : QString();
}

QString pupilName(const TQuizRecord &record)
{
    // Both fields are filled in one arg() call, so a surname typed as "%2" stays as typed; chained
    // calls would substitute into it.
    return QStringLiteral("«%1» (%2)").arg(record.Surname.simplified(), record.Grade.simplified());
}

// One flag per other record this one matches, naming it.
void copyFlags(const TFolderContents &contents, std::size_t i, const QMultiHash<QString, std::size_t> &starts,
               const QMultiHash<QString, std::size_t> &answers, std::vector<TFlag> &flags)
{
    const TFoundRecord &found = contents.Records[i];
    const QString start = startKey(found.Record);
    const QString given = answersKey(found.Record);
    std::vector<std::size_t> others;
    for (const std::size_t j : starts.values(start))
        if (j != i && !start.isEmpty())
            others.push_back(j);
    // Equal answers and times count only between different pupils, and a record already matched by
    // its start is not listed again.
    for (const std::size_t j : answers.values(given))
        if (j != i && !given.isEmpty() && pupilKey(contents.Records[j].Record) != pupilKey(found.Record)
            && std::find(others.begin(), others.end(), j) == others.end())
            others.push_back(j);
    // The hash returns its values in no useful order; sorting by index names the matches in the
    // order of the records.
    std::sort(others.begin(), others.end());
    // Matches are mutual: three records with one start get two flags each, and nothing here says
    // which is the original.
    for (const std::size_t j : others) {
        const TFoundRecord &other = contents.Records[j];
        const bool sameStart = startKey(other.Record) == start;
        flags.push_back({TFlagKind::CopyOf,
                         QStringLiteral("Совпадает с записью %1 (файл %2): %3 — копия?")
                             .arg(pupilName(other.Record), other.File,
                                  sameStart ? QStringLiteral("то же время начала на том же компьютере")
                                            : QStringLiteral("те же ответы в те же секунды"))});
    }
}

void fileFlags(const TFoundRecord &found, std::vector<TFlag> &flags)
{
    const TQuizRecord &record = found.Record;
    // A gap of exactly 60 seconds still passes. A file modified before its birth, as a copy that
    // keeps its old time can be, gives a negative gap and is not flagged here.
    if (found.Birth.isValid() && found.Modified.isValid() && found.Birth.secsTo(found.Modified) > kRewriteSeconds)
        flags.push_back({TFlagKind::ChangedAfterWritten,
                         QStringLiteral("Файл изменён после записи: создан %1, изменён %2%3.")
                             .arg(when(found.Birth, record), when(found.Modified, record), ownerPart(found))});

    // The file is made while the quiz runs or when it ends: its first time
    // falls within a lesson of the quiz's, and no time of it comes before.
    const QDateTime first = found.Birth.isValid() ? std::min(found.Birth, found.Modified) : found.Modified;
    // With the file's time or either end of the quiz unknown there is nothing to compare, and no
    // flag is raised.
    if (!first.isValid() || !record.Started.isValid() || !record.Ended.isValid())
        return;
    const QDateTime earliest = record.Started.addSecs(-kLessonSeconds);
    const QDateTime latest = record.Ended.addSecs(kLessonSeconds);
    // A quiz from 10:00 to 10:20 accepts a first file time from 09:15 to 11:05, both included.
    // right(5) keeps only the "HH:mm" of the end.
    if (first < earliest || first > latest)
        flags.push_back({TFlagKind::TimesDisagree,
                         QStringLiteral("Время файла (%1) и время теста в записи (%2–%3) расходятся больше чем на "
                                        "урок (45 мин)%4.")
                             .arg(when(first, record), when(record.Started, record),
                                  when(record.Ended, record).right(5), ownerPart(found))});
}

// Declared ahead because both FlagRecords call it before its body. keyOf returns an empty list for
// a record whose set's key is not known.
std::vector<std::vector<TFlag>> flagRecords(const TFolderContents &contents,
                                            const std::function<std::vector<int>(const TQuizRecord &)> &keyOf);

} // namespace

std::vector<std::vector<TFlag>> FlagRecords(const TFolderContents &contents, const std::vector<int> &key)
{
    // The key given is the built-in set's.
    return flagRecords(contents, [&key](const TQuizRecord &record) {
        // An empty hash marks a record of the built-in set. Another set's record gets no key,
        // since this one would judge its answers by the wrong questions.
        return record.SetSha256.isEmpty() ? key : std::vector<int>{};
    });
}

std::vector<std::vector<TFlag>> FlagRecords(const TFolderContents &contents, const TSetCatalogue &sets)
{
    return flagRecords(contents, [&sets](const TQuizRecord &record) { return sets.KeyOf(record); });
}

namespace {

std::vector<std::vector<TFlag>> flagRecords(const TFolderContents &contents,
                                            const std::function<std::vector<int>(const TQuizRecord &)> &keyOf)
{
    QHash<QString, int> pupils;
    QMultiHash<QString, std::size_t> starts;
    QMultiHash<QString, std::size_t> answers;
    for (std::size_t i = 0; i < contents.Records.size(); ++i) {
        const TQuizRecord &record = contents.Records[i].Record;
        ++pupils[pupilKey(record)];
        // Empty keys stay out of both indexes, so records that cannot be compared never meet
        // there.
        if (const QString key = startKey(record); !key.isEmpty())
            starts.insert(key, i);
        if (const QString key = answersKey(record); !key.isEmpty())
            answers.insert(key, i);
    }

    std::vector<std::vector<TFlag>> all;
    all.reserve(contents.Records.size());
    for (std::size_t i = 0; i < contents.Records.size(); ++i) {
        const TFoundRecord &found = contents.Records[i];
        const TQuizRecord &record = found.Record;
        std::vector<TFlag> flags;
        scoreFlags(record, keyOf(record), flags);
        speedFlags(record, flags);
        // The count includes this record, so each of a pupil's three records is flagged with "3
        // раза", the first one too.
        if (const int count = pupils.value(pupilKey(record)); count > 1)
            flags.push_back(
                {TFlagKind::SamePupilAgain,
                 QStringLiteral("Тот же ученик (фамилия и класс) записан в этом тесте %1.").arg(times(count))});
        copyFlags(contents, i, starts, answers, flags);
        if (record.End == TQuizEnd::EndedEarly)
            flags.push_back({TFlagKind::EndedEarly,
                             QStringLiteral("Тест не окончен (прерван): баллы только за ответы, данные до того.")});
        fileFlags(found, flags);
        all.push_back(std::move(flags));
    }
    return all;
}

} // namespace

// Each text is a full sentence with its own end mark, so a space is enough between them; no flags
// give an empty line.
QString FlagLine(const std::vector<TFlag> &flags)
{
    QStringList texts;
    for (const TFlag &flag : flags)
        texts << flag.Text;
    return texts.join(QStringLiteral(" "));
}
