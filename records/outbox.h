// The pupil's outbox: the quiz's record kept on this machine first, then
// handed to the delivery process. The record is written (QSaveFile: a
// temporary file, flushed, fsync'd and renamed) into the outbox under the
// user's own data folder at Start, after every answer and when the score is
// final, so a power cut or SIGKILL leaves the answers given so far. The
// writes run one after another on a thread of their own: the answer is in
// the model already and the pupil goes on at once, and each copy is on disk
// before the next replaces it. The final copy, and the program's end, wait
// for the writes before them. Until it
// is final the record says "ended early" and its lock (QLockFile) is held:
// the delivery leaves a locked record alone and takes one whose program is
// gone, which is then delivered as it stands, ended early.
//
// From Start to the end, a courier process (records/courier.h) carries the
// quiz's progress to the results folder; the outbox only sends it messages.
//
// When the score is final, `arithquiz --deliver` (records/deliver.h) is
// started detached and its answer awaited for at most AnswerLimitMs: the
// outbox itself never touches the results folder, so the quiz's own process
// goes on, and ends, whatever the share does. Answered() says how the
// delivery went, in time for the result window's red line, and once more if
// a late answer brings better news.
#pragma once

#include "records/record.h"
#include "records/safeio.h"

#include <QElapsedTimer>
#include <QLockFile>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QSocketNotifier;

struct TOutboxPlace {
    QString Outbox;  // the outbox folder; made when needed
    QString Folder;  // the class results folder, remembered beside each record
    QString Program; // the program that delivers (this one, with --deliver)
    QString Machine;
    QString Version;
    int AnswerLimitMs = 3000;
    int LimitSeconds = 0; // the quiz's time, for the progress the courier carries
};

class TOutbox : public QObject {
    Q_OBJECT

public:
    explicit TOutbox(TOutboxPlace place);
    ~TOutbox() override;

    // Start was pressed: the record gets its name, its lock and a first copy.
    void Start(const TQuizRecord &record);
    // An answer was given: the record so far, still "ended early" until final.
    void Update(const TQuizRecord &record);
    // The score is final: the last copy, then (once it is on disk, back in
    // the event loop) the lock given up and the delivery started. Only the
    // first call counts; later ones do nothing.
    void Final(const TQuizRecord &record);
    // The program ends: the copies asked for are written and, after Final,
    // the delivery is started now, not from the event loop.
    void Finish();
    // A tick of the quiz's clock: the courier's heartbeat (records/courier.h).
    void Beat(int seconds);

    bool Started() const { return m_started; }
    // The record's file in the outbox (empty before Start).
    QString RecordPath() const;
    // Waits for the copies asked for so far to be on disk; false when the
    // last of them could not be written.
    bool WaitForWrites();

    // Starts a delivery of whatever the outbox holds, not waiting for it (at
    // start-up, for records left from earlier runs).
    static void DeliverLeftovers(const TOutboxPlace &place);

Q_SIGNALS:
    void Answered(TDeliveryFailure failure);

private:
    class TWriter;
    TWriter &Writer(); // made when first asked for
    void Write(TQuizRecord record, std::function<void()> then = {});
    // Tells the courier, through the writer, in order with the copies.
    void Tell(std::function<void()> message);
    void Deliver();
    void StartDelivery();
    void ReadAnswer();
    void Conclude(TDeliveryFailure failure, bool told);

    TOutboxPlace m_place;
    bool m_started = false;
    bool m_final = false;
    bool m_delivering = false;
    bool m_answered = false;
    QString m_name;
    QDateTime m_startTime;
    std::unique_ptr<QLockFile> m_lock;
    int m_answerFd = -1;
    int m_courier = -1; // the socket to the courier
    qint64 m_courierPid = 0;
    QElapsedTimer m_lastBeat;
    qint64 m_deliverer = 0;
    QByteArray m_buffer;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_limit;
    std::unique_ptr<TWriter> m_writer;
};

// Starts `program --deliver --outbox OUTBOX` (each record to the folder it
// was kept for) in a session of its own, its stdout into a pipe whose read
// end is returned with `answer` (0 without, -1 when it could not start).
int StartDeliveryProcess(const QString &program, const QString &outbox, bool answer, qint64 *pid);
