// The courier: a process of the program, started detached when the pupil
// presses Start, that carries the quiz's progress (records/live.h) into the
// results folder's "live" folder while the quiz runs. The quiz only ever
// sends it messages on a local socket, never waiting: a share that hangs
// holds the courier, never the quiz.
//
// The quiz sends "P" and the progress at Start and after every answer, "T"
// and the quiz clock's seconds on every tick of its clock, and "F" and the
// last progress when the score is final. The courier writes the progress
// at once when it changed, and as a heartbeat every HeartbeatSeconds while
// ticks come; a quiz that freezes sends no ticks, so its heartbeat stops
// even though the courier lives on. Every write on the folder happens in a
// child of the courier, one at a time: one that hangs is left to the share,
// the latest progress is kept (never a queue) and written once the share
// answers. A quiz that ends without "F" (killed) is written as ended early,
// and what the outbox holds is delivered (records/deliver.h) at once.
#pragma once

#include <QByteArray>
#include <QString>

struct TLiveProgress;

// Starts `program --courier OUTBOX NAME FOLDER` in a session of its own, the
// other end of a local socket its standard input; returns this end (-1 when
// it could not start) and the courier's process id in `pid`.
int StartCourierProcess(const QString &program, const QString &outbox, const QString &name, const QString &folder,
                        qint64 *pid);

// Sends without waiting, without a signal when the courier is gone; false
// when the message was not taken.
bool SendProgress(int courier, const TLiveProgress &progress);
bool SendTick(int courier, int seconds);
bool SendFinal(int courier, const TLiveProgress &progress);

// The courier's side, until the quiz has ended and its last progress is
// written (or given up). The socket is standard input. Returns the exit status.
int RunCourier(const QString &outbox, const QString &name, const QString &folder);
