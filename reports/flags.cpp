#include "reports/flags.h"

#include <QHash>

#include <algorithm>
#include <functional>

namespace {

// In the record's own offset, as the class table shows its start.
QString when(const QDateTime &time, const TQuizRecord &record)
{
    return time.toOffsetFromUtc(record.Started.offsetFromUtc()).toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

// Surname and class as the same pupil types them on another day.
QString pupilKey(const TQuizRecord &record)
{
    const auto norm = [](const QString &text) {
        return text.simplified().toCaseFolded().replace(QChar(u'ё'), QChar(u'е'));
    };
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
    const bool few = count % 10 >= 2 && count % 10 <= 4 && (count % 100 < 12 || count % 100 > 14);
    return QStringLiteral("%1 %2").arg(count).arg(few ? QStringLiteral("раза") : QStringLiteral("раз"));
}

QString ownerPart(const TFoundRecord &found)
{
    return found.Owner.isEmpty() ? QString() : QStringLiteral(", владелец файла %1").arg(found.Owner);
}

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

    // An answer with no option chosen is never right.
    const bool keyHolds = !key.empty();
    std::vector<int> wrong;
    int byKey = 0;
    for (std::size_t q = 0; q < record.Answers.size(); ++q) {
        const TAnswer &answer = record.Answers[q];
        const bool known = keyHolds && q < key.size() && key[q] > 0;
        const bool right = known ? answer.Chosen == key[q] : answer.Right && answer.Chosen != 0;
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

void fileFlags(const TFoundRecord &found, std::vector<TFlag> &flags)
{
    const TQuizRecord &record = found.Record;
    if (found.Birth.isValid() && found.Modified.isValid() && found.Birth.secsTo(found.Modified) > kRewriteSeconds)
        flags.push_back({TFlagKind::ChangedAfterWritten,
                         QStringLiteral("Файл изменён после записи: создан %1, изменён %2%3.")
                             .arg(when(found.Birth, record), when(found.Modified, record), ownerPart(found))});

    // The file is made while the quiz runs or when it ends: its first time
    // falls within a lesson of the quiz's, and no time of it comes before.
    const QDateTime first = found.Birth.isValid() ? std::min(found.Birth, found.Modified) : found.Modified;
    if (!first.isValid() || !record.Started.isValid() || !record.Ended.isValid())
        return;
    const QDateTime earliest = record.Started.addSecs(-kLessonSeconds);
    const QDateTime latest = record.Ended.addSecs(kLessonSeconds);
    if (first < earliest || first > latest)
        flags.push_back({TFlagKind::TimesDisagree,
                         QStringLiteral("Время файла (%1) и время теста в записи (%2–%3) расходятся больше чем на "
                                        "урок (45 мин)%4.")
                             .arg(when(first, record), when(record.Started, record),
                                  when(record.Ended, record).right(5), ownerPart(found))});
}

std::vector<std::vector<TFlag>> flagRecords(const TFolderContents &contents,
                                            const std::function<std::vector<int>(const TQuizRecord &)> &keyOf);

} // namespace

std::vector<std::vector<TFlag>> FlagRecords(const TFolderContents &contents, const std::vector<int> &key)
{
    // The key given is the built-in set's.
    return flagRecords(contents, [&key](const TQuizRecord &record) {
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
    for (const TFoundRecord &found : contents.Records)
        ++pupils[pupilKey(found.Record)];

    std::vector<std::vector<TFlag>> all;
    all.reserve(contents.Records.size());
    for (const TFoundRecord &found : contents.Records) {
        const TQuizRecord &record = found.Record;
        std::vector<TFlag> flags;
        scoreFlags(record, keyOf(record), flags);
        if (const int count = pupils.value(pupilKey(record)); count > 1)
            flags.push_back(
                {TFlagKind::SamePupilAgain,
                 QStringLiteral("Тот же ученик (фамилия и класс) записан в этом тесте %1.").arg(times(count))});
        if (record.End == TQuizEnd::EndedEarly)
            flags.push_back({TFlagKind::EndedEarly,
                             QStringLiteral("Тест не окончен (прерван): баллы только за ответы, данные до того.")});
        fileFlags(found, flags);
        all.push_back(std::move(flags));
    }
    return all;
}

} // namespace

QString FlagLine(const std::vector<TFlag> &flags)
{
    QStringList texts;
    for (const TFlag &flag : flags)
        texts << flag.Text;
    return texts.join(QStringLiteral(" "));
}
