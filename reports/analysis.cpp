#include "reports/analysis.h"

#include "quiz/questions.h"

#include <algorithm>

namespace {

// Options the built-in set shows for every question.
constexpr int kBuiltInOptions = 4;

bool isRight(const TQuizRecord &record, std::size_t question)
{
    return question < record.Answers.size() && record.Answers[question].Right;
}

// Pearson's correlation of two series; NAN when either does not vary.
double correlation(const std::vector<double> &x, const std::vector<double> &y)
{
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
        for (const TAnswer &answer : record.Answers)
            options = std::max(options, answer.Chosen);
        builtIn = builtIn && record.SetSha256.isEmpty();
    }
    for (int option : key)
        options = std::max(options, option);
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
            const int chosen = q < records[r].Answers.size() ? records[r].Answers[q].Chosen : 0;
            ++each.Chosen[std::size_t(chosen)];
        }
        if (!records.empty())
            each.Facility = double(each.Right) / double(records.size());
        stats.Questions.push_back(std::move(each));
    }

    for (std::size_t q = 0; q < questions; ++q) {
        std::vector<double> rest(records.size());
        for (std::size_t r = 0; r < records.size(); ++r)
            rest[r] = total[r] - item[q][r];
        TQuestionStats &each = stats.Questions[q];
        each.Discrimination = correlation(item[q], rest);
        each.Weak = !std::isnan(each.Discrimination) && each.Discrimination < kWeakDiscrimination;
    }

    const double n = double(records.size());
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
