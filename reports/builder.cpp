/*
 * Turns the shown records into report inputs, one for each question set. BuildReport groups the
 * rows by title and hash, and CountRow settles each row's score, exclusion and mark from the
 * record, the set and the teacher's decisions. The row then goes through addTo into its class's
 * figures and the set's totals, while a copy of its record goes to Analyse unless it is excluded.
 * FolderContext gathers the sets, marks, decisions and settings that steer this; the builder only
 * reads them.
 */
#include "reports/builder.h"

#include "reports/classtable.h"
#include "records/schoolsettings.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <utility>

namespace {

// Whether the answer to question `q` is right by `key`: its one right
// option where the key names one (an answer with none chosen is never
// right), else as the record says (typed answers, several right options).
bool rightByKey(const TAnswer &answer, std::size_t q, const std::vector<int> &key)
{
    // With the key {2, 0}, question 0 needs option 2, while question 1, and a question past the
    // key's end, falls through to the record's own flag.
    if (q < key.size() && key[q] > 0)
        return answer.Chosen != 0 && answer.Chosen == key[q];
    return answer.Right;
}

int scoreByKey(const TQuizRecord &record, const std::vector<int> &key)
{
    // The loop runs over the answers, not the key, so key entries beyond the record's last answer
    // add nothing.
    int score = 0;
    for (std::size_t q = 0; q < record.Answers.size(); ++q)
        score += rightByKey(record.Answers[q], q, key) ? 1 : 0;
    return score;
}

QString withReason(const QString &what, const QString &reason)
{
    // The two-argument arg() replaces both places in one pass, so a "%1" typed in the reason stays
    // as text.
    return reason.trimmed().isEmpty() ? what : QStringLiteral("%1 (%2)").arg(what, reason.trimmed());
}

// Keeps running means, so no list of scores is needed. An excluded row raises only the Excluded
// count.
void addTo(TClassFigures &figures, const TReportRow &row)
{
    if (row.Excluded) {
        ++figures.Excluded;
        return;
    }
    const double n = double(figures.Counted);
    // `n` is the count before this row: a mean of 6 over 2 rows and a new 9 give (6 * 2 + 9) / 3 =
    // 7. NAN stands for "no value yet" and is replaced by the first value.
    const auto mean = [n](double before, double value) { return std::isnan(before) ? value : (before * n + value) / (n + 1); };
    figures.MeanScore = mean(figures.MeanScore, row.Score);
    if (!std::isnan(row.Share()))
        figures.MeanShare = mean(figures.MeanShare, row.Share());
    // Raised after the means, which need the old count.
    ++figures.Counted;
    // The mark is its own index into Marks; the 0 of a row without a mark is not tallied.
    if (row.Mark >= 2 && row.Mark <= 5)
        ++figures.Marks[std::size_t(row.Mark)];
}

} // namespace

// The decisions apply in a fixed order, the later one winning: the record's score, the corrected
// key, the teacher's score, then exclusion. A record of 6 that the key makes 7 and the teacher
// makes 9 ends at 9, and Decision tells both steps, 6 → 7 and 7 → 9.
TReportRow CountRow(const TFoundRecord &found, const std::vector<TFlag> &flags, const TSetInfo &set,
                    const TReportContext &context)
{
    TReportRow row;
    row.Found = found;
    row.Flags = flags;
    const TQuizRecord &r = found.Record;
    // Without a question count from the set, the record's own number of answers is the maximum.
    row.Max = set.Questions > 0 ? set.Questions : int(r.Answers.size());
    row.Score = r.Score;
    QStringList decisions;
    if (const TRemarkDecision *remark = context.Decisions.RemarkOf(r.SetTitle, r.SetSha256)) {
        const int remarked = scoreByKey(r, remark->Key);
        if (remarked != row.Score)
            decisions << withReason(
                QStringLiteral("перепроверена по исправленному ключу: %1 → %2").arg(row.Score).arg(remarked),
                remark->Reason);
        row.Score = remarked;
    }
    const auto decision = context.Decisions.Records.find(found.File);
    if (decision != context.Decisions.Records.end()) {
        const TRecordDecision &d = decision->second;
        // The optional is tested apart from its value, so a corrected score of 0 counts. With a
        // maximum of 10, a correction to 12 is refused: the row keeps the score it had and the
        // text says so.
        if (d.Score && *d.Score >= 0 && *d.Score <= row.Max) {
            decisions << withReason(
                QStringLiteral("баллы исправлены учителем: %1 → %2").arg(row.Score).arg(*d.Score), d.Reason);
            row.Score = *d.Score;
        } else if (d.Score) {
            decisions << QStringLiteral("исправление баллов на %1 не применено: больше максимума %2")
                             .arg(*d.Score)
                             .arg(row.Max);
        }
        // An excluded row keeps its score for display; it loses its mark here and its place in the
        // totals in addTo.
        if (d.Exclude) {
            row.Excluded = true;
            decisions << QStringLiteral("исключена: %1")
                             .arg(d.Reason.trimmed().isEmpty() ? QStringLiteral("решение учителя") : d.Reason.trimmed());
        }
    }
    row.Decision = decisions.join(QStringLiteral("; "));
    // Has to come after the decisions, as the mark follows from the final score.
    row.Mark = row.Excluded ? 0 : context.Marks.MarkOf(row.Score, row.Max);
    return row;
}

std::vector<TReportInput> BuildReport(const std::vector<TShownRecord> &rows, const TReportContext &context)
{
    static const TSetCatalogue builtIn;
    const TSetCatalogue &sets = context.Sets ? *context.Sets : builtIn;

    std::map<std::pair<QString, QString>, std::vector<TShownRecord>> bySet;
    for (const TShownRecord &shown : rows)
        bySet[{shown.Found->Record.SetTitle, shown.Found->Record.SetSha256}].push_back(shown);
    // The empty group passes through the same loop as a filled one, so it still gets its title,
    // marks, notes and an all-zero histogram.
    if (bySet.empty())
        bySet[{TQuizRecord::BuiltInSetTitle(), QString()}];
    QHash<QString, int> titles;
    for (const auto &entry : bySet)
        ++titles[entry.first.first];
    // The rows shown may hold only one of two sets with the same title. Raising its count from 1
    // to 2 makes the test for Label below true all the same.
    for (const QString &title : context.SharedTitles)
        titles[title] = std::max(titles.value(title), 2);

    std::vector<TReportInput> inputs;
    for (const auto &[id, shown] : bySet) {
        TReportInput input;
        int answered = 0;
        for (const TShownRecord &each : shown)
            answered = std::max(answered, int(each.Found->Record.Answers.size()));
        input.Set = sets.Info(id.first, id.second, answered);
        input.Title = input.Set.Label(titles.value(id.first) > 1);
        input.Marks = context.Marks;
        input.Teacher = context.Teacher;
        input.Subject = context.Subject;
        // One slot for each score from 0 to the maximum: 10 questions need 11 slots.
        input.Histogram.assign(std::size_t(std::max(0, input.Set.Questions)) + 1, 0);
        const TRemarkDecision *remark = context.Decisions.RemarkOf(id.first, id.second);
        // The corrected key replaces the set's key as a whole, and the same key serves the
        // answers' flags and Analyse, which keeps both in step.
        std::vector<int> key = remark ? remark->Key : input.Set.Key;

        std::vector<TQuizRecord> counted;
        std::map<QString, std::size_t> classPlace;
        for (const TShownRecord &each : shown) {
            TReportRow row = CountRow(*each.Found, *each.Flags, input.Set, context);
            const QDate day = row.Found.Record.Started.date();
            input.From = input.From.isValid() ? std::min(input.From, day) : day;
            input.To = input.To.isValid() ? std::max(input.To, day) : day;
            const QString grade = row.Found.Record.Grade.trimmed();
            // Remembers each class's index, not a pointer, because ByClass may move its elements
            // as it grows. Classes stand in the order they first appear in the rows.
            const auto [at, added] = classPlace.try_emplace(grade, input.ByClass.size());
            if (added) {
                input.ByClass.emplace_back();
                input.ByClass.back().Grade = grade;
            }
            addTo(input.ByClass[at->second], row);
            addTo(input.All, row);
            if (!row.Excluded) {
                // A score beyond the set's question count has no bar, though it is still in the
                // means.
                if (row.Score >= 0 && std::size_t(row.Score) < input.Histogram.size())
                    ++input.Histogram[std::size_t(row.Score)];
                // A copy, since the flags rewritten below are for the analysis; the row keeps the
                // record as it was read.
                TQuizRecord record = row.Found.Record;
                // Marked again by the corrected key, the analysis counts the answers as the scores do.
                if (remark)
                    for (std::size_t q = 0; q < record.Answers.size(); ++q)
                        record.Answers[q].Right = rightByKey(record.Answers[q], q, key);
                counted.push_back(std::move(record));
            }
            // Moved last, because the steps above still read the row.
            input.Rows.push_back(std::move(row));
        }
        // A range chosen in the context replaces the one found from the rows, each end on its own.
        if (context.From.isValid())
            input.From = context.From;
        if (context.To.isValid())
            input.To = context.To;
        QStringList classes;
        for (const TClassFigures &figures : input.ByClass)
            classes << figures.Grade;
        input.Classes = context.Grade.isEmpty() ? classes.join(QStringLiteral(", ")) : context.Grade;
        input.Stats = Analyse(counted, key);
        // Number counts from 1, the set's questions from 0. A Number of 0 would wrap to a huge
        // index and fail the bound test.
        if (input.Set.Set)
            for (TQuestionStats &q : input.Stats.Questions)
                if (std::size_t(q.Number - 1) < input.Set.Set->Questions.size())
                    q.Options = int(input.Set.Set->Questions[std::size_t(q.Number - 1)].Options.size());

        if (!context.DecisionsProblem.isEmpty())
            input.Notes << context.DecisionsProblem;
        if (!input.Set.Known())
            input.Notes << QStringLiteral("Файл этого набора вопросов не найден: тексты вопросов и верные ответы "
                                          "неизвестны, показаны номера (набор можно указать: --set ФАЙЛ).");
        if (remark)
            input.Notes << withReason(QStringLiteral("Записи этого теста перепроверены учителем по исправленному ключу"),
                                      remark->Reason)
                    + u'.';
        if (input.All.Excluded > 0)
            input.Notes << QStringLiteral("В итоги не вошли записи, исключённые учителем: %1.").arg(input.All.Excluded);
        inputs.push_back(std::move(input));
    }
    return inputs;
}

QString ScoreOutOf(const TReportRow &row)
{
    return QStringLiteral("%1 из %2").arg(row.Score).arg(row.Max);
}

QString MarkText(const TReportRow &row)
{
    return row.Mark ? QString::number(row.Mark) : QStringLiteral("—");
}

// Leaves Grade, From, To and SharedTitles at their defaults for the caller to fill. Trouble with
// the decisions goes into DecisionsProblem, not `problems`, and BuildReport puts it among each
// input's notes.
TReportContext FolderContext(const QString &folder, const QStringList &setFiles, QStringList *problems)
{
    TReportContext context;
    context.Sets = std::make_shared<const TSetCatalogue>(TeacherSets(setFiles, problems));
    context.Marks = SchoolMarkScale(problems);
    const TDecisionsRead decisions = ReadDecisions(folder);
    context.Decisions = decisions.Decisions;
    context.DecisionsProblem = decisions.Problem;
    const QSettings settings = SchoolSettings();
    context.Teacher = settings.value(QStringLiteral("report/teacher")).toString();
    context.Subject = settings.value(QStringLiteral("report/subject")).toString();
    return context;
}

QStringList SharedTitles(const std::vector<TFoundRecord> &records)
{
    // Sets of hashes, so many records of one question set count once; a title is shared from its
    // second distinct hash. The order of the result follows the hash table and is not sorted.
    QHash<QString, QSet<QString>> hashes;
    for (const TFoundRecord &found : records)
        hashes[found.Record.SetTitle].insert(found.Record.SetSha256);
    QStringList shared;
    for (auto it = hashes.begin(); it != hashes.end(); ++it)
        if (it.value().size() > 1)
            shared << it.key();
    return shared;
}
