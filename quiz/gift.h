// Question sets in GIFT, the plain-text quiz format teachers write and
// learning platforms export: multiple choice with one or several right
// options, true/false, numeric and short-answer questions, blank-line
// separated, with comments, categories, GIFT's escapes, feedback (read and
// not shown), its [html] text format as platforms write it (paragraphs,
// bold, italic, sub- and superscripts, line breaks, entities, one picture a
// question) and the TeX of school formulas. UTF-8, UTF-16 or Windows-1251.
// Kinds the quiz cannot ask are skipped with a notice; what cannot be read
// is an error, each with its line, never guessed at. The parser reads bytes
// only: whether the pictures are there and whether the texts fit their
// windows is checked by quiz/setcheck.h.
#pragma once

#include "quiz/questionset.h"

#include <QByteArray>

#include <vector>

struct TSetProblem {
    int Line = 0;    // 1-based line of the file; 0: the file as a whole
    QString Message; // Russian, for the teacher
    bool Notice = false; // the set starts all the same: something is ignored or skipped
    bool operator==(const TSetProblem &) const = default;
};

struct TGiftParsed {
    TQuestionSet Set;
    std::vector<TSetProblem> Problems; // no errors among them: the set is good as far as its text goes
    bool Good() const;
};

// Whether any of `problems` is an error.
bool AnyError(const std::vector<TSetProblem> &problems);

// Larger files are refused unread: 50 questions that fit their windows take
// a small fraction of this.
inline constexpr qsizetype kMaxGiftBytes = 1024 * 1024;

// `file` names the set (its title when the file names none, the folder of
// its pictures) and is not read.
TGiftParsed ParseGift(const QByteArray &bytes, const QString &file);

// The set as a GIFT file that ParseGift reads back as the same set.
QByteArray ExportGift(const TQuestionSet &set);
