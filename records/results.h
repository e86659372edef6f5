// The results of the quiz the model holds, kept through the outbox
// (records/outbox.h): the record at Start, after every answer and when the
// score is final (the last Next, the time-out), or as ended early when a
// started quiz ends before that (closed, signalled, logged out). The model's
// note, the result window's red line, says when the record could not be
// delivered at once. With no results folder there is no TResults at all and
// nothing is kept.
#pragma once

#include "records/outbox.h"

#include <QObject>

class TResults : public QObject {
public:
    // Follows `quiz`: its start, its answers and its end.
    TResults(TQuizModel &quiz, TOutboxPlace place);

    // The session is about to end (logout): the record so far is kept.
    void SaveEarly();
    // The program ends: a started quiz without a final score is kept as
    // ended early and handed to the delivery, which is not waited for.
    void ProgramEnding();

    TOutbox &Outbox() { return m_outbox; }
    // The red line of the result window for a delivery's outcome; empty for None.
    static QString FailureText(TDeliveryFailure failure);

private:
    TQuizModel &m_quiz;
    TOutbox m_outbox;
};
