// One quiz's result as the teacher gets it: a record built from the windows
// the moment the score is final, kept as one JSON file in the results folder.
// The file is written whole or not at all (a temporary file renamed over the
// final name), and its name is made of the start time, the machine and a
// random part, never of anything the pupil typed.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

struct TWindowSet;

enum class TQuizEnd { Finished, TimeOut, EndedEarly };

struct TAnswer {
    int Chosen = 0; // the option chosen, in the set's own numbering (1..n); 0 when none was
    bool Right = false;
    int Shown = 0;                 // 1-based place at which the question was shown; 0: in the file's order
    std::vector<int> OptionsShown; // the set's option numbers in the order shown; empty: the set's order
};

struct TQuizRecord {
    QString Surname; // as typed, whatever it holds
    QString Grade;   // the class, as typed
    int Score = 0;
    std::vector<TAnswer> Answers; // one per question of the set, in the set's own order
    TQuizEnd End = TQuizEnd::Finished;
    QDateTime Started;
    QDateTime Ended;
    int Seconds = 0; // time used, as the quiz clock counted it
    QString Machine;
    QString Version;
    QString SetTitle;      // "Арифметическая прогрессия" for the built-in set
    QString SetSha256;     // hex SHA-256 of the set file; empty for the built-in set
    int FormatVersion = 2; // as read: 1 (before question sets) or 2
};

// The title of the built-in set, which every first-format record belongs to.
QString BuiltInSetTitle();

// The record of the quiz the windows hold now: surname and class from the
// registration window, the score from the clock window, each question's
// chosen option. Start and end times, machine and version are left to the caller.
TQuizRecord RecordOf(const TWindowSet &forms, TQuizEnd end);

QByteArray RecordToJson(const TQuizRecord &record);
// The record a file holds, or nothing, with why in `why` (damaged, or not a
// record of this program).
std::optional<TQuizRecord> RecordFromJson(const QByteArray &json, QString *why = nullptr);

// "20261220T120501Z-lab-07-3fa9c2d1e5b64a70.json": the start time (UTC), the
// machine name cut down to letters, digits and hyphens, and a random part.
QString RecordFileName(const QDateTime &started, const QString &machine, quint64 random);
// True for the names RecordFileName makes.
bool IsRecordFileName(const QString &name);

enum class TWriteFailure { None, NoFolder, NotAllowed, DiskFull, NoAnswer, Other };

// Writes `data` as `folder`/`name` through a temporary file in the same
// folder, flushed and renamed, so a reader sees the whole record or none.
// The folder must exist.
TWriteFailure WriteRecordFile(const QString &folder, const QString &name, const QByteArray &data);

// The words the record file uses for how a quiz ended.
QString EndName(TQuizEnd end);
// The words the class table uses: завершён, время истекло, прерван.
QString EndNameRu(TQuizEnd end);
