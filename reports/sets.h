// The question sets the teacher's side knows, to find each record's own set
// by the title and SHA-256 the record carries: its answer key, its number of
// questions and its texts. The built-in ten are always known; a teacher's set
// is known from its file, named on the command line (--set FILE), in the
// teacher's settings or in the school's (questions/file, the set the pupils'
// machines ask). A record whose set is not known keeps its numbers, and the
// views say that the texts and the key are missing.
#pragma once

#include "quiz/questionset.h"
#include "records/record.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// What the reports use of one set.
struct TSetInfo {
    QString Title;
    QString Sha256;                  // empty for the built-in set
    std::shared_ptr<const TQuestionSet> Set; // the texts; null when the set's file is not known
    std::vector<int> Key;            // the right option of each question; empty when not known
    int Questions = 0;               // the set's count, else the most any record of it answered

    bool Known() const { return Set != nullptr; }
    // "Арифметическая прогрессия", or with the version ("… (версия 3fa9c2d1)")
    // where two sets in one report share a title.
    QString Label(bool withVersion) const;
};

class TSetCatalogue {
public:
    // The built-in set only.
    TSetCatalogue();

    // A teacher's set file; false, with why in `why` (Russian), when it is not a set.
    bool AddFile(const QString &file, QString *why = nullptr);
    void Add(TQuestionSet set);

    // The set of a record, or null.
    std::shared_ptr<const TQuestionSet> Find(const QString &title, const QString &sha256) const;
    std::shared_ptr<const TQuestionSet> Find(const TQuizRecord &record) const
    {
        return Find(record.SetTitle, record.SetSha256);
    }
    // What the reports use of the set of `title` and `sha256`; `answered`:
    // the most questions a record of it has, for a set not known.
    TSetInfo Info(const QString &title, const QString &sha256, int answered) const;
    // The right option of each question of the record's set; empty when not known.
    std::vector<int> KeyOf(const TQuizRecord &record) const;

private:
    std::vector<std::shared_ptr<const TQuestionSet>> m_sets; // the built-in set first
};

// The catalogue of the teacher's side: the built-in set, the school's set
// (questions/file of the school's settings), the teacher's own sets
// (sets/files, a list of files separated by ";", in the same file) and
// `files`. Files that cannot be read are named in `problems`.
TSetCatalogue TeacherSets(const QStringList &files, QStringList *problems);

// The right options of a set, in its order.
std::vector<int> KeyOf(const TQuestionSet &set);

// The words of question `number` (1-based) of the set, and of its option
// `option` (1-based), as plain text; empty when the set's texts are not
// known (or an option points at a row of the picture).
QString QuestionWords(const TSetInfo &set, int number);
QString OptionWords(const TSetInfo &set, int number, int option);
