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

// Each record goes to the results folder it was kept for (the outbox
// remembers it beside the record, KeptForPath), and nowhere else. `Folder` is
// for the records that do not say: kept by an earlier version of the program.
// With `Redirect` (a person's `--deliver --results DIR`), records kept for a
// folder that no longer exists at all go to `Folder` too, each said on
// stderr; a folder that is there but not ready (an empty mount point) keeps
// its records for later.
struct TDeliveryPlace {
    QString Outbox;         // the pupil's outbox folder
    QString Folder;         // see above; empty: none
    int StepLimitMs = 5000; // how long one step on the folder may take
    bool Redirect = false;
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

// The file beside the record NAME.json that names the results folder it was
// made for: NAME.folder, the folder's path and nothing else.
QString KeptForPath(const QString &outbox, const QString &name);
// Writes it (atomically, synced); false when the disk refused.
bool WriteKeptFor(const QString &outbox, const QString &name, const QString &folder);
// The folder the record NAME.json was kept for; empty when the outbox does not say.
QString ReadKeptFor(const QString &outbox, const QString &name);

// The outbox of this user: AppDataLocation/outbox.
QString OutboxFolder();
