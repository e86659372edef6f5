// A question set as data: what each question says, its options and its right
// one, in the order of the set's file. The built-in ten are one such set
// (BuiltInSet); a teacher's set comes from a GIFT file (quiz/gift.h). The
// question windows of a set are built from this at run time
// (quiz/setwindows.h); the record counts answers in this numbering.
#pragma once

#include <QString>

#include <functional>
#include <vector>

// A piece of a text as a pupil sees it: plain text, a subscript or a
// superscript written after the text before it, or a line break.
struct TRun {
    enum class TKind { Text, Sub, Sup, Break };
    TKind Kind = TKind::Text;
    QString Text; // empty for a break
    bool operator==(const TRun &) const = default;
};
using TRichText = std::vector<TRun>;

// The text with its scripts written inline and a break as a new line; for
// messages and screen readers ("а 1; a 2; 4").
QString PlainText(const TRichText &text);

struct TSetQuestion {
    QString Title; // the question's name in the file (::name::), may be empty
    TRichText Text;
    QString Picture;                // file name in the set's folder; empty: none
    std::vector<TRichText> Options; // 2 to 6; an empty option points at a row of the picture
    int Right = 0;                  // 1-based
    int Line = 0;                   // where the question starts in its file; not part of equality

    bool operator==(const TSetQuestion &other) const
    {
        return Title == other.Title && Text == other.Text && Picture == other.Picture && Options == other.Options
            && Right == other.Right;
    }
};

struct TQuestionSet {
    static constexpr int MaxQuestions = 50;
    static constexpr int MinOptions = 2;
    static constexpr int MaxOptions = 6;

    QString Title;  // the set's name: the file's $CATEGORY, else the file's name
    QString File;   // the set's file; empty for the built-in set
    QString Folder; // where its pictures are: the file's folder, or the built-in resources
    QString Sha256; // hex SHA-256 of the file's bytes; empty for the built-in set
    std::vector<TSetQuestion> Questions;

    bool BuiltIn() const { return File.isEmpty(); }
    // The minutes a pupil has unless the school says otherwise: 10 for the
    // built-in ten, one a question for another set.
    int DefaultMinutes() const { return BuiltIn() ? 10 : int(Questions.size()); }
};

// Shuffling, per pupil: none, the options of each question, or the options
// and the order of the questions. Options that point at the rows of a
// picture keep their order, or they would point at the wrong rows.
enum class TShuffle { None, Options, All };

// The order one pupil sees a set in.
struct TPresentation {
    TShuffle Shuffle = TShuffle::None;
    std::vector<int> Order;                // the set's question indices (0-based) in the order shown
    std::vector<std::vector<int>> Options; // per question of the set: its option numbers (1-based) in the order shown
};

// `random(n)`: a number from 0 to n - 1.
TPresentation Present(const TQuestionSet &set, TShuffle shuffle, const std::function<int(int)> &random);

inline constexpr const char *kBuiltInTitle = "Арифметическая прогрессия";

// The built-in ten as a set: the same texts (each index written as a
// subscript after its letter, in place of the spaces the design leaves for
// it), options, right answers and picture as the designed windows.
TQuestionSet BuiltInSet();
