// The question statistics of a group of records of one question set, as the
// class report and the teacher's window show them: per question the facility
// (share right), how many chose each option and the discrimination (the
// item–rest correlation); for the group the mean, the spread and KR-20.
//
// The figures take each record as it stands: a question is right where the
// record says so, and a record's score is its number of right questions.
// Where a record disagrees with itself or with the answer key, the flags
// (reports/flags.h) say so and the teacher decides.
#pragma once

#include "records/record.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <cmath>
#include <vector>

struct TQuestionStats {
    int Number = 0;          // 1-based, the set's own numbering
    int Right = 0;           // records that answered it right
    double Facility = NAN;   // Right / records
    // [0]: how many gave no answer at all; [k]: how many chose or ticked
    // option k (the set's numbering). An answer typed counts in neither.
    std::vector<int> Chosen;
    int CorrectOption = 0;   // from the set's answer key; 0 when unknown
    double Discrimination =
        NAN; // item–rest correlation (point-biserial of the item against the rest score); NAN when undefined
    bool Weak = false; // discrimination near zero (< 0.1) or negative
    // How many of the upper and the lower third of the group (by score)
    // chose each option, indexed as Chosen; empty below kEnoughRecords records.
    std::vector<int> UpperChosen, LowerChosen;
    int Options = 0; // the options the question has; 0: not known (as many as Chosen counts)
};

struct TGroupStats {
    int Records = 0;
    // Mean and sample standard deviation (divided by N - 1) of the score, and
    // KR-20; NAN when undefined (no record; one record for the spread; no
    // spread of the scores, or fewer than two questions, for KR-20).
    double Mean = NAN, StdDev = NAN, Kr20 = NAN;
    bool TooSmall = true; // fewer than kEnoughRecords records: the figures mean little
    std::vector<TQuestionStats> Questions;
};

constexpr int kEnoughRecords = 10;
constexpr double kWeakDiscrimination = 0.1;

// `records`: of one question set. `key`: the right option of each question
// (the set's numbering), empty when not known; it only fills CorrectOption.
TGroupStats Analyse(const std::vector<TQuizRecord> &records, const std::vector<int> &key = {});

// The built-in set's answer key: the right option of each of its ten questions.
std::vector<int> BuiltInAnswerKey();

// The wrong options worth a look, in plain Russian: one chosen more often
// than the right one, or chosen by more of the upper third than of the
// lower. `optionText(k)`: the words of option k, empty when not known.
QStringList DistractorNotes(const TQuestionStats &question, const std::function<QString(int)> &optionText);

// One Russian line, empty when none is needed.
QString TooSmallWarning(const TGroupStats &stats);
