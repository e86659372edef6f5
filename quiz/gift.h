// Question sets in GIFT, the plain-text quiz format teachers already write:
// multiple choice with one right answer, blank-line separated, with comments,
// GIFT's escapes and its [html] text format limited to <sub>, <sup>, <br> and
// one <img src="..."> a question. Anything else of GIFT is refused with a
// message, never guessed at. The parser reads bytes only: whether the
// pictures are there and whether the texts fit their windows is checked by
// quiz/setcheck.h.
#pragma once

#include "quiz/questionset.h"

#include <QByteArray>

#include <vector>

struct TSetProblem {
    int Line = 0;    // 1-based line of the file; 0: the file as a whole
    QString Message; // Russian, for the teacher
    bool operator==(const TSetProblem &) const = default;
};

struct TGiftParsed {
    TQuestionSet Set;
    std::vector<TSetProblem> Problems; // empty: the set is good as far as its text goes
};

// Larger files are refused unread: 50 questions that fit their windows take
// a small fraction of this.
inline constexpr qsizetype kMaxGiftBytes = 1024 * 1024;

// `file` names the set (its title when it has no $CATEGORY, the folder of its
// pictures) and is not read.
TGiftParsed ParseGift(const QByteArray &bytes, const QString &file);

// The set as a GIFT file that ParseGift reads back as the same set.
QByteArray ExportGift(const TQuestionSet &set);
