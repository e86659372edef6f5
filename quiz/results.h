// The results of the quiz the windows hold, kept through the outbox
// (results/outbox.h): the record at Start, after every answer and when the
// score is final (the last Next, the time-out), or as ended early when a
// started quiz ends before that (closed, signalled, logged out). The result
// window's red line says when the record could not be delivered at once.
// With no results folder there is no TResults at all and nothing is kept.
#pragma once

#include "quiz/record.h"
#include "results/outbox.h"

#include <QObject>

struct TWindowSet;

class TResults : public QObject {
public:
    TResults(TWindowSet &forms, TOutboxPlace place);

    void Started();
    void Answered();
    // The score is final; the first call counts, later ones do nothing.
    void ScoreFinal(TQuizEnd end);
    // The session is about to end (logout): the record so far is kept.
    void SaveEarly();
    // The program ends: a started quiz without a final score is kept as
    // ended early and handed to the delivery, which is not waited for.
    void ProgramEnding();

    TOutbox &Outbox() { return m_outbox; }
    // The red line of the result window for a delivery's outcome.
    static QString FailureText(TDeliveryFailure failure);

private:
    void ShowAnswer(TDeliveryFailure failure);

    TWindowSet &m_forms;
    TOutbox m_outbox;
};

// The handlers' calls; each does nothing when no results folder is set.
void QuizStarted(TWindowSet &forms);
void AnswerGiven(TWindowSet &forms);
void ScoreFinal(TWindowSet &forms, TQuizEnd end);
