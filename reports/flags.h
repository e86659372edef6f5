// What looks wrong about a record of a results folder, flagged and never
// hidden: the folder is writable by the pupils' accounts, and no key on a
// pupil's machine can prove a record genuine, so the teacher gets the
// evidence and decides. Each flag explains itself in one Russian line. Used
// by --summary (text, PDF, XLSX) and by the teacher's window alike. Files
// that are not records at all are the folder reader's Skipped list.
#pragma once

#include "reports/folder.h"
#include "reports/sets.h"

#include <QString>

#include <vector>

enum class TFlagKind {
    ScoreMismatch,       // the score is not the number of answers marked right
    KeyMismatch,         // an answer marked right or wrong against the answer key (or right with none chosen)
    FastAnswers,         // several answers in a row chosen within moments of their question showing
    SamePupilAgain,      // the same surname and class more than once in one question set
    CopyOf,              // the same start and machine as another record, or the same answers at the same times
    EndedEarly,          // the quiz was closed before its end
    ChangedAfterWritten, // the file was modified well after it was created
    TimesDisagree,       // the file's times and the record's differ by more than a lesson
};

struct TFlag {
    TFlagKind Kind;
    QString Text; // one Russian line that explains itself
};

// A lesson: file times further than this from the quiz's own are flagged.
constexpr int kLessonSeconds = 45 * 60;
// A file modified this long after it was created was changed after it was written.
constexpr int kRewriteSeconds = 60;

// An answer chosen sooner than this after its question showed is too fast to read it.
constexpr int kFastAnswerMs = 2000;
// Flagged when this many such answers come in a row.
constexpr int kFastAnswersInARow = 3;

// One list per record of `contents.Records` (same order), in the order of
// TFlagKind. `key`: the right option of each question of the built-in set
// (the set's numbering), used for its records; empty when not known. Times in
// the texts are in the record's own offset, as the class table shows its start.
std::vector<std::vector<TFlag>> FlagRecords(const TFolderContents &contents, const std::vector<int> &key);
// The same with each record's own set's key, where `sets` knows the set.
std::vector<std::vector<TFlag>> FlagRecords(const TFolderContents &contents, const TSetCatalogue &sets);

// The flags of a record as one line.
QString FlagLine(const std::vector<TFlag> &flags);
