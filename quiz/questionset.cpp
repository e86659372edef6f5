/*
 * Gives a question set's texts in plain form, judges typed answers and draws the order one pupil
 * sees. A typed answer goes to TypedRight, which normalises it with TypedNumber or ComparedAnswer
 * and tests it against the question's ranges or answers. Present leaves the set as it is and
 * returns index lists over it; chance enters only through the caller's random.
 */
#include "quiz/questionset.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numeric>

QString PlainText(const TRichText &text)
{
    QString plain;
    for (const TRun &run : text) {
        if (run.Kind == TRun::TKind::Break)
            plain += u'\n';
        else if (run.Kind == TRun::TKind::Text)
            plain += run.Text;
        else
            plain += u' ' + run.Text;
    }
    return plain;
}

// The numbers come out ascending, and TQuizModel::Right relies on that when it compares them with
// the sorted ticks. Weights of 50, -100 and 50 give 1 and 3.
std::vector<int> TSetQuestion::RightOptions() const
{
    std::vector<int> right;
    if (Kind == TQuestionKind::Several) {
        for (std::size_t i = 0; i < Weights.size(); ++i)
            if (Weights[i] > 0)
                right.push_back(int(i + 1));
    } else if (Right > 0) {
        right.push_back(Right);
    }
    return right;
}

std::optional<double> TypedNumber(const QString &typed)
{
    QString text;
    // Spaces inside the number go too, so "1 000,5" is read as 1000.5.
    for (const QChar c : typed)
        if (!c.isSpace())
            text += c == u',' ? QChar(u'.') : c == QChar(0x2212) ? QChar(u'-') : c;
    if (text.startsWith(u'+'))
        text.remove(0, 1);
    static const QRegularExpression kNumber(QStringLiteral("^-?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    if (!kNumber.match(text).hasMatch())
        return std::nullopt;
    // Digits alone can still be too large for a double; such input counts as no number.
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString ComparedAnswer(const QString &text)
{
    // Lowering the case first lets one replacement cover both Ё and ё.
    return text.simplified().toLower().replace(QChar(u'ё'), QChar(u'е'));
}

bool TypedRight(const TSetQuestion &question, const QString &typed)
{
    if (question.Kind == TQuestionKind::Number) {
        const std::optional<double> number = TypedNumber(typed);
        if (!number)
            return false;
        // The tolerance's edges count as right, whatever the last bit of the
        // decimal fractions says (3.4 for 3.5 ± 0.1).
        for (const TNumberRange &range : question.Numbers) {
            // Grows with the larger bound, as rounding errors do, but is at least 1e-9: a range of
            // 3.4 to 3.6 gets 3.6e-9.
            const double slack = 1e-9 * std::max({1.0, std::abs(range.Low), std::abs(range.High)});
            if (*number >= range.Low - slack && *number <= range.High + slack)
                return true;
        }
        return false;
    }
    if (question.Kind == TQuestionKind::Short) {
        const QString compared = ComparedAnswer(typed);
        if (compared.isEmpty())
            return false;
        for (const QString &answer : question.Answers)
            if (ComparedAnswer(answer) == compared)
                return true;
    }
    return false;
}

QString SetVersionName(const QString &title, const QString &sha256, const QDateTime &fileTime)
{
    if (sha256.isEmpty())
        return title;
    const QString version = sha256.left(8);
    if (!fileTime.isValid())
        return QStringLiteral("%1 (вариант %2)").arg(title, version);
    return QStringLiteral("%1 (вариант от %2, %3)").arg(title, fileTime.toString(QStringLiteral("dd.MM.yyyy")), version);
}

namespace {

void shuffled(std::vector<int> &items, const std::function<int(int)> &random)
{
    // Swaps from the back with a partner at 0 to i, i itself included, so an item may stay where
    // it is. An empty or single-item list never calls random.
    for (int i = int(items.size()) - 1; i > 0; --i)
        std::swap(items[std::size_t(i)], items[std::size_t(random(i + 1))]);
}

} // namespace

TPresentation Present(const TQuestionSet &set, TShuffle shuffle, const std::function<int(int)> &random)
{
    TPresentation shown;
    shown.Shuffle = shuffle;
    shown.Order.resize(set.Questions.size());
    std::iota(shown.Order.begin(), shown.Order.end(), 0);
    if (shuffle == TShuffle::All)
        shuffled(shown.Order, random);
    // Runs in the set's order, not in shown.Order, so Options[q] belongs to question q wherever
    // that is shown.
    for (const TSetQuestion &question : set.Questions) {
        std::vector<int> options(question.Options.size());
        std::iota(options.begin(), options.end(), 1);
        // Options that point at the rows of a picture, and "Верно" before
        // "Неверно", keep their order.
        const bool rows = !question.Options.empty() && question.Options.front().empty();
        if (shuffle != TShuffle::None && !rows && question.Kind != TQuestionKind::TrueFalse)
            shuffled(options, random);
        shown.Options.push_back(std::move(options));
    }
    return shown;
}
