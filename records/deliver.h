// The delivery of kept records (arithquiz --deliver), a process of its own:
// it moves every final record of the outbox (records/outbox.h) into the
// class results folder and removes it from the outbox once it is there. The
// calls on the folder run in a child process, and the delivery waits for
// each of its steps at most StepLimitMs: a share that does not answer is
// given up, the records stay in the outbox for the next try, and this
// process ends whatever the child is stuck in. A record whose lock a running
// quiz holds is still being written and is left for later.
//
// On stdout one line a record: "delivered NAME" or "kept NAME REASON", REASON
// one of the words of DeliveryReasonWord; on stderr what a person needs to
// know about records that stay. The quiz reads stdout to choose its red line.
#pragma once

#include "records/safeio.h"

#include <QByteArray>
#include <QString>

struct TDeliveryPlace {
    QString Outbox;         // the pupil's outbox folder
    QString Folder;         // the class results folder; empty: none is set
    int StepLimitMs = 5000; // how long one step on the folder may take
};

struct TDeliveryReport {
    int Delivered = 0;
    int Kept = 0;
    QByteArray Out;    // the lines for stdout
    QByteArray Errors; // the lines for stderr
};

// Delivers what the outbox holds. The exit status of --deliver is 0 when
// nothing stays in the outbox, 1 otherwise.
TDeliveryReport DeliverOutbox(const TDeliveryPlace &place);

// "not-prepared", "not-connected", "not-allowed", "full", "no-answer", "failed"
// ("not-kept" is the outbox's own word, never the delivery's).
QByteArray DeliveryReasonWord(TDeliveryFailure failure);
TDeliveryFailure DeliveryFailureOfWord(const QByteArray &word);
// In a few English words, for stderr.
QString DeliveryFailureWords(TDeliveryFailure failure);

// The lock a quiz holds on its record NAME.json while it writes it: NAME.lock.
QString RecordLockPath(const QString &outbox, const QString &name);

// The outbox of this user: AppDataLocation/outbox.
QString OutboxFolder();
