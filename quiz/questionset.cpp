#include "quiz/questionset.h"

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

namespace {

void shuffled(std::vector<int> &items, const std::function<int(int)> &random)
{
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
    for (const TSetQuestion &question : set.Questions) {
        std::vector<int> options(question.Options.size());
        std::iota(options.begin(), options.end(), 1);
        const bool rows = !question.Options.empty() && question.Options.front().empty();
        if (shuffle != TShuffle::None && !rows)
            shuffled(options, random);
        shown.Options.push_back(std::move(options));
    }
    return shown;
}
