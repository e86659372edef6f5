// The results folder at work: the quiz's one record written the moment the
// score is final (the last Next, the time-out), or, when a started quiz ends
// before that (closed, signalled, logged out), marked as ended early before
// the program goes. Writing runs on a worker thread with a time limit, so a
// folder that does not answer never holds the quiz up for long; when the
// write fails, the result window says so in one red line and the record goes
// into the pupil's own data folder instead. With no results folder there is
// no TResults at all and nothing is written anywhere.
#pragma once

#include "results/record.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>


struct TResultsPlace {
    QString Folder;   // the results folder; it must exist
    QString Fallback; // where a record goes when the folder fails; made when needed
    QString Machine;
    QString Version;
    int TimeLimitMs = 3000;
    // Writes one record file (WriteRecordFile); on the worker thread.
    std::function<TWriteFailure(const QString &folder, const QString &name, const QByteArray &data)> Write =
        WriteRecordFile;
};

class TResults : public QObject {
public:
    // Follows `quiz`: its start, its end, and its note for the result window.
    TResults(TQuizModel &quiz, TResultsPlace place);
    ~TResults() override;

    // Start was pressed: the quiz from now on has a record.
    void Started();
    // The score is final; the first call writes the record, later ones do nothing.
    void ScoreFinal(TQuizEnd end);
    // The session is about to end (logout): the score so far, as ended early.
    // Should the quiz go on after all, its final record replaces this one.
    void SaveEarly();
    // The program ends: a started quiz without a final score is written as
    // ended early; a write in flight gets what is left of its time limit.
    void ProgramEnding();

    // Waits until the write in flight is done or given up. True when none is left.
    bool WaitForWrite();
    // Where the last record went (the results folder or the fallback), and
    // how its write to the results folder ended.
    QString LastPath() const { return m_lastPath; }
    TWriteFailure LastFailure() const { return m_lastFailure; }

    // The red line of the result window for a failure.
    static QString FailureText(TWriteFailure failure);

private:
    struct Job;
    void Write(TQuizEnd end);
    void Poll();
    void Settle(bool wait);
    void Conclude(TWriteFailure failure);

    TQuizModel &m_quiz;
    TResultsPlace m_place;
    bool m_started = false;
    bool m_final = false;
    bool m_unreachable = false; // a write did not come back in time: the folder is given up
    QString m_name;
    QDateTime m_startTime;
    std::shared_ptr<Job> m_job; // shared with the writer thread, from Start on
    bool m_inFlight = false;    // a record handed to the writer and not concluded
    TQuizRecord m_record;       // the last record, for the fallback
    QElapsedTimer m_jobAge;
    QTimer m_poll;
    QString m_lastPath;
    TWriteFailure m_lastFailure = TWriteFailure::None;
};
