/*
 * Turns the records of one question set into per-question and group figures, and words the
 * findings in Russian for the teacher. Analyse first fixes how many questions and options there
 * are, then fills a right/wrong table and each record's score. The correlations, the comparison of
 * thirds, the spread and KR-20 are worked out from these, so the scores must be complete before
 * those steps. DistractorNotes and TooSmallWarning read only the finished figures and never go
 * back to the records.
 */
#include "reports/analysis.h"

#include "quiz/questions.h"

#include <algorithm>

namespace {

// Options the built-in set shows for every question.
constexpr int kBuiltInOptions = 4;

// A record with fewer answers than the group has questions counts as wrong on the ones it lacks,
// so they still weigh on the facility.
bool isRight(const TQuizRecord &record, std::size_t question)
{
    return question < record.Answers.size() && record.Answers[question].Right;
}

// Counts one record's answer to a question into `chosen` (indexed as
// TQuestionStats::Chosen): no answer at all into [0], each option chosen or
// ticked into its own place. An answer typed is an answer, in no option's place.
void countChoice(const TQuizRecord &record, std::size_t question, std::vector<int> &chosen)
{
    if (question >= record.Answers.size() || !record.Answers[question].Answered()) {
        ++chosen[0];
        return;
    }
    const TAnswer &answer = record.Answers[question];
    const auto count = [&chosen](int option) {
        // Zero must not pass: an answer that names no option, such as a typed one, would otherwise
        // be counted in [0] as no answer.
        if (option > 0 && std::size_t(option) < chosen.size())
            ++chosen[std::size_t(option)];
    };
    count(answer.Chosen);
    for (int option : answer.ChosenSeveral)
        count(option);
}

// Pearson's correlation of two series; NAN when either does not vary.
double correlation(const std::vector<double> &x, const std::vector<double> &y)
{
    // `y` must be at least as long as `x`, whose size drives both loops.
    const double n = double(x.size());
    if (x.size() < 2)
        return NAN;
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= n;
    my /= n;
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    if (sxx <= 0 || syy <= 0)
        return NAN;
    return sxy / std::sqrt(sxx * syy);
}

} // namespace

// Element q of `key` belongs to element q of each record's Answers. The result has as many
// questions as the longest of them all, even when there are no records.
TGroupStats Analyse(const std::vector<TQuizRecord> &records, const std::vector<int> &key)
{
    TGroupStats stats;
    stats.Records = int(records.size());
    stats.TooSmall = stats.Records < kEnoughRecords;

    std::size_t questions = key.size();
    int options = 0;
    bool builtIn = !records.empty();
    for (const TQuizRecord &record : records) {
        questions = std::max(questions, record.Answers.size());
        for (const TAnswer &answer : record.Answers) {
            options = std::max(options, answer.Chosen);
            for (int option : answer.ChosenSeveral)
                options = std::max(options, option);
        }
        // One record that names a set is enough to turn this off; an empty group does not count as
        // built-in either.
        builtIn = builtIn && record.SetSha256.isEmpty();
    }
    for (int option : key)
        options = std::max(options, option);
    // Gives an option nobody chose its own zero count: if the highest option seen is 3, Chosen
    // still gets five places, [0] to [4].
    if (builtIn)
        options = std::max(options, kBuiltInOptions);

    // item[q][r]: 1 when record r has question q right.
    std::vector<std::vector<double>> item(questions, std::vector<double>(records.size(), 0.0));
    std::vector<double> total(records.size(), 0.0);
    for (std::size_t q = 0; q < questions; ++q) {
        TQuestionStats each;
        each.Number = int(q) + 1;
        each.CorrectOption = q < key.size() ? key[q] : 0;
        each.Chosen.assign(std::size_t(options) + 1, 0);
        for (std::size_t r = 0; r < records.size(); ++r) {
            const bool right = isRight(records[r], q);
            item[q][r] = right ? 1.0 : 0.0;
            total[r] += item[q][r];
            each.Right += right ? 1 : 0;
            countChoice(records[r], q, each.Chosen);
        }
        if (!records.empty())
            each.Facility = double(each.Right) / double(records.size());
        stats.Questions.push_back(std::move(each));
    }

    for (std::size_t q = 0; q < questions; ++q) {
        std::vector<double> rest(records.size());
        // The question's own point is taken out, or it would correlate with itself: a record with
        // 7 right, this one among them, has a rest of 6.
        for (std::size_t r = 0; r < records.size(); ++r)
            rest[r] = total[r] - item[q][r];
        TQuestionStats &each = stats.Questions[q];
        each.Discrimination = correlation(item[q], rest);
        // A question that all or none had right does not vary, so its discrimination is NAN and it
        // is not marked weak.
        each.Weak = !std::isnan(each.Discrimination) && each.Discrimination < kWeakDiscrimination;
    }

    // The upper and the lower third by score, ties kept in the records' order;
    // in a group too small for the figures to mean much, not compared.
    const std::size_t third = records.size() >= std::size_t(kEnoughRecords) ? records.size() / 3 : 0;
    // Rounding down keeps the thirds apart: 11 records give the first 3 and the last 3, with 5 in
    // neither.
    if (third > 0) {
        std::vector<std::size_t> order(records.size());
        for (std::size_t r = 0; r < order.size(); ++r)
            order[r] = r;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return total[a] > total[b]; });
        for (std::size_t q = 0; q < questions; ++q) {
            TQuestionStats &each = stats.Questions[q];
            each.UpperChosen.assign(each.Chosen.size(), 0);
            each.LowerChosen.assign(each.Chosen.size(), 0);
            for (std::size_t i = 0; i < third; ++i) {
                countChoice(records[order[i]], q, each.UpperChosen);
                countChoice(records[order[order.size() - 1 - i]], q, each.LowerChosen);
            }
        }
    }

    const double n = double(records.size());
    // Leaves the mean, spread and KR-20 at NAN instead of dividing by zero.
    if (records.empty())
        return stats;
    double sum = 0;
    for (double score : total)
        sum += score;
    stats.Mean = sum / n;
    double squares = 0;
    for (double score : total)
        squares += (score - stats.Mean) * (score - stats.Mean);
    if (records.size() >= 2)
        stats.StdDev = std::sqrt(squares / (n - 1));
    // KR-20 with the population variances of the items and of the score.
    const double variance = squares / n;
    const double k = double(questions);
    // Facility * (1 - Facility) is a variance divided by n, so the score's must be too. Two
    // questions, both right in one record and both wrong in the other: scores 2 and 0, variance 1,
    // item variances 0.25 + 0.25, KR-20 = 2 / 1 * (1 - 0.5) = 1.
    if (questions >= 2 && variance > 0) {
        double itemVariance = 0;
        for (const TQuestionStats &each : stats.Questions)
            itemVariance += each.Facility * (1.0 - each.Facility);
        stats.Kr20 = k / (k - 1) * (1.0 - itemVariance / variance);
    }
    return stats;
}

std::vector<int> BuiltInAnswerKey()
{
    std::vector<int> key;
    for (const TQuestion &question : kQuestions)
        key.push_back(question.Correct);
    return key;
}

QString TooSmallWarning(const TGroupStats &stats)
{
    if (!stats.TooSmall)
        return {};
    return QStringLiteral("Записей меньше %1 (%2): различение и надёжность по такой группе мало что значат.")
        .arg(kEnoughRecords)
        .arg(stats.Records);
}

// Without a known right option there is nothing to compare with, so the list stays empty. One
// option can earn both notes, and equal counts earn none.
QStringList DistractorNotes(const TQuestionStats &question, const std::function<QString(int)> &optionText)
{
    QStringList notes;
    const int key = question.CorrectOption;
    if (key <= 0 || std::size_t(key) >= question.Chosen.size())
        return notes;
    const auto name = [&](int option) {
        const QString words = optionText ? optionText(option) : QString();
        return words.isEmpty() ? QStringLiteral("ответ %1").arg(option) : QStringLiteral("ответ %1 («%2»)").arg(option).arg(words);
    };
    // One less than the size, because [0] counts those who gave no answer.
    const int options = question.Options > 0 ? question.Options : int(question.Chosen.size()) - 1;
    for (int option = 1; option <= options && std::size_t(option) < question.Chosen.size(); ++option) {
        if (option == key)
            continue;
        const int chosen = question.Chosen[std::size_t(option)];
        if (chosen > question.Chosen[std::size_t(key)])
            notes << QStringLiteral("Неверный %1 выбрали чаще верного: %2 против %3.")
                         .arg(name(option))
                         .arg(chosen)
                         .arg(question.Chosen[std::size_t(key)]);
        // In a small group UpperChosen is empty, so the size test skips this note. LowerChosen is
        // indexed on the strength of that same test: the two must have equal length, as Analyse
        // makes them.
        if (std::size_t(option) < question.UpperChosen.size()
            && question.UpperChosen[std::size_t(option)] > question.LowerChosen[std::size_t(option)])
            notes << QStringLiteral("Неверный %1 в сильной трети группы выбирали чаще, чем в слабой (%2 против %3): "
                                    "проверьте вопрос и ключ.")
                         .arg(name(option))
                         .arg(question.UpperChosen[std::size_t(option)])
                         .arg(question.LowerChosen[std::size_t(option)]);
    }
    return notes;
}
