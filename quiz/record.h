// One quiz's result as the teacher gets it: a record built from the windows,
// kept as one JSON file in the outbox and then in the results folder. Its
// name is made of the start time, the machine and a random part, never of
// anything the pupil typed.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

struct TWindowSet;

enum class TQuizEnd { Finished, TimeOut, EndedEarly };

struct TAnswer {
    int Chosen = 0; // the option chosen, 1 to 4; 0 when none was
    bool Right = false;
};

struct TQuizRecord {
    QString Surname; // as typed, whatever it holds
    QString Grade;   // the class, as typed
    int Score = 0;
    std::array<TAnswer, 10> Answers; // the questions in the order a pupil meets them
    TQuizEnd End = TQuizEnd::Finished;
    QDateTime Started;
    QDateTime Ended;
    int Seconds = 0; // time used, as the quiz clock counted it
    QString Machine;
    QString Version;
};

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

// The words the record file uses for how a quiz ended.
QString EndName(TQuizEnd end);
