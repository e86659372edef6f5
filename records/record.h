// One quiz's result as the teacher gets it: a record made from the quiz
// model, kept as one JSON file in the pupil's outbox (records/outbox.h) and
// delivered into the results folder (records/deliver.h). Its name is made of
// the start time, the machine and a random part, never of anything the pupil typed.
// Files of the first format (ten questions, before question sets existed)
// stay readable: they belong to the built-in set. A record is written in the
// second format unless it needs the third (a question of another kind than
// one of one right option, or questions of the set skipped), so records
// that need nothing new stay readable by the versions before it.
#pragma once

#include "quiz/quizmodel.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

struct TAnswer {
    int Chosen = 0; // the option chosen, in the set file's own numbering; 0 when none was
    bool Right = false;
    int Shown = 0;                 // the place (1-based) the question was shown at; 0: in the set's order
    std::vector<int> OptionsShown; // the set's option numbers in the order shown; empty: the set's order
    // Of a question that is not one of one right option: its kind as the
    // file says it ("several", "truefalse", "number", "short"; empty: one
    // of one), the options ticked, the answer typed (as typed, cut to
    // kMaxTypedAnswer characters; never a file's name), and the weights the
    // set's file gives the options of a question of several right ones.
    QString Kind;
    std::vector<int> ChosenSeveral;
    std::optional<QString> Typed;
    std::vector<double> Weights;
    // Whether the question got any answer: an option chosen or ticked, or
    // something typed.
    bool Answered() const { return Chosen != 0 || !ChosenSeveral.empty() || Typed.has_value(); }
    // Ms from Start when the question's window first showed and when its
    // option was chosen; -1 where not known (records of earlier releases)
    // or it did not happen. The file keeps seconds to a tenth.
    qint64 ShownMs = -1;
    qint64 AnsweredMs = -1;
    bool operator==(const TAnswer &) const = default;
};

struct TQuizRecord {
    QString Surname; // as typed, whatever it holds
    QString Grade;   // the class, as typed
    int Score = 0;
    std::vector<TAnswer> Answers; // one per question, in the set's own order
    TQuizEnd End = TQuizEnd::Finished;
    QDateTime Started;
    QDateTime Ended;
    int Seconds = 0; // time used, as the quiz clock counted it
    QString Machine;
    QString Version;
    QString SetTitle = BuiltInSetTitle(); // the question set's title
    QString SetSha256;                    // of the set's file, in hex; empty for the built-in set
    QDateTime SetFileTime;                // when the set's file was last changed; invalid when unknown
    std::vector<TSkippedQuestion> Skipped; // the questions of the set's file not asked
    int FormatVersion = 2;                // of the file it was read from
    bool operator==(const TQuizRecord &) const = default;

    static QString BuiltInSetTitle();
};

// The record of the quiz the model holds now, ended as `end`: surname, class,
// score, each question's chosen option, start and end time and time used.
// Machine and version are left to the caller.
TQuizRecord RecordOf(const TQuizModel &quiz, TQuizEnd end);

QByteArray RecordToJson(const TQuizRecord &record);
// The record a file holds, or nothing, with why in `why` (damaged, or not a
// record of this program).
std::optional<TQuizRecord> RecordFromJson(const QByteArray &json, QString *why = nullptr);

// "20261220T120501Z-lab-07-3fa9c2d1e5b64a70.json": the start time (UTC), the
// machine name cut down to letters, digits and hyphens, and a random part.
QString RecordFileName(const QDateTime &started, const QString &machine, quint64 random);
// True for the names RecordFileName makes.
bool IsRecordFileName(const QString &name);

// How a quiz ended: the record file's words, and the class table's.
QString EndName(TQuizEnd end);
QString EndNameRu(TQuizEnd end);
