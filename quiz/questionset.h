// A question set as data: what each question says, its options and its right
// one, in the order of the set's file. The built-in ten are one such set
// (BuiltInSet); a teacher's set comes from a GIFT file (quiz/gift.h). The
// question windows of a set are built from this at run time
// (quiz/setwindows.h); the record counts answers in this numbering.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// A piece of a text as a pupil sees it: plain text, a subscript or a
// superscript written after the text before it, or a line break; plain text
// may be bold or italic.
struct TRun {
    enum class TKind { Text, Sub, Sup, Break };
    TKind Kind = TKind::Text;
    QString Text; // empty for a break
    bool Bold = false;
    bool Italic = false;
    bool operator==(const TRun &) const = default;
};
using TRichText = std::vector<TRun>;

// The text with its scripts written inline and a break as a new line; for
// messages and screen readers ("а 1; a 2; 4").
QString PlainText(const TRichText &text);

// What a question asks for: one option of several, some of several (check
// boxes), true or false (two options "Верно" and "Неверно"), a number, or a
// short answer typed in.
enum class TQuestionKind { Choice, Several, TrueFalse, Number, Short };

// A number is right when it lies from Low to High, both included.
struct TNumberRange {
    double Low = 0;
    double High = 0;
    bool operator==(const TNumberRange &) const = default;
};

struct TSetQuestion {
    QString Title; // the question's name in the file (::name::), may be empty
    TQuestionKind Kind = TQuestionKind::Choice;
    TRichText Text;
    QString Picture;                // file name in the set's folder; empty: none
    std::vector<TRichText> Options; // 2 to 6; an empty option points at a row of the picture
    int Right = 0;                  // 1-based: the right option of one (Choice, TrueFalse)
    std::vector<double> Weights;    // Several: each option's weight in the file, in percent (right: above 0)
    std::vector<TNumberRange> Numbers; // Number: the right ones
    QStringList Answers;            // Short: the right ones, as written
    int Line = 0;                   // where the question starts in its file; not part of equality

    bool operator==(const TSetQuestion &other) const
    {
        return Title == other.Title && Kind == other.Kind && Text == other.Text && Picture == other.Picture
            && Options == other.Options && Right == other.Right && Weights == other.Weights
            && Numbers == other.Numbers && Answers == other.Answers;
    }
    // The options a pupil ticks for the question to be right (Several).
    std::vector<int> RightOptions() const;
    bool Typed() const { return Kind == TQuestionKind::Number || Kind == TQuestionKind::Short; }
};

// A question of the file that the quiz does not ask, and why ("эссе").
struct TSkippedQuestion {
    int Line = 0;
    QString Kind;
    bool operator==(const TSkippedQuestion &) const = default;
};

// The longest answer a pupil can type, and the longest right answer a file
// may give: a number or a few words.
inline constexpr int kMaxTypedAnswer = 100;

// What a pupil typed, as a number: comma or point, spaces and a leading +
// ignored; nothing when it is not one ("1/2", "5 м").
std::optional<double> TypedNumber(const QString &typed);
// A short answer as compared: case, ё/е, surrounding and doubled spaces ignored.
QString ComparedAnswer(const QString &text);
// Whether `typed` answers question (Number, Short) right.
bool TypedRight(const TSetQuestion &question, const QString &typed);

struct TQuestionSet {
    static constexpr int MaxQuestions = 50;
    static constexpr int MinOptions = 2;
    static constexpr int MaxOptions = 6;

    QString Title;  // the set's name: ::title:: of a comment, else the last part of $CATEGORY, else the file's name
    QString File;   // the set's file; empty for the built-in set
    QString Folder; // where its pictures are: the file's folder, or the built-in resources
    QString Sha256; // hex SHA-256 of the file's bytes; empty for the built-in set
    QDateTime FileTime; // when the file was last changed; invalid for the built-in set
    std::vector<TSetQuestion> Questions;
    std::vector<TSkippedQuestion> Skipped; // in the file's order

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

// A set's name that tells two versions of one title apart, for the
// teacher's views: "Прогрессии (вариант от 03.01.2027, a753c1b7)" from the
// title, the file's SHA-256 and its date; the title alone for the built-in set.
QString SetVersionName(const QString &title, const QString &sha256, const QDateTime &fileTime);

inline constexpr const char *kBuiltInTitle = "Арифметическая прогрессия";

// The built-in ten as a set: the same texts (each index written as a
// subscript after its letter, in place of the spaces the design leaves for
// it), options, right answers and picture as the designed windows.
TQuestionSet BuiltInSet();
