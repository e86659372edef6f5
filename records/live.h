// A quiz's progress while it runs, as the teacher's lesson view reads it: a
// small file a quiz in the results folder's "live" folder, named as the
// record will be, replaced atomically by the courier (records/courier.h)
// at Start, after every answer and as a heartbeat while the quiz's clock
// ticks. It says who, which set, how far (the question reached and how many
// are answered, never which option) and how long the quiz clock has run;
// the teacher's side takes the time of its arrival from the folder, never
// from the pupil's clock.
#pragma once

#include "records/record.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The folder of progress files inside a results folder.
inline constexpr char kLiveFolderName[] = "live";
// Far above a genuine progress file (a few hundred bytes).
constexpr qint64 kLargestLiveFile = 16 * 1024;

enum class TLiveState { Running, Finished, TimeOut, EndedEarly };

struct TLiveProgress {
    QString Surname;
    QString Grade;
    QString SetTitle;
    QString Machine;
    QDateTime Started; // the pupil's clock: shown, never counted with
    int Questions = 0;
    int Reached = 0;  // the question the pupil is on, 1-based
    int Answered = 0;
    int LimitSeconds = 0; // the set's time
    int Seconds = 0;      // the quiz clock's seconds so far
    TLiveState State = TLiveState::Running;
    int Score = 0; // once ended
    bool operator==(const TLiveProgress &) const = default;
};

QByteArray LiveToJson(const TLiveProgress &progress);
// The progress a file holds, or nothing (not a progress file, fields out of
// range, a state this program does not write).
std::optional<TLiveProgress> LiveFromJson(const QByteArray &json);

// The progress of a record so far: how far it got, never what was chosen.
TLiveProgress LiveOfRecord(const TQuizRecord &record, int limitSeconds, TLiveState state);

// The school's lesson/silence: seconds without a heartbeat after which a
// quiz counts as out of touch (default 60, at least 15).
int LessonSilenceSeconds();
// How often the courier beats for a silence: three times a silence at least,
// never more often than every 5 s nor less often than every 15 s.
int HeartbeatSeconds(int silenceSeconds);
