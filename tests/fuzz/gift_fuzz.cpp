// Any bytes given to the GIFT parser end in a set, a list of problems, or
// both, and the problems name lines of the file; a set without errors is one
// the quiz can run (of every kind: one or several right options,
// true/false, numbers, short answers), and writing it out and reading it
// back gives the same set. Nothing else may happen: no crash, no leak, no endless parsing.
#include "quiz/gift.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void broken(const char *what)
{
    std::fprintf(stderr, "ParseGift broke its promise: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const TGiftParsed parsed = ParseGift(bytes, QStringLiteral("/sets/fuzz.gift"));
    // Lines end in LF, CR LF or CR: at most one a CR or LF byte.
    const qsizetype lines = bytes.count('\n') + bytes.count('\r') + 1;
    for (const TSetProblem &problem : parsed.Problems)
        if (problem.Line < 0 || problem.Line > lines || problem.Message.isEmpty())
            broken("a problem on no line of the file");
    if (!parsed.Good())
        return 0;
    const TQuestionSet &set = parsed.Set;
    if (set.Questions.empty() || set.Questions.size() > TQuestionSet::MaxQuestions)
        broken("a good set of no or too many questions");
    for (const TSetQuestion &question : set.Questions) {
        const int options = int(question.Options.size());
        switch (question.Kind) {
        case TQuestionKind::Choice:
        case TQuestionKind::TrueFalse:
            if (options < TQuestionSet::MinOptions || options > TQuestionSet::MaxOptions || question.Right < 1
                || question.Right > options)
                broken("a good question with a wrong count of options or no right one");
            break;
        case TQuestionKind::Several:
            if (options < TQuestionSet::MinOptions || options > TQuestionSet::MaxOptions
                || question.Weights.size() != question.Options.size() || question.RightOptions().size() < 2)
                broken("a good question of several right options without them");
            break;
        case TQuestionKind::Number:
            if (question.Numbers.empty() || !question.Options.empty())
                broken("a good numeric question without a right number");
            for (const TNumberRange &range : question.Numbers)
                if (!(range.Low <= range.High))
                    broken("a range upside down");
            break;
        case TQuestionKind::Short:
            if (question.Answers.isEmpty() || !question.Options.empty())
                broken("a good short-answer question without a right answer");
            for (const QString &answer : question.Answers)
                if (answer.trimmed().isEmpty() || answer.size() > kMaxTypedAnswer)
                    broken("an empty or overlong right answer");
            break;
        }
        if (question.Picture.split(u'/').contains(QStringLiteral("..")) || question.Picture.startsWith(u'/'))
            broken("a picture out of the set's folder");
    }
    const TGiftParsed again = ParseGift(ExportGift(set), QStringLiteral("/sets/fuzz.gift"));
    if (AnyError(again.Problems) || again.Set.Questions != set.Questions || again.Set.Title != set.Title)
        broken("the set written out reads back as another");
    return 0;
}
