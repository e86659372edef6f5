// The built-in ten (kQuestions, laid out by hand in quiz/questions.cpp) as a
// question set, the form --export-questions writes and a set's windows show.
#include "quiz/questions.h"
#include "quiz/questionset.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The text with each index as a subscript right after its letter; the spaces
// the design leaves after the letter for the index go.
TRichText textOf(const TQuestion &q)
{
    const QString text = QString::fromUtf8(q.Text);
    std::vector<TQuestion::Index> indices(q.Indices.begin(), q.Indices.end());
    std::sort(indices.begin(), indices.end(), [](const auto &a, const auto &b) { return a.Letter < b.Letter; });
    TRichText rich;
    int from = 0;
    for (const TQuestion::Index &index : indices) {
        rich.push_back({TRun::TKind::Text, text.mid(from, index.Letter + 1 - from)});
        rich.push_back({TRun::TKind::Sub, QString::fromUtf8(index.Text)});
        from = index.Letter + 1;
        while (from < text.size() && text[from] == u' ')
            ++from;
    }
    rich.push_back({TRun::TKind::Text, text.mid(from)});
    if (q.Hint) {
        rich.push_back({TRun::TKind::Break, {}});
        rich.push_back({TRun::TKind::Text, QString::fromUtf8(q.Hint)});
    }
    return rich;
}

} // namespace

TQuestionSet BuiltInSet()
{
    TQuestionSet set;
    set.Title = QString::fromUtf8(kBuiltInTitle);
    set.Folder = QStringLiteral(":/assets");
    for (const TQuestion &q : kQuestions) {
        TSetQuestion question;
        question.Title = QString::fromUtf8(q.Caption);
        question.Text = textOf(q);
        if (q.Picture)
            question.Picture = QFileInfo(QString::fromUtf8(q.Picture)).fileName();
        for (const TQuestion::Option &option : q.Options)
            question.Options.push_back(
                option.Caption ? TRichText{{TRun::TKind::Text, QString::fromUtf8(option.Caption)}} : TRichText{});
        question.Right = q.Correct;
        set.Questions.push_back(std::move(question));
    }
    return set;
}
